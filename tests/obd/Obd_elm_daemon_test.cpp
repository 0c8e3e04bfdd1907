// ELM327-type worker against the ELM327 emulator on a pseudo-terminal: detection and start-up on
// the wire, live values in the petrol-ECU object with their notifications, "NO DATA" and error
// texts, trouble codes of CAN and older protocols, erase, giving up, a silent adapter, a stop in
// the middle of a transfer, answers that come late or twice, and the Bluetooth path. Pauses run on the fake clock.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "Elm_test_support.h"
#include "obd/Obd_elm_dtcdb.h"
#include "runtime/Mt_clock.h"
#include "support/Eventually.h"
#include "support/Recording_window.h"
#include "support/Scoped_global.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using namespace fulmora::testing;
using namespace std::chrono_literals;

namespace {

using Lines = std::vector<std::string>;
using Posted = std::vector<std::pair<int, std::intptr_t>>;

std::intptr_t f(float value) { return floatToMessageValue(value); }

struct ElmWorker : ::testing::Test {
    cTempFolder folder;
    cPetEcu ecu;
    cRecordingWindow window;
    cFakeClock clock{0};
    cScopedClock fakeTime{clock};
    std::unique_ptr<cElmEmulator> emulator;
    std::unique_ptr<cRfcommBtSerialPort> bt;
    std::unique_ptr<cElmObdDaemon> worker;

    void TearDown() override
    {
        if (worker) worker->stop(200, -1);
        worker.reset();
        bt.reset();
        emulator.reset();
    }

    void start(const std::vector<std::string>& options, int portTimeoutMs = 100)
    {
        emulator = std::make_unique<cElmEmulator>(options);
        ASSERT_FALSE(emulator->path().empty());
        worker = std::make_unique<cElmObdDaemon>(openElmPort(emulator->path(), portTimeoutMs), &ecu, nullptr,
                                                 false, folder.path());
        run();
    }
    // The adapter behind the Bluetooth port component. The component polls every 50 ms of the
    // program clock: real time here, so the adapter's replies are not outrun.
    void startBluetooth(std::vector<std::string> options)
    {
        setActiveClock(nullptr);
        options.push_back("--keep-open");
        emulator = std::make_unique<cElmEmulator>(options);
        ASSERT_FALSE(emulator->path().empty());
        bt = std::make_unique<cRfcommBtSerialPort>(emulator->path());
        bt->setComNumber(7);
        ASSERT_EQ(bt->open(), kOk);
        worker = std::make_unique<cElmObdDaemon>(new cComPort, &ecu, bt.get(), true, folder.path());
        run(true);
    }
    void run(bool log = false)
    {
        worker->setLogEnabled(log);
        worker->setMessageId(2);
        worker->connect(new cSimpleSignalSlot(window.handle()));
        ASSERT_EQ(worker->resume(), kOk);
    }

    Posted posted()
    {
        Posted out;
        for (const auto& m : window.messages()) out.emplace_back(m.code, m.value);
        return out;
    }
    // The value of the last notification with `code`.
    std::intptr_t lastValue(int code)
    {
        std::intptr_t value = -1;
        for (const auto& m : window.messages())
            if (m.code == code) value = m.value;
        return value;
    }
    std::size_t count(int code)
    {
        std::size_t n = 0;
        for (const auto& m : window.messages()) n += m.code == code;
        return n;
    }
    // True once `code` was posted `times` times, within the deadline.
    bool waitForCode(int code, std::size_t times = 1)
    {
        return eventually([&] { return count(code) >= times; }, 15s);
    }
    // The commands in the order the emulator received them, from the first one equal to `from`.
    Lines commandsFrom(const std::string& from, std::size_t n)
    {
        const Lines all = emulator->commands();
        auto it = std::find(all.begin(), all.end(), from);
        Lines out;
        for (; it != all.end() && out.size() < n; ++it) out.push_back(*it);
        return out;
    }
    void loadTexts(const std::string& text)
    {
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::create_directory(folder / "obd");
        folder.write("obd/obd-en.txt", text);
        std::filesystem::current_path(folder.path());
        ASSERT_TRUE(DtcDatabase::instance()->load("en"));
        std::filesystem::current_path(previous);
    }
};

}  // namespace

