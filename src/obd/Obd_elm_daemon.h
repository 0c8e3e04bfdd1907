#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/Cm_data_buf.h"
#include "link/Cm_io_comport.h"
#include "obd/Obd_bt_port.h"
#include "obd/Obd_daemon.h"

namespace fulmora {

// The OBD worker for adapters that speak the ELM327 command set: a text command ended by CR LF
// goes out, the adapter echoes it, answers in text lines and ends with the prompt '>'.
//
//   attempt (at most three in the worker's life, successful ones included)
//     | odAdapterDetect(0)
//     v
//   reset: ATZ, AT L1 --no "ELM" line / time-out--> next attempt
//     | odAdapterDetect(version)        \--other failure--> ends with it
//     v
//   protocol start: odConnecting, ATSP0, 0100, ATDPN
//     | odConnected        \--time-out / no protocol--> 5 s pause --> next attempt
//     v                     \--other failure--> ends with it
//   poll cycle: erase request, six live values, refresh request --link ends--> next attempt
//
//   fourth attempt --> odGaveUp(0), the body ends with 0 (dmFinished 0)
//
// Construction (user-interface thread): the own port already named, set (rate, time-outs 100/100/
// 100) and opened by the adapter start, or any port (even unopened) when bluetooth is set (the
// Bluetooth adapter is chosen); the worker owns and deletes it. btPort is the options page's
// component, not owned; the worker uses it only when bluetooth is set and closes it in its
// destructor then. Then, as for every OBD worker: setLogEnabled, setMessageId(2), connect per
// window, resume; to end: stopAndFree().
//
// Notifications (WM_OBD_DAEMON): dmStarted; odAdapterDetect (0 at each attempt, then
// 0x80000000 + 256 x major + minor, or -5 / the reset's failure); odConnecting; odConnected or
// odDisconnected(elmUnableToConnect); the six live values as float bit patterns (0 when there was
// no data); odDtcsErased (1 / 0); odDtcsRead (the result); odGaveUp(0); dmFinished (none after a
// stop request).
//
// Threads and locks: everything but the constructor, destructor, getDtcs and protocolName runs on
// the worker. The trouble-code list is touched only under dtcMutex, and the text table is searched
// while holding it (dtcMutex before the table's mutex). petEcu is written only under its lock.
class cElmObdDaemon : public cObdDaemon {
public:
    // Tries for a byte after the first one: each try is one read time-out of the own port.
    static constexpr unsigned kTries = 10;
    static constexpr unsigned kTriesFirstSearch = 100;
    static constexpr unsigned kTriesBluetoothSearch = 30;
    static constexpr unsigned kTriesBluetoothStatus = 50;
    static constexpr int kBluetoothSilenceMs = 10000;
    static constexpr int kBluetoothPollMs = 50;
    static constexpr int kPauseMs = 100;
    static constexpr int kRetryPauseMs = 5000;
    static constexpr int kMaxAttempts = 3;
    // A pause this many byte times long ends an answer still arriving when a command goes out.
    static constexpr unsigned kQuietByteTimes = 5;

    // programFolder holds the folder "log" of the OBD log.
    cElmObdDaemon(cComPort* port, cPetEcu* petEcu, cBtSerialPort* btPort, bool bluetooth,
                  std::filesystem::path programFolder);
    ~cElmObdDaemon() override;

    bool getDtcs(std::vector<sDtc>& out) override;
    // "PWM" before the first protocol start.
    std::string protocolName() override;

    // "P0133" for 0x0133: the top four bits choose P0..P3, C0..C3, B0..B3, U0..U3.
    static std::string dtcText(std::uint16_t code);

protected:
    int body() override;

    // Sends the command and collects the reply lines, the first being the adapter's echo. 0, or
    // kErrTimeout (no line, silence, wrong echo), an adapter error text's code, or the port's
    // result. A stop request returns 0 with the lines collected so far. What the line holds when
    // the command goes out is dropped, and a whole reply that echoes one of the last commands but
    // this one is passed over: neither answers this command.
    int exchange(const std::string& command, std::vector<std::string>& reply, bool checkEcho, unsigned tries);
    int writeBytes(const cDataBuf& bytes);
    int readByte(cDataBuf& byte);

    int resetAdapter();
    int startProtocol();

    int readTrim(std::uint8_t pid, float& out);
    int readAirFlow(float& out);
    int readManifoldPressure(float& out);
    int readO2Voltage1(float& out, std::uint8_t choice);
    int readO2Voltage2(float& out, std::uint8_t choice);

    int eraseDtcs();
    int refreshDtcs();
    int readStoredDtcs();
    int readPendingDtcs();
    void clearDtcs();
    void addDtc(std::uint16_t code, std::uint8_t kind);
    // kind 1: stored codes (mode 03), 0: pending codes (mode 07).
    int parseDtcLines(const std::vector<std::string>& reply, std::uint8_t kind);
    int parseCanDtcLines(const std::vector<std::string>& reply, std::uint8_t kind);

private:
    enum class eLinkEnd { stopped, lost };
    using tStore = void (*)(cPetEcu& ecu, float value, bool valid);

    bool usesBluetooth() const { return bluetooth; }
    // The worker's stop request, also as the port's transfers see it.
    bool isStopping();
    void dropStaleInput(cIoLayer& line);
    // The last few commands sent, newest first: an answer that echoes one of them is stale.
    void rememberCommand(const std::string& command);
    // The reply to `command`, its characters into lines until '>'; kStopped on a stop request.
    int collectOwnPort(const std::string& command, std::vector<std::string>& reply, bool checkEcho, unsigned tries);
    int collectBluetooth(const std::string& command, std::vector<std::string>& reply);
    // The first "41" line of the reply to "01" + pid, when its length is one of the two given.
    int readValueLine(std::uint8_t pid, std::size_t length, std::size_t otherLength, std::string& line);
    int readO2Voltage(std::uint8_t pid, float& out);
    bool isCan() const;
    void markAllInvalid(bool withPidFlags);
    // One poll cycle after another until the link ends or a pause sees a stop request.
    eLinkEnd pollCycles();
    // Stores and posts one live value read with result r (no data: invalid and 0). False when r
    // ends the link.
    bool publish(int r, float value, int code, tStore store);
    bool publishO2(std::uint8_t& choice, int code, tStore store, int (cElmObdDaemon::*reader)(float&, std::uint8_t));

    std::unique_ptr<cComPort> port;
    const bool bluetooth;
    cBtSerialPort* btPort;
    std::vector<sDtc> dtcs;
    std::deque<std::string> recentCommands;
    std::atomic<int> protocol{1};
    std::uint8_t o2Choice1 = 1;
    std::uint8_t o2Choice2 = 1;
    bool noneRead = true;
};

}  // namespace fulmora
