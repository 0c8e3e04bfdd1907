// ELM327-type worker, the command exchange on scripted ports: what goes on the wire, how reply
// lines are built, error texts, echo test, tries and time-outs, the OBD log lines, and the
// Bluetooth component's polling. The worker's whole run against the emulator is in
// Obd_elm_daemon_test.cpp.
#include <gtest/gtest.h>

#include "Elm_test_support.h"
#include "runtime/Mt_clock.h"
#include "support/Recording_window.h"
#include "support/Scoped_global.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

struct ElmExchange : ::testing::Test {
    cTempFolder folder;
    cPetEcu ecu;
    cScriptedComPort* port = new cScriptedComPort;
    cScriptedBtPort bt;
    cElmProbe elm{port, &ecu, &bt, false, folder.path()};
    std::vector<std::string> reply;
    cScriptedComPort* btOwnPort = nullptr;
    std::unique_ptr<cElmProbe> btElm;

    void SetUp() override { elm.setLogEnabled(false); }

    // The worker made for the Bluetooth adapter: it talks through bt; its own port stays silent.
    cElmProbe& bluetoothElm()
    {
        btOwnPort = new cScriptedComPort;
        btElm = std::make_unique<cElmProbe>(btOwnPort, &ecu, &bt, true, folder.path());
        btElm->setLogEnabled(false);
        return *btElm;
    }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(ElmExchange, BuildsLinesAndFindsErrorTextsAndTheEcho)
{
    const struct {
        const char* name;
        std::string command;
        std::string bytes;
        bool checkEcho;
        int result;
        Lines lines;
    } cases[] = {
        // Before "AT L1" lines end with CR alone: two CRs end a line, a third gives an empty one.
        {"reset banner", "ATZ", "ATZ\r\r\rELM327 v1.5\r\r>", false, kOk, {"ATZ", "", "ELM327 v1.5"}},
        {"single CR joins", "0100", "0100\r\nSEARCHING...\r41 00 BE \r\n>", true, kOk,
         {"0100", "SEARCHING...41 00 BE "}},
        // Some adapters end the echo with a bare CR even with line feeds on.
        {"echo ended by a single CR", "ATSP0", "ATSP0\rOK\r\n\r\n>", true, kOk, {"ATSP0", "OK", ""}},
        {"echo of AT L1, before line feeds are on", "AT L1", "AT L1\rOK\r\n\r\n>", false, kOk,
         {"AT L1", "OK", ""}},
        {"echo and prompt", "0106", "0106\r>", true, kErrTimeout, {}},
        // Some adapters echo the LF after our CR once the prompt is out.
        {"line ends left from the last reply", "ATSP0", "\n\r\nATSP0\r\nOK\r\n\r\n>", true, kOk,
         {"ATSP0", "OK", ""}},
        {"text after the last line end dropped", "0100", "0100\r\n41 00 BE \r\nxyz>", true, kOk,
         {"0100", "41 00 BE "}},
        {"prompt alone", "0100", ">", false, kErrTimeout, {}},
        {"no line end before the prompt", "ATZ", "ELM327 v1.5>", false, kErrTimeout, {}},
        {"error text anywhere in a line", "0106", "0106\r\nSEARCHING...NO DATA\r\n>", true, elmNoData,
         {"0106", "SEARCHING...NO DATA"}},
        {"table order within a line", "0106", "0106\r\nNO DATA BUS ERROR\r\n>", true, elmBusError,
         {"0106", "NO DATA BUS ERROR"}},
        {"lines in order", "0106", "0106\r\nRX ERROR\r\nBUS BUSY\r\n>", true, elmRxError,
         {"0106", "RX ERROR", "BUS BUSY"}},
        {"wrong echo", "0106", "0107\r\n41 07 70 \r\n>", true, kErrTimeout, {"0107", "41 07 70 "}},
        {"error wins over the echo", "0106", "0107\r\nUNABLE TO CONNECT\r\n>", true, elmUnableToConnect,
         {"0107", "UNABLE TO CONNECT"}},
        {"wrong echo unchecked", "AT L1", "XX\r\nOK\r\n>", false, kOk, {"XX", "OK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port->written.clear();
        port->reply(c.bytes);
        EXPECT_EQ(elm.exchange(c.command, reply, c.checkEcho, 10), c.result);
        EXPECT_EQ(port->written, c.command + "\r\n");
        EXPECT_EQ(reply, c.lines);
        port->steps.clear();
    }
}

TEST_F(ElmExchange, WaitsTriesReadTimeOutsPerByteAndPassesPortFailuresOn)
{
    // The first byte of an echo-checked reply gets one read.
    port->silence();
    port->reply("0100\r\n>");
    EXPECT_EQ(elm.exchange("0100", reply, true, 10), kErrTimeout);
    EXPECT_EQ(port->reads, 1);

    // Unchecked, a silent first read is followed by up to `tries` reads for the next byte.
    port->steps.clear();
    port->reads = 0;
    port->silence(3);
    port->reply("ATZ\r\n>");
    EXPECT_EQ(elm.exchange("ATZ", reply, false, 3), kOk);
    EXPECT_EQ(reply, Lines{"ATZ"});

    // Between bytes: all tries silent gives a time-out, a byte within them goes on.
    const struct {
        int silentReads;
        unsigned tries;
        int result;
    } cases[] = {{2, 3, kOk}, {3, 3, kErrTimeout}, {99, 100, kOk}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.silentReads);
        port->steps.clear();
        port->reply("01");
        port->silence(c.silentReads);
        port->reply("06\r\n41 06 90 \r\n>");
        EXPECT_EQ(elm.exchange("0106", reply, true, c.tries), c.result);
    }

    port->steps.clear();
    port->reply("AT");
    port->fail(kErrSystem);
    EXPECT_EQ(elm.exchange("ATZ", reply, false, 10), kErrSystem);
    port->writeResult = kErrPortClosed;
    EXPECT_EQ(elm.exchange("ATZ", reply, false, 10), kErrPortClosed);
}

TEST_F(ElmExchange, StaleAnswersNeverAnswerTheNextCommand)
{
    const std::string own = "0106\r\n41 06 90 \r\n\r\n>";
    const Lines ownLines = {"0106", "41 06 90 ", ""};
    const std::string late = "0105\r\n41 05 7B \r\n\r\n>";
    const struct {
        const char* name;
        std::string onLine;   // there when the command goes out
        std::string reply;    // what comes after it
        int result;
        Lines lines;
    } cases[] = {
        {"an answer that came after its exchange gave up", late, own, kOk, ownLines},
        {"an answer that arrives just after the command went out", "", late + own, kOk, ownLines},
        {"the same, echo ended by a bare CR", "", "0105\r41 05 7B \r\n\r\n>" + own, kOk, ownLines},
        {"an answer to an earlier command, and no own answer", "", late, kErrTimeout, {}},
        // Only the echo of a command sent before marks an answer as stale.
        {"an echo of a command never sent", "", "0104\r\n41 04 00 \r\n\r\n>" + own, kErrTimeout,
         {"0104", "41 04 00 ", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port->steps.clear();
        port->reply("0105\r\n41 05 7B \r\n\r\n>");
        ASSERT_EQ(elm.exchange("0105", reply, true, 10), kOk);
        port->onLine(c.onLine);
        port->reply(c.reply);
        const int discards = port->discards;
        EXPECT_EQ(elm.exchange("0106", reply, true, 10), c.result);
        EXPECT_EQ(port->discards, discards + 1) << "what the line holds is dropped before the command";
        EXPECT_EQ(reply, c.lines);
    }
}

TEST_F(ElmExchange, LogsEveryByteWrittenAndRead)
{
    elm.setLogEnabled(true);
    port->reply("AT>");
    ASSERT_EQ(elm.exchange("ATZ", reply, false, 1), kErrTimeout);
    port->silence();
    port->fail(kErrSystem);
    (void)elm.exchange("ATZ", reply, false, 5);
    port->writeResult = kErrPortClosed;
    (void)elm.exchange("ATZ", reply, false, 1);

    const auto files = std::filesystem::directory_iterator(folder / "log");
    const std::string log = folder.read("log/" + files->path().filename().string());
    EXPECT_EQ(log,
              "w: ATZ\r\n 41 54 5a d a\r\n"
              "r: 'A' (0x41)\r\nr: 'T' (0x54)\r\nr: '>' (0x3e)\r\n"
              "w: ATZ\r\n 41 54 5a d a\r\n"
              "r: timeout\r\nr: error -4\r\n"
              "w: error -12\r\n");
}

TEST_F(ElmExchange, BluetoothKeepsPrintableCharactersAndIgnoresEmptyPolls)
{
    cFakeClock clock;
    const cScopedClock fakeTime(clock);
    cElmProbe& worker = bluetoothElm();
    const char e = cScriptedBtPort::kEmptyPoll;
    // A slow link: empty polls fall between the CRs of the banner. Control characters and bytes
    // above 127 are dropped, as is the echo check for "ATZ".
    bt.play(std::string("ATZ\r") + e + "\r" + e + e + "\r\x07" + "ELM327 v1.5\r" + e + "\r\xC3>");
    EXPECT_EQ(worker.exchange("ATZ", reply, false, 10), kOk);
    EXPECT_EQ(bt.written, "ATZ\r\n");
    EXPECT_EQ(reply, (Lines{"ATZ", "", "ELM327 v1.5"}));
    EXPECT_EQ(btOwnPort->written, "");
}

TEST_F(ElmExchange, BluetoothGivesUpAfterTenSecondsOfSilenceOnly)
{
    cFakeClock clock(0);
    const cScopedClock fakeTime(clock);
    cElmProbe& worker = bluetoothElm();

    bt.silence(200);
    bt.play("0106\r\n41 06 90 \r\n>");
    EXPECT_EQ(worker.exchange("0106", reply, true, 10), kErrTimeout);
    EXPECT_EQ(clock.tickMs(), 10000);

    // 9.95 s of silence, then a character: the count starts again.
    bt.steps.clear();
    bt.play("0106\r\n" + std::string(199, cScriptedBtPort::kEmptyPoll) + "41 06 90 \r\n" +
            std::string(199, cScriptedBtPort::kEmptyPoll) + ">");
    EXPECT_EQ(worker.exchange("0106", reply, true, 10), kOk);
    EXPECT_EQ(reply, (Lines{"0106", "41 06 90 "}));
}

TEST_F(ElmExchange, BluetoothPassesThePortsFailuresOn)
{
    cElmProbe& worker = bluetoothElm();
    bt.play("AT");
    bt.readFailure = kErrSystem;
    EXPECT_EQ(worker.exchange("ATZ", reply, false, 10), kErrSystem);
    bt.writeResult = kErrPortClosed;
    EXPECT_EQ(worker.exchange("ATZ", reply, false, 10), kErrPortClosed);
    EXPECT_EQ(bt.written, "ATZ\r\n");
}

TEST_F(ElmExchange, ResetReadsTheVersionOnlyOnceLineFeedsAreOn)
{
    fulmora::testing::cRecordingWindow window;
    elm.connect(new cSimpleSignalSlot(window.handle()));
    elm.setMessageId(2);
    const struct {
        const char* name;
        std::string atz;
        std::string atl1;
        int result;
        std::vector<std::intptr_t> posted;
    } cases[] = {
        {"version 1.5", "ATZ\r\r\rELM327 v1.5\r\r>", "AT L1\rOK\r\n\r\n>", kOk, {0x80000105}},
        {"no digits", "ATZ\r\r\rELM327 vX.Y\r\r>", "AT L1\rOK\r\n\r\n>", kOk, {}},
        {"no ELM line", "ATZ\r\r\rOBDLink\r\r>", "", kErrTimeout, {kErrTimeout}},
        {"AT L1 unanswered", "ATZ\r\r\rELM327 v2.1\r\r>", "", kErrTimeout, {kErrTimeout}},
        {"ATZ refused", "ATZ\r\rBUS BUSY\r\r>", "", elmBusBusy, {elmBusBusy}},
    };
    std::size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port->steps.clear();
        port->reply(c.atz + c.atl1);
        EXPECT_EQ(elm.resetAdapter(), c.result);
        ASSERT_TRUE(window.waitFor(seen + c.posted.size(), std::chrono::seconds(2)));
        const auto messages = window.messages();
        ASSERT_EQ(messages.size(), seen + c.posted.size());
        for (std::size_t i = 0; i < c.posted.size(); ++i) {
            EXPECT_EQ(messages[seen + i].code, odAdapterDetect);
            EXPECT_EQ(static_cast<std::uint32_t>(messages[seen + i].value), static_cast<std::uint32_t>(c.posted[i]));
        }
        seen = messages.size();
    }
}
