#pragma once

#include <memory>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include "gui/Gui_calib.h"
#include "gui/Gui_calib_auto_drive.h"
#include "gui/Gui_calib_auto_idle.h"
#include "gui/Gui_calib_precalib.h"
#include "gui/Gui_choose_dir.h"
#include "gui/Gui_choose_file.h"
#include "gui/Gui_config.h"
#include "gui/Gui_data_ex.h"
#include "gui/Gui_diagnostics.h"
#include "gui/Gui_listener.h"
#include "gui/Gui_log_options.h"
#include "gui/Gui_map_editor.h"
#include "gui/Gui_set_passwd.h"
#include "gui/Gui_set_passwd_progress.h"
#include "gui/Gui_timer.h"

namespace fulmora {

// The calibration screen and the windows it opens, made at start-up like every other window; the
// main window, the options page and the procedures reach them through these pointers.
extern TCalibForm* CalibForm;
extern TAutoIdleForm* AutoIdleForm;
extern TAutoDriveForm* AutoDriveForm;
extern TPrecalibForm* PrecalibForm;
extern TFormMapEditor* FormMapEditor;

}  // namespace fulmora
