// The live-data daemon on a real controller tree: nine 10 ms sleeps, then the read requests and the
// tick, cycle after cycle; its stop; and isActive. The daemon frame (dmStarted, dmFinished after an
// exception) is pinned with the runtime.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/App_direct_vis_daemon.h"
#include "device/Dev_kl790s_ds.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_clock.h"
#include "runtime/Mt_stop.h"
#include "support/Recording_window.h"
#include "support/Scoped_global.h"

using namespace fulmora;
using fulmora::testing::cRecordingWindow;
using fulmora::testing::cScopedClock;
using fulmora::testing::cScopedGlobal;

namespace {

// A clock whose sleeps wait for the test's leave, so the test knows at which pass the daemon stands.
// A sleep wakes on its thread's stop request like the program's clock does.
class cGatedClock : public cClock {
public:
    std::int64_t tickMs() override { return 0; }

    bool sleepMs(std::int64_t ms) override
    {
        const std::stop_token stop = currentStopToken();
        std::unique_lock lock(mutex);
        ++entered;
        if (ms != cDirectVisDaemon::kPassSleepMs) ++otherLengths;
        changed.notify_all();
        if (!changed.wait(lock, stop, [this] { return granted > 0; })) return false;
        --granted;
        return true;
    }

    void grant(int sleeps)
    {
        std::lock_guard lock(mutex);
        granted += sleeps;
        changed.notify_all();
    }

    // True once the daemon waits in its `count`th sleep with no leave left.
    bool waitInSleep(int count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return entered == count && granted == 0; });
    }

    int otherSleepLengths()
    {
        std::lock_guard lock(mutex);
        return otherLengths;
    }

private:
    std::mutex mutex;
    std::condition_variable_any changed;
    int entered = 0;
    int granted = 0;
    int otherLengths = 0;
};

// A window that looks at the tree as each tick is delivered, on the daemon's thread: what it sees
// was done before the tick was posted.
class cTickProbe : public cMessageSink {
public:
    explicit cTickProbe(cDevKL790s& device) : device(device), window(registerWindow(this)) {}
    ~cTickProbe() override { unregisterWindow(window); }

    void deliver(const sWindowMessage& message) override
    {
        if (message.code != vdTick) return;
        device.lock();
        const bool requested = device.display.rpm.readRequest() == 1 && device.calib.advanced.counter2.readRequest() == 1;
        device.unlock();
        const bool signalled = device.changedEvent()->isSignalled();
        std::lock_guard lock(mutex);
        seenBeforeTick.push_back(requested && signalled);
    }
    std::vector<bool> ticks()
    {
        std::lock_guard lock(mutex);
        return seenBeforeTick;
    }

    tWindowHandle handle() const { return window; }

private:
    cDevKL790s& device;
    std::mutex mutex;
    std::vector<bool> seenBeforeTick;
    tWindowHandle window;
};

class VisDaemon : public ::testing::Test {
protected:
    void SetUp() override
    {
        daemon = std::make_unique<cDirectVisDaemon>(device, [this](cDevDaemon*) { return isReady; });
        daemon->setMessageId(1);
        daemon->connect(new cSimpleSignalSlot(window.handle()));
        daemon->connect(new cSimpleSignalSlot(probe.handle()));
    }
    void TearDown() override { daemon.reset(); }

    std::vector<sWindowMessage> ticks()
    {
        std::vector<sWindowMessage> found;
        for (const auto& m : window.messages())
            if (m.code == vdTick) found.push_back(m);
        return found;
    }

    // Full names of the leaves that carry a read request, taken under the tree's lock.
    std::set<std::string> readRequested()
    {
        device.lock();
        std::vector<cElement*> leaves;
        device.collectLeaves(leaves);
        // collectLeaves skips absent elements; the live counters above the firmware keep theirs.
        leaves.push_back(&device.config.gasLevelSensor.litersCntr);
        leaves.push_back(&device.calib.advanced.counter1);
        leaves.push_back(&device.calib.advanced.counter2);
        leaves.push_back(&device.display.Fstatus1);
        std::set<std::string> names;
        for (cElement* leaf : leaves) {
            if (leaf->readRequest() == 0) continue;
            EXPECT_EQ(leaf->readRequest(), 1) << leaf->fullName();
            names.insert(leaf->fullName());
        }
        device.unlock();
        return names;
    }

