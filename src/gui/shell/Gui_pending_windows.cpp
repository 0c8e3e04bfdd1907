#include "gui/shell/Gui_pending_windows.h"

namespace fulmora {

TCalibForm* CalibForm = nullptr;
TAutoIdleForm* AutoIdleForm = nullptr;
TAutoDriveForm* AutoDriveForm = nullptr;
TPrecalibForm* PrecalibForm = nullptr;
TFormMapEditor* FormMapEditor = nullptr;


}  // namespace fulmora
