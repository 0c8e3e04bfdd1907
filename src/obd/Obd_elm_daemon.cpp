#include "obd/Obd_elm_daemon.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>

#include "obd/Obd_elm_dtcdb.h"
#include "runtime/Bs_result.h"
#include "runtime/Ipc_window.h"
#include "runtime/Mt_clock.h"
#include "runtime/Mt_mutex_lock.h"
#include "runtime/Mt_stop.h"

namespace fulmora {

namespace {

// The exchange saw a stop request: its caller goes on with the lines collected so far.
constexpr int kStopped = 1;

// No reply of the commands the worker sends comes near this; a line that streams characters
// without ever sending the prompt must not grow the reply without end.
constexpr std::size_t kMaxReplyChars = 65536;

// Answers to earlier commands that one exchange passes over while it waits for its own; more than
// this is no late answer but a line out of order.
constexpr unsigned kMaxStaleReplies = 4;
// The commands whose echo still marks an answer as stale: the last few sent.
constexpr std::size_t kRecentCommands = 8;

constexpr struct {
    const char* text;
    int result;
} kErrorTexts[] = {
    {"BUS ERROR", elmBusError},   {"BUFFER FULL", elmBufferFull}, {"BUS BUSY", elmBusBusy},
    {"CAN ERROR", elmCanError},   {"FB ERROR", elmFbError},       {"DATA ERROR", elmDataError},
    {"NO DATA", elmNoData},       {"RX ERROR", elmRxError},       {"UNABLE TO CONNECT", elmUnableToConnect},
};

// Builds reply lines from characters as the adapter sends them: LF ends a line, a CR ends one only
// right after another CR (before "AT L1" the adapter ends its lines with CR alone, and a blank line
// shows as two CRs), and '>' ends the reply; the text after the last line end is dropped.
//
// Two forms of other adapters are taken in as well. Some echo the LF that follows our CR, and it
// arrives after their prompt: line ends before the reply's first character are left over from the
// previous reply and are dropped. Some end the echo with a bare CR even with line feeds on: a
// first line that equals the command when a bare CR follows it is the echo, and ends there.
//
// A whole reply whose echo names one of the earlier commands answers that command, not this one:
// it came after its own exchange gave up, or twice. It is passed over and the lines begin again.
class cReplyLines {
public:
    enum class eState { more, complete, passedOver };

    cReplyLines(std::vector<std::string>& lines, const std::string& command, const std::deque<std::string>& earlier)
        : lines(lines), command(command), earlier(earlier)
    {
    }

    eState add(char c)
    {
        ++chars;
        if (!started && (c == '\n' || c == '\r')) return eState::more;
        started = true;
        if (c == '\n' || (c == '\r' && previous == '\r')) {
            endLine();
        } else if (c != '\r' && c != '\0') {
            if (previous == '\r' && c != '>' && lines.empty() && (current == command || isEarlier(current))) endLine();
            current.push_back(c);
        }
        previous = c;
        if (c != '>') return eState::more;
        if (passedOver == kMaxStaleReplies || lines.empty() || !isEarlier(lines.front())) return eState::complete;
        ++passedOver;
        lines.clear();
        current.clear();
        previous = ' ';
        started = false;
        return eState::passedOver;
    }
    bool isOverlong() const { return chars > kMaxReplyChars; }

private:
    void endLine()
    {
        lines.push_back(current);
        current.clear();
    }
    bool isEarlier(const std::string& echo) const
    {
        return echo != command && std::find(earlier.begin(), earlier.end(), echo) != earlier.end();
    }

    std::vector<std::string>& lines;
    const std::string& command;
    const std::deque<std::string>& earlier;
    std::string current;
    char previous = ' ';
    bool started = false;
    unsigned passedOver = 0;
    std::size_t chars = 0;
};

bool startsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Two hexadecimal digits at pos (0-based); false when they are missing or not hexadecimal.
bool hexPair(const std::string& line, std::size_t pos, int& out)
{
    if (pos + 2 > line.size()) return false;
    const int high = hexDigit(line[pos]);
    const int low = hexDigit(line[pos + 1]);
    if (high < 0 || low < 0) return false;
    out = high * 16 + low;
    return true;
}

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', pos);
        if (start == std::string::npos) break;
        const std::size_t end = std::min(line.find(' ', start), line.size());
        out.push_back(line.substr(start, end - start));
        pos = end;
    }
    return out;
}

