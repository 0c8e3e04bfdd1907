#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include "link/Cm_io_comport.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_stop.h"
#include "runtime/Mt_thread.h"
#include "runtime/Posix_mt_thread.h"

namespace fulmora {

namespace fs = std::filesystem;

namespace {

// Wakes the port's poll when the stop request of the thread using the port is set.
struct sWakeOnStop {
    int fd;
    void operator()() const noexcept
    {
        const std::uint64_t one = 1;
        (void)::write(fd, &one, sizeof one);
    }
};

}  // namespace

struct cComPort::sNative {
    int fd = -1;
    // Written by the stop callback; polled beside the line. Stays readable once the request is set,
    // so every later wait of the same thread ends at once too.
    int stopFd = -1;
    // The stop request the callback is registered with: that of the last thread that used the port.
    // Registered once per thread, not per transfer.
    std::stop_token wakeToken;
    std::optional<std::stop_callback<sWakeOnStop>> wake;
    // What one system call took from the line, handed out a byte per byte read: a reply that is
    // there costs one call, not one per byte. Emptied wherever the line's input is purged.
    unsigned char ahead[256];
    unsigned aheadNext = 0;
    unsigned aheadEnd = 0;

    void dropAhead() { aheadNext = aheadEnd = 0; }
};

namespace {

constexpr int kNoSavedPriority = INT_MIN;
// Exchanges open on the calling thread: only the outermost changes the thread's priority.
thread_local int exchangeDepth = 0;

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool speedFor(int baud, speed_t& speed)
{
    static const struct {
        int baud;
        speed_t speed;
    } rates[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},    {9600, B9600},
                 {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
    for (const auto& r : rates) {
        if (r.baud == baud) {
            speed = r.speed;
            return true;
        }
    }
    return false;
}

void raiseRtsThenDtr(int fd)
{
    // A pseudo-terminal, and some adapters, have no modem lines: the refusal is harmless.
    int rts = TIOCM_RTS;
    (void)ioctl(fd, TIOCMBIS, &rts);
    int dtr = TIOCM_DTR;
    (void)ioctl(fd, TIOCMBIS, &dtr);
}

// Raw 8N1 at the given rate, no flow control, modem lines ignored, reads that never block in the
// driver: every wait is our own poll.
int applyLineSettings(int fd, int baud)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return kErrSystem;
    speed_t speed;
    if (!speedFor(baud, speed)) return kErrSystem;
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) return kErrSystem;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) return kErrSystem;
    return kOk;
}

std::mutex sourceMutex;
// Ports a user without a controller adds to the list: FULMORA_EXTRA_PORTS holds device paths
// separated by ':' (a simulator's pseudo-terminal, say), appended after the system's ports.
std::vector<std::string> extraPortsFromEnvironment()
{
    std::vector<std::string> ports;
    const char* value = std::getenv(cComPort::kExtraPortsVariable);
    if (!value) return ports;
    std::string_view rest(value);
    while (!rest.empty()) {
        const auto end = rest.find(':');
        const std::string_view path = rest.substr(0, end);
        if (!path.empty()) ports.emplace_back(path);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return ports;
}

cComPort::sPortListSource& portListSource()
{
    static cComPort::sPortListSource source = [] {
        cComPort::sPortListSource initial;
        initial.extraPorts = extraPortsFromEnvironment();
        return initial;
    }();
    return source;
}

// The names in `dir` that `keep` accepts, sorted; false when the folder cannot be read.
template <class Keep>
bool listFolder(const std::string& dir, Keep keep, std::vector<std::string>& names)
{
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (keep(it->path())) names.push_back(it->path().filename().string());
    }
    if (ec) return false;
    std::sort(names.begin(), names.end());
    return true;
}

}  // namespace

cComPort::cExchangeScope::cExchangeScope()
{
    if (exchangeDepth++ == 0) priority.emplace(kPriorityTimeCritical);
}

cComPort::cExchangeScope::~cExchangeScope() { --exchangeDepth; }

cComPort::cPriorityChanger::cPriorityChanger(int level, int restoreLevel) : saved(kNoSavedPriority)
{
    if (restoreLevel >= 0 && restoreLevel <= 6) {
        saved = niceForLevel(restoreLevel);
    } else {
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        if (errno == 0) saved = nice;
    }
    (void)setCurrentThreadPriority(static_cast<char>(level));
}

cComPort::cPriorityChanger::~cPriorityChanger()
{
    if (saved != kNoSavedPriority) (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), saved);
}

