// The vendor-adapter worker: its text parsers, and its loop against the stand-in library on a fake
// clock (connect and version range, trim polling, link check, trouble codes, erase, stop, log). The
// binding's own protocol is pinned in Obd_amx_module_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "Amx_standin.h"
#include "obd/Obd_amx_daemon.h"
#include "obd/Obd_amx_module.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_clock.h"
#include "support/Eventually.h"
#include "support/Recording_window.h"
#include "support/Scoped_global.h"

using namespace fulmora;
using fulmora::testing::cAmxProgramFolder;
using fulmora::testing::eventually;
using sDtc = cObdDaemon::sDtc;

TEST(AmxTextParsers, TokenizersTakeFromTheFront)
{
    std::string text = "a\tb\nc\fd";
    EXPECT_EQ(cAmxObdDaemon::takeField(text), "a");
    EXPECT_EQ(cAmxObdDaemon::takeField(text), "b");
    EXPECT_EQ(text, "c\fd");
    EXPECT_EQ(cAmxObdDaemon::takeRecord(text), "c");
    EXPECT_EQ(cAmxObdDaemon::takeLine(text), "d");
    EXPECT_EQ(text, "");
    std::string spaced = " x \r\ty";
    EXPECT_EQ(cAmxObdDaemon::takeField(spaced), " x \r");
}

