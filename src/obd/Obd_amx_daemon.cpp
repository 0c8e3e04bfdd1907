#include "obd/Obd_amx_daemon.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "obd/Obd_amx_module.h"
#include "runtime/Bs_result.h"
#include "runtime/Ipc_window.h"
#include "runtime/Mt_mutex_lock.h"

namespace fulmora {

namespace {

constexpr int kPollPauseMs = 100;
constexpr int kRetryPauseMs = 5000;
constexpr std::uint8_t kPidShortTermTrim = 6;
constexpr std::uint8_t kPidLongTermTrim = 7;
constexpr std::uint8_t kPidSupported = 0;
constexpr std::uint8_t kModeStoredCodes = 3;
constexpr std::uint8_t kModePendingCodes = 7;
// The ECU does not support the parameter: an answer, not a lost link.
constexpr int kNotSupported = -22;
// The frozen-frame read timed out on a status reply; what was read still counts.
constexpr int kStatusTimeout = -26;
// The link check's answer that the ECU has gone.
constexpr int kLinkLost = 2;
// The folder the library writes its own log into while the OBD log is on.
constexpr const char* kLibraryLogFolder = "log/";

constexpr const char* kProtocolNames[] = {"CAN 1", "CAN 2", "CAN 3", "CAN 4", "ISO", "KW2", "VPW", "PWM"};

std::string takeUntil(std::string& text, const char* delimiters)
{
    const std::size_t at = text.find_first_of(delimiters);
    std::string taken = text.substr(0, at);
    text.erase(0, at == std::string::npos ? text.size() : at + 1);
    return taken;
}

// A decimal integer filling the whole field.
bool parseWhole(const std::string& field, int& value)
{
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    return error == std::errc{} && stop == end;
}

}  // namespace

cAmxObdDaemon::cAmxObdDaemon(cObdModule* binding, std::string port, cPetEcu* petEcu,
                             std::filesystem::path programFolder)
    : cObdDaemon(petEcu, std::move(programFolder)), port(std::move(port)), binding(binding)
{
}

cAmxObdDaemon::~cAmxObdDaemon()
{
    // Events the library raises from now on must not reach a worker that is going away.
    cObdModule::clearDaemon(this);
    close();
}

std::string cAmxObdDaemon::takeRecord(std::string& text) { return takeUntil(text, "\f"); }

std::string cAmxObdDaemon::takeLine(std::string& text) { return takeUntil(text, "\n"); }

std::string cAmxObdDaemon::takeField(std::string& text) { return takeUntil(text, "\t\n"); }

bool cAmxObdDaemon::parseValue(std::string text, float& value)
{
    // The library may hand back its text with the terminating zeros counted in.
    while (!text.empty() && text.back() == '\0') text.pop_back();
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (text.front() == '+') text.erase(0, 1);
    for (char& c : text)
        if (c == ',') c = '.';
    float parsed = 0.0f;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, parsed, std::chars_format::general);
    if (error != std::errc{} || stop != end || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

bool cAmxObdDaemon::parsePidValue(std::string reply, float& value)
{
    for (int skipped = 0; skipped < 4; ++skipped) takeField(reply);
    return parseValue(takeField(reply), value);
}

cObdDaemon::sDtc cAmxObdDaemon::parseDtc(std::string& text)
{
    std::string line = takeLine(text);
    sDtc dtc;
    dtc.module = takeField(line);
    dtc.code = takeField(line);
    while (!line.empty()) {
        sDtcDesc description;
        description.text = takeField(line);
        description.remark = takeField(line);
        dtc.descriptions.push_back(std::move(description));
    }
    return dtc;
}

cObdDaemon::sDtcFrame cAmxObdDaemon::parseFrame(std::string& text)
{
    std::string record = takeRecord(text);
    std::string header = takeLine(record);
    takeField(header);
    const std::string numberField = takeField(header);
    sDtcFrame frame;
    if (!numberField.empty() && !parseWhole(numberField, frame.number)) return sDtcFrame{};
    for (int skipped = 0; skipped < 3; ++skipped) takeField(header);
    frame.code = takeField(header);
    while (!record.empty()) {
        std::string line = takeLine(record);
        sDtcFrameParam param;
        param.key = takeField(line);
        takeField(line);
        param.units = takeField(line);
        param.shortName = takeField(line);
        param.fullName = takeField(line);
        param.value = takeField(line);
        if (!param.value.empty()) frame.params.push_back(std::move(param));
    }
    return frame;
}

bool cAmxObdDaemon::buildDtcs(std::string stored, std::string pending, std::string frames, std::vector<sDtc>& out)
{
    out.clear();
    const auto addCodes = [&out](std::string& text, std::uint8_t kind) {
        while (!text.empty()) {
            sDtc dtc = parseDtc(text);
            dtc.kind = kind;
            dtc.hasFrozenFrame = false;
            if (!dtc.module.empty() && !dtc.code.empty() && !dtc.descriptions.empty()) out.push_back(std::move(dtc));
        }
    };
    addCodes(stored, 1);
    addCodes(pending, 0);
    while (!frames.empty()) {
        sDtcFrame frame = parseFrame(frames);
        for (sDtc& dtc : out) {
            if (dtc.code != frame.code) continue;
            dtc.frozenFrame = std::move(frame);
            dtc.hasFrozenFrame = true;
            break;
        }
    }
    return true;
}

bool cAmxObdDaemon::getDtcs(std::vector<sDtc>& out)
{
    std::string stored, pending, frames;
    {
        cMutexLock lock(&dtcMutex, kDtcMutexWaitMs);
        if (!lock.isHeld()) return false;
        stored = storedCodes;
        pending = pendingCodes;
        frames = frozenFrames;
    }
    std::vector<sDtc> built;
    buildDtcs(std::move(stored), std::move(pending), std::move(frames), built);
    out.swap(built);
    return true;
}

std::string cAmxObdDaemon::protocolName()
{
    if (!binding) return {};
    const std::uint8_t index = binding->protocolIndex();
    return index < std::size(kProtocolNames) ? kProtocolNames[index] : std::string();
}

int cAmxObdDaemon::body()
{
    while (!stopRequested()) {
        if (!runAttempt()) return kErrGeneral;
    }
    return kOk;
}

bool cAmxObdDaemon::runAttempt()
{
    notify(odConnecting, 0);
    // An erase asked for while no car was connected is not carried into the new connection.
    eraseRequest.reset();
    setTrimsInvalid();
    const int result = binding->connect(port, isLogEnabled() ? kLibraryLogFolder : "");
    logResult(result, "connect");
    if (result != 0) {
        waitMs(kRetryPauseMs);
        return true;
    }
    const int version = binding->adapterVersion();
    if (version < kMinAdapterVersion || version > kMaxAdapterVersion) {
        waitMs(kRetryPauseMs);
    } else {
        notify(odConnected, 0);
        {
            cMutexLock lock(petEcu->mutex());
            petEcu->setConnected(true);
        }
        openLog();
        writeLog("protocol: " + protocolName());
        poll();
    }
    setTrimsInvalid();
    {
        cMutexLock lock(petEcu->mutex());
        petEcu->setConnected(false);
    }
    notify(odDisconnected, 0);
    binding->disconnect();
    writeLog("disconnected");
    return waitMs(kRetryPauseMs);
}

void cAmxObdDaemon::poll()
{
    while (!stopRequested()) {
        if (!waitMs(kPollPauseMs) || !readPidValue(kPidShortTermTrim) || stopRequested()) return;
        if (!waitMs(kPollPauseMs) || !readPidValue(kPidLongTermTrim) || stopRequested()) return;
        bool noTrim;
        {
            cMutexLock lock(petEcu->mutex());
            noTrim = !petEcu->isShortTermTrimValid() && !petEcu->isLongTermTrimValid();
        }
        if (noTrim && (!waitMs(kPollPauseMs) || !checkLink())) return;
        if (eraseRequest.isSignalled() && (!waitMs(kPollPauseMs) || !eraseDtcs())) return;
        if (stopRequested()) return;
        if (refreshRequest.isSignalled() && (!waitMs(kPollPauseMs) || !readDtcs())) return;
    }
}

bool cAmxObdDaemon::readPidValue(std::uint8_t pid)
{
    const int code = pid == kPidShortTermTrim ? odShortTermTrim : odLongTermTrim;
    while (!stopRequested()) {
        std::string reply;
        const int result = binding->powertrain(pid, reply);
        if (result < 0) {
            logResultWith(result, "powertrain", std::to_string(pid));
            if (result != kNotSupported) return false;
            {
                cMutexLock lock(petEcu->mutex());
                if (pid == kPidShortTermTrim)
                    petEcu->setShortTermTrimValid(false);
                else
                    petEcu->setLongTermTrimValid(false);
            }
            notify(code, floatToMessageValue(0.0f));
            return true;
        }
        if (reply.empty()) {
            if (!waitMs(kPollPauseMs)) return false;
            continue;
        }
        float value = 0.0f;
        if (!parsePidValue(reply, value)) {
            notify(odBadValue, floatToMessageValue(0.0f));
            return true;
        }
        {
            cMutexLock lock(petEcu->mutex());
            if (pid == kPidShortTermTrim) {
                petEcu->setShortTermTrimValid(true);
                petEcu->setShortTermTrim(value);
            } else {
                petEcu->setLongTermTrimValid(true);
                petEcu->setLongTermTrim(value);
            }
        }
        notify(code, floatToMessageValue(value));
        return true;
    }
    return false;
}

bool cAmxObdDaemon::checkLink()
{
    while (!stopRequested()) {
        std::string reply;
        const int result = binding->powertrain(kPidSupported, reply);
        if (result != 0) {
            logResultWith(result, "powertrain", std::to_string(kPidSupported));
            return result > 0 && result != kLinkLost;
        }
        if (!reply.empty()) return true;
        if (!waitMs(kPollPauseMs)) return false;
    }
    return false;
}

bool cAmxObdDaemon::eraseDtcs()
{
    const int result = binding->reset();
    if (result == 0) {
        notify(odDtcsErased, 1);
        return true;
    }
    logResult(result, "reset");
    notify(odDtcsErased, 0);
    return result == kNotSupported;
}

bool cAmxObdDaemon::readCodes(std::uint8_t mode, const char* detail, std::string& text, bool& keepLink)
{
    const int result = binding->dtc(mode, text);
    if (result >= 0) return true;
    logResultWith(result, "dtc", detail);
    notify(odDtcsRead, kErrGeneral);
    keepLink = result == kNotSupported;
    return false;
}

bool cAmxObdDaemon::readDtcs()
{
    try {
        std::string stored, pending, frames;
        bool keepLink = false;
        if (!readCodes(kModeStoredCodes, "stored", stored, keepLink)) return keepLink;
        if (!readCodes(kModePendingCodes, "pending", pending, keepLink)) return keepLink;
        const bool anyCode = !stored.empty() || !pending.empty();
        if (anyCode) {
            const int result = binding->frozeFrame(frames);
            if (result < 0 && result != kStatusTimeout) {
                notify(odDtcsRead, kErrGeneral);
                return result == kNotSupported;
            }
        }
        {
            cMutexLock lock(&dtcMutex, kDtcMutexWaitMs);
            if (!lock.isHeld()) {
                writeLog("mutex.lock() failed");
                notify(odDtcsRead, kErrGeneral);
                return false;
            }
            storedCodes = std::move(stored);
            pendingCodes = std::move(pending);
            frozenFrames = std::move(frames);
        }
        notify(odDtcsRead, anyCode ? 1 : 0);
        return true;
    } catch (...) {
        writeLog("readDtcs() unexpected error");
        notify(odDtcsRead, kErrGeneral);
        return false;
    }
}

void cAmxObdDaemon::setTrimsInvalid()
{
    cMutexLock lock(petEcu->mutex());
    petEcu->setShortTermTrimValid(false);
    petEcu->setLongTermTrimValid(false);
}

void cAmxObdDaemon::logResult(int result, const std::string& operation)
{
    writeLog(operation + "() returned " + (binding ? cObdModule::errorName(result) : std::to_string(result)));
}

void cAmxObdDaemon::logResultWith(int result, const std::string& operation, const std::string& detail)
{
    writeLog(operation + "() returned " + (binding ? cObdModule::errorName(result) : std::to_string(result)) +
             " [" + detail + "]");
}

}  // namespace fulmora
