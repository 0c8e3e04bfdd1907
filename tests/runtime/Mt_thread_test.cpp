// Threads and daemons: notification order, results, stopping a blocked body, refused threads.
// Event and mutex semantics are pinned in Mt_sync_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <functional>
#include <latch>
#include <stdexcept>
#include <utility>
#include <vector>

#include "runtime/Bs_result.h"
#include "runtime/Mt_clock.h"
#include "runtime/Ipc_window.h"
#include "runtime/Mt_daemon.h"
#include "support/Recording_window.h"
#include "support/Scoped_global.h"

using namespace fulmora;
using fulmora::testing::cRecordingWindow;
using fulmora::testing::cScopedClock;

namespace {

class cLambdaDaemon : public cDaemon {
public:
    explicit cLambdaDaemon(std::function<int(cLambdaDaemon&)> work) : work(std::move(work)) {}
    ~cLambdaDaemon() override { close(); }

protected:
    int body() override { return work(*this); }

private:
    std::function<int(cLambdaDaemon&)> work;
};

struct DaemonFixture : ::testing::Test {
    cRecordingWindow window;

    void start(cLambdaDaemon& daemon, int id = 2)
    {
        daemon.setMessageId(id);
        daemon.connect(new cSimpleSignalSlot(window.handle()));
        ASSERT_EQ(daemon.resume(), kOk);
    }
};

}  // namespace

TEST_F(DaemonFixture, ReportsStartedThenFinishedWithTheBodysResult)
{
    cLambdaDaemon daemon([](cLambdaDaemon&) { return 3; });
    start(daemon, 2);
    ASSERT_TRUE(window.waitFor(2));
    while (!daemon.hasEnded()) std::this_thread::yield();

    const auto got = window.messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_OBD_DAEMON);
    EXPECT_EQ(got[0].code, dmStarted);
    EXPECT_EQ(got[0].value, 0);
    EXPECT_EQ(got[1].code, dmFinished);
    EXPECT_EQ(got[1].value, 3);
    EXPECT_EQ(daemon.exitCode(), 3);
    EXPECT_EQ(daemon.stop(0, -1), kOk) << "stopping an ended thread answers at once";
}

TEST_F(DaemonFixture, ThrowingBodyFinishesWithSystemError)
{
    cLambdaDaemon daemon([](cLambdaDaemon&) -> int { throw std::runtime_error("broken"); });
    start(daemon);
    ASSERT_TRUE(window.waitFor(2));
    while (!daemon.hasEnded()) std::this_thread::yield();
    EXPECT_EQ(window.messages()[1].code, dmFinished);
    EXPECT_EQ(window.messages()[1].value, kErrSystem);
    EXPECT_EQ(daemon.exitCode(), kErrSystem);
}

