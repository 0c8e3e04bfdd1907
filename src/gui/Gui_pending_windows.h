#pragma once

#include <memory>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include "gui/Gui_calib_auto_drive.h"
#include "gui/Gui_config.h"
#include "gui/Gui_diagnostics.h"
#include "gui/Gui_listener.h"
#include "gui/Gui_timer.h"

namespace fulmora {

// The windows the main window calls that are not yet built. Each class stands in until its window
// exists and offers only what the main window and the options page call on it; the real window
// takes its place under the same name and pointer. The calls are virtual so window tests can record
// them. All start as hidden top-level windows; the program makes them at start-up.

// Stands in until the calibration window exists.
class TCalibForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    explicit TCalibForm(QWidget* parent = nullptr);
    virtual void updateForm();
};

// Stands in until the data-transfer window exists.
class TDataExForm : public QWidget {
    Q_OBJECT

public:
    explicit TDataExForm(QWidget* parent = nullptr);
    virtual void updateForm();
};

// Set by the data-transfer window while the flashing program runs; no connection attempt and no
// OBD start happen meanwhile. User-interface thread only.
extern bool gFlasherRunning;

// Stand in until these windows exist; the main window only retranslates them. The ones that hear
// the workers take their place in the listener lists already.
class TAutoIdleForm : public QWidget, public cWorkerListener { using QWidget::QWidget; };
class TChooseFileForm : public QWidget { using QWidget::QWidget; };
class TChooseDirForm : public QWidget { using QWidget::QWidget; };
class TSetPasswdForm : public QWidget { using QWidget::QWidget; };
class TSetPasswdProgressForm : public QWidget { using QWidget::QWidget; };
class TPrecalibForm : public QWidget, public cWorkerListener { using QWidget::QWidget; };
class TLogOptionsForm : public QWidget { using QWidget::QWidget; };
class TFormMapEditor : public QWidget { using QWidget::QWidget; };

extern TCalibForm* CalibForm;
extern TDataExForm* DataExForm;
extern TAutoIdleForm* AutoIdleForm;
extern TAutoDriveForm* AutoDriveForm;
extern TChooseFileForm* ChooseFileForm;
extern TChooseDirForm* ChooseDirForm;
extern TSetPasswdForm* SetPasswdForm;
extern TSetPasswdProgressForm* SetPasswdProgressForm;
extern TPrecalibForm* PrecalibForm;
extern TLogOptionsForm* LogOptionsForm;
extern TFormMapEditor* FormMapEditor;

}  // namespace fulmora