cComPort::cComPort() : native(std::make_unique<sNative>())
{
    // Without it a transfer still ends by its time-out; it just does not wake early on a stop.
    native->stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

cComPort::~cComPort()
{
    (void)close();
    // No callback may write to the descriptor once it is closed.
    native->wake.reset();
    if (native->stopFd >= 0) ::close(native->stopFd);
}

bool cComPort::isOpen() { return native->fd >= 0; }

int cComPort::open()
{
    (void)close();
    // Non-blocking, so that the open does not wait for a carrier and no read ever blocks.
    const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kErrArgument;
    // A name from the settings may point at anything; only a terminal is configured or written.
    // TIOCEXCL keeps other programs out; the lock also keeps out a second port of this program,
    // which TIOCEXCL lets through when it runs with the rights to override it.
    if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return kErrArgument;
    }
    native->fd = fd;
    native->dropAhead();
    if (tcflush(fd, TCIOFLUSH) != 0) return kErrArgument;
    if (const int result = applyLineSettings(fd, baudRate); result != kOk) return result;
    raiseRtsThenDtr(fd);
    return kOk;
}

int cComPort::close()
{
    if (native->fd < 0) return kErrPortClosed;
    (void)tcflush(native->fd, TCIOFLUSH);
    // The exclusive flag outlives this descriptor on a terminal that stays open elsewhere.
    (void)ioctl(native->fd, TIOCNXCL);
    ::close(native->fd);
    native->fd = -1;
    native->dropAhead();
    return kOk;
}

void cComPort::reset()
{
    if (native->fd < 0) return;
    native->dropAhead();
    (void)tcflush(native->fd, TCIOFLUSH);
    raiseRtsThenDtr(native->fd);
}

void cComPort::wakeOnStopOfThisThread()
{
    if (native->stopFd < 0) return;
    std::stop_token current = currentStopToken();
    if (current == native->wakeToken) return;
    native->wake.reset();
    // A wake-up left by another thread's stop must not end this thread's transfers.
    std::uint64_t pending;
    (void)::read(native->stopFd, &pending, sizeof pending);
    native->wakeToken = current;
    if (current.stop_possible()) native->wake.emplace(std::move(current), sWakeOnStop{native->stopFd});
}

int cComPort::read(cDataBuf& buf)
{
    if (!isOpen()) return kErrPortClosed;
    if (buf.size() == 0) return kErrArgument;
    const cExchangeScope raised;
    wakeOnStopOfThisThread();
    for (unsigned i = 0; i < buf.size(); ++i) {
        const int result = readByte(&buf.at(i));
        if (result != 1) return result;
    }
    return kOk;
}

int cComPort::write(const cDataBuf& buf)
{
    if (!isOpen()) return kErrPortClosed;
    if (buf.size() == 0) return kErrArgument;
    const cExchangeScope raised;
    wakeOnStopOfThisThread();
    const unsigned char* next = buf.data();
    std::size_t left = buf.size();
    while (left > 0) {
        const long taken = writeSome(next, left);
        if (taken < 0) return static_cast<int>(taken);
        next += taken;
        left -= static_cast<std::size_t>(taken);
    }
    return kOk;
}

int cComPort::discardInput(unsigned quietByteTimes, eDrain drain)
{
    if (!isOpen()) return kErrPortClosed;
    wakeOnStopOfThisThread();
    bool held = native->aheadNext < native->aheadEnd;
    native->dropAhead();
    const long long quietMs = byteTimesMs(quietByteTimes);
    const long long limit = nowMs() + byteTimesMs(kDrainLimitBytes);
    for (bool lineReported = false;;) {
        const int dropped = dropWaiting(lineReported, limit);
        if (dropped < 0) return dropped;
        held = held || dropped == 1;
        if (!held && drain == eDrain::held) return kOk;
        // Checked before each wait: a line with a byte always ready would never let the wait time out.
        if (nowMs() >= limit) return kErrTimeout;
        const long long quietEnd = nowMs() + quietMs;
        if (const int ready = waitForLine(POLLIN, std::min(quietEnd, limit)); ready != 1) {
            if (ready != kErrTimeout) return ready;
            return quietEnd <= limit ? kOk : kErrTimeout;
        }
        lineReported = true;
    }
}

