// The ring of recent records and the internal log's start line.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "runtime/Bs_log.h"
#include "runtime/Misc_wndbuf.h"
#include "support/Temp_folder.h"

using namespace fulmora;

namespace {
struct sRecord {
    int serial;
    float lambda;
};
}  // namespace

TEST(WndBuf, NewestFirstWithinCapacity)
{
    cWndBuf<sRecord> ring(300);
    for (int i = 1; i <= 3; ++i) ring.push({i, 0.5f});
    EXPECT_EQ(ring.get(0).serial, 3);
    EXPECT_EQ(ring.get(2).serial, 1);
    EXPECT_EQ(ring.count(), 3);
    EXPECT_EQ(ring.get(3).serial, 0) << "a slot never written reads as zeros";
}

TEST(WndBuf, WrapsAroundAndKeepsCounting)
{
    cWndBuf<sRecord> ring(300);
    for (int i = 1; i <= 301; ++i) ring.push({i, 0.0f});
    EXPECT_EQ(ring.get(0).serial, 301);
    EXPECT_EQ(ring.get(299).serial, 2);
    for (int i = 302; i <= 1000; ++i) ring.push({i, 0.0f});
    EXPECT_EQ(ring.count(), 1000);
    EXPECT_EQ(ring.get(0).serial, 1000);
    EXPECT_EQ(ring.get(299).serial, 701);
}

TEST(WndBuf, IndexOutsideTheRingIsRefused)
{
    cWndBuf<sRecord> ring(4);
    EXPECT_THROW(ring.get(4), std::out_of_range);
    EXPECT_THROW(ring.get(-1), std::out_of_range);
    EXPECT_THROW(cWndBuf<sRecord>(0), std::invalid_argument);
}

TEST(Log, HeaderCarriesTheStartTimeAndNamingCreatesNoFile)
{
    cLog& log = cLog::instance();
    EXPECT_TRUE(std::regex_match(log.header(),
                                 std::regex(R"(^log started, \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$)")));
    const fulmora::testing::cTempFolder folder;
    const auto dir = folder.path() / "log";
    log.setFileName((dir / "internal.log").string());
    EXPECT_EQ(log.getFileName(), (dir / "internal.log").string());
    EXPECT_FALSE(std::filesystem::exists(dir));
}
