#include "gui/Gui_main.h"

namespace fulmora {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("MainForm");
    setWindowTitle("Fulmora");
    resize(1024, 768);
}

}  // namespace fulmora