    cGatedClock clock;
    cScopedClock gatedTime{clock};
    cScopedGlobal<cDevDaemon*> daemonBinding{gDevDaemon, nullptr};
    cDevKL790s device;
    cRecordingWindow window;
    cTickProbe probe{device};
    bool isReady = false;
    std::unique_ptr<cDirectVisDaemon> daemon;
};

TEST_F(VisDaemon, TicksAfterEveryNineSleepsWithTheLiveValuesRequested)
{
    // Below 1210000 the litres counter and the two counters are absent; their requests stay pending.
    device.setVersion(1101336);
    ASSERT_EQ(daemon->resume(), kOk);
    ASSERT_TRUE(window.waitFor(1));
    EXPECT_EQ(window.messages()[0].code, dmStarted);

    clock.grant(8);
    ASSERT_TRUE(clock.waitInSleep(9));
    EXPECT_TRUE(ticks().empty()) << "the first tick follows the ninth sleep";
    EXPECT_TRUE(readRequested().empty());
    EXPECT_FALSE(device.changedEvent()->isSignalled());

    clock.grant(1);
    ASSERT_TRUE(window.waitFor(2));
    ASSERT_TRUE(clock.waitInSleep(10));
    const auto first = window.messages()[1];
    EXPECT_EQ(first.message, WM_VIS_DAEMON);
    EXPECT_EQ(first.code, vdTick);
    EXPECT_EQ(first.value, 0);
    EXPECT_EQ(probe.ticks(), std::vector<bool>{true}) << "requests placed and the device daemon woken first";

    std::set<std::string> expected{"config.gasLevelSensor.rawGasLevel", "config.gasLevelSensor.litersCntr",
                                   "calib.advanced.counter1", "calib.advanced.counter2"};
    std::vector<cElement*> display;
    device.display.collectChildren(display);
    for (cElement* child : display) expected.insert(child->fullName());
    EXPECT_EQ(expected.count("display.Fstatus1"), 0u) << "absent children of display get no request";
    EXPECT_EQ(readRequested(), expected);

    clock.grant(8);
    ASSERT_TRUE(clock.waitInSleep(18));
    EXPECT_EQ(ticks().size(), 1u);
    clock.grant(1);
    ASSERT_TRUE(window.waitFor(3));
    EXPECT_EQ(ticks().size(), 2u);
    EXPECT_EQ(clock.otherSleepLengths(), 0);
}

TEST_F(VisDaemon, AStopEndsItInTheMiddleOfASleep)
{
    ASSERT_EQ(daemon->resume(), kOk);
    ASSERT_TRUE(clock.waitInSleep(1));
    EXPECT_EQ(daemon->stop(200, -1), kOk);
    EXPECT_TRUE(daemon->hasEnded());
    EXPECT_EQ(daemon->exitCode(), 0);
    // Stopped on purpose: no dmFinished, so no window restarts it.
    ASSERT_EQ(window.messages().size(), 1u);
    EXPECT_EQ(window.messages()[0].code, dmStarted);
}

TEST_F(VisDaemon, ActiveOnlyWithADeviceDaemonThatIsReady)
{
    alignas(8) static char deviceDaemon;
    const struct {
        bool hasDaemon;
        bool isReady;
        bool expected;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hasDaemon) + " " + std::to_string(c.isReady));
        gDevDaemon = c.hasDaemon ? reinterpret_cast<cDevDaemon*>(&deviceDaemon) : nullptr;
        isReady = c.isReady;
        EXPECT_EQ(daemon->isActive(), c.expected);
    }
    cDirectVisDaemon unwired(device, {});
    EXPECT_FALSE(unwired.isActive()) << "no device daemon binding: never ready";
}

}  // namespace