// A whole word as a hexadecimal number of at most maxDigits digits.
bool hexWord(const std::string& word, std::size_t maxDigits, unsigned& out)
{
    if (word.empty() || word.size() > maxDigits) return false;
    out = 0;
    for (const char c : word) {
        const int digit = hexDigit(c);
        if (digit < 0) return false;
        out = out * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

// Appends the data bytes of the words from `first` on, up to the first word that is not a byte or
// until `limit` bytes are collected.
void appendBytes(const std::vector<std::string>& ws, std::size_t first, std::size_t limit,
                 std::vector<std::uint8_t>& bytes)
{
    for (std::size_t i = first; i < ws.size() && bytes.size() < limit; ++i) {
        unsigned value;
        if (!hexWord(ws[i], 2, value)) return;
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
}

// The byte count line of a reply longer than one CAN frame: three hexadecimal digits, with the
// blank that follows every byte ("00A ", four characters, the number ending before the line does)
// or, from some adapters, without it ("00A").
bool isCountLine(const std::string& line, std::size_t& total)
{
    if (line.size() != 3 && line.size() != 4) return false;
    std::size_t digits = 0;
    std::size_t value = 0;
    while (digits < line.size() && hexDigit(line[digits]) >= 0) value = value * 16 + hexDigit(line[digits++]);
    const bool isCount = line.size() == 4 ? digits > 0 && digits < line.size() : digits == line.size();
    if (!isCount) return false;
    total = value;
    return true;
}

// "0: 43 04 01 33 01 34": the frame index (hexadecimal: the adapter counts 0 to F and wraps), a
// colon word, then the frame's bytes from word `dataStart` on.
bool frameIndex(const std::string& line, unsigned& index, std::size_t& dataStart)
{
    const std::vector<std::string> ws = words(line);
    if (ws.empty()) return false;
    const std::string& head = ws[0];
    std::size_t digits = 0;
    while (digits < head.size() && hexDigit(head[digits]) >= 0) ++digits;
    if (digits == 0 || digits > 4 || !hexWord(head.substr(0, digits), 4, index)) return false;
    if (digits < head.size()) {
        if (head.substr(digits) != ":") return false;
        dataStart = 1;
        return true;
    }
    if (ws.size() < 2 || ws[1] != ":") return false;
    dataStart = 2;
    return true;
}

std::string hexPid(std::uint8_t pid)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", pid);
    return text;
}

struct sLiveValue {
    int code;
    void (*store)(cPetEcu& ecu, float value, bool valid);
};


constexpr sLiveValue kShortTermTrim{odShortTermTrim, [](cPetEcu& e, float v, bool ok) {
                                        e.setShortTermTrimValid(ok);
                                        e.setShortTermTrim(v);
                                    }};
constexpr sLiveValue kLongTermTrim{odLongTermTrim, [](cPetEcu& e, float v, bool ok) {
                                       e.setLongTermTrimValid(ok);
                                       e.setLongTermTrim(v);
                                   }};
constexpr sLiveValue kAirFlow{odAirFlow, [](cPetEcu& e, float v, bool ok) {
                                  e.setAirFlowValid(ok);
                                  e.setAirFlow(v);
                              }};
constexpr sLiveValue kManifoldPressure{odManifoldPressure, [](cPetEcu& e, float v, bool ok) {
                                           e.setManifoldPressureValid(ok);
                                           e.setManifoldPressure(v);
                                       }};
constexpr sLiveValue kO2Voltage1{odO2Voltage1, [](cPetEcu& e, float v, bool ok) {
                                     e.setO2Voltage1Valid(ok);
                                     e.setO2Voltage1(v);
                                 }};
constexpr sLiveValue kO2Voltage2{odO2Voltage2, [](cPetEcu& e, float v, bool ok) {
                                     e.setO2Voltage2Valid(ok);
                                     e.setO2Voltage2(v);
                                 }};

bool isNoValue(int r) { return r == elmNoData || r == elmBadReply; }

}  // namespace

cElmObdDaemon::cElmObdDaemon(cComPort* port, cPetEcu* petEcu, cBtSerialPort* btPort, bool bluetooth,
                             std::filesystem::path programFolder)
    : cObdDaemon(petEcu, std::move(programFolder)), port(port), bluetooth(bluetooth), btPort(btPort)
{
}

cElmObdDaemon::~cElmObdDaemon()
{
    close();
    if (usesBluetooth() && btPort) btPort->close();
}

bool cElmObdDaemon::getDtcs(std::vector<sDtc>& out) { return copyDtcs(dtcs, out); }

std::string cElmObdDaemon::protocolName()
{
    static const char* const names[] = {"", "PWM", "VPW", "ISO", "KW2", "KW2", "CAN1", "CAN2", "CAN3", "CAN4"};
    const int number = protocol.load();
    return number >= 0 && number <= 9 ? names[number] : "";
}

std::string cElmObdDaemon::dtcText(std::uint16_t code)
{
    static const char* const prefixes[] = {"P0", "P1", "P2", "P3", "C0", "C1", "C2", "C3",
                                           "B0", "B1", "B2", "B3", "U0", "U1", "U2", "U3"};
    char text[8];
    std::snprintf(text, sizeof text, "%s%03X", prefixes[code >> 12], code & 0x0FFFu);
    return text;
}

bool cElmObdDaemon::isStopping()
{
    return stopRequested() || currentStopToken().stop_requested();
}

// Command exchange ------------------------------------------------------------------------------

int cElmObdDaemon::exchange(const std::string& command, std::vector<std::string>& reply, bool checkEcho,
                            unsigned tries)
{
    reply.clear();
    const std::string text = command + "\r\n";
    const cDataBuf bytes(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()));
    int r;
    if (usesBluetooth()) {
        if (!btPort) return kErrArgument;
        dropStaleInput(*btPort);
        r = btPort->write(bytes);
        if (r != kOk) return isStopping() ? kOk : r;
        rememberCommand(command);
        r = collectBluetooth(command, reply);
    } else {
        if (!port) return kErrArgument;
        // The command and its reply go byte by byte: one raise of the thread's priority for all.
        const cComPort::cExchangeScope raised;
        dropStaleInput(*port);
        r = writeBytes(bytes);
        if (r != kOk) return isStopping() ? kOk : r;
        rememberCommand(command);
        r = collectOwnPort(command, reply, checkEcho, tries);
    }
    if (r == kStopped) return kOk;
    if (r != kOk) return r;
    if (reply.empty()) return kErrTimeout;
    for (const std::string& line : reply) {
        for (const auto& error : kErrorTexts) {
            if (line.find(error.text) != std::string::npos) return error.result;
        }
    }
    if (checkEcho && reply.front() != command) return kErrTimeout;
    return kOk;
}

