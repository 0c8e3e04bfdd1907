#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QString>
#include <QWidget>

#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_listener.h"
#include "obd/Obd_bt_port.h"

class QComboBox;
class QKeyEvent;
class QLabel;

namespace fulmora {

class cDevDaemonAccess;
class cKeyPreview;
class cTimer;

// What the OBD adapter line shows for odAdapterDetect: "1.5" for a reported version (bit 31 set,
// major in bits 8 to 15, minor in bits 0 to 7, the bits between clear); nothing for 0 (a new
// attempt) and for a failure code (-5 when no adapter answered would otherwise read "255.251").
std::optional<QString> adapterDetectVersion(std::intptr_t value);
// The vendor adapter's version line: its text, "/", and its number with at least six digits.
QString adapterInfoText(const QString& versionText, int versionNumber);

// The "PROGRAM OPTIONS" page: the versions of the program, the controller, the vendor OBD library
// and the OBD adapter, and the maker's contact block. Besides what it shows it carries three things
// the rest of the program uses: the controller port name of the current connection attempt
// (ecuPortName, written by the connection manager), the Bluetooth port component ApdComPort that
// carries a Bluetooth ELM327-type adapter, and the OBD reconnect timer ObdReconnectTM that restarts
// the OBD worker after it ended with a failure or gave up. Both work while the page is hidden.
//
// The lists standing on the page are copies of the configuration window's and have no function
// here. One instance (OptionsForm), made at start-up; UI thread only. Its window handle listens to
// the device daemon, the live-data daemon and the OBD worker.
class TOptionsForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    static constexpr int kReconnectMs = 500;
    static constexpr int kWaitForControllerMs = 5000;

    // port: the Bluetooth port component (the system's RFCOMM port when none is given); devDaemon:
    // the device daemon of the current connection (the program's gDevDaemon when none is given).
    explicit TOptionsForm(QWidget* parent = nullptr, std::unique_ptr<cBtSerialPort> port = {},
                          cDevDaemonAccess* devDaemon = nullptr);
    ~TOptionsForm() override;

    std::string ecuPortText() const { return ecuPortName; }

    // Refreshes the vendor library's version line; the main window runs it after each
    // configuration read without showing the page.
    void FormShow();
    void ExitBtnClick();
    void ObdReconnectTMTimer();
    void WebLinkLLClick();
    void MailToServiceLLClick();
    void MailToOfficeLLClick();
    void SkypeMeIMClick();

    void onDeviceMessage(int code, std::intptr_t value) override;
    void onObdMessage(int code, std::intptr_t value) override;

    // The OBD adapter start's use of this page. startReconnectTimer sets the interval first unless
    // it is cObdStarterHost::kKeepInterval; openBluetooth gives the port component's result.
    void startReconnectTimer(int intervalMs);
    bool isBluetoothOpen();
    void closeBluetooth();
    void setBluetoothComNumber(int number);
    int openBluetooth();

    // Set by the connection manager at every attempt; empty before the first and while an automatic
    // scan reads its port list again.
    std::string ecuPortName;

    std::unique_ptr<cBtSerialPort> ApdComPort;
    cTimer* ObdReconnectTM;
    QLabel* VSoftLL;
    QLabel* VEcuLL;
    QLabel* VObdDllLL;
    QLabel* VObdIFaceLL;
    QLabel* HelpDescLL;
    cShadowButton* ExitBtn;
    cShadowButton* FlashBtn;
    QComboBox* EcuIFaceCB2;
    QComboBox* BaudrateCB;
    QComboBox* ObdTypeCB;
    QComboBox* ObdIFaceCB;
    QComboBox* ObdModeCB;
    QComboBox* ObdLogCB;
    QComboBox* LangCB;
    QComboBox* cbObdBaudrate;
    QLabel* WebLinkLL;
    QLabel* MailToServiceLL;
    QLabel* MailToOfficeLL;
    cShadowButton* SkypeMeIM;

private:
    void buildLayout();
    void FormCreate();
    bool FormKeyDown(QKeyEvent* event);
    void restartObd();
    void linkReleased(QObject* link);

    cDevDaemonAccess* devDaemon;
    cKeyPreview* keyPreview;
};

extern TOptionsForm* OptionsForm;

}  // namespace fulmora
