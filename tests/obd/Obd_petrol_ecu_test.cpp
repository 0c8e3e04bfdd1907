// Petrol-ECU values: the fresh state, the trim-mode conversion, the PID flags and the recursive lock.
// How the workers fill the values is pinned with the workers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include "obd/Obd_petrol_ecu.h"
#include "runtime/Bs_result.h"
#include "support/Eventually.h"
#include "support/Thread_state.h"

using namespace fulmora;
using fulmora::testing::blockedSystemCall;
using fulmora::testing::eventually;

TEST(PetEcu, StartsEmptyInvalidAndNotConnected)
{
    cPetEcu ecu;
    EXPECT_EQ(ecu.shortTermTrim(), 0.0f);
    EXPECT_EQ(ecu.longTermTrim(), 0.0f);
    EXPECT_EQ(ecu.airFlow(), 0.0f);
    EXPECT_EQ(ecu.manifoldPressure(), 0.0f);
    EXPECT_EQ(ecu.o2Voltage1(), 0.0f);
    EXPECT_EQ(ecu.o2Voltage2(), 0.0f);
    EXPECT_FALSE(ecu.isShortTermTrimValid() || ecu.isLongTermTrimValid() || ecu.isAirFlowValid() ||
                 ecu.isManifoldPressureValid() || ecu.isO2Voltage1Valid() || ecu.isO2Voltage2Valid());
    EXPECT_FALSE(ecu.isConnected());
    ecu.setShortTermTrim(-7.5f);
    EXPECT_EQ(ecu.shortTermTrim(), -7.5f) << "trim mode 0 from the start: stored as read";
}

TEST(PetEcu, TrimModeConvertsBothTrims)
{
    struct sCase {
        std::uint8_t mode;
        float read;
        float stored;
    };
    const sCase cases[] = {
        {0, 10.0f, 10.0f},    {0, -3.125f, -3.125f}, {1, 0.0f, 0.0f},     {1, 10.0f, 22.5f},
        {1, -10.0f, -22.5f},  {1, -3.125f, -24.21875f}, {1, 100.0f, 0.0f}, {1, 150.0f, -12.5f},
        {1, 0.1f, static_cast<float>((100.0 - static_cast<double>(0.1f)) * 0.25)},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << ", read " << c.read);
        cPetEcu ecu;
        ecu.setTrimMode(c.mode);
        ecu.setShortTermTrim(c.read);
        ecu.setLongTermTrim(c.read);
        EXPECT_EQ(ecu.shortTermTrim(), c.stored);
        EXPECT_EQ(ecu.longTermTrim(), c.stored);
    }
}

TEST(PetEcu, UnknownTrimModeKeepsTheTrimsAndOtherValuesAreNeverConverted)
{
    for (std::uint8_t mode : {0, 1, 2, 255}) {
        SCOPED_TRACE(int(mode));
        cPetEcu ecu;
        ecu.setShortTermTrim(4.0f);
        ecu.setLongTermTrim(-4.0f);
        ecu.setTrimMode(mode);
        if (mode >= 2) {
            ecu.setShortTermTrim(9.0f);
            ecu.setLongTermTrim(9.0f);
            EXPECT_EQ(ecu.shortTermTrim(), 4.0f);
            EXPECT_EQ(ecu.longTermTrim(), -4.0f);
        }
        ecu.setAirFlow(10.0f);
        ecu.setManifoldPressure(-10.0f);
        ecu.setO2Voltage1(0.45f);
        ecu.setO2Voltage2(150.0f);
        EXPECT_EQ(ecu.airFlow(), 10.0f);
        EXPECT_EQ(ecu.manifoldPressure(), -10.0f);
        EXPECT_EQ(ecu.o2Voltage1(), 0.45f);
        EXPECT_EQ(ecu.o2Voltage2(), 150.0f);
    }
}

TEST(PetEcu, PidFlagsExistOnlyForTheirThreePids)
{
    cPetEcu ecu;
    for (std::uint8_t pid : {0x0D, 0x11, 0x23}) {
        ecu.setPidFlag(pid, true);
        EXPECT_TRUE(ecu.pidFlag(pid)) << int(pid);
    }
    ecu.setPidFlag(0x0C, false);
    for (std::uint8_t pid : {0x0D, 0x11, 0x23}) EXPECT_TRUE(ecu.pidFlag(pid)) << "0x0C touched " << int(pid);
    ecu.setPidFlag(0x0C, true);
    EXPECT_FALSE(ecu.pidFlag(0x0C));
}

TEST(PetEcu, OwnerLocksTwiceAndMustUnlockTwice)
{
    cPetEcu ecu;
    ASSERT_EQ(ecu.lock(), kOk);
    ASSERT_EQ(ecu.lock(), kOk) << "recursive: the owner does not block on itself";

    std::atomic<bool> otherHasIt{false};
    std::atomic<pid_t> otherTid{0};
    std::thread other([&] {
        otherTid = gettid();
        ecu.lock();
        otherHasIt = true;
        ecu.unlock();
    });
    EXPECT_NE(ecu.unlock(), 0);
    // The other thread asleep on the lock has tried it and been kept out.
    eventually([&] { return otherHasIt || (otherTid != 0 && blockedSystemCall(otherTid) == SYS_futex); });
    EXPECT_FALSE(otherHasIt) << "one unlock of two must keep the lock";
    EXPECT_NE(ecu.unlock(), 0);
    other.join();
    EXPECT_TRUE(otherHasIt);
}
