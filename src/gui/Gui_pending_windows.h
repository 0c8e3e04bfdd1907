#pragma once

#include <memory>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include "gui/Gui_listener.h"
#include "gui/Gui_timer.h"

namespace fulmora {

class cConfigLinks;

// The windows the main window calls that are not yet built. Each class stands in until its window
// exists and offers only what the main window and the options page call on it; the real window
// takes its place under the same name and pointer. The calls are virtual so window tests can record
// them. All start as hidden top-level windows; the program makes them at start-up.

// Stands in until the configuration window exists: its connection lists, the controller reconnect
// timer and the handlers that start a controller connection or an OBD worker. Its creation
// handler (FormCreate, run by start-up) makes the two links and starts the first connection attempt
// and the OBD adapter; before it the handlers do nothing. Third listener of the device daemon, the
// live-data daemon and the OBD worker.
class TConfigForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    explicit TConfigForm(QWidget* parent = nullptr);
    ~TConfigForm() override;

    // Fills the lists from the settings file and the system, then starts the connection (Auto
    // when no port was stored) and the OBD adapter (No OBD when none was stored).
    void FormCreate();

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

    void onDeviceMessage(int code, std::intptr_t value) override;

    QComboBox* EcuIFaceCB;
    QComboBox* BaudrateCB;
    QComboBox* ObdTypeCB;
    QComboBox* ObdIFaceCB;
    QComboBox* ObdModeCB;
    QLabel* ObdModeLL;
    QComboBox* ObdLogCB;
    QLabel* ObdLogLL;
    cTimer* ReconnectTM;

private:
    std::unique_ptr<cConfigLinks> links;
};

// Stands in until the calibration window exists.
class TCalibForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    explicit TCalibForm(QWidget* parent = nullptr);
    virtual void updateForm();
};

// Stands in until the diagnostics window exists.
class TDiagForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    explicit TDiagForm(QWidget* parent = nullptr);
    virtual void updateForm();
    // Whether the user put the controller into terminal mode here; no connection starts then.
    virtual bool isTerminalMode() const { return false; }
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
class TAutoDriveForm : public QWidget, public cWorkerListener { using QWidget::QWidget; };
class TChooseFileForm : public QWidget { using QWidget::QWidget; };
class TChooseDirForm : public QWidget { using QWidget::QWidget; };
class TSetPasswdForm : public QWidget { using QWidget::QWidget; };
class TSetPasswdProgressForm : public QWidget { using QWidget::QWidget; };
class TPrecalibForm : public QWidget, public cWorkerListener { using QWidget::QWidget; };
class TGasInjConfigForm : public QWidget, public cWorkerListener { using QWidget::QWidget; };
class TLogOptionsForm : public QWidget { using QWidget::QWidget; };
class TFormMapEditor : public QWidget { using QWidget::QWidget; };
class TVpowForm : public QWidget { using QWidget::QWidget; };
class TFormInjector : public QWidget { using QWidget::QWidget; };

extern TConfigForm* ConfigForm;
extern TCalibForm* CalibForm;
extern TDiagForm* DiagForm;
extern TDataExForm* DataExForm;
extern TAutoIdleForm* AutoIdleForm;
extern TAutoDriveForm* AutoDriveForm;
extern TChooseFileForm* ChooseFileForm;
extern TChooseDirForm* ChooseDirForm;
extern TSetPasswdForm* SetPasswdForm;
extern TSetPasswdProgressForm* SetPasswdProgressForm;
extern TPrecalibForm* PrecalibForm;
extern TGasInjConfigForm* GasInjConfigForm;
extern TLogOptionsForm* LogOptionsForm;
extern TFormMapEditor* FormMapEditor;
extern TVpowForm* VpowForm;
extern TFormInjector* FormInjector;

}  // namespace fulmora
