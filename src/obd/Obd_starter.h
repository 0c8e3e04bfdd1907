#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/Cm_io_layer.h"
#include "obd/Obd_daemon.h"
#include "runtime/Ipc_window.h"

namespace fulmora {

class cIniFile;
class cObdModule;

// The adapter types of the configuration window's OBD adapter list, by item index.
enum eObdAdapterType : int {
    kObdCorvan = 0,           // ELM-type worker, own serial port at 38400
    kObdRudoroz = 1,          // vendor-adapter worker, through the vendor library
    kObdVelmarElm = 2,        // ELM-type worker, own serial port at 9600
    kObdVelmarBluetooth = 3,  // ELM-type worker on the options page's Bluetooth port component
};

// Every type but 0, 2 and 3 is the vendor adapter.
inline bool isElmAdapter(int type) { return type == kObdCorvan || type == kObdVelmarElm || type == kObdVelmarBluetooth; }

// The OBD port list's fixed items: "No OBD" and "Auto" before the ports, "USB" after them.
constexpr int kObdPortNone = 0;
constexpr int kObdPortAuto = 1;

// How the adapter's own serial port is to be set up. An empty name leaves it unconfigured (the
// Bluetooth adapter talks through the port component instead).
struct sObdPortSettings {
    std::string name;
    int baudRate = 0;
    int readInterval = 0;
    int totalConstant = 0;
    int totalMultiplier = 0;
};

// What the OBD status line shows after a start; the window translates it.
enum class eObdStatus { kCleared, kUnavailable, kDisabled };

// What the start needs of the windows and program-wide objects around it. The configuration window
// implements it over the device daemon, the options page (reconnect timer, Bluetooth port
// component), the main window (OBD status line) and the program's flags. All calls come on the
// user-interface thread.
class cObdStarterHost {
public:
    static constexpr int kKeepInterval = -1;

    virtual ~cObdStarterHost() = default;
    virtual bool isFlasherRunning() = 0;
    // A device daemon exists and has read the controller's configuration.
    virtual bool isDeviceReady() = 0;
    virtual std::vector<std::string> enumeratePorts() = 0;
    // Starts the options page's reconnect timer, first setting its interval unless kKeepInterval.
    virtual void startReconnectTimer(int intervalMs) = 0;
    // The program-wide flag the ELM-type worker reads to choose the port component.
    virtual void setObdBluetooth(bool on) = 0;
    virtual bool isBluetoothOpen() = 0;
    virtual void closeBluetooth() = 0;
    virtual void setBluetoothComNumber(int number) = 0;
    // kOk, or the component's result when its port does not open.
    virtual int openBluetooth() = 0;
    virtual std::unique_ptr<cIoLayer> makePort(const sObdPortSettings& settings) = 0;
    virtual std::unique_ptr<cObdDaemon> makeElmWorker(std::unique_ptr<cIoLayer> port, bool bluetooth) = 0;
    // The windows the worker posts to, in order.
    virtual std::vector<tWindowHandle> listeners() = 0;
    // The main window's OBD port error line ("COM port error" for a port error, else cleared).
    virtual void showObdPortError(int result) = 0;
    virtual void showObdStatus(eObdStatus status) = 0;
    // The OBD log and mode lists and their labels.
    virtual void enableObdControls(bool on) = 0;
};

// The configuration window's choices at a start, as item indexes and texts of its lists.
struct sObdChoice {
    int adapterType = kObdCorvan;
    int portItem = -1;  // selected item of the OBD port list, -1 for none
    std::string portText;
    int logItem = -1;   // 1 "enabled"
    int modeItem = -1;  // trim mode
};

// Runs the one OBD worker of the program for the adapter chosen on the configuration window: stops
// the previous worker, marks the petrol-ECU values invalid, stores the choice, opens the adapter's
// port and makes and starts the worker. Failed starts are retried by the options page's reconnect
// timer, which calls start again without a sender, so an automatic port scan moves on one port per
// start. Owns the current worker, which lives in a worker slot: its own, or the program-wide one
// (gObdDaemon) that other windows and shut-down may also stop, delete and empty; the starter stops
// and deletes what it finds there before each start. User-interface thread only.
class cObdStarter {
public:
    static constexpr int kWaitForControllerMs = 5000;
    static constexpr int kBluetoothRetryMs = 2000;
    static constexpr int kOwnPortTimeoutMs = 100;
    static constexpr int kObdMessageId = 2;

    cObdStarter(cObdStarterHost* host, cObdModule* module, cPetEcu* petEcu, cIniFile* ini,
                std::filesystem::path programFolder);
    cObdStarter(cObdStarterHost* host, cObdModule* module, cPetEcu* petEcu, cIniFile* ini,
                std::filesystem::path programFolder, cObdDaemon*& workerSlot);
    ~cObdStarter();
    cObdStarter(const cObdStarter&) = delete;
    cObdStarter& operator=(const cObdStarter&) = delete;

    // The port list's change (or a restart with no sender): stops the old worker, starts the next.
    void start(const sObdChoice& choice, bool hasSender);
    // Refills obdPortList from the system, sorted, and returns it for the list's items.
    const std::vector<std::string>& refillPortList();
    void setTrimMode(int modeItem);
    void setLogChoice(int logItem);
    // Stops (kWorkerStopMs) and deletes the worker, as the language change, the flasher and
    // shut-down do.
    void stopWorker();

    cObdDaemon* worker() const { return current; }
    const std::string& obdPortName() const { return portName; }
    int obdPortIndex() const { return portIndex; }
    // The window's creation sets the remembered port choice to the adapter type's index.
    void setObdPortIndex(int index) { portIndex = index; }

private:
    void resetPetEcu();
    void storeChoice(const sObdChoice& choice);
    std::unique_ptr<cObdDaemon> startElm(const sObdChoice& choice, bool hasSender);
    void nextAutoPort();
    void runWorker(const sObdChoice& choice);

    cObdStarterHost* const host;
    cObdModule* const module;
    cPetEcu* const petEcu;
    cIniFile* const ini;
    const std::filesystem::path programFolder;
    cObdDaemon* ownSlot = nullptr;
    cObdDaemon*& current;

    std::vector<std::string> portList;  // obdPortList
    unsigned autoIndex = 0;             // obdAutoIndex
    int portIndex = 0;                  // obdPortIndex
    std::string portName;               // obdPortName
};

// The Bluetooth port component's COM number: the port name from its first decimal digit to its end
// ("COM7" and "/dev/rfcomm7" give 7). False when there is no digit or the rest is not a number.
bool bluetoothComNumber(const std::string& portName, int& number);

// The program's port for makePort: a serial port with those settings, not yet opened.
std::unique_ptr<cIoLayer> makeObdComPort(const sObdPortSettings& settings);

}  // namespace fulmora
