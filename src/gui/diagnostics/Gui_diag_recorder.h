#pragma once

// The controller's event recorder as the diagnostics window runs it: a start request, a wait until
// the recorder is idle or full, a fresh recording followed to its end, and the download of its ten
// blocks into the event file. Stepped by the window's 100 ms tick and by the device daemon's
// write and read notifications; no state has a time-out (a reconnect puts it back to stopped).
//
//            start request (tick)
//   Stopped ----------------------> Stopping --10 consecutive idle-or-full ticks, index := 0--> Resetting
//     ^  ^                                                                                       |
//     |  |                                                                       index written   |
//     |  |                                                                                       v
//     |  +--- full, no auto save --- Running <--- mode := 1 (tick) ---------------------------- Starting
//     |                                 |
//     |                                 | full, auto save: mode := 0
//     |                                 v
//     +---- tenth block read, file ---- Downloading <---- "Save to File" confirmed (from any state)
//
// The states and counters are program-wide and used on the UI thread only. Every tree access takes
// the shared tree's lock for its scope.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace fulmora {

class cDevKL790s;
class cEvents;

enum eRecorderState : std::int8_t { rsStopped, rsStopping, rsResetting, rsStarting, rsRunning, rsDownloading };
extern std::int8_t gRecorderState;
extern std::uint32_t gRecorderDownloadStep;  // blocks downloaded so far, 0 to 9
extern bool gRecorderStartRequest;
extern int gRecorderStopTicks;

// The recorder's three check boxes.
struct sRecorderBoxes {
    bool autoGet = false;
    bool autoSave = true;
    bool convert = true;
};

// What one tick asks the window to do; empty fields leave the control as it is.
struct sRecorderTick {
    std::optional<bool> captureTimerOn;
    std::optional<bool> inputsEnabled;  // Get Data, Save to File and the mask field
    std::optional<int> gauge;
    std::optional<bool> isGaugeRed;
};

// What a read notification during a download asks the window to do.
struct sRecorderDownload {
    int gauge = 0;
    bool usesDefaultName = false;  // block 1 with auto save: the file becomes "control.dat"
    bool isComplete = false;       // block 10: write the file, run the converter, then finishDownload()
};

class cDiagRecorder {
public:
    sRecorderTick tick(cDevKL790s& tree, const sRecorderBoxes& boxes);
    // Get Data: taken only while stopped; true when the capture timer is to go off.
    bool requestStart();
    // "Save to File" confirmed: the download starts again at block 1 whatever the state.
    void startDownload();
    void onWritten(const cDevKL790s& tree, std::intptr_t element);
    // Only while downloading; any element other than the awaited block changes only the gauge.
    std::optional<sRecorderDownload> onRead(cDevKL790s& tree, std::intptr_t element, bool autoSave);
    // After the file and the converter (and any message about them): back to stopped.
    void finishDownload();

private:
    // Between the tenth block and finishDownload a message may be open: ticks and notifications
    // then ask for no block, so the file is written once.
    bool isFinishing = false;
};

inline constexpr const char* kDefaultEventFileName = "control.dat";

// The event file: "Time Event", then the 1000 records "time event" in block and row order, each line
// ending CR LF.
std::string eventFileText(const cEvents& events);

// The name the save dialog proposes: make, "-", local time, ".dat"; "/" and control characters of the
// make become "_" so the make cannot change the folder.
QString proposedEventFileName(const QString& make, const QDateTime& now);

// The converter's arguments: the file name and "OUT" + the file name, each one argument.
QStringList converterArguments(const QString& fileName);

// Starts a program detached with an argument list; false when it could not start.
using tProgramLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
bool startDetachedProgram(const QString& program, const QStringList& arguments);

}  // namespace fulmora