// A window that acts on dmFinished asks the daemon whether its body is over: it must already be, on
// the posting thread, before the thread itself has ended.
TEST(Daemon, ItsBodyCountsAsFinishedBeforeDmFinishedIsPosted)
{
    class cAskingSink : public cMessageSink {
    public:
        void deliver(const sWindowMessage& message) override
        {
            if (daemon != nullptr) seen.push_back({message.code, daemon->hasFinished()});
        }
        cDaemon* daemon = nullptr;
        std::vector<std::pair<int, bool>> seen;
    };
    const struct {
        const char* what;
        std::function<int(cLambdaDaemon&)> body;
    } cases[] = {
        {"returns", [](cLambdaDaemon&) { return 3; }},
        {"throws", [](cLambdaDaemon&) -> int { throw std::runtime_error("broken"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cAskingSink sink;
        const tWindowHandle handle = registerWindow(&sink);
        {
            cLambdaDaemon daemon(c.body);
            sink.daemon = &daemon;
            daemon.connect(new cSimpleSignalSlot(handle));
            EXPECT_FALSE(daemon.hasFinished());
            ASSERT_EQ(daemon.resume(), kOk);
            while (!daemon.hasEnded()) std::this_thread::yield();
            EXPECT_TRUE(daemon.hasFinished());
        }
        unregisterWindow(handle);
        EXPECT_EQ(sink.seen, (std::vector<std::pair<int, bool>>{{dmStarted, false}, {dmFinished, true}}));
    }
    cLambdaDaemon neverResumed([](cLambdaDaemon&) { return 0; });
    neverResumed.close();
    EXPECT_TRUE(neverResumed.hasFinished()) << "closed without running its body";
}

TEST_F(DaemonFixture, BodyBlockedInRuntimeWaitsEndsPromptlyOnStopWithoutFinished)
{
    struct sCase {
        const char* wait;
        std::function<void(cLambdaDaemon&)> block;
    };
    cEvent neverSet(false, false);
    const sCase cases[] = {
        {"event wait without limit", [&](cLambdaDaemon&) { neverSet.wait(-1); }},
        {"long sleep", [](cLambdaDaemon&) { sleepMs(60000); }},
        {"polling loop", [&](cLambdaDaemon& d) { while (!d.stopRequested()) neverSet.wait(10); }},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.wait);
        cRecordingWindow w;
        cLambdaDaemon daemon([&](cLambdaDaemon& d) { c.block(d); return 7; });
        daemon.setMessageId(0);
        daemon.connect(new cSimpleSignalSlot(w.handle()));
        ASSERT_EQ(daemon.resume(), kOk);
        ASSERT_TRUE(w.waitFor(1));

        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(daemon.stop(2000, -1), kOk);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1000));
        EXPECT_EQ(w.messages().size(), 1u) << "a daemon stopped on purpose posts no dmFinished";
    }
}

TEST_F(DaemonFixture, BodyThatEndsOnItsOwnReportsItsResultAlsoWhenAStopFollows)
{
    // The body has its result before the stop lands and never looks at the request.
    std::latch mayReturn(1);
    cLambdaDaemon daemon([&](cLambdaDaemon&) {
        mayReturn.wait();
        return 3;
    });
    start(daemon);
    ASSERT_TRUE(window.waitFor(1));
    daemon.requestStop();
    mayReturn.count_down();
    EXPECT_EQ(daemon.stop(2000, -1), kOk);
    ASSERT_TRUE(window.waitFor(2));
    EXPECT_EQ(window.messages()[1].code, dmFinished);
    EXPECT_EQ(window.messages()[1].value, 3);
}

TEST_F(DaemonFixture, StopThatRunsOutReportsTimeOutAndTheThreadEndsLater)
{
    std::atomic<bool> release{false};
    cLambdaDaemon daemon([&](cLambdaDaemon&) {
        while (!release.load()) std::this_thread::yield();  // deaf to the stop request
        return 5;
    });
    start(daemon);
    ASSERT_TRUE(window.waitFor(1));
    EXPECT_EQ(daemon.stop(0, -1), kErrTimeout);
    EXPECT_EQ(daemon.stop(20, -1), kErrTimeout);
    release = true;
    EXPECT_EQ(daemon.stop(2000, -1), kOk);
    EXPECT_EQ(daemon.exitCode(), 5);
    ASSERT_TRUE(window.waitFor(2)) << "a body deaf to the request ended on its own and reports it";
    EXPECT_EQ(window.messages()[1].value, 5);
}

TEST(Thread, RefusedThreadAnswersMissingObject)
{
    cLambdaDaemon daemon([](cLambdaDaemon&) { return 0; });
    refuseNextCreations(1);
    EXPECT_EQ(daemon.create(true), kErrSystem);
    EXPECT_FALSE(daemon.hasThread());
    EXPECT_EQ(daemon.resume(), kErrArgument);
    EXPECT_EQ(daemon.stop(200, -1), kErrArgument);
}

TEST(Thread, StopRequestIsManualResetAndPriorityLevelsAreChecked)
{
    cLambdaDaemon daemon([](cLambdaDaemon& d) {
        while (!d.stopRequested()) sleepMs(1);
        return 0;
    });
    EXPECT_FALSE(daemon.stopRequested());
    EXPECT_EQ(daemon.setPriority(7), kErrArgument);
    EXPECT_EQ(daemon.setPriority(-1), kErrArgument);
    EXPECT_EQ(daemon.setPriority(1), kOk);
    EXPECT_EQ(daemon.setPriority(6), kOk) << "a raise without rights is accepted as a no-op";
    daemon.requestStop();
    EXPECT_TRUE(daemon.stopRequested());
    EXPECT_TRUE(daemon.stopRequested()) << "reading the request does not clear it";
    daemon.close();
    EXPECT_TRUE(daemon.stopRequested()) << "a closed thread reads as asked to stop";
}