void cElmObdDaemon::dropStaleInput(cIoLayer& line)
{
    // An answer that came after its exchange gave up, a second copy of one, or text nobody asked
    // for must not be read as this command's reply. Only what the line holds goes, with what is
    // still arriving of it: the LF that some adapters echo after their prompt may come later, and
    // the reply's line building drops it then.
    (void)line.discardInput(kQuietByteTimes, eDrain::held);
}

void cElmObdDaemon::rememberCommand(const std::string& command)
{
    std::erase(recentCommands, command);
    recentCommands.push_front(command);
    if (recentCommands.size() > kRecentCommands) recentCommands.pop_back();
}

int cElmObdDaemon::collectOwnPort(const std::string& command, std::vector<std::string>& reply, bool checkEcho,
                                  unsigned tries)
{
    cReplyLines lines(reply, command, recentCommands);
    bool first = true;
    for (;;) {
        if (isStopping()) return kStopped;
        cDataBuf byte(1);
        int r = kErrTimeout;
        if (first) {
            first = false;
            r = readByte(byte);
            // Without the echo test a slow adapter gets the full tries for its first byte too.
            if (r == kErrTimeout && !checkEcho) continue;
        } else {
            for (unsigned t = 0; t < tries && r == kErrTimeout; ++t) {
                if (isStopping()) return kStopped;
                r = readByte(byte);
            }
        }
        if (r != kOk) return isStopping() ? kStopped : r;
        const auto state = lines.add(static_cast<char>(byte.at(0)));
        if (state == cReplyLines::eState::complete) return kOk;
        // The own reply's first byte gets the same wait as if nothing had come before it.
        if (state == cReplyLines::eState::passedOver) first = true;
        if (lines.isOverlong()) return kErrTimeout;
    }
}

