// Events, the recursive mutex and its scope guard, across threads. Thread life is pinned in
// Mt_thread_test.cpp.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "runtime/Bs_result.h"
#include "runtime/Mt_event.h"
#include "runtime/Mt_mutex.h"
#include "runtime/Mt_mutex_lock.h"

using namespace fulmora;

namespace {
int lockFromOtherThread(cMutex& m, int timeoutMs)
{
    int result = 1;
    std::thread([&] {
        result = m.lock(timeoutMs);
        if (result == kOk) m.unlock();
    }).join();
    return result;
}
}  // namespace

TEST(Event, AutoResetSetTwiceSatisfiesOneWait)
{
    cEvent e(false, false);
    EXPECT_EQ(e.wait(0), kErrTimeout);
    EXPECT_FALSE(e.isSignalled());
    e.set();
    e.set();
    EXPECT_EQ(e.wait(0), kOk);
    EXPECT_EQ(e.wait(10), kErrTimeout);
}

TEST(Event, ManualResetSatisfiesEveryWaitUntilReset)
{
    cEvent e(true, false);
    e.set();
    EXPECT_EQ(e.wait(0), kOk);
    EXPECT_EQ(e.wait(0), kOk);
    EXPECT_TRUE(e.isSignalled());
    e.reset();
    EXPECT_EQ(e.wait(0), kErrTimeout);
}

TEST(Event, SetFromAnotherThreadWakesAnUnlimitedWait)
{
    cEvent e(false, false);
    std::thread setter([&] { e.set(); });
    EXPECT_EQ(e.wait(-1), kOk);
    setter.join();
}

TEST(Event, CreateAgainReplacesTheEventAndRefusalFailsSoftly)
{
    cEvent e(true, true);
    EXPECT_EQ(e.create(false, false), kOk);
    EXPECT_EQ(e.wait(0), kErrTimeout) << "only the second event exists";

    refuseNextCreations(1);
    EXPECT_EQ(e.create(false, false), kErrSystem);
    EXPECT_EQ(e.wait(0), kErrSystem);
    EXPECT_TRUE(e.isSignalled());
    EXPECT_EQ(e.set(), 0);
    EXPECT_EQ(e.reset(), 0);

    cMutex m;
    refuseNextCreations(1);
    EXPECT_EQ(m.create(false), kErrSystem);
    EXPECT_EQ(m.lock(-1), kErrSystem);
    EXPECT_EQ(m.unlock(), 0);
}

TEST(Mutex, HeldElsewhereTimesOutAndUnlimitedLockWaitsForTheHolder)
{
    cMutex m(false);
    ASSERT_EQ(m.lock(-1), kOk);
    EXPECT_EQ(lockFromOtherThread(m, 0), kErrTimeout);
    EXPECT_EQ(lockFromOtherThread(m, 30), kErrTimeout);

    cEvent waiting(false, false);
    int result = 1;
    std::thread other([&] {
        waiting.set();
        result = m.lock(-1);
        m.unlock();
    });
    waiting.wait(-1);
    m.unlock();
    other.join();
    EXPECT_EQ(result, kOk);
}

TEST(Mutex, RecursiveOwnerKeepsItUntilTheLastUnlockAndNonOwnerCannotUnlock)
{
    cMutex m(false);
    ASSERT_EQ(m.lock(-1), kOk);
    ASSERT_EQ(m.lock(0), kOk);
    int strangerUnlock = -1;
    std::thread([&] { strangerUnlock = m.unlock(); }).join();
    EXPECT_EQ(strangerUnlock, 0);
    EXPECT_NE(m.unlock(), 0);
    EXPECT_EQ(lockFromOtherThread(m, 0), kErrTimeout) << "still owned after one of two unlocks";
    EXPECT_NE(m.unlock(), 0);
    EXPECT_EQ(lockFromOtherThread(m, 0), kOk);
}

TEST(Mutex, LockLeftByAnEndedThreadIsAcquired)
{
    cMutex m(false);
    std::thread([&] { m.lock(-1); }).join();
    EXPECT_EQ(m.lock(100), kOk);
    EXPECT_EQ(lockFromOtherThread(m, 0), kErrTimeout) << "the caller now owns it";
    m.unlock();
}

TEST(MutexLock, ReleasesOnEarlyReturnAndOnThrow)
{
    cMutex m(false);
    const auto leaveEarly = [&](bool early) {
        cMutexLock guard(&m);
        if (early) return;
        throw std::runtime_error("leaves by exception");
    };
    leaveEarly(true);
    EXPECT_EQ(lockFromOtherThread(m, 0), kOk);
    EXPECT_THROW(leaveEarly(false), std::runtime_error);
    EXPECT_EQ(lockFromOtherThread(m, 0), kOk);

    {
        cMutexLock guard(&m);
        guard.markReleased();
        m.unlock();
    }
    EXPECT_EQ(lockFromOtherThread(m, 0), kOk);
}

TEST(MutexLock, TimedGuardSaysWhetherItHoldsTheLock)
{
    cMutex m(false);
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread owner([&] {
        m.lock(-1);
        held = true;
        while (!release) std::this_thread::yield();
        m.unlock();
    });
    while (!held) std::this_thread::yield();
    {
        const cMutexLock guard(&m, 20);
        EXPECT_FALSE(guard.isHeld());
        EXPECT_EQ(guard.result(), kErrTimeout);
    }
    release = true;
    owner.join();
    const cMutexLock guard(&m, 20);
    EXPECT_TRUE(guard.isHeld());
}