int cComPort::dropWaiting(bool lineReported, long long limitMs)
{
    bool any = false;
    for (;;) {
        const ssize_t got = ::read(native->fd, native->ahead, sizeof native->ahead);
        if (got > 0) {
            any = true;
            lineReported = false;
            if (nowMs() >= limitMs) return 1;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // As in readByte: 0 right after the line reported a byte is the other end hanging up.
        if ((got == 0 && !lineReported) || (got < 0 && errno == EAGAIN)) return any ? 1 : 0;
        reset();
        return kErrSystem;
    }
}

long long cComPort::byteTimesMs(unsigned bytes) const
{
    // Start bit, 8 data bits, stop bit; rounded up, so a quiet of a few bytes is never 0 ms.
    const long long bits = 10LL * bytes;
    return baudRate > 0 ? std::max(1LL, (bits * 1000 + baudRate - 1) / baudRate) : bits;
}

// A byte that is already there is taken without a wait; only a byte that is not waits, up to the
// whole total time-out of a one-byte transfer, and on the stop request.
int cComPort::readByte(unsigned char* byte)
{
    sNative& n = *native;
    if (n.aheadNext < n.aheadEnd) {
        *byte = n.ahead[n.aheadNext++];
        return 1;
    }
    long long deadline = -1;
    bool lineReady = false;
    for (;;) {
        const ssize_t got = ::read(n.fd, n.ahead, sizeof n.ahead);
        if (got > 0) {
            n.aheadNext = 1;
            n.aheadEnd = static_cast<unsigned>(got);
            *byte = n.ahead[0];
            return 1;
        }
        if (got < 0 && errno == EINTR) continue;
        // With no minimum count a read without a byte answers 0 at once; after the line reported
        // ready, 0 is end of file: the other end hung up.
        if ((got == 0 && !lineReady) || (got < 0 && errno == EAGAIN)) {
            if (deadline < 0) deadline = nowMs() + std::max(0LL, 0LL + totalConstant + totalMultiplier);
            if (const int ready = waitForLine(POLLIN, deadline); ready != 1) return ready;
            lineReady = true;
            continue;
        }
        reset();
        return kErrSystem;
    }
}

// The line takes what it can in one system call; only when it takes nothing does the next byte
// wait for it, up to the whole total time-out of a one-byte transfer, and on the stop request.
long cComPort::writeSome(const unsigned char* bytes, std::size_t count)
{
    long long deadline = -1;
    for (;;) {
        const ssize_t put = ::write(native->fd, bytes, count);
        if (put > 0) return static_cast<long>(put);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EAGAIN) {
            if (deadline < 0) deadline = nowMs() + std::max(0LL, 0LL + totalConstant + totalMultiplier);
            if (const int ready = waitForLine(POLLOUT, deadline); ready != 1) return ready;
            continue;
        }
        reset();
        return kErrSystem;
    }
}

// 1 when the line is ready for `events`; kErrTimeout at the deadline; kErrSystem (after a reset)
// on a hang-up, a line error or the calling thread's stop request.
int cComPort::waitForLine(short events, long long deadlineMs)
{
    for (;;) {
        pollfd fds[2] = {{native->fd, events, 0}, {native->stopFd, POLLIN, 0}};
        const nfds_t count = native->stopFd >= 0 ? 2 : 1;
        const long long left = std::max(0LL, deadlineMs - nowMs());
        const int n = poll(fds, count, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        if (count == 2 && fds[1].revents != 0) {
            noteStopNoticed();
            break;
        }
        if (fds[0].revents & events) return 1;
        if (fds[0].revents != 0) break;
        if (n == 0 && nowMs() >= deadlineMs) return kErrTimeout;
    }
    reset();
    return kErrSystem;
}

void cComPort::setPortListSource(sPortListSource source)
{
    std::lock_guard lock(sourceMutex);
    portListSource() = std::move(source);
}

int cComPort::enumeratePorts(std::vector<std::string>& out)
{
    sPortListSource source;
    {
        std::lock_guard lock(sourceMutex);
        source = portListSource();
    }
    std::vector<std::string> ttys;
    const auto hasDevice = [](const fs::path& tty) {
        std::error_code ec;
        return fs::exists(fs::symlink_status(tty / "device", ec));
    };
    if (!listFolder(source.ttyClassDir, hasDevice, ttys)) return kErrSystem;

    // Bluetooth serial links have no device behind them in the tty class.
    std::vector<std::string> rfcomms;
    const auto isRfcomm = [](const fs::path& path) { return path.filename().string().starts_with("rfcomm"); };
    (void)listFolder(source.devDir, isRfcomm, rfcomms);

    std::vector<std::string> ports;
    for (const auto& tty : ttys) ports.push_back(source.devDir + "/" + tty);
    for (const auto& rfcomm : rfcomms) {
        const std::string path = source.devDir + "/" + rfcomm;
        if (std::find(ports.begin(), ports.end(), path) == ports.end()) ports.push_back(path);
    }
    ports.insert(ports.end(), source.extraPorts.begin(), source.extraPorts.end());
    out.insert(out.end(), ports.begin(), ports.end());
    return kOk;
}

}  // namespace fulmora
