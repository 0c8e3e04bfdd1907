// Window signals and the window registry: fan-out order, vanished windows, ownership of slots.
#include <gtest/gtest.h>

#include <thread>

#include "runtime/Bs_result.h"
#include "runtime/Ipc_simple_signal.h"
#include "support/Recording_window.h"

using namespace fulmora;
using fulmora::testing::cRecordingWindow;

TEST(SimpleSignal, EmitWithoutSlotsDoesNothingAndTwiceConnectedGetsTwice)
{
    cSimpleSignal empty;
    empty.emit(0, 2, 0);

    cRecordingWindow w;
    cSimpleSignal signal;
    signal.append(new cSimpleSignalSlot(w.handle()));
    signal.append(new cSimpleSignalSlot(w.handle()));
    signal.emit(1, 2, 42);
    const auto got = w.messages();
    ASSERT_EQ(got.size(), 2u);
    for (const auto& m : got) {
        EXPECT_EQ(m.message, WM_VIS_DAEMON);
        EXPECT_EQ(m.code, 2);
        EXPECT_EQ(m.value, 42);
    }
}

TEST(SimpleSignal, VanishedWindowLosesItsMessageOnlyAndIsNeverReused)
{
    cRecordingWindow gone, kept;
    const tWindowHandle goneHandle = gone.handle();
    cSimpleSignalSlot goneSlot(goneHandle);
    gone.vanish();
    EXPECT_EQ(goneSlot.post(0, 9, 1), kErrSystem);

    cSimpleSignal signal;
    signal.append(new cSimpleSignalSlot(goneHandle));
    signal.append(new cSimpleSignalSlot(kept.handle()));
    signal.emit(0, 9, 1);
    EXPECT_EQ(kept.messages().size(), 1u);

    cRecordingWindow later;
    EXPECT_NE(later.handle(), goneHandle);
    EXPECT_EQ(goneSlot.post(0, 9, 1), kErrSystem);
    EXPECT_TRUE(later.messages().empty());
}

TEST(SimpleSignal, MessagesFromAnotherThreadArriveInPostingOrder)
{
    cRecordingWindow w;
    cSimpleSignal signal;
    signal.append(new cSimpleSignalSlot(w.handle()));
    constexpr int kCount = 2000;
    std::thread poster([&] {
        for (int i = 0; i < kCount; ++i) signal.emit(0, 10, i);
    });
    poster.join();
    const auto got = w.messages();
    ASSERT_EQ(got.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(got[i].value, i);
}

TEST(SimpleSignal, ValuesArePointerSizedAndCarryFloatBits)
{
    cRecordingWindow w;
    int element = 0;
    cSimpleSignalSlot slot(w.handle());
    slot.post(0, 9, reinterpret_cast<std::intptr_t>(&element));
    slot.post(2, 6, floatToMessageValue(-12.5f));
    const auto got = w.messages();
    EXPECT_EQ(reinterpret_cast<int*>(got[0].value), &element);
    EXPECT_EQ(messageValueToFloat(got[1].value), -12.5f);
}

TEST(SimpleSignal, DeletingTheSignalDeletesItsSlotsUnlessLent)
{
    static int alive = 0;
    struct cCountedSlot : cSimpleSignalSlot {
        cCountedSlot() : cSimpleSignalSlot(kNoWindow) { ++alive; }
        ~cCountedSlot() override { --alive; }
    };
    cCountedSlot lent;
    {
        auto* signal = new cSimpleSignal;
        signal->append(new cCountedSlot);
        signal->append(new cCountedSlot);
        EXPECT_EQ(alive, 3);
        delete signal;
    }
    EXPECT_EQ(alive, 1);
    {
        cSimpleSignal borrowing;
        borrowing.owning = false;
        borrowing.append(&lent);
    }
    EXPECT_EQ(alive, 1);
}
