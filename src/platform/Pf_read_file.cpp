#include "platform/Pf_read_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fulmora {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

sFileBytes refused(eFileRefusal refusal, int error = 0)
{
    return {refusal, error != 0 ? std::error_code(error, std::generic_category()) : std::error_code(), {}};
}

sFileBytes failedOpen(int error)
{
    return refused(error == ENOENT ? eFileRefusal::kMissing : eFileRefusal::kUnreadable, error);
}

class cFd {
public:
    explicit cFd(int fd) : fd(fd) {}
    ~cFd()
    {
        if (fd >= 0) ::close(fd);
    }
    cFd(const cFd&) = delete;
    cFd& operator=(const cFd&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

// At most `most` bytes of a regular file; with `limit`, a file that turns out longer is refused.
sFileBytes readRegular(const std::filesystem::path& path, std::size_t most, std::optional<std::size_t> limit)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return failedOpen(errno);
    if (!S_ISREG(info.st_mode)) return refused(eFileRefusal::kNotRegular);
    if (limit && static_cast<std::uintmax_t>(info.st_size) > *limit) return refused(eFileRefusal::kTooLarge);

    const cFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) return failedOpen(errno);
    if (::fstat(fd.get(), &info) != 0) return refused(eFileRefusal::kUnreadable, errno);
    if (!S_ISREG(info.st_mode)) return refused(eFileRefusal::kNotRegular);
    // Only the open had to skip the wait; a read of a file on a network or user-space file system
    // must not answer EAGAIN.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refused(eFileRefusal::kUnreadable, errno);

    sFileBytes read;
    read.bytes.reserve(std::min(most, static_cast<std::size_t>(info.st_size)));
    while (read.bytes.size() < most) {
        const std::size_t had = read.bytes.size();
        read.bytes.resize(had + std::min(kChunkBytes, most - had));
        const ssize_t n = ::read(fd.get(), read.bytes.data() + had, read.bytes.size() - had);
        const int error = errno;
        read.bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0 && error == EINTR) continue;
        if (n < 0) return refused(eFileRefusal::kUnreadable, error);
        if (n == 0) break;
    }
    if (limit && read.bytes.size() > *limit) return refused(eFileRefusal::kTooLarge);
    return read;
}

}  // namespace

sFileBytes readWholeFile(const std::filesystem::path& path, std::size_t limit)
{
    const std::size_t most = limit < std::numeric_limits<std::size_t>::max() ? limit + 1 : limit;
    return readRegular(path, most, limit);
}

sFileBytes readFileStart(const std::filesystem::path& path, std::size_t count)
{
    return readRegular(path, count, std::nullopt);
}

}  // namespace fulmora