TEST(AmxTextParsers, PidValueIsTheFifthFieldWithAPointWhateverTheLocale)
{
    struct {
        std::string reply;
        bool ok;
        float value;
    } const cases[] = {
        {"6\tSTFT\tShort term fuel trim\t%\t12.5", true, 12.5f},
        {"6\nSTFT\nShort\n%\n-3.125\n", true, -3.125f},
        {"6\tSTFT\tShort term fuel trim\t%\t12,5", true, 12.5f},
        {"6\tSTFT\tShort term fuel trim\t%\t 7 ", true, 7.0f},
        {std::string("6\ta\tb\tc\t0.75\0\0", 15), true, 0.75f},
        {"6\tSTFT\tShort\t%", false, 0},
        {"6\tSTFT\tShort\t%\t", false, 0},
        {"6\tSTFT\tShort\t%\t12.5%", false, 0},
        {"6\tSTFT\tShort\t%\tinf", false, 0},
        {"6\tSTFT\tShort\t%\tabc", false, 0},
        {"6\tSTFT\tShort\t%\t1e999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        float value = -99.0f;
        EXPECT_EQ(cAmxObdDaemon::parsePidValue(c.reply, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -99.0f);
    }
}

TEST(AmxTextParsers, TroubleCodeLines)
{
    struct {
        const char* name;
        std::string stored;
        std::size_t count;
        std::vector<cObdDaemon::sDtcDesc> descriptions;
    } const cases[] = {
        {"one description", "ECU\tP0301\tMisfire\tcylinder 1\n", 1, {{"Misfire", "cylinder 1"}}},
        {"two descriptions", "ECU\tP0301\tA\tB\tC\tD\n", 1, {{"A", "B"}, {"C", "D"}}},
        {"no line end", "ECU\tP0301\tA\tB", 1, {{"A", "B"}}},
        {"ends after the code's tab", "ECU\tP0301\t\n", 0, {}},
        {"one more tab: one empty description", "ECU\tP0301\t\t\n", 1, {{"", ""}}},
        {"description without remark", "ECU\tP0301\tA\n", 1, {{"A", ""}}},
        {"no module", "\tP0301\tA\tB\n", 0, {}},
        {"no code", "ECU\t\tA\tB\n", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<sDtc> out(3);
        EXPECT_TRUE(cAmxObdDaemon::buildDtcs(c.stored, "", "", out));
        ASSERT_EQ(out.size(), c.count);
        if (!c.count) continue;
        EXPECT_EQ(out[0].kind, 1);
        EXPECT_EQ(out[0].module, "ECU");
        EXPECT_EQ(out[0].code, "P0301");
        ASSERT_EQ(out[0].descriptions.size(), c.descriptions.size());
        for (std::size_t i = 0; i < c.descriptions.size(); ++i) {
            EXPECT_EQ(out[0].descriptions[i].text, c.descriptions[i].text);
            EXPECT_EQ(out[0].descriptions[i].remark, c.descriptions[i].remark);
        }
    }
}

TEST(AmxTextParsers, FrozenFramesAttachToTheFirstRecordWithTheirCode)
{
    const std::string stored = "ECU\tP0301\tMisfire\t\nECU\tP0420\tCatalyst\t\n";
    const std::string pending = "ECU\tP0301\tMisfire\t\nECU\tP0171\tLean\t\n";
    const std::string frames =
        "h\t2\ta\tb\tc\tP0301\n"
        "k1\tx\trpm\tRPM\tEngine speed\t850\n"
        "k2\tx\tV\tU\tVoltage\t\n"  // no value: left out
        "k3\tx\t%\tLOAD\tEngine load\t31.4\f"
        "h\tx\ta\tb\tc\tP0420\nk\tx\tu\ts\tf\t1\f"  // number not decimal: matches nothing
        "h\t\ta\tb\tc\tP0171\nk\tx\tu\ts\tf\t1\f"   // empty number: frame 0
        "h\t7\ta\tb\tc\tP9999\nk\tx\tu\ts\tf\t1\f"  // no such code: dropped
        "h\t5\ta\tb\tc\tP0171\nk\tx\tkPa\tMAP\tPressure\t40\n";  // replaces the earlier P0171 frame
    std::vector<sDtc> out;
    ASSERT_TRUE(cAmxObdDaemon::buildDtcs(stored, pending, frames, out));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].code, "P0301");
    EXPECT_EQ(out[0].kind, 1);
    ASSERT_TRUE(out[0].hasFrozenFrame);
    EXPECT_EQ(out[0].frozenFrame.number, 2);
    EXPECT_EQ(out[0].frozenFrame.code, "P0301");
    ASSERT_EQ(out[0].frozenFrame.params.size(), 2u);
    const auto& p = out[0].frozenFrame.params[1];
    EXPECT_EQ(std::vector<std::string>({p.key, p.units, p.shortName, p.fullName, p.value}),
              std::vector<std::string>({"k3", "%", "LOAD", "Engine load", "31.4"}));
    EXPECT_FALSE(out[1].hasFrozenFrame);  // P0420: its frame's number was not a number
    EXPECT_EQ(out[2].code, "P0301");
    EXPECT_EQ(out[2].kind, 0);
    EXPECT_FALSE(out[2].hasFrozenFrame);  // stored P0301 took the frame
    EXPECT_EQ(out[3].code, "P0171");
    ASSERT_TRUE(out[3].hasFrozenFrame);
    EXPECT_EQ(out[3].frozenFrame.number, 5);
    ASSERT_EQ(out[3].frozenFrame.params.size(), 1u);
    EXPECT_EQ(out[3].frozenFrame.params[0].value, "40");
}

namespace {

constexpr const char* kAdapter =
    "event type=6 version=532 number=532017\n"
    "event type=7 text=CAN ISO/DIS 15765-4 [11/500]\n";
constexpr const char* kTrims =
    "pid pid=6 text=6\\tSTFT\\tShort term fuel trim\\t%\\t12.5\n"
    "pid pid=7 text=7\\tLTFT\\tLong term fuel trim\\t%\\t-3.125\n";

// Names its log files by the program clock, so a fake clock's five-second pauses start new files
// as real ones would.
class cClockedAmxObdDaemon : public cAmxObdDaemon {
public:
    using cAmxObdDaemon::cAmxObdDaemon;
    ~cClockedAmxObdDaemon() override { close(); }

protected:
    std::tm logTime() override
    {
        const std::time_t seconds = static_cast<std::time_t>(tickMs() / 1000);
        std::tm time{};
        gmtime_r(&seconds, &time);
        return time;
    }
};

// The worker against the stand-in library, on a fake clock so its pauses take no time.
struct AmxDaemonFixture : ::testing::Test {
    cFakeClock clock{0};
    fulmora::testing::cScopedClock fakeTime{clock};
    cAmxProgramFolder program;
    cObdModule module{program.path(), nullptr};
    cPetEcu ecu;
    fulmora::testing::cRecordingWindow window;
    std::unique_ptr<cAmxObdDaemon> daemon;

    void TearDown() override
    {
        daemon.reset();
        module.unload();
    }

    // Loads the library with the adapter's script and makes the worker, held at its gate.
    void make(const std::string& script)
    {
        program.script(script);
        module.setLanguage("en");
        ASSERT_TRUE(module.load());
        daemon = std::make_unique<cClockedAmxObdDaemon>(&module, "USB", &ecu, program.path());
        cObdModule::setDaemon(daemon.get());
        daemon->setMessageId(2);
        daemon->connect(new cSimpleSignalSlot(window.handle()));
    }
    void start(const std::string& script)
    {
        make(script);
        ASSERT_EQ(daemon->resume(), kOk);
    }

    bool postedCode(int code, std::intptr_t value)
    {
        for (const auto& m : window.messages())
            if (m.code == code && m.value == value) return true;
        return false;
    }
    bool postedCode(int code)
    {
        for (const auto& m : window.messages())
            if (m.code == code) return true;
        return false;
    }
    // The calls up to and including the n-th (1-based) occurrence of line, or all of them.
    std::vector<std::string> callsUntil(const std::string& line, int n = 1)
    {
        std::vector<std::string> out;
        for (const auto& call : program.calls()) {
            out.push_back(call);
            if (call == line && --n == 0) break;
        }
        return out;
    }
    int countCalls(const std::string& line)
    {
        const auto all = program.calls();
        return static_cast<int>(std::count(all.begin(), all.end(), line));
    }
    std::string logText()
    {
        std::string all;
        if (!std::filesystem::exists(program.path() / "log")) return all;
        for (const auto& entry : std::filesystem::directory_iterator(program.path() / "log"))
            all += program.temp().read("log/" + entry.path().filename().string());
        return all;
    }
};

}  // namespace

TEST_F(AmxDaemonFixture, PollsBothTrimsIntoThePetrolEcuValuesAndStopsWithoutFinished)
{
    start(std::string(kAdapter) + kTrims);
    ASSERT_TRUE(eventually([&] { return countCalls("powertrain 6") >= 2; }));
    EXPECT_TRUE(ecu.isConnected());
    EXPECT_TRUE(ecu.isShortTermTrimValid());
    EXPECT_EQ(ecu.shortTermTrim(), 12.5f);
    EXPECT_EQ(ecu.longTermTrim(), -3.125f);
    EXPECT_EQ(daemon->protocolName(), "CAN 2");

    ASSERT_EQ(daemon->stop(5000, -1), kOk);
    EXPECT_EQ(daemon->exitCode(), -1);
    const auto messages = window.messages();
    const std::vector<std::pair<int, std::intptr_t>> opening = {
        {dmStarted, 0}, {odConnecting, 0}, {odAdapterInfo, 1}, {odProtocol, 1}, {odConnected, 0},
        {odShortTermTrim, floatToMessageValue(12.5f)}, {odLongTermTrim, floatToMessageValue(-3.125f)}};
    ASSERT_GE(messages.size(), opening.size());
    for (std::size_t i = 0; i < opening.size(); ++i) {
        EXPECT_EQ(messages[i].code, opening[i].first) << i;
        EXPECT_EQ(messages[i].value, opening[i].second) << i;
    }
    // Stopped on purpose: no dmFinished, so no window restarts it.
    EXPECT_FALSE(postedCode(dmFinished));
    EXPECT_EQ(messages.back().code, odDisconnected);
    EXPECT_FALSE(ecu.isConnected());
    EXPECT_FALSE(ecu.isShortTermTrimValid());

    // With both trims valid there is no link check.
    EXPECT_EQ(callsUntil("powertrain 6", 2),
              (std::vector<std::string>{"init NOTHREAD ONLYFIRSTFROZEFRAME user", "connect USB|||log/|",
                                        "powertrain 6", "powertrain 7", "powertrain 6"}));
    EXPECT_EQ(countCalls("powertrain 0"), 0);
    EXPECT_EQ(program.calls().back(), "disconnect");
    const std::string log = logText();
    EXPECT_NE(log.find("protocol: CAN 2\r\n"), std::string::npos);
    EXPECT_NE(log.find("disconnected\r\n"), std::string::npos);
}

TEST_F(AmxDaemonFixture, AcceptsOnlyAdapterVersionsInItsRange)
{
    struct {
        int version;
        bool accepted;
    } const cases[] = {{500000, false}, {500001, true}, {599999, true}, {600000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        fulmora::testing::cRecordingWindow own;
        program.script("event type=6 version=5xx number=" + std::to_string(c.version) + "\n" + kTrims);
        module.setLanguage("en");
        ASSERT_TRUE(module.load());
        program.clearCalls();
        daemon = std::make_unique<cClockedAmxObdDaemon>(&module, "USB", &ecu, program.path());
        cObdModule::setDaemon(daemon.get());
        daemon->setMessageId(2);
        daemon->connect(new cSimpleSignalSlot(own.handle()));
        daemon->setLogEnabled(false);
        ASSERT_EQ(daemon->resume(), kOk);
        // A refused adapter is disconnected after a pause and tried again, never reported connected.
        ASSERT_TRUE(eventually([&] { return countCalls(c.accepted ? "powertrain 6" : "connect USB||||") >= 2; }));
        daemon->stop(5000, -1);
        const auto calls = callsUntil("connect USB||||", 2);
        if (c.accepted) {
            ASSERT_GE(calls.size(), 2u);
            EXPECT_EQ(calls[1], "powertrain 6");
        } else {
            EXPECT_EQ(calls, (std::vector<std::string>{"connect USB||||", "disconnect", "connect USB||||"}));
        }
        bool connected = false;
        for (const auto& m : own.messages()) connected = connected || m.code == odConnected;
        EXPECT_EQ(connected, c.accepted);
        daemon.reset();
    }
}

TEST_F(AmxDaemonFixture, UnsupportedTrimsPostZeroAndTheLinkCheckEndsTheConnection)
{
    start(std::string(kAdapter) +
          "pid pid=6 result=-22\n"
          "pid pid=7 result=-22\n"
          "pid pid=0 text=BE1FA813\n"
          "pid pid=0 result=2\n");
    ASSERT_TRUE(eventually([&] { return countCalls("disconnect") >= 1; }));
    daemon->stop(5000, -1);
    EXPECT_EQ(callsUntil("disconnect"),
              (std::vector<std::string>{"init NOTHREAD ONLYFIRSTFROZEFRAME user", "connect USB|||log/|",
                                        "powertrain 6", "powertrain 7", "powertrain 0", "powertrain 6",
                                        "powertrain 7", "powertrain 0", "disconnect"}));
    EXPECT_TRUE(postedCode(odShortTermTrim, 0));
    EXPECT_TRUE(postedCode(odLongTermTrim, 0));
    EXPECT_TRUE(postedCode(odDisconnected, 0));
    const std::string log = logText();
    EXPECT_NE(log.find("powertrain() returned -22 (ERR_PARAMETER_NOT_SUPPORTED) [6]\r\n"), std::string::npos);
    EXPECT_NE(log.find("powertrain() returned 2 [0]\r\n"), std::string::npos);
}

TEST_F(AmxDaemonFixture, ReadErrorsEndTheConnectionButABadValueKeepsIt)
{
    start(std::string(kAdapter) +
          "pid pid=6 text=6\\tSTFT\\tShort\\t%\\tabc\n"
          "pid pid=6 result=-608\n"
          "pid pid=7 text=7\\tLTFT\\tLong\\t%\\t1.5\n");
    ASSERT_TRUE(eventually([&] { return countCalls("connect USB|||log/|") >= 2; }));
    daemon->stop(5000, -1);
    EXPECT_EQ(callsUntil("connect USB|||log/|", 2),
              (std::vector<std::string>{"init NOTHREAD ONLYFIRSTFROZEFRAME user", "connect USB|||log/|",
                                        "powertrain 6", "powertrain 7", "powertrain 6", "disconnect",
                                        "connect USB|||log/|"}));
    EXPECT_TRUE(postedCode(odBadValue, 0));
    EXPECT_NE(logText().find("powertrain() returned -608 (ERR_POWERTRAIN_NO_REPLY) [6]\r\n"), std::string::npos);
}

TEST_F(AmxDaemonFixture, RefreshBeforeConnectIsServedAndEraseIsDropped)
{
    make(std::string(kAdapter) + kTrims +
         "dtc mode=3 text=ECU\\tP0301\\tMisfire\\tcylinder 1\\n\n"
         "dtc mode=7 text=ECU\\tP0420\\tCatalyst\\t\\n\n"
         "frozen text=h\\t1\\ta\\tb\\tc\\tP0301\\nk\\tx\\trpm\\tRPM\\tEngine speed\\t850\\n\n");
    daemon->requestEraseDtcs();
    daemon->requestRefreshDtcs();
    ASSERT_EQ(daemon->resume(), kOk);
    ASSERT_TRUE(eventually([&] { return postedCode(odDtcsRead); }));
    EXPECT_TRUE(postedCode(odDtcsRead, 1));
    std::vector<sDtc> dtcs;
    ASSERT_TRUE(daemon->getDtcs(dtcs));
    ASSERT_EQ(dtcs.size(), 2u);
    EXPECT_EQ(dtcs[0].code, "P0301");
    EXPECT_TRUE(dtcs[0].hasFrozenFrame);
    EXPECT_EQ(dtcs[1].code, "P0420");
    EXPECT_EQ(dtcs[1].kind, 0);
    EXPECT_EQ(countCalls("reset"), 0);
    EXPECT_EQ(callsUntil("frozeframe"),
              (std::vector<std::string>{"init NOTHREAD ONLYFIRSTFROZEFRAME user", "connect USB|||log/|",
                                        "powertrain 6", "powertrain 7", "dtc 3", "dtc 7", "frozeframe"}));

    daemon->requestEraseDtcs();
    ASSERT_TRUE(eventually([&] { return postedCode(odDtcsErased, 1); }));
    EXPECT_EQ(countCalls("reset"), 1);
    daemon->stop(5000, -1);
}

TEST_F(AmxDaemonFixture, RefreshWithoutCodesSkipsTheFrozenFrames)
{
    start(std::string(kAdapter) + kTrims + "frozen text=h\\t1\\ta\\tb\\tc\\tP0301\\n\n");
    daemon->requestRefreshDtcs();
    ASSERT_TRUE(eventually([&] { return postedCode(odDtcsRead); }));
    daemon->stop(5000, -1);
    EXPECT_TRUE(postedCode(odDtcsRead, 0));
    EXPECT_EQ(countCalls("frozeframe"), 0);
    std::vector<sDtc> dtcs(1);
    EXPECT_TRUE(daemon->getDtcs(dtcs));
    EXPECT_TRUE(dtcs.empty());
}

TEST_F(AmxDaemonFixture, TroubleCodeFailuresKeepTheLinkOnlyWhenNotSupported)
{
    struct {
        const char* script;
        bool keepsLink;
        const char* logLine;
    } const cases[] = {
        {"dtc mode=3 result=-22\n", true, "dtc() returned -22 (ERR_PARAMETER_NOT_SUPPORTED) [stored]"},
        {"dtc mode=7 result=-706\n", false, "dtc() returned -706 (ERR_DTC_NO_REPLY) [pending]"},
        {"dtc mode=3 text=E\\tP1\\tx\\ty\nfrozen result=-802\n", false, nullptr},
        {"reset result=-901\n", false, "reset() returned -901 (ERR_RESET_UNEXPECTED_ERROR)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        program.clearCalls();
        fulmora::testing::cRecordingWindow own;
        make(std::string(kAdapter) + kTrims + c.script);
        daemon->connect(new cSimpleSignalSlot(own.handle()));
        const bool erase = std::strncmp(c.script, "reset", 5) == 0;
        ASSERT_EQ(daemon->resume(), kOk);
        ASSERT_TRUE(eventually([&] { return countCalls("powertrain 7") >= 1; }));
        erase ? daemon->requestEraseDtcs() : daemon->requestRefreshDtcs();
        const int code = erase ? odDtcsErased : odDtcsRead;
        const std::intptr_t failed = erase ? 0 : -1;
        // What follows the failed read: the next poll pass, or the end of the connection.
        const auto followedBy = [&]() -> std::string {
            const auto calls = program.calls();
            auto at = std::find(calls.begin(), calls.end(), erase ? "reset" : "dtc 3");
            at = std::find_if(at, calls.end(), [](const std::string& call) {
                return call == "disconnect" || call == "powertrain 6";
            });
            return at == calls.end() ? std::string() : *at;
        };
        ASSERT_TRUE(eventually([&] { return !followedBy().empty(); }));
        daemon->stop(5000, -1);
        EXPECT_EQ(followedBy(), c.keepsLink ? "powertrain 6" : "disconnect");
        bool reported = false;
        for (const auto& m : own.messages()) reported = reported || (m.code == code && m.value == failed);
        EXPECT_TRUE(reported);
        if (c.logLine) {
            EXPECT_NE(logText().find(std::string(c.logLine) + "\r\n"), std::string::npos);
        }
        daemon.reset();
    }
}

TEST_F(AmxDaemonFixture, FailedConnectIsRetriedAndAStopThenEndsWithZero)
{
    start("connect result=-506\n");
    ASSERT_TRUE(eventually([&] { return countCalls("connect USB|||log/|") >= 3; }));
    EXPECT_EQ(daemon->stop(5000, -1), kOk);
    EXPECT_EQ(daemon->exitCode(), 0);
    EXPECT_TRUE(postedCode(odAdapterInfo, 0));
    EXPECT_FALSE(postedCode(odConnected));
    EXPECT_FALSE(postedCode(dmFinished));
    EXPECT_NE(logText().find("connect() returned -506 (ERR_THREADOBD_AMX530_NOTFOUND)\r\n"), std::string::npos);
}
