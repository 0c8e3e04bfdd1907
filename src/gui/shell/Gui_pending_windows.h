#pragma once

#include <memory>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include "gui/calib/Gui_calib.h"
#include "gui/calib/Gui_calib_auto_drive.h"
#include "gui/calib/Gui_calib_auto_idle.h"
#include "gui/calib/Gui_calib_precalib.h"
#include "gui/datatransfer/Gui_choose_dir.h"
#include "gui/datatransfer/Gui_choose_file.h"
#include "gui/config/Gui_config.h"
#include "gui/datatransfer/Gui_data_ex.h"
#include "gui/diagnostics/Gui_diagnostics.h"
#include "gui/kit/Gui_listener.h"
#include "gui/display/Gui_log_options.h"
#include "gui/calib/Gui_map_editor.h"
#include "gui/datatransfer/Gui_set_passwd.h"
#include "gui/datatransfer/Gui_set_passwd_progress.h"
#include "gui/kit/Gui_timer.h"

namespace fulmora {

// The calibration screen and the windows it opens, made at start-up like every other window; the
// main window, the options page and the procedures reach them through these pointers.
extern TCalibForm* CalibForm;
extern TAutoIdleForm* AutoIdleForm;
extern TAutoDriveForm* AutoDriveForm;
extern TPrecalibForm* PrecalibForm;
extern TFormMapEditor* FormMapEditor;

}  // namespace fulmora
