#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/Cm_connection_manager.h"
#include "obd/Obd_starter.h"

class QComboBox;
class QWidget;

namespace fulmora {

class cTimer;

// The configuration window's two links: the connection to the controller (its port list EcuIFaceCB
// and the restart timer ReconnectTM) and the OBD adapter start (the lists ObdTypeCB, ObdIFaceCB,
// ObdModeCB, ObdLogCB). It owns the connection manager and the OBD starter, keeps the window's
// lists and their state in step, and answers both for the windows around it: the main window's
// status lines and Connect button, the options page's port name, reconnect timer and Bluetooth
// port, the info dialog, the diagnostics window's terminal mode and the flashing flag.
//
// The device daemon lives in gDevDaemon and the OBD worker in gObdDaemon, which the main window
// and shut-down also stop and empty. Made by the configuration window after its controls; used on
// the user-interface thread only.
class cConfigLinks : public cConnectionHost, public cObdStarterHost {
public:
    // The controls of the configuration window it works on.
    struct sControls {
        QComboBox* EcuIFaceCB = nullptr;
        QComboBox* ObdTypeCB = nullptr;
        QComboBox* ObdIFaceCB = nullptr;
        QComboBox* ObdModeCB = nullptr;
        QComboBox* ObdLogCB = nullptr;
        std::vector<QWidget*> obdControls;  // ObdLogCB, ObdLogLL, ObdModeCB, ObdModeLL
        cTimer* ReconnectTM = nullptr;
    };
    // What start-up and the windows decide outside it; empty calls answer false.
    struct sGates {
        std::function<bool()> isFlasherRunning;
        std::function<bool()> isTerminalMode;
    };

    // factory: where controller connections get their ports and daemons; the real system when null.
    cConfigLinks(sControls controls, sGates gates, cLinkFactory* factory = nullptr);
    ~cConfigLinks() override;

    // The controller port list: refill from the system keeping the shown entry; the change starts
    // the connection from scratch.
    void EcuIFaceCBDropDown();
    void EcuIFaceCBChange();
    // The OBD port list: refill ("No OBD", "Auto", the ports, "USB"); the change (or the options
    // page's restart with no sender) starts the OBD worker.
    void ObdIFaceCBDropDown();
    void ObdIFaceCBChange(bool hasSender);
    void ObdModeCBChange();
    void ObdLogCBChange();
    // The configuration window's handler of the device daemon's messages, for the connection.
    void onDeviceMessage(int code, std::intptr_t value);

    std::string obdPortName() const { return obd->obdPortName(); }
    void setObdPortIndex(int index) { obd->setObdPortIndex(index); }
    int obdPortIndex() const { return obd->obdPortIndex(); }
    cConnectionManager& connection() { return *manager; }

    // cConnectionHost
    void showEcuPortError(int result) override;
    void showInfoText(const std::string& text) override;
    void setConnectButtonVisible(bool visible) override;
    void setEcuPortName(const std::string& name) override;
    bool isFlasherRunning() override;
    bool isTerminalMode() override;
    std::vector<tWindowHandle> deviceListeners() override;
    void scheduleAfter(int ms, std::function<void()> action) override;
    std::string translate(const std::string& text) override;

    // cObdStarterHost
    bool isDeviceReady() override;
    std::vector<std::string> enumeratePorts() override;
    void startReconnectTimer(int intervalMs) override;
    void setObdBluetooth(bool on) override;
    bool isBluetoothOpen() override;
    void closeBluetooth() override;
    void setBluetoothComNumber(int number) override;
    int openBluetooth() override;
    std::unique_ptr<cIoLayer> makePort(const sObdPortSettings& settings) override;
    std::unique_ptr<cObdDaemon> makeElmWorker(std::unique_ptr<cIoLayer> port, bool bluetooth) override;
    std::vector<tWindowHandle> listeners() override;
    void showObdPortError(int result) override;
    void showObdStatus(eObdStatus status) override;
    void enableObdControls(bool on) override;

private:
    void showEcuPortItems();
    void onReconnectTimer();

    sControls controls;
    sGates gates;
    std::unique_ptr<cConnectionManager> manager;
    std::unique_ptr<cObdStarter> obd;
    std::function<void()> pendingRestart;
};

}  // namespace fulmora