int cElmObdDaemon::collectBluetooth(const std::string& command, std::vector<std::string>& reply)
{
    cReplyLines lines(reply, command, recentCommands);
    int idleMs = 0;
    for (;;) {
        if (isStopping()) return kStopped;
        if (idleMs >= kBluetoothSilenceMs) return kErrTimeout;
        cDataBuf one(1);
        const int r = btPort->read(one);
        if (r == kErrTimeout) {
            (void)sleepMs(kBluetoothPollMs);
            idleMs += kBluetoothPollMs;
            continue;
        }
        if (r != kOk) return isStopping() ? kStopped : r;
        idleMs = 0;
        const unsigned char c = one.at(0);
        // A poll without a usable character leaves the line building alone: a slow link may show
        // an empty poll between the two CRs that end a line of the reset's banner.
        if (c != '\n' && c != '\r' && (c < 32 || c > 127)) continue;
        if (lines.add(static_cast<char>(c)) == cReplyLines::eState::complete) return kOk;
        if (lines.isOverlong()) return kErrTimeout;
    }
}

int cElmObdDaemon::writeBytes(const cDataBuf& bytes)
{
    const int r = port->write(bytes);
    if (r != kOk) {
        if (!isStopping()) writeLog("w: error " + std::to_string(r));
        return r;
    }
    std::string line = "w: ";
    line.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (const unsigned char b : bytes.view()) {
        char hex[8];
        std::snprintf(hex, sizeof hex, " %x", b);
        line += hex;
    }
    writeLog(line);
    return r;
}

int cElmObdDaemon::readByte(cDataBuf& byte)
{
    const int r = port->read(byte);
    if (r == kOk) {
        char text[24];
        std::snprintf(text, sizeof text, "' (0x%x)", byte.at(0));
        writeLog(std::string("r: '") + static_cast<char>(byte.at(0)) + text);
    } else if (r == kErrTimeout) {
        writeLog("r: timeout");
    } else if (!isStopping()) {
        writeLog("r: error " + std::to_string(r));
    }
    return r;
}

// Adapter start-up ------------------------------------------------------------------------------

int cElmObdDaemon::resetAdapter()
{
    std::vector<std::string> reply;
    int r = exchange("ATZ", reply, false, kTries);
    if (r != kOk) {
        notify(odAdapterDetect, r);
        return r;
    }
    const auto banner = std::find_if(reply.begin(), reply.end(),
                                     [](const std::string& line) { return startsWith(line, "ELM"); });
    if (banner == reply.end()) {
        notify(odAdapterDetect, kErrTimeout);
        return kErrTimeout;
    }
    const std::string id = *banner;
    // Line feeds on: from here every reply line ends with LF.
    if (exchange("AT L1", reply, false, kTries) != kOk) {
        notify(odAdapterDetect, kErrTimeout);
        return kErrTimeout;
    }
    // "ELM327 v1.5": the version's digits stand at the 9th and 11th character.
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (id.size() > 10 && isDigit(id[8]) && isDigit(id[10])) {
        const std::uint32_t version = 0x80000000u + 256u * static_cast<unsigned>(id[8] - '0') +
                                      static_cast<unsigned>(id[10] - '0');
        notify(odAdapterDetect, static_cast<std::intptr_t>(version));
    }
    return kOk;
}

int cElmObdDaemon::startProtocol()
{
    notify(odConnecting, 0);
    const bool bluetooth = usesBluetooth();
    std::vector<std::string> reply;
    int r = exchange("ATSP0", reply, !bluetooth, bluetooth ? kTriesBluetoothSearch : kTries);
    if (r != kOk) return r;
    if (reply.size() < 2) return kErrTimeout;
    const bool ok = startsWith(reply[1], "OK") || (bluetooth && reply.size() > 2 && startsWith(reply[2], "OK"));
    if (!ok) return kErrTimeout;

    // The first request starts the adapter's search through the protocols, which takes seconds.
    r = exchange("0100", reply, !bluetooth, kTriesFirstSearch);
    if (r != kOk) {
        notify(odDisconnected, elmUnableToConnect);
        return r >= -1999999 && r != kErrTimeout ? r : elmUnableToConnect;
    }
    if (std::none_of(reply.begin(), reply.end(), [](const std::string& l) { return startsWith(l, "41 00"); })) {
        notify(odDisconnected, elmUnableToConnect);
        return elmUnableToConnect;
    }

    r = exchange("ATDPN", reply, true, kTries);
    if (r != kOk) return r;
    if (reply.size() < 2) return kErrTimeout;
    // "A6": protocol 6, found by the automatic search. A letter (A to C) is no protocol we read.
    const std::string& found = reply[1];
    if (found.size() < 2 || found[1] < '0' || found[1] > '9') {
        notify(odDisconnected, elmUnableToConnect);
        return elmUnableToConnect;
    }
    protocol.store(found[1] - '0');
    notify(odConnected, 0);
    return kOk;
}

