#pragma once

#include <string>

#include <QComboBox>
#include <QWidget>

#include "gui/Gui_timer.h"

namespace fulmora {

// The windows the main window calls that are not yet built. Each class stands in until its window
// exists and offers only what the main window and the options page call on it; the real window
// takes its place under the same name and pointer. The calls are virtual so window tests can record
// them. All start as hidden top-level windows; the program makes them at start-up.

// Stands in until the configuration window exists: its connection lists, the controller reconnect
// timer and the handlers that start a controller connection or an OBD worker.
class TConfigForm : public QWidget {
    Q_OBJECT

public:
    explicit TConfigForm(QWidget* parent = nullptr);

    // A connection attempt from scratch (sender EcuIFaceCB) and an OBD start (sender ObdIFaceCB,
    // or none for a restart that keeps the remembered port choice).
    virtual void EcuIFaceCBChange(QObject* sender);
    virtual void ObdIFaceCBChange(QObject* sender);
    // Refill the port lists from the system.
    virtual void EcuIFaceCBDropDown();
    virtual void ObdIFaceCBDropDown();
    virtual void updateForm();
    // The port on which the OBD adapter was last started.
    virtual std::string obdPortName() const;

    QComboBox* EcuIFaceCB;
    QComboBox* ObdTypeCB;
    QComboBox* ObdIFaceCB;
    QComboBox* ObdModeCB;
    QComboBox* ObdLogCB;
    cTimer* ReconnectTM;
};

// Stands in until the calibration window exists.
class TCalibForm : public QWidget {
    Q_OBJECT

public:
    explicit TCalibForm(QWidget* parent = nullptr);
    virtual void updateForm();
};

// Stands in until the live display window exists: its refresh and the capture log's two buttons.
class TDisplayForm : public QWidget {
    Q_OBJECT

public:
    explicit TDisplayForm(QWidget* parent = nullptr);
    virtual void updateForm();
    virtual void btnCaptureClick(QObject* sender);
    virtual void btnStopClick(QObject* sender);
};

// Stands in until the diagnostics window exists.
class TDiagForm : public QWidget {
    Q_OBJECT

public:
    explicit TDiagForm(QWidget* parent = nullptr);
    virtual void updateForm();
};

// Stands in until the data-transfer window exists.
class TDataExForm : public QWidget {
    Q_OBJECT

public:
    explicit TDataExForm(QWidget* parent = nullptr);
    virtual void updateForm();
};

// Stand in until these windows exist; the main window only retranslates them.
class TAutoIdleForm : public QWidget { using QWidget::QWidget; };
class TAutoDriveForm : public QWidget { using QWidget::QWidget; };
class TChooseFileForm : public QWidget { using QWidget::QWidget; };
class TChooseDirForm : public QWidget { using QWidget::QWidget; };
class TSetPasswdForm : public QWidget { using QWidget::QWidget; };
class TSetPasswdProgressForm : public QWidget { using QWidget::QWidget; };
class TPrecalibForm : public QWidget { using QWidget::QWidget; };
class TLogOptionsForm : public QWidget { using QWidget::QWidget; };
class TFormMapEditor : public QWidget { using QWidget::QWidget; };
class TVpowForm : public QWidget { using QWidget::QWidget; };
class TFormInjector : public QWidget { using QWidget::QWidget; };

extern TConfigForm* ConfigForm;
extern TCalibForm* CalibForm;
extern TDisplayForm* DisplayForm;
extern TDiagForm* DiagForm;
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
extern TVpowForm* VpowForm;
extern TFormInjector* FormInjector;

}  // namespace fulmora
