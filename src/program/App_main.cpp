#include "program/App_entry.h"
#include "gui/kit/Gui_error_box.h"

// The program reads no command-line arguments; QApplication sees them for its own options only.
int main(int argc, char** argv)
{
    fulmora::cApplication application(argc, argv);
    fulmora::sProgramEnv env = fulmora::programEnvironment();
    return fulmora::runProgram(env);
}