void cElmObdDaemon::markAllInvalid(bool withPidFlags)
{
    cMutexLock lock(petEcu->mutex());
    petEcu->markAllInvalid(withPidFlags);
}

int cElmObdDaemon::body()
{
    int attempts = 0;
    o2Choice1 = 1;
    o2Choice2 = 1;
    while (!stopRequested()) {
        markAllInvalid(true);
        if (attempts >= kMaxAttempts) {
            notify(odGaveUp, 0);
            return kOk;
        }
        ++attempts;
        notify(odAdapterDetect, 0);
        int r = resetAdapter();
        if (r == kErrTimeout) continue;
        if (r != kOk) return r;
        r = startProtocol();
        if (r == kErrTimeout || r == elmUnableToConnect) {
            if (!waitMs(kRetryPauseMs)) return kOk;
            continue;
        }
        if (r != kOk) return r;
        {
            cMutexLock lock(petEcu->mutex());
            petEcu->setConnected(true);
        }
        if (pollCycles() == eLinkEnd::stopped) return kOk;
    }
    markAllInvalid(false);
    return kOk;
}

// Live values -----------------------------------------------------------------------------------

int cElmObdDaemon::readValueLine(std::uint8_t pid, std::size_t length, std::size_t otherLength,
                                 std::string& line)
{
    std::vector<std::string> reply;
    const int r = exchange("01" + hexPid(pid), reply, true, kTries);
    if (r != kOk) return r;
    const auto found = std::find_if(reply.begin(), reply.end(), [](const std::string& l) { return startsWith(l, "41"); });
    // The length counts the blank the adapter puts after every byte.
    if (found == reply.end() || (found->size() != length && found->size() != otherLength)) return elmBadReply;
    line = *found;
    return kOk;
}

int cElmObdDaemon::readTrim(std::uint8_t pid, float& out)
{
    std::string line;
    if (const int r = readValueLine(pid, 9, 12, line); r != kOk) return r;
    int a;
    if (!hexPair(line, 6, a)) return elmBadReply;
    out = static_cast<float>((a - 128) * 0.0078125L * 100);
    return kOk;
}

int cElmObdDaemon::readAirFlow(float& out)
{
    std::string line;
    if (const int r = readValueLine(0x10, 9, 12, line); r != kOk) return r;
    int a, b;
    if (!hexPair(line, 6, a) || !hexPair(line, 9, b)) return elmBadReply;
    out = static_cast<float>((256 * a + b) * 0.01L);
    return kOk;
}

int cElmObdDaemon::readManifoldPressure(float& out)
{
    std::string line;
    if (const int r = readValueLine(0x0B, 9, 9, line); r != kOk) return r;
    int a;
    if (!hexPair(line, 6, a)) return elmBadReply;
    out = static_cast<float>(a);
    return kOk;
}

int cElmObdDaemon::readO2Voltage(std::uint8_t pid, float& out)
{
    std::string line;
    if (const int r = readValueLine(pid, 12, 12, line); r != kOk) return r;
    int a;
    if (!hexPair(line, 6, a)) return elmBadReply;
    out = static_cast<float>(a * 0.005L);
    return kOk;
}

int cElmObdDaemon::readO2Voltage1(float& out, std::uint8_t choice)
{
    return readO2Voltage(choice == 2 ? 0x15 : 0x14, out);
}

int cElmObdDaemon::readO2Voltage2(float& out, std::uint8_t choice)
{
    return readO2Voltage(choice == 2 ? 0x19 : 0x18, out);
}