TEST_F(ElmWorker, DetectsStartsAndPublishesTheSixValues)
{
    // The windows get the trims as read; the values object stores them converted.
    ecu.setTrimMode(1);
    start({});
    ASSERT_TRUE(waitForCode(odO2Voltage2));
    EXPECT_EQ(commandsFrom("ATZ", 11),
              (Lines{"ATZ", "AT L1", "ATSP0", "0100", "ATDPN", "0106", "0107", "0110", "010B", "0114", "0118"}));
    const Posted start = posted();
    ASSERT_GE(start.size(), 11u);
    const Posted want = {{dmStarted, 0},
                         {odAdapterDetect, 0},
                         {odAdapterDetect, 0x80000105},
                         {odConnecting, 0},
                         {odConnected, 0},
                         {odShortTermTrim, f(12.5f)},
                         {odLongTermTrim, f(-12.5f)},
                         {odAirFlow, f(5.0f)},
                         {odManifoldPressure, f(100.0f)},
                         {odO2Voltage1, f(static_cast<float>(90 * 0.005L))},
                         {odO2Voltage2, f(static_cast<float>(90 * 0.005L))}};
    EXPECT_EQ(Posted(start.begin(), start.begin() + 11), want);
    EXPECT_EQ(worker->protocolName(), "CAN1");

    ecu.lock();
    EXPECT_TRUE(ecu.isConnected());
    EXPECT_TRUE(ecu.isShortTermTrimValid() && ecu.isLongTermTrimValid() && ecu.isAirFlowValid() &&
                ecu.isManifoldPressureValid() && ecu.isO2Voltage1Valid() && ecu.isO2Voltage2Valid());
    EXPECT_EQ(ecu.shortTermTrim(), 21.875f);
    EXPECT_EQ(ecu.longTermTrim(), -21.875f);
    EXPECT_EQ(ecu.airFlow(), 5.0f);
    EXPECT_EQ(ecu.manifoldPressure(), 100.0f);
    EXPECT_EQ(ecu.o2Voltage1(), static_cast<float>(90 * 0.005L));
    ecu.unlock();

    // A stop while the cycle runs ends the worker without dmFinished.
    EXPECT_EQ(worker->stop(2000, -1), kOk);
    EXPECT_EQ(count(dmFinished), 0u);
}

TEST_F(ElmWorker, NoDataMarksAValueInvalidAndTheO2ReadFallsBackToTheSecondPid)
{
    // PID 14: no data. PID 15: data once, then no data.
    start({"--no-data", "06", "--no-data", "14", "--answer", "0115=41 15 5A 80 ", "--answer", "0115=NO DATA"});
    ASSERT_TRUE(waitForCode(odO2Voltage2, 3));
    Lines o2;
    for (const auto& c : emulator->commands())
        if (c == "0114" || c == "0115") o2.push_back(c);
    ASSERT_GE(o2.size(), 5u);
    EXPECT_EQ(Lines(o2.begin(), o2.begin() + 5), (Lines{"0114", "0115", "0115", "0114", "0115"}));

    Posted o2First;
    for (const auto& p : posted())
        if (p.first == odO2Voltage1 || p.first == odShortTermTrim) o2First.push_back(p);
    EXPECT_EQ(Posted(o2First.begin(), o2First.begin() + 4),
              (Posted{{odShortTermTrim, 0}, {odO2Voltage1, f(static_cast<float>(90 * 0.005L))},
                      {odShortTermTrim, 0}, {odO2Voltage1, 0}}));
    EXPECT_FALSE(ecu.isShortTermTrimValid());
    EXPECT_TRUE(ecu.isLongTermTrimValid());
    EXPECT_EQ(count(odAdapterDetect), 2u) << "no data is no reason to end the link";
}

TEST_F(ElmWorker, AnErrorTextEndsTheLinkAndAttemptsAreNeverReset)
{
    // Each attempt connects, then the air-flow read meets a busy bus.
    start({"--answer", "0110=BUS BUSY"});
    ASSERT_TRUE(waitForCode(odGaveUp));
    ASSERT_TRUE(waitForCode(dmFinished));
    EXPECT_EQ(count(odConnected), 3u);
    EXPECT_EQ(posted().back(), (std::pair<int, std::intptr_t>{dmFinished, 0}));
    Lines resets;
    for (const auto& c : emulator->commands())
        if (c == "ATZ") resets.push_back(c);
    EXPECT_EQ(resets.size(), 3u);
    EXPECT_FALSE(ecu.isConnected());
    EXPECT_FALSE(ecu.isShortTermTrimValid());
}

TEST_F(ElmWorker, GivesUpAfterThreeAttemptsThatFindNoCar)
{
    start({"--unable-to-connect"});
    ASSERT_TRUE(waitForCode(dmFinished));
    const Posted want = {{dmStarted, 0},
                         {odAdapterDetect, 0}, {odAdapterDetect, 0x80000105}, {odConnecting, 0},
                         {odDisconnected, elmUnableToConnect},
                         {odAdapterDetect, 0}, {odAdapterDetect, 0x80000105}, {odConnecting, 0},
                         {odDisconnected, elmUnableToConnect},
                         {odAdapterDetect, 0}, {odAdapterDetect, 0x80000105}, {odConnecting, 0},
                         {odDisconnected, elmUnableToConnect},
                         {odGaveUp, 0}, {dmFinished, 0}};
    EXPECT_EQ(posted(), want);
    EXPECT_GE(clock.tickMs(), 15000);
}

