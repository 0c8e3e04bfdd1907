// The event recorder's machine over a real controller tree, its download, the event file and the
// converter's arguments, without widgets. The window's use of them is pinned in the window tests.
#include <gtest/gtest.h>

#include <cstring>

#include "device/Dev_kl790s_ds.h"
#include "gui/diagnostics/Gui_diag_recorder.h"
#include "link/Dd_dev_daemon.h"
#include "support/Scoped_global.h"

using namespace fulmora;
using fulmora::testing::cScopedGlobal;

namespace {

std::intptr_t address(const cElement& element)
{
    return reinterpret_cast<std::intptr_t>(&element);
}

class DiagRecorderTest : public ::testing::Test {
protected:
    DiagRecorderTest() { *device.controller.softwareVer.value() = 1220300; }

    cEvents& events() { return device.diagn2.events; }
    std::array<cElement*, 10> blocks()
    {
        cEvents& e = events();
        return {&e.events1, &e.events2, &e.events3, &e.events4, &e.events5,
                &e.events6, &e.events7, &e.events8, &e.events9, &e.events10};
    }
    sRecorderTick tick() { return recorder.tick(device, boxes); }

    cScopedGlobal<std::int8_t> state{gRecorderState, rsStopped};
    cScopedGlobal<std::uint32_t> step{gRecorderDownloadStep, 0};
    cScopedGlobal<bool> request{gRecorderStartRequest, false};
    cScopedGlobal<int> stopTicks{gRecorderStopTicks, 0};
    cDevKL790s device;
    cDiagRecorder recorder;
    sRecorderBoxes boxes;
};

TEST_F(DiagRecorderTest, StoppedTicksKeepTheCaptureAndInputsOn)
{
    for (int ticks = 0; ticks < 3; ++ticks) {
        const sRecorderTick outcome = tick();
        EXPECT_EQ(outcome.captureTimerOn, true);
        EXPECT_EQ(outcome.inputsEnabled, true);
    }
    EXPECT_EQ(gRecorderState, rsStopped);
    EXPECT_EQ(events().mode.readRequest(), 0);
}

TEST_F(DiagRecorderTest, AWholeCycleFromAutoStartToTheDownloadAndBack)
{
    boxes.autoGet = true;
    *events().mode.value() = 1;
    *events().index.value() = 999;
    const sRecorderTick start = tick();
    EXPECT_EQ(start.captureTimerOn, false);
    EXPECT_EQ(start.inputsEnabled, false);
    EXPECT_EQ(start.isGaugeRed, true);
    EXPECT_EQ(gRecorderState, rsStopping);
    EXPECT_FALSE(gRecorderStartRequest);
    EXPECT_EQ(events().mode.readRequest(), kWindowRequest);

    for (int idle = 1; idle < 10; ++idle) tick();
    EXPECT_EQ(gRecorderState, rsStopping) << "nine idle ticks are not enough";
    EXPECT_EQ(events().index.writeRequest(), 0);
    tick();
    EXPECT_EQ(gRecorderState, rsResetting);
    EXPECT_EQ(*events().index.value(), 0);
    EXPECT_EQ(events().index.writeRequest(), kWindowRequest);

    recorder.onWritten(device, address(events().mode));
    EXPECT_EQ(gRecorderState, rsResetting) << "only the index write moves it on";
    recorder.onWritten(device, address(events().index));
    EXPECT_EQ(gRecorderState, rsStarting);

    EXPECT_EQ(tick().isGaugeRed, false);
    EXPECT_EQ(gRecorderState, rsRunning);
    EXPECT_EQ(*events().mode.value(), 1);
    EXPECT_EQ(events().mode.writeRequest(), kWindowRequest);

    events().mode.setWriteRequest(0);
    *events().index.value() = 500;
    EXPECT_EQ(tick().gauge, 50);
    EXPECT_EQ(events().index.readRequest(), kWindowRequest);
    EXPECT_EQ(events().mode.writeRequest(), 0) << "not full: the recording goes on";

    *events().index.value() = 999;
    EXPECT_EQ(tick().gauge, 100);
    EXPECT_EQ(gRecorderState, rsDownloading);
    EXPECT_EQ(gRecorderDownloadStep, 0u);
    EXPECT_EQ(*events().mode.value(), 0);
    EXPECT_EQ(events().mode.writeRequest(), kWindowRequest);

    EXPECT_EQ(tick().inputsEnabled, false);
    EXPECT_EQ(events().events1.readRequest(), kWindowRequest);
    for (std::size_t block = 0; block < 9; ++block) recorder.onRead(device, address(*blocks()[block]), true);
    const auto last = recorder.onRead(device, address(events().events10), true);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isComplete);
    recorder.finishDownload();
    EXPECT_EQ(gRecorderState, rsStopped);
    EXPECT_EQ(tick().captureTimerOn, false) << "auto start asks again at once";
    EXPECT_EQ(gRecorderState, rsStopping);
}

TEST_F(DiagRecorderTest, StoppingCountsOnlyConsecutiveIdleOrFullTicks)
{
    ASSERT_TRUE(recorder.requestStart());
    tick();
    struct {
        unsigned char mode;
        std::uint16_t index;
        bool counts;
    } cases[] = {{0, 12, true}, {1, 999, true}, {1, 998, false}, {2, 999, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.index);
        gRecorderStopTicks = 5;
        events().mode.setReadRequest(0);
        *events().mode.value() = c.mode;
        *events().index.value() = c.index;
        tick();
        EXPECT_EQ(gRecorderStopTicks, c.counts ? 6 : 0);
        EXPECT_EQ(events().mode.readRequest(), c.counts ? 0 : kWindowRequest);
    }
    EXPECT_EQ(gRecorderState, rsStopping);
    EXPECT_FALSE(recorder.requestStart()) << "Get Data outside the stopped state changes nothing";
}

