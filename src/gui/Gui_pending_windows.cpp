#include "gui/Gui_pending_windows.h"

namespace fulmora {

TCalibForm* CalibForm = nullptr;
TDataExForm* DataExForm = nullptr;
TAutoIdleForm* AutoIdleForm = nullptr;
TAutoDriveForm* AutoDriveForm = nullptr;
TChooseFileForm* ChooseFileForm = nullptr;
TChooseDirForm* ChooseDirForm = nullptr;
TSetPasswdForm* SetPasswdForm = nullptr;
TSetPasswdProgressForm* SetPasswdProgressForm = nullptr;
TPrecalibForm* PrecalibForm = nullptr;
bool gFlasherRunning = false;
TLogOptionsForm* LogOptionsForm = nullptr;
TFormMapEditor* FormMapEditor = nullptr;

TDataExForm::TDataExForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DataExForm"));
}

void TDataExForm::updateForm() {}

}  // namespace fulmora
