// The phase timer against a fake program clock: start, stop, expiry, unclamped progress, the
// 32-bit wrap of the tick and the tick-0 stopped mark.
#include <gtest/gtest.h>

#include <memory>

#include "calib/Calib_timer.h"
#include "runtime/Mt_clock.h"

using namespace fulmora;

namespace {

constexpr std::int64_t kWrap = std::int64_t{1} << 32;

class CalibTimerTest : public ::testing::Test {
protected:
    void useClockAt(std::int64_t start)
    {
        clock = std::make_unique<cFakeClock>(start);
        setActiveClock(clock.get());
    }
    void SetUp() override { useClockAt(50000); }
    void TearDown() override { setActiveClock(nullptr); }

    std::unique_ptr<cFakeClock> clock;
    cCalibTimer timer;
};

TEST_F(CalibTimerTest, NewTimerIsStoppedWithNoProgress)
{
    EXPECT_FALSE(timer.isRunning());
    EXPECT_FALSE(timer.isExpired());
    EXPECT_EQ(timer.progress(), 0.0f);
}

TEST_F(CalibTimerTest, ProgressGrowsPastOneAfterExpiry)
{
    timer.start(3000, true);
    clock->advance(1500);
    EXPECT_EQ(timer.progress(), 0.5f);
    EXPECT_FALSE(timer.isExpired());
    clock->advance(1499);
    EXPECT_FALSE(timer.isExpired());
    clock->advance(1);
    EXPECT_TRUE(timer.isExpired());
    clock->advance(1500);
    EXPECT_EQ(timer.progress(), 1.5f);
    EXPECT_TRUE(timer.isRunning());
}

TEST_F(CalibTimerTest, StartWithoutRestartOnlySetsTheDuration)
{
    timer.start(1000, false);
    clock->advance(5000);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_FALSE(timer.isExpired());
    EXPECT_EQ(timer.progress(), 0.0f);

    // On a running timer the start tick stays, so the deadline moves.
    timer.restart();
    clock->advance(800);
    timer.start(2000, false);
    EXPECT_EQ(timer.progress(), 0.4f);
    clock->advance(1200);
    EXPECT_TRUE(timer.isExpired());
}

TEST_F(CalibTimerTest, StopKeepsTheDurationForTheNextRestart)
{
    timer.start(1000, true);
    timer.stop();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.duration, 1000u);
    timer.restart();
    clock->advance(999);
    EXPECT_FALSE(timer.isExpired());
    clock->advance(1);
    EXPECT_TRUE(timer.isExpired());
}

TEST_F(CalibTimerTest, ZeroDurationExpiresAtOnceWithoutProgress)
{
    timer.start(0, true);
    EXPECT_TRUE(timer.isExpired());
    EXPECT_EQ(timer.progress(), 0.0f);
}

TEST_F(CalibTimerTest, ElapsedTimeCrossesTheTickWrap)
{
    useClockAt(kWrap - 256);
    timer.start(1024, true);
    clock->advance(512);
    EXPECT_EQ(timer.progress(), 0.5f);
    timer.start(512, false);
    EXPECT_TRUE(timer.isExpired());
    timer.start(513, false);
    EXPECT_FALSE(timer.isExpired());
}

TEST_F(CalibTimerTest, RestartWhileTheTickReadsZeroLeavesItStopped)
{
    useClockAt(kWrap);
    timer.start(1000, true);
    EXPECT_FALSE(timer.isRunning());
    clock->advance(2000);
    EXPECT_FALSE(timer.isExpired());
}

}  // namespace