TEST_F(ElmWorker, SilentAdapterIsReportedAtEachAttempt)
{
    start({"--silent"}, 20);
    ASSERT_TRUE(waitForCode(dmFinished));
    const Posted want = {{dmStarted, 0},
                         {odAdapterDetect, 0}, {odAdapterDetect, kErrTimeout},
                         {odAdapterDetect, 0}, {odAdapterDetect, kErrTimeout},
                         {odAdapterDetect, 0}, {odAdapterDetect, kErrTimeout},
                         {odGaveUp, 0}, {dmFinished, 0}};
    EXPECT_EQ(posted(), want);
}

TEST_F(ElmWorker, StopInTheMiddleOfAReplyEndsPromptlyWithoutFinished)
{
    // The adapter sends its reply a character every 100 ms; the stop comes while bytes trickle in.
    start({"--char-delay-ms", "100"});
    ASSERT_TRUE(waitForCode(dmStarted));
    ASSERT_TRUE(eventually([&] { return !emulator->commands().empty(); }, 10s));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(worker->stop(1000, -1), kOk);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
    EXPECT_EQ(count(dmFinished), 0u);
    EXPECT_EQ(count(odConnecting), 0u);
}

TEST_F(ElmWorker, ReadsStoredAndPendingCodesOverCanWithTheirTextsAndErasesThem)
{
    loadTexts("P0133 O2 Sensor Circuit Slow Response\nP0100-P01FF Air and fuel metering\n");
    std::string stored;
    Lines want;
    for (int i = 0; i < 40; ++i) {
        want.push_back(cElmObdDaemon::dtcText(static_cast<std::uint16_t>(0x0133 + i)));
        stored += (i ? "," : "") + want.back();
    }
    want.push_back("P0300");
    start({"--stored", stored, "--pending", "P0300"});
    ASSERT_TRUE(waitForCode(odConnected));
    worker->requestRefreshDtcs();
    ASSERT_TRUE(waitForCode(odDtcsRead));
    EXPECT_EQ(lastValue(odDtcsRead), 0);

    std::vector<cObdDaemon::sDtc> list;
    ASSERT_TRUE(worker->getDtcs(list));
    Lines codes;
    for (const auto& d : list) codes.push_back(d.code);
    EXPECT_EQ(codes, want);
    ASSERT_EQ(list.size(), 41u);
    EXPECT_EQ(list.front().kind, 1);
    EXPECT_EQ(list.back().kind, 0);
    ASSERT_EQ(list[0].descriptions.size(), 1u);
    EXPECT_EQ(list[0].descriptions[0].text, "O2 Sensor Circuit Slow Response");
    ASSERT_EQ(list[1].descriptions.size(), 1u);
    EXPECT_EQ(list[1].descriptions[0].text, " Air and fuel metering");
    EXPECT_TRUE(list.back().descriptions.empty());

    worker->requestEraseDtcs();
    ASSERT_TRUE(waitForCode(odDtcsErased));
    EXPECT_EQ(lastValue(odDtcsErased), 1);
    worker->requestRefreshDtcs();
    ASSERT_TRUE(waitForCode(odDtcsRead, 3));
    ASSERT_TRUE(worker->getDtcs(list));
    EXPECT_TRUE(list.empty());
}

// Other adapters' forms of the same answers: the worker connects at its first attempt and reads a
// code list that takes two CAN frames.
struct sAdapterForm {
    const char* name;
    const char* option;
};

void PrintTo(const sAdapterForm& form, std::ostream* out) { *out << form.option; }

struct ElmWorkerOtherForms : ElmWorker, ::testing::WithParamInterface<sAdapterForm> {};

TEST_P(ElmWorkerOtherForms, StartsAndReadsThreeStoredCodes)
{
    start({GetParam().option, "--stored", "P0133,P0134,P0135", "--pending", "P0300"});
    ASSERT_TRUE(waitForCode(odConnected));
    EXPECT_EQ(count(odAdapterDetect), 2u);
    worker->requestRefreshDtcs();
    ASSERT_TRUE(waitForCode(odDtcsRead));
    EXPECT_EQ(lastValue(odDtcsRead), 0);
    std::vector<cObdDaemon::sDtc> list;
    ASSERT_TRUE(worker->getDtcs(list));
    Lines codes;
    for (const auto& d : list) codes.push_back(d.code);
    EXPECT_EQ(codes, (Lines{"P0133", "P0134", "P0135", "P0300"}));
    EXPECT_EQ(count(odConnected), 1u) << "the link holds";
}

