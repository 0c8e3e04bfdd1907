#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Bs_object.h"
#include "runtime/Ipc_window.h"

namespace fulmora {

class cDevDaemon;
class cDevKL790s;
class cFulmora;
class cIniFile;
class cIoLayer;
class cMemAccessLayer;
class cTreeMap;

// The maker's web address, which ends the message shown after three refused identifications in a
// row; one value for every place that names it.
inline constexpr const char* kMakerWebAddress = "www.fulmora.example";
// The interval of the restart timer; never changed.
constexpr int kReconnectDelayMs = 500;

// What the connection manager needs of the windows around it. The configuration window implements
// it (forwarding to the main window, the options page, the info dialog and the diagnostics window);
// tests use a recording fake. Every call comes on the user-interface thread.
class cConnectionHost {
public:
    virtual ~cConnectionHost() = default;
    // The main window's controller status line: "COM port error" for a port error, empty for others.
    virtual void showEcuPortError(int result) = 0;
    // The info dialog with a text that is already translated.
    virtual void showInfoText(const std::string& text) = 0;
    // The visible flag of the main window's Connect button (F12 acts while it is set).
    virtual void setConnectButtonVisible(bool visible) = 0;
    // The options page's name of the port of the current attempt.
    virtual void setEcuPortName(const std::string& name) = 0;
    // While the flashing program runs no attempt starts.
    virtual bool isFlasherRunning() = 0;
    // Once the diagnostics window entered terminal mode no attempt starts.
    virtual bool isTerminalMode() = 0;
    // The windows that listen to the device daemon, in order: main window, options page,
    // configuration window, calibration, live display, idle autocalibration, drive autocalibration,
    // password dialog, diagnostics, debug panel, pre-calibration, watch window, gas-injector window.
    virtual std::vector<tWindowHandle> deviceListeners() = 0;
    // Runs `action` once, `ms` milliseconds from now, on the user-interface thread (a single-shot
    // timer in the program, a fake in tests).
    virtual void scheduleAfter(int ms, std::function<void()> action) = 0;
    // The translation of a user-visible text.
    virtual std::string translate(const std::string& text) { return text; }
};

// Where the parts of an attempt come from: the system's serial ports and the device daemon.
// Tests replace them with scripted ports and quiet daemons.
class cLinkFactory {
public:
    virtual ~cLinkFactory() = default;
    // Appends the system's serial ports in the order the system gives them.
    virtual int enumeratePorts(std::vector<std::string>& out);
    // A closed port with the controller link's settings (9600 baud, time-outs 100/100/100 ms), named
    // when the name is not empty.
    virtual cIoLayer* makePort(const std::string& name);
    virtual cDevDaemon* makeDaemon(cDevKL790s* tree, cTreeMap* map, cMemAccessLayer* protocol, cFulmora* capabilities);
};

// The connection to the controller: the port list with its "Auto" entry, a fresh link stack and a
// fresh device daemon for every attempt, the automatic scan over ports and the two dialects, and
// the restarts after failures.
//
//   startFromScratch --(flasher running: stop)--> connectEcu(false)
//   connectEcu: stop and delete the old daemon -> reset the tree's layout -> count refusals
//       (third in a row: message, Connect button, no daemon) -> buildLinkStack
//       (port will not open: status line, next port, restart timer) -> new daemon, resumed
//       -> EcuInterface written
//   onDeviceMessage: dmFinished not 0/kGaveUp -> timer; ddGaveUp -33 -> connectEcu(true); ddGaveUp -> timer
//   timer (500 ms) -> connectEcu(false)
//
// Automatic choice tries each port with dialect 1, then dialect 0, then the next port; a port that
// does not open is passed over alone: the scan goes on at the port after it, with the dialect the
// failed attempt would have used. Past the end the list is read again unsorted.
//
// Used on the user-interface thread only; the configuration window owns it and forwards its
// handlers to it. The daemon lives in the program-wide slot given at construction (gDevDaemon),
// which other windows may also stop and empty; the manager stops and deletes what it finds there
// before each attempt.
class cConnectionManager : public cObject {
public:
    struct sState {
        std::vector<std::string> ecuPortList;
        unsigned ecuAutoIndex = 0;   // the port the next automatic attempt takes
        int ecuPortIndex = 0;        // the chosen item; 0 is "Auto"
        bool useDialectV0 = false;   // the next attempt whose port opens uses dialect 0
        int refusalCount = 0;        // refused identifications in direct succession
    };

    // ini may be null (nothing is stored). The factory is the real one when null.
    cConnectionManager(cDevKL790s* tree, cFulmora* capabilities, cDevDaemon*& daemonSlot, cConnectionHost& host,
                       cIniFile* ini, cLinkFactory* factory = nullptr);
    ~cConnectionManager() override;

    // The port list's drop-down: reads the system's ports, sorts them, puts the translated "Auto"
    // first and selects again the entry shown before.
    void refillPortList();
    // The port list's change, the Connect button, the end of flashing: starts from scratch.
    void startFromScratch();
    // The restart timer's handler.
    void onReconnectTimer();
    // One attempt; afterRefusal when the last daemon's identification read was refused.
    void connectEcu(bool afterRefusal);
    // The configuration window's reaction to the device daemon's messages.
    void onDeviceMessage(int code, std::intptr_t value);
    // Makes and opens the stack of one attempt; both stay null when the port does not open.
    void buildLinkStack(cTreeMap*& map, cMemAccessLayer*& protocol);

    // The port list as the window shows it: item 0 the translated "Auto", then the port names.
    const std::vector<std::string>& portItems() const { return items; }
    // The selected item, -1 for none. selectItem is the window's selection (made by the user or from
    // the ini file); it starts nothing.
    int selectedItem() const { return selected; }
    void selectItem(int index);
    // Selects the item with this text; false (selection unchanged) when there is none.
    bool selectItemText(const std::string& text);
    // The text of the selected item; empty when none is selected.
    std::string selectedText() const;

    // The controller rate the daemon is asked to keep: the hidden rate list's text, always 9600.
    void setWantedBaudRate(int baud) { wantedBaudRate = baud; }
    // Whether the restart timer is running (the main window reads it on dmFinished).
    bool isReconnectPending() const { return reconnectPending; }
    const sState& state() const { return connection; }

private:
    void startReconnectTimer();
    void dropDaemon();
    void storeChoice();

    cDevKL790s* tree;
    cFulmora* capabilities;
    cDevDaemon*& daemon;
    cConnectionHost& host;
    cIniFile* ini;
    cLinkFactory* factory;
    std::unique_ptr<cLinkFactory> ownFactory;

    sState connection;
    std::vector<std::string> items;
    int selected = -1;
    int wantedBaudRate = 9600;
    bool reconnectPending = false;
    // Cleared when the manager goes, so a timer that fires afterwards does nothing.
    std::shared_ptr<bool> alive;
};

}  // namespace fulmora
