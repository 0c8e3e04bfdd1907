#include "gui/Gui_pending_windows.h"

namespace fulmora {

TCalibForm* CalibForm = nullptr;
TAutoIdleForm* AutoIdleForm = nullptr;
TAutoDriveForm* AutoDriveForm = nullptr;
TPrecalibForm* PrecalibForm = nullptr;
TGasInjConfigForm* GasInjConfigForm = nullptr;
TLogOptionsForm* LogOptionsForm = nullptr;
TFormMapEditor* FormMapEditor = nullptr;
TVpowForm* VpowForm = nullptr;

TCalibForm::TCalibForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CalibForm"));
}

void TCalibForm::updateForm() {}


}  // namespace fulmora