TEST_F(DiagRecorderTest, RunningGaugeAndFullWithoutAutoSave)
{
    boxes.autoSave = false;
    const std::pair<std::uint16_t, int> gauges[] = {{0, 0}, {9, 0}, {10, 1}, {998, 99}};
    *events().mode.value() = 0;
    for (const auto& [index, gauge] : gauges) {
        gRecorderState = rsRunning;
        *events().index.value() = index;
        EXPECT_EQ(tick().gauge, gauge) << index;
        EXPECT_EQ(gRecorderState, rsRunning) << "mode 0 below 999 is not full";
    }
    *events().index.value() = 999;
    gRecorderDownloadStep = 7;
    EXPECT_EQ(tick().gauge, 100);
    EXPECT_EQ(gRecorderState, rsStopped);
    EXPECT_EQ(gRecorderDownloadStep, 7u);
}

TEST_F(DiagRecorderTest, DownloadTakesTheBlocksInOrderAndRenewsALostRequest)
{
    recorder.startDownload();
    std::vector<int> gauges;
    const auto first = recorder.onRead(device, address(events().events1), true);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->usesDefaultName);
    gauges.push_back(first->gauge);
    EXPECT_EQ(events().events2.readRequest(), kWindowRequest);

    // The window's diagn2 request wipes the one for block 2 before the daemon took it.
    events().events2.setReadRequest(0);
    tick();
    EXPECT_EQ(events().events2.readRequest(), kWindowRequest);

    for (cElement* other : std::initializer_list<cElement*>{&events().events1, &events().events3, &device.diagn2}) {
        const auto ignored = recorder.onRead(device, address(*other), true);
        ASSERT_TRUE(ignored);
        EXPECT_EQ(ignored->gauge, 80);
        EXPECT_FALSE(ignored->usesDefaultName);
        EXPECT_EQ(gRecorderDownloadStep, 1u);
    }
    for (std::size_t block = 1; block < 10; ++block) {
        const auto outcome = recorder.onRead(device, address(*blocks()[block]), false);
        gauges.push_back(outcome->gauge);
        EXPECT_EQ(outcome->isComplete, block == 9);
    }
    EXPECT_EQ(gauges, (std::vector<int>{80, 70, 60, 50, 40, 30, 20, 10, 0, 0}));

    // While a message about the file is open the download asks for nothing and finishes once.
    events().events10.setReadRequest(0);
    tick();
    EXPECT_EQ(events().events10.readRequest(), 0);
    EXPECT_FALSE(recorder.onRead(device, address(events().events10), false)->isComplete);
    recorder.finishDownload();
    EXPECT_EQ(gRecorderState, rsStopped);
    EXPECT_EQ(gRecorderDownloadStep, 9u);
    EXPECT_FALSE(recorder.onRead(device, address(events().events1), false));
}

TEST_F(DiagRecorderTest, SaveDuringADownloadStartsAgainAtBlockOne)
{
    recorder.startDownload();
    recorder.onRead(device, address(events().events1), false);
    recorder.onRead(device, address(events().events2), false);
    recorder.startDownload();
    EXPECT_EQ(gRecorderDownloadStep, 0u);
    EXPECT_EQ(recorder.onRead(device, address(events().events3), false)->gauge, 90);
    EXPECT_EQ(recorder.onRead(device, address(events().events1), false)->gauge, 80);
}

TEST_F(DiagRecorderTest, EventFileByteForByte)
{
    std::array<cElement*, 10> all = blocks();
    auto* first = static_cast<cArray<unsigned char[100][3], unsigned char>*>(all[0]);
    auto* last = static_cast<cArray<unsigned char[100][3], unsigned char>*>(all[9]);
    const unsigned char seven[] = {7, 1, 44};
    const unsigned char full[] = {255, 255, 255};
    std::memcpy(first->items(), seven, 3);
    std::memcpy(last->items() + 99 * 3, full, 3);
    const std::string text = eventFileText(events());
    EXPECT_EQ(text.substr(0, 24), "Time Event\r\n300 7\r\n0 0\r\n");
    EXPECT_EQ(text.substr(text.size() - 21), "0 0\r\n0 0\r\n65535 255\r\n");
    EXPECT_EQ(text.size(), std::string("Time Event\r\n").size() + 998 * 5 + 7 + 11);
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 1001u);
}

TEST(DiagRecorderFile, ProposedNameAndConverterArguments)
{
    const QDateTime at(QDate(2026, 3, 4), QTime(7, 8, 9));
    EXPECT_EQ(proposedEventFileName("Fiat", at), "Fiat-2026-03-04-070809.dat");
    EXPECT_EQ(proposedEventFileName("", at), "-2026-03-04-070809.dat");
    EXPECT_EQ(proposedEventFileName("A/b\tc", at), "A_b_c-2026-03-04-070809.dat");
    EXPECT_EQ(converterArguments("my file.dat"), (QStringList{"my file.dat", "OUTmy file.dat"}));
}

}  // namespace
