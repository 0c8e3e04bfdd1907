#include "platform/Ipc_single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fulmora {

namespace {

// A flood of signals is drained in bounded steps; what is left still reads as "signalled" next time.
constexpr int kMaxDrainedSignals = 4096;

bool isPrivateFolder(const std::filesystem::path& folder)
{
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// The user's runtime folder is private by contract; the fallback in /tmp is made private and
// checked, because anyone could have made it first.
std::filesystem::path userFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && isPrivateFolder(runtime)) return runtime;
    const std::filesystem::path fallback = "/tmp/fulmora-" + std::to_string(::getuid());
    ::mkdir(fallback.c_str(), 0700);
    return isPrivateFolder(fallback) ? fallback : std::filesystem::path();
}

bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool makeAddress(const std::filesystem::path& path, sockaddr_un& address)
{
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

int makeSocket() { return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

}  // namespace

cSingleInstance::cSingleInstance(std::filesystem::path folder) : folder(std::move(folder)) {}

cSingleInstance::~cSingleInstance() { close(); }

bool cSingleInstance::acquire(const std::string& name)
{
    if (socketFd >= 0) return true;
    const std::filesystem::path where = folder.empty() ? userFolder() : folder;
    sockaddr_un address;
    if (where.empty() || !isPlainName(name) || !makeAddress(where / name, address)) return true;

    const int lock = ::open((where / (name + ".lock")).c_str(),
                            O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) return true;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        const bool isHeldElsewhere = errno == EWOULDBLOCK;
        ::close(lock);
        if (!isHeldElsewhere) return true;
        // Another run holds the name: keep an unbound socket to signal it with.
        socketPath = where / name;
        socketFd = makeSocket();
        return false;
    }

    // The lock is ours, so a socket file still there was left by a run that died.
    ::unlink(address.sun_path);
    const int fd = makeSocket();
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) ::close(fd);
        ::close(lock);
        return true;
    }
    socketPath = where / name;
    socketFd = fd;
    lockFd = lock;
    return true;
}

void cSingleInstance::signal()
{
    sockaddr_un address;
    if (socketFd < 0 || !makeAddress(socketPath, address)) return;
    const char nudge = 1;
    // A full queue already holds a signal; the holder sees it on its next poll.
    ::sendto(socketFd, &nudge, 1, MSG_DONTWAIT | MSG_NOSIGNAL,
             reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

bool cSingleInstance::wasSignalled()
{
    if (socketFd < 0) return false;
    bool isSignalled = false;
    char nudge;
    for (int i = 0; i < kMaxDrainedSignals; ++i) {
        const ssize_t n = ::recv(socketFd, &nudge, 1, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        isSignalled = true;
    }
    return isSignalled;
}

void cSingleInstance::close()
{
    if (lockFd >= 0) {
        // Removed while the lock is still held, so a newer holder's socket is never taken away.
        ::unlink(socketPath.c_str());
        ::close(socketFd);
        ::close(lockFd);
    } else if (socketFd >= 0) {
        ::close(socketFd);
    }
    socketFd = lockFd = -1;
}

}  // namespace fulmora
