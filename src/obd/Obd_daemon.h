#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "obd/Obd_petrol_ecu.h"
#include "runtime/Mt_daemon.h"
#include "runtime/Mt_event.h"
#include "runtime/Mt_mutex.h"

namespace fulmora {

// Notification codes of the OBD workers (posted as WM_OBD_DAEMON; dmStarted and dmFinished are the
// daemon's own). Values of odShortTermTrim to odO2Voltage2 are floats sent as their bit pattern
// (floatToMessageValue); all others are integers.
constexpr int odConnecting = 2;        // 0: the worker starts to open the link to the car
constexpr int odConnected = 3;         // 0: the link to the petrol ECU stands
constexpr int odDisconnected = 4;      // ELM-type: no protocol found; vendor adapter: 0
constexpr int odBadValue = 5;          // vendor adapter: a value reply could not be read
constexpr int odShortTermTrim = 6;     // percent as read, before the trim-mode conversion; 0 if none
constexpr int odLongTermTrim = 7;
constexpr int odAirFlow = 8;           // g/s
constexpr int odManifoldPressure = 9;  // kPa
constexpr int odO2Voltage1 = 10;       // V
constexpr int odO2Voltage2 = 11;
constexpr int odDtcsRead = 15;         // >= 0: the list is ready; < 0: the read failed
constexpr int odDtcsErased = 16;       // 1 erased, 0 failed
constexpr int odProtocol = 17;         // vendor adapter: protocol index
constexpr int odAdapterInfo = 18;      // vendor adapter: adapter information
constexpr int odAdapterDetect = 19;    // ELM-type: 0 at an attempt, 0x80000000 + version, or a failure
constexpr int odGaveUp = 20;           // ELM-type: 0; three attempts made, the worker ends

// The notifications after which the petrol ECU's link is down or not yet up: the screens then grey
// their OBD lamp and show no trims.
constexpr bool isObdLinkDown(int code)
{
    return code == dmStarted || code == dmFinished || code == odConnecting || code == odDisconnected ||
           code == odProtocol;
}

// Base of the OBD worker threads (ELM327-type adapter, vendor adapter). Adds to cDaemon the
// petrol-ECU values the worker writes, the two requests of the trouble-code page, the mutex over the
// worker's trouble-code data and the optional OBD log.
//
// Threads: the creator (user-interface thread) constructs it, sets the log choice, message number
// and windows, resumes it, and later calls requestEraseDtcs, requestRefreshDtcs, getDtcs,
// protocolName and setLogEnabled. The body, the log and the trouble-code updates run on the worker.
// To end it: stopAndFree().
//
// Locks: dtcMutex guards the derived worker's trouble-code data; every wait on it is
// kDtcMutexWaitMs on both sides, and an operation that does not get it in time is given up. A worker
// that looks a text up in the trouble-code table does so while holding dtcMutex, so dtcMutex is
// always taken before the table's mutex, never after.
class cObdDaemon : public cDaemon {
public:
    struct sDtcDesc {
        std::string text;
        std::string remark;  // shown in parentheses after the text when not empty
    };

    struct sDtcFrameParam {
        std::string key;  // passed along; no screen shows it
        std::string units;
        std::string shortName;
        std::string fullName;
        std::string value;
    };

    struct sDtcFrame {
        int number = 0;
        std::string code;  // the code that stored the frame
        std::vector<sDtcFrameParam> params;
    };

    // One trouble code as the windows receive it.
    struct sDtc {
        std::uint8_t kind = 0;  // 1 stored, 0 pending
        std::string module;     // the reporting control unit; empty from ELM327-type adapters
        std::string code;       // five characters, such as P0301
        std::vector<sDtcDesc> descriptions;
        bool hasFrozenFrame = false;
        sDtcFrame frozenFrame;
    };

    static constexpr int kDtcMutexWaitMs = 300;

    // programFolder holds the folder "log" of the OBD log; the program passes the folder of its
    // executable. The thread exists, held at its gate.
    cObdDaemon(cPetEcu* petEcu, std::filesystem::path programFolder);
    ~cObdDaemon() override;

    void setLogEnabled(const bool& on) { logEnabled.store(on); }
    bool isLogEnabled() const { return logEnabled.load(); }
    void requestEraseDtcs() { eraseRequest.set(); }
    void requestRefreshDtcs() { refreshRequest.set(); }

    // Copies the worker's current trouble codes into out. False, with out unchanged, when they
    // could not be taken within kDtcMutexWaitMs or copied.
    virtual bool getDtcs(std::vector<sDtc>& out) = 0;
    // Short name of the OBD protocol in use; empty while none is known.
    virtual std::string protocolName() = 0;

protected:
    // getDtcs for a worker that keeps its codes as a list: copies list into out under dtcMutex.
    // False, out unchanged, when the mutex is not taken in time or the copy fails.
    bool copyDtcs(const std::vector<sDtc>& list, std::vector<sDtc>& out);

    // Sleeps ms in 10 ms steps on the program clock, testing for a stop before each step. False as
    // soon as a stop is requested; below 10 ms, true at once.
    bool waitMs(const int& ms);

    // The OBD log, used on the worker thread only. openLog starts a new file named by the current
    // local time; writeLog opens one at the first line and appends with a flush per line.
    void openLog();
    int closeLog();
    void writeLog(const std::string& line);
    // The local time that names a new log file.
    virtual std::tm logTime();

    cEvent eraseRequest{false, false};
    cEvent refreshRequest{false, false};
    cMutex dtcMutex{false};
    cPetEcu* petEcu;

private:
    std::atomic<bool> logEnabled{true};
    std::FILE* logFile = nullptr;
    const std::filesystem::path programFolder;
};

// "OBD LOG yyyy-mm-dd hh-nn-ss", the name of an OBD log file started at that local time.
std::string obdLogFileName(const std::tm& time);

}  // namespace fulmora
