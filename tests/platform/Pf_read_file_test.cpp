// Reading a file whole under a limit: what is read, what is refused and why, and that a FIFO is
// refused at once instead of blocking. The readers that use it pin their own messages.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Pf_read_file.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using fulmora::testing::cTempFolder;

namespace {

using namespace std::chrono_literals;

// Runs `read` of `path` on a thread; a read still blocked after the deadline is set free by a
// writer that opens and closes the FIFO, and counts as a failure.
sFileBytes readWithin(const std::filesystem::path& path, const std::function<sFileBytes()>& read)
{
    auto result = std::async(std::launch::async, read);
    if (result.wait_for(2s) == std::future_status::ready) return result.get();
    ADD_FAILURE() << "the read blocked";
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    return result.get();
}

class ReadFile : public ::testing::Test {
protected:
    ReadFile()
    {
        folder.write("three", "abc");
        folder.write("four", "abcd");
        folder.write("five", "abcde");
        folder.write("empty", "");
        std::filesystem::create_symlink(folder / "four", folder / "link.kx9");
        std::filesystem::create_symlink("/dev/zero", folder / "zero.kx9");
        std::filesystem::create_symlink(folder / "gone", folder / "dangling.kx9");
        std::filesystem::create_directory(folder / "folder.kx9");
        ::mkfifo((folder / "fifo.kx9").c_str(), 0600);
        std::filesystem::create_symlink(folder / "fifo.kx9", folder / "fifo-link.kx9");
    }

    cTempFolder folder;
};

// The whole file within a limit, or its start: a longer file is refused only by the first.
TEST_F(ReadFile, ReadsARegularFileWithinItsLimitAndRefusesEverythingElse)
{
    using tRead = sFileBytes (*)(const std::filesystem::path&, std::size_t);
    const tRead whole = readWholeFile, start = readFileStart;
    const struct {
        const char* name;
        tRead read;
        std::size_t limit;
        eFileRefusal refusal;
        const char* bytes;
    } cases[] = {
        {"three", whole, 4, eFileRefusal::kNone, "abc"},
        {"four", whole, 4, eFileRefusal::kNone, "abcd"},
        {"five", whole, 4, eFileRefusal::kTooLarge, ""},
        {"empty", whole, 0, eFileRefusal::kNone, ""},
        {"three", whole, 0, eFileRefusal::kTooLarge, ""},
        {"link.kx9", whole, 4, eFileRefusal::kNone, "abcd"},
        {"zero.kx9", whole, 1024, eFileRefusal::kNotRegular, ""},
        {"fifo.kx9", whole, 1024, eFileRefusal::kNotRegular, ""},
        {"fifo-link.kx9", whole, 1024, eFileRefusal::kNotRegular, ""},
        {"folder.kx9", whole, 1024, eFileRefusal::kNotRegular, ""},
        {"missing.kx9", whole, 1024, eFileRefusal::kMissing, ""},
        {"dangling.kx9", whole, 1024, eFileRefusal::kMissing, ""},
        {"five", start, 4, eFileRefusal::kNone, "abcd"},
        {"three", start, 4, eFileRefusal::kNone, "abc"},
        {"zero.kx9", start, 4, eFileRefusal::kNotRegular, ""},
        {"fifo.kx9", start, 4, eFileRefusal::kNotRegular, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << (c.read == whole ? " whole, " : " start, ") << c.limit);
        const auto path = folder / c.name;
        const sFileBytes read = readWithin(path, [&] { return c.read(path, c.limit); });
        EXPECT_EQ(read.refusal, c.refusal);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(bool(read.error), c.refusal == eFileRefusal::kMissing);
    }
}

// The limit holds for the bytes read, not for the size the file shows: a /proc file shows 0, and a
// file may grow between the look and the read.
TEST_F(ReadFile, AFileLongerThanItsSizeSaysIsStillRefused)
{
    const sFileBytes read = readWholeFile("/proc/self/status", 10);
    EXPECT_EQ(read.refusal, eFileRefusal::kTooLarge);
    EXPECT_TRUE(read.bytes.empty());
}

}  // namespace