bool cElmObdDaemon::publish(int r, float value, int code, tStore store)
{
    if (r != kOk && !isNoValue(r)) return false;
    const bool valid = r == kOk;
    if (valid) noneRead = false;
    const float stored = valid ? value : 0.0f;
    {
        cMutexLock lock(petEcu->mutex());
        store(*petEcu, stored, valid);
    }
    notify(code, floatToMessageValue(stored));
    return true;
}

bool cElmObdDaemon::publishO2(std::uint8_t& choice, int code, tStore store,
                             int (cElmObdDaemon::*reader)(float&, std::uint8_t))
{
    float value = 0.0f;
    int r = (this->*reader)(value, choice);
    // Some cars answer only the second sensor PID of a bank; the worker then stays with it.
    if (r != kOk && choice == 1) {
        choice = 2;
        r = (this->*reader)(value, choice);
    }
    if (isNoValue(r) && choice == 2) choice = 1;
    return publish(r, value, code, store);
}

cElmObdDaemon::eLinkEnd cElmObdDaemon::pollCycles()
{
    while (!stopRequested()) {
        if (!waitMs(kPauseMs)) return eLinkEnd::stopped;
        if (eraseRequest.isSignalled() && eraseDtcs() != kOk) return eLinkEnd::lost;
        noneRead = true;
        float value = 0.0f;
        int r = readTrim(0x06, value);
        if (!publish(r, value, kShortTermTrim.code, kShortTermTrim.store)) return eLinkEnd::lost;
        if (!waitMs(kPauseMs)) return eLinkEnd::stopped;
        r = readTrim(0x07, value);
        if (!publish(r, value, kLongTermTrim.code, kLongTermTrim.store)) return eLinkEnd::lost;
        if (!waitMs(kPauseMs)) return eLinkEnd::stopped;
        r = readAirFlow(value);
        if (!publish(r, value, kAirFlow.code, kAirFlow.store)) return eLinkEnd::lost;
        if (!waitMs(kPauseMs)) return eLinkEnd::stopped;
        r = readManifoldPressure(value);
        if (!publish(r, value, kManifoldPressure.code, kManifoldPressure.store)) return eLinkEnd::lost;
        if (!waitMs(kPauseMs)) return eLinkEnd::stopped;
        if (!publishO2(o2Choice1, kO2Voltage1.code, kO2Voltage1.store, &cElmObdDaemon::readO2Voltage1))
            return eLinkEnd::lost;
        if (!waitMs(kPauseMs)) return eLinkEnd::stopped;
        if (!publishO2(o2Choice2, kO2Voltage2.code, kO2Voltage2.store, &cElmObdDaemon::readO2Voltage2))
            return eLinkEnd::lost;
        if (refreshRequest.isSignalled()) {
            if (!waitMs(kPauseMs)) return eLinkEnd::stopped;
            if (refreshDtcs() != kOk) return eLinkEnd::lost;
        }
        if (noneRead) return eLinkEnd::lost;
    }
    return eLinkEnd::lost;
}

// Trouble codes ---------------------------------------------------------------------------------

int cElmObdDaemon::eraseDtcs()
{
    std::vector<std::string> reply;
    const int r = exchange("04", reply, true, kTries);
    if (r != kOk) {
        notify(odDtcsErased, 0);
        return r;
    }
    if (std::any_of(reply.begin(), reply.end(), [](const std::string& l) { return startsWith(l, "44"); })) {
        notify(odDtcsErased, 1);
        return kOk;
    }
    notify(odDtcsErased, 0);
    return elmBadReply;
}

int cElmObdDaemon::refreshDtcs()
{
    clearDtcs();
    int r = readStoredDtcs();
    if (r == kOk) {
        if (!waitMs(kPauseMs)) return kOk;
        r = readPendingDtcs();
    }
    notify(odDtcsRead, r);
    return r;
}

