#include "Pty_pair.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fulmora::testing {

namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

cPtyPair::cPtyPair()
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pseudo-terminal");
    char name[128];
    if (ptsname_r(master, name, sizeof name) != 0) throw std::runtime_error("no pseudo-terminal name");
    slavePath = name;
    holder = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (holder < 0) throw std::runtime_error("pseudo-terminal will not open");
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
}

cPtyPair::~cPtyPair()
{
    if (holder >= 0) ::close(holder);
    if (master >= 0) ::close(master);
}

void cPtyPair::send(const std::vector<unsigned char>& bytes)
{
    std::size_t done = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (done < bytes.size() && Clock::now() < deadline) {
        const ssize_t put = ::write(master, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else {
            pollfd fd{master, POLLOUT, 0};
            poll(&fd, 1, msLeft(deadline));
        }
    }
    if (done < bytes.size()) throw std::runtime_error("the port's side stopped taking bytes");
}

bool cPtyPair::sendOneByOne(const std::vector<unsigned char>& bytes, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (const unsigned char byte : bytes) {
        send({byte});
        while (unread() > 0) {
            if (Clock::now() >= deadline) return false;
            std::this_thread::yield();
        }
    }
    return true;
}

std::vector<unsigned char> cPtyPair::receive(std::size_t count, int timeoutMs)
{
    std::vector<unsigned char> got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, msLeft(deadline)) <= 0) break;
        unsigned char chunk[256];
        const ssize_t n = ::read(master, chunk, std::min(sizeof chunk, count - got.size()));
        if (n <= 0) break;
        got.insert(got.end(), chunk, chunk + n);
    }
    return got;
}

int cPtyPair::unread() const
{
    int pending = 0;
    ioctl(holder, FIONREAD, &pending);
    return pending;
}

void cPtyPair::hangUp()
{
    ::close(master);
    master = -1;
}

}  // namespace fulmora::testing
