#include <QApplication>

#include "gui/Gui_main.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    fulmora::TMainForm mainForm;
    mainForm.show();
    return app.exec();
}