int cElmObdDaemon::readStoredDtcs()
{
    const bool bluetooth = usesBluetooth();
    std::vector<std::string> reply;
    int r = exchange("01 01", reply, !bluetooth, bluetooth ? kTriesBluetoothStatus : kTries);
    if (r != kOk) return r;
    const auto status = std::find_if(reply.begin(), reply.end(), [](const std::string& l) { return startsWith(l, "41"); });
    int a;
    if (status == reply.end() || status->size() != 18 || !hexPair(*status, 6, a)) return elmBadReply;
    // Bit 7 is the malfunction lamp; the rest counts the stored codes.
    if ((a & 0x7F) == 0) {
        notify(odDtcsRead, 0);
        return kOk;
    }
    if (!waitMs(kPauseMs)) return kOk;
    r = exchange("03", reply, true, kTries);
    if (r != kOk) return r;
    if (reply.size() < 2) return elmBadReply;
    return isCan() ? parseCanDtcLines(reply, 1) : parseDtcLines(reply, 1);
}

int cElmObdDaemon::readPendingDtcs()
{
    std::vector<std::string> reply;
    const int r = exchange("07", reply, true, kTries);
    if (r == elmNoData) return kOk;
    if (r != kOk) return r;
    if (reply.size() < 2) return elmBadReply;
    return isCan() ? parseCanDtcLines(reply, 0) : parseDtcLines(reply, 0);
}

bool cElmObdDaemon::isCan() const
{
    const int number = protocol.load();
    return number < 1 || number > 5;
}

void cElmObdDaemon::clearDtcs()
{
    cMutexLock lock(&dtcMutex, kDtcMutexWaitMs);
    // A list that cannot be taken in time stays as it was; the new codes are appended to it.
    if (lock.isHeld()) dtcs.clear();
}

void cElmObdDaemon::addDtc(std::uint16_t code, std::uint8_t kind)
{
    cMutexLock lock(&dtcMutex, kDtcMutexWaitMs);
    if (!lock.isHeld()) return;
    sDtc dtc;
    dtc.kind = kind;
    dtc.code = dtcText(code);
    // "P0133": the letter P and the number 0x0133 in the text table.
    unsigned number;
    std::string text;
    if (hexWord(dtc.code.substr(1), 4, number) && DtcDatabase::instance()->find(dtc.code[0], number, text))
        dtc.descriptions.push_back({text, ""});
    dtcs.push_back(std::move(dtc));
}

int cElmObdDaemon::parseDtcLines(const std::vector<std::string>& reply, std::uint8_t kind)
{
    if (reply.size() < 2) return elmBadReply;
    const unsigned mode = kind == 1 ? 0x43 : 0x47;
    for (std::size_t i = 1; i < reply.size(); ++i) {
        const std::vector<std::string> ws = words(reply[i]);
        unsigned head;
        if (ws.empty() || !hexWord(ws[0], 8, head) || head != mode) continue;
        // Three codes in six bytes; a short line counts its missing bytes as 0.
        std::vector<std::uint8_t> b;
        appendBytes(ws, 1, 6, b);
        b.resize(6, 0);
        for (std::size_t c = 0; c < 6; c += 2) {
            const auto code = static_cast<std::uint16_t>(b[c] << 8 | b[c + 1]);
            if (code == 0) break;
            addDtc(code, kind);
        }
    }
    return kOk;
}

int cElmObdDaemon::parseCanDtcLines(const std::vector<std::string>& reply, std::uint8_t kind)
{
    if (reply.size() < 2) return elmBadReply;
    std::vector<std::uint8_t> bytes;
    std::size_t total = 0;
    if (isCountLine(reply[1], total)) {
        for (std::size_t i = 2; i < reply.size() && bytes.size() < total; ++i) {
            unsigned index;
            std::size_t dataStart;
            if (!frameIndex(reply[i], index, dataStart) || index != (i - 2) % 16) continue;
            appendBytes(words(reply[i]), dataStart, total, bytes);
        }
    } else {
        for (std::size_t i = 1; i < reply.size(); ++i) appendBytes(words(reply[i]), 0, SIZE_MAX, bytes);
    }
    const unsigned mode = kind == 1 ? 0x43 : 0x47;
    if (bytes.size() < 2 || bytes[0] != mode) return elmBadReply;
    if (bytes.size() == 2) return bytes[1] == 0 ? kOk : elmBadReply;
    // The second byte announces the number of codes; the bytes themselves decide. A zero code in
    // the middle is padding, not the end.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto code = static_cast<std::uint16_t>(bytes[i] << 8 | bytes[i + 1]);
        if (code != 0) addDtc(code, kind);
    }
    return kOk;
}

}  // namespace fulmora
