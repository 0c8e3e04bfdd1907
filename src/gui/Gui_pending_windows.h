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
#include "gui/Gui_set_passwd.h"
#include "gui/Gui_set_passwd_progress.h"
#include "gui/Gui_timer.h"

namespace fulmora {

// The windows the main window calls that are not yet built. Each class stands in until its window
// exists and offers only what the main window and the options page call on it; the real window
// takes its place under the same name and pointer. The calls are virtual so window tests can record
// them. All start as hidden top-level windows; the program makes them at start-up.

// Stands in until this window exists; the main window only retranslates it.
class TFormMapEditor : public QWidget { using QWidget::QWidget; };

extern TCalibForm* CalibForm;
extern TAutoIdleForm* AutoIdleForm;
extern TAutoDriveForm* AutoDriveForm;
extern TPrecalibForm* PrecalibForm;
extern TFormMapEditor* FormMapEditor;

}  // namespace fulmora