TEST(Thread, RecreatedThreadStartsWithoutTheOldStopRequest)
{
    cRecordingWindow w;
    std::atomic<bool> sleptWhole{false};
    cLambdaDaemon daemon([&](cLambdaDaemon& d) {
        const auto begin = std::chrono::steady_clock::now();
        sleptWhole = sleepMs(50) && !d.stopRequested() &&
                     std::chrono::steady_clock::now() - begin >= std::chrono::milliseconds(50);
        return 0;
    });
    daemon.connect(new cSimpleSignalSlot(w.handle()));
    ASSERT_EQ(daemon.resume(), kOk);
    ASSERT_EQ(daemon.stop(2000, -1), kOk);

    const std::size_t seen = w.messages().size();
    ASSERT_EQ(daemon.create(false), kOk);
    EXPECT_FALSE(daemon.stopRequested());
    ASSERT_TRUE(w.waitFor(seen + 2, std::chrono::seconds(5))) << "the second run ends on its own";
    EXPECT_EQ(daemon.stop(2000, -1), kOk);
    EXPECT_TRUE(sleptWhole) << "its sleep is not cut short by the first run's stop";
}

// A window lets an edit through once the daemon's run is over: a thread created again must not pass
// for finished from its creation until its own body ends.
TEST(Daemon, AThreadCreatedAgainIsUnfinishedUntilItsNewBodyEnds)
{
    std::atomic<bool> isHeld{false};
    std::atomic<bool> seenFinished{false};
    std::atomic<int> bodies{0};
    cLambdaDaemon daemon([&](cLambdaDaemon& d) {
        seenFinished = seenFinished || d.hasFinished();
        ++bodies;
        while (isHeld && !d.stopRequested()) std::this_thread::yield();
        return 0;
    });
    ASSERT_EQ(daemon.resume(), kOk);
    ASSERT_EQ(daemon.stop(2000, -1), kOk);
    ASSERT_TRUE(daemon.hasFinished());

    isHeld = true;
    ASSERT_EQ(daemon.create(true), kOk);
    EXPECT_FALSE(daemon.hasFinished()) << "created, not resumed yet";
    ASSERT_EQ(daemon.resume(), kOk);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (bodies < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(bodies, 2);
    EXPECT_FALSE(seenFinished) << "its body sees itself unfinished";
    EXPECT_FALSE(daemon.hasFinished()) << "while its body runs";
    isHeld = false;
    ASSERT_EQ(daemon.stop(2000, -1), kOk);
    EXPECT_TRUE(daemon.hasFinished());
}

TEST(Thread, DaemonNeverResumedIsClosedWithoutRunningItsBody)
{
    bool ran = false;
    cRecordingWindow w;
    {
        cLambdaDaemon daemon([&](cLambdaDaemon&) { ran = true; return 0; });
        daemon.connect(new cSimpleSignalSlot(w.handle()));
        EXPECT_EQ(daemon.stop(0, -1), kErrTimeout);
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(w.messages().empty());
}

TEST(Clock, FakeClockSleepsAdvanceItAndStopCutsSleeps)
{
    cFakeClock fake(5000);
    const cScopedClock fakeTime(fake);
    EXPECT_TRUE(sleepMs(30000));
    EXPECT_EQ(tickMs(), 35000);

    bool completed = true;
    cLambdaDaemon daemon([&](cLambdaDaemon& d) {
        while (!d.stopRequested()) std::this_thread::yield();
        completed = sleepMs(1000);
        return 0;
    });
    daemon.resume();
    EXPECT_EQ(daemon.stop(2000, -1), kOk);
    EXPECT_FALSE(completed) << "a sleep after the stop request returns at once";
}