INSTANTIATE_TEST_SUITE_P(Emulator, ElmWorkerOtherForms,
                         ::testing::Values(sAdapterForm{"LinefeedEchoedAfterThePrompt", "--echo-linefeed"},
                                           sAdapterForm{"EchoEndedByBareCr", "--echo-bare-cr"},
                                           sAdapterForm{"CountLineWithoutBlank", "--count-without-blank"}),
                         [](const ::testing::TestParamInfo<sAdapterForm>& info) { return info.param.name; });

struct sLineFault {
    const char* name;
    std::vector<std::string> options;
    std::size_t connections;   // the link ends once when an answer misses its time-out
};

void PrintTo(const sLineFault& fault, std::ostream* out) { *out << fault.name; }

struct ElmWorkerLineFaults : ElmWorker, ::testing::WithParamInterface<sLineFault> {};

// The fault meets the long-term trim's answer, the first after the protocol start and one value.
TEST_P(ElmWorkerLineFaults, AnAnswerLateOrTwiceIsNeverReadAsTheNextOne)
{
    std::vector<std::string> options = GetParam().options;
    options.insert(options.end(), {"--faults-after", "6"});
    start(options);
    ASSERT_TRUE(waitForCode(odO2Voltage2, 2)) << "the values keep coming";
    EXPECT_EQ(count(odConnected), GetParam().connections);
    EXPECT_EQ(count(odGaveUp), 0u);
    EXPECT_EQ(lastValue(odLongTermTrim), f(-12.5f));
}

// The late answer comes a second late, far past the port's time-out: a worker that a loaded machine
// wakes late from its wait finds an answer that came just past the time-out already there, and
// rightly takes it.
INSTANTIATE_TEST_SUITE_P(
    Emulator, ElmWorkerLineFaults,
    ::testing::Values(sLineFault{"AnswerLate", {"--late", "1:1000"}, 2}, sLineFault{"AnswerTwice", {"--twice", "1"}, 1},
                      sLineFault{"AnswerTwiceAndLinefeedsEchoedAfterThePrompt", {"--twice", "1", "--echo-linefeed"}, 1}),
    [](const ::testing::TestParamInfo<sLineFault>& info) { return info.param.name; });

TEST_F(ElmWorker, ReadsCodesOfAnOlderProtocolLineByLine)
{
    start({"--protocol", "3", "--stored", "P0133,C0300,U0123,P0220", "--pending", "B0001"});
    ASSERT_TRUE(waitForCode(odConnected));
    EXPECT_EQ(worker->protocolName(), "ISO");
    worker->requestRefreshDtcs();
    ASSERT_TRUE(waitForCode(odDtcsRead));
    std::vector<cObdDaemon::sDtc> list;
    ASSERT_TRUE(worker->getDtcs(list));
    Lines codes;
    for (const auto& d : list) codes.push_back(d.code);
    EXPECT_EQ(codes, (Lines{"P0133", "C0300", "U0123", "P0220", "B0001"}));
}

TEST_F(ElmWorker, BluetoothAdapterThroughThePortComponent)
{
    startBluetooth({});
    ASSERT_TRUE(waitForCode(odManifoldPressure));
    EXPECT_EQ(commandsFrom("ATZ", 5), (Lines{"ATZ", "AT L1", "ATSP0", "0100", "ATDPN"}));
    EXPECT_EQ(count(odAdapterDetect), 2u);
    EXPECT_TRUE(ecu.isConnected());
    EXPECT_EQ(ecu.manifoldPressure(), 100.0f);
    EXPECT_FALSE(std::filesystem::exists(folder / "log")) << "the Bluetooth path writes no log";

    // The worker closes the component when it goes.
    EXPECT_EQ(worker->stop(2000, -1), kOk);
    worker.reset();
    EXPECT_FALSE(bt->isOpen());
}

TEST_F(ElmWorker, ABrokenBluetoothLineEndsTheLinkAndTheWorkerWithThePortsResult)
{
    // The adapter goes away while the worker asks for the long-term trim: the link ends, the next
    // attempt finds the line broken at its reset, and the worker ends with the port's result,
    // which has the options page start a new one.
    startBluetooth({"--drop-after", "6"});
    ASSERT_TRUE(eventually([&] { return worker->hasEnded(); }, 15s));
    const Posted all = posted();
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(Posted(all.end() - 4, all.end()),
              (Posted{{odShortTermTrim, f(12.5f)}, {odAdapterDetect, 0}, {odAdapterDetect, kErrSystem},
                      {dmFinished, kErrSystem}}));
    EXPECT_FALSE(ecu.isConnected());
    EXPECT_FALSE(ecu.isShortTermTrimValid());
}
