// ELM327-type worker, the readers on scripted replies: live-value lines and their lengths, the
// protocol start's answers, trouble-code parsers of both reply forms with their texts, and erase.
// The poll cycle itself runs against the emulator in Obd_elm_daemon_test.cpp.
#include <gtest/gtest.h>

#include <cmath>

#include "Elm_test_support.h"
#include "obd/Obd_elm_dtcdb.h"
#include "support/Recording_window.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

using Lines = std::vector<std::string>;

struct ElmReaders : ::testing::Test {
    cTempFolder folder;
    cPetEcu ecu;
    cScriptedComPort* port = new cScriptedComPort;
    cElmProbe elm{port, &ecu, nullptr, false, folder.path()};
    cRecordingWindow window;

    void SetUp() override
    {
        elm.setLogEnabled(false);
        elm.setMessageId(2);
        elm.connect(new cSimpleSignalSlot(window.handle()));
    }

    std::vector<std::pair<int, std::intptr_t>> posted(std::size_t count)
    {
        EXPECT_TRUE(window.waitFor(count, std::chrono::seconds(2)));
        std::vector<std::pair<int, std::intptr_t>> out;
        for (const auto& m : window.messages()) out.emplace_back(m.code, m.value);
        return out;
    }
};

}  // namespace

TEST_F(ElmReaders, LiveValuesComeFromFixedPositionsOfALineOfTheRightLength)
{
    enum eReader { trim6, trim7, airFlow, manifold, o2First, o2Second, o2Fallback };
    const struct {
        eReader reader;
        const char* command;
        Lines lines;
        int result;
        float value;
    } cases[] = {
        {trim6, "0106", {"41 06 90 "}, kOk, 12.5f},
        {trim6, "0106", {"41 06 70 "}, kOk, -12.5f},
        {trim7, "0107", {"41 07 80 00 "}, kOk, 0.0f},
        {trim6, "0106", {"41 06 90"}, elmBadReply, 0},
        {trim6, "0106", {"SEARCHING...", "41 06 G0 "}, elmBadReply, 0},
        {trim6, "0106", {"7E8 06 90 "}, elmBadReply, 0},
        {trim6, "0106", {"NO DATA"}, elmNoData, 0},
        {airFlow, "0110", {"41 10 01 F4 "}, kOk, 5.0f},
        {airFlow, "0110", {"41 10 01 "}, elmBadReply, 0},
        {manifold, "010B", {"41 0B 64 "}, kOk, 100.0f},
        {manifold, "010B", {"41 0B 64 00 "}, elmBadReply, 0},
        {o2First, "0114", {"41 14 5A 80 "}, kOk, static_cast<float>(90 * 0.005L)},
        {o2First, "0114", {"41 14 5A "}, elmBadReply, 0},
        {o2Second, "0118", {"41 18 00 FF "}, kOk, 0.0f},
        {o2Fallback, "0115", {"41 15 C8 FF "}, kOk, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + (" " + c.lines.back()));
        port->steps.clear();
        port->written.clear();
        port->answer(c.command, c.lines);
        float value = -99.0f;
        int r = 0;
        switch (c.reader) {
        case trim6: r = elm.readTrim(6, value); break;
        case trim7: r = elm.readTrim(7, value); break;
        case airFlow: r = elm.readAirFlow(value); break;
        case manifold: r = elm.readManifoldPressure(value); break;
        case o2First: r = elm.readO2Voltage1(value, 1); break;
        case o2Second: r = elm.readO2Voltage2(value, 1); break;
        case o2Fallback: r = elm.readO2Voltage1(value, 2); break;
        }
        EXPECT_EQ(port->written, std::string(c.command) + "\r\n");
        EXPECT_EQ(r, c.result);
        if (c.result == kOk) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST_F(ElmReaders, ProtocolStartNeedsOkTheSupportedPidsAndADigit)
{
    const struct {
        const char* name;
        Lines sp0, pids, dpn;
        int result;
        int protocol;
        std::vector<std::pair<int, std::intptr_t>> posted;
    } cases[] = {
        {"CAN 29 bit", {"OK"}, {"SEARCHING...", "41 00 BE 3F A8 13 "}, {"A7"}, kOk, 7,
         {{odConnecting, 0}, {odConnected, 0}}},
        {"no OK", {"?"}, {}, {}, kErrTimeout, 1, {{odConnecting, 0}}},
        {"no car", {"OK"}, {"SEARCHING...", "UNABLE TO CONNECT"}, {}, elmUnableToConnect, 1,
         {{odConnecting, 0}, {odDisconnected, elmUnableToConnect}}},
        {"bus error reported as no car", {"OK"}, {"BUS ERROR"}, {}, elmUnableToConnect, 1,
         {{odConnecting, 0}, {odDisconnected, elmUnableToConnect}}},
        {"no 41 00 line", {"OK"}, {"SEARCHING...", "7F 01 12 "}, {}, elmUnableToConnect, 1,
         {{odConnecting, 0}, {odDisconnected, elmUnableToConnect}}},
        {"protocol letter", {"OK"}, {"41 00 BE 3F A8 13 "}, {"AA"}, elmUnableToConnect, 1,
         {{odConnecting, 0}, {odDisconnected, elmUnableToConnect}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cScriptedComPort* own = new cScriptedComPort;
        cRecordingWindow seen;
        cElmProbe probe{own, &ecu, nullptr, false, folder.path()};
        probe.setLogEnabled(false);
        probe.connect(new cSimpleSignalSlot(seen.handle()));
        own->answer("ATSP0", c.sp0);
        if (!c.pids.empty()) own->answer("0100", c.pids);
        if (!c.dpn.empty()) own->answer("ATDPN", c.dpn);
        EXPECT_EQ(probe.startProtocol(), c.result);
        EXPECT_EQ(probe.protocolName(), c.protocol == 7 ? "CAN2" : "PWM");
        ASSERT_TRUE(seen.waitFor(c.posted.size(), std::chrono::seconds(2)));
        std::vector<std::pair<int, std::intptr_t>> got;
        for (const auto& m : seen.messages()) got.emplace_back(m.code, m.value);
        EXPECT_EQ(got, c.posted);
    }
}

TEST(ElmDtcText, TopNibbleChoosesTheLetterAndDigit)
{
    const struct {
        std::uint16_t code;
        const char* text;
    } cases[] = {{0x0133, "P0133"}, {0x1ABC, "P1ABC"}, {0x4300, "C0300"}, {0x7FFF, "C3FFF"},
                 {0x8001, "B0001"}, {0xC123, "U0123"}, {0xF000, "U3000"}};
    for (const auto& c : cases) EXPECT_EQ(cElmObdDaemon::dtcText(c.code), c.text);
}

TEST_F(ElmReaders, TroubleCodeParsersOfBothReplyForms)
{
    const struct {
        const char* name;
        bool can;
        std::uint8_t kind;
        Lines lines;
        int result;
        Lines codes;
    } cases[] = {
        {"line: first zero ends", false, 1, {"03", "43 01 33 00 00 02 20 "}, kOk, {"P0133"}},
        {"line: three per line", false, 1, {"03", "43 01 33 43 00 C1 23 ", "43 02 20 00 00 00 00 "}, kOk,
         {"P0133", "C0300", "U0123", "P0220"}},
        {"line: short line padded", false, 1, {"03", "43 01 33"}, kOk, {"P0133"}},
        {"line: other mode skipped", false, 0, {"07", "43 01 33 00 00 00 00 ", "47 03 00 00 00 00 00 "}, kOk,
         {"P0300"}},
        {"line: echo only", false, 1, {"03"}, elmBadReply, {}},
        {"CAN: single frame", true, 1, {"03", "43 02 01 33 02 20 "}, kOk, {"P0133", "P0220"}},
        {"CAN: none", true, 1, {"03", "43 00 "}, kOk, {}},
        {"CAN: count without codes", true, 1, {"03", "43 01 "}, elmBadReply, {}},
        {"CAN: wrong mode", true, 0, {"07", "43 00 "}, elmBadReply, {}},
        {"CAN: multi-frame", true, 1, {"03", "00A ", "0: 43 04 01 33 01 34 ", "1: 01 35 01 36 00 00 00 "}, kOk,
         {"P0133", "P0134", "P0135", "P0136"}},
        {"CAN: count line without its blank", true, 1,
         {"03", "00A", "0: 43 04 01 33 01 34 ", "1: 01 35 01 36 00 00 00 "}, kOk,
         {"P0133", "P0134", "P0135", "P0136"}},
        {"CAN: frame out of order skipped", true, 1, {"03", "00A ", "1: 01 35 01 36 00 00 00 ", "0: 43 04 01 33 01 34 "},
         elmBadReply, {}},
        {"CAN: zero code in the middle", true, 1, {"03", "43 03 01 33 00 00 02 20 "}, kOk, {"P0133", "P0220"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cElmProbe probe{new cScriptedComPort, &ecu, nullptr, false, folder.path()};
        const int r = c.can ? probe.parseCanDtcLines(c.lines, c.kind) : probe.parseDtcLines(c.lines, c.kind);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(probe.codes(), c.codes);
    }
}

TEST_F(ElmReaders, LongCanRepliesCountFramesInHexadecimal)
{
    // 40 codes: 82 bytes in 12 frames, numbered 0 to 9, then A and B.
    Lines lines = {"03", "052 "};
    std::vector<std::uint8_t> payload = {0x43, 40};
    Lines want;
    for (int i = 0; i < 40; ++i) {
        const int code = 0x0100 + i;
        payload.push_back(static_cast<std::uint8_t>(code >> 8));
        payload.push_back(static_cast<std::uint8_t>(code & 0xFF));
        want.push_back(cElmObdDaemon::dtcText(static_cast<std::uint16_t>(code)));
    }
    for (std::size_t at = 0, frame = 0; at < payload.size(); ++frame) {
        char head[8];
        std::snprintf(head, sizeof head, "%zX: ", frame % 16);
        std::string line = head;
        for (std::size_t k = 0; k < (frame == 0 ? 6u : 7u); ++k, ++at) {
            char byte[4];
            std::snprintf(byte, sizeof byte, "%02X ", at < payload.size() ? payload[at] : 0);
            line += byte;
        }
        lines.push_back(line);
    }
    ASSERT_EQ(lines.back().substr(0, 2), "B:");
    EXPECT_EQ(elm.parseCanDtcLines(lines, 1), kOk);
    EXPECT_EQ(elm.codes(), want);
}

TEST_F(ElmReaders, CodesCarryTheirTextsFromTheTable)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::create_directory(folder / "obd");
    folder.write("obd/obd-en.txt", "P0300-P0312 Misfire\nP0301 Cylinder 1 misfire\nU0100 Lost communication\n");
    std::filesystem::current_path(folder.path());
    ASSERT_TRUE(DtcDatabase::instance()->load("en"));
    std::filesystem::current_path(previous);

    elm.addDtc(0x0301, 1);
    elm.addDtc(0x0305, 0);
    elm.addDtc(0xC100, 1);
    elm.addDtc(0x0133, 1);
    std::vector<cObdDaemon::sDtc> list;
    ASSERT_TRUE(elm.getDtcs(list));
    ASSERT_EQ(list.size(), 4u);
    const struct {
        const char* code;
        std::uint8_t kind;
        const char* text;
    } want[] = {{"P0301", 1, "Cylinder 1 misfire"}, {"P0305", 0, " Misfire"}, {"U0100", 1, "Lost communication"},
                {"P0133", 1, nullptr}};
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(want[i].code);
        EXPECT_EQ(list[i].code, want[i].code);
        EXPECT_EQ(list[i].kind, want[i].kind);
        EXPECT_TRUE(list[i].module.empty());
        EXPECT_FALSE(list[i].hasFrozenFrame);
        if (want[i].text) {
            ASSERT_EQ(list[i].descriptions.size(), 1u);
            EXPECT_EQ(list[i].descriptions[0].text, want[i].text);
            EXPECT_EQ(list[i].descriptions[0].remark, "");
        } else {
            EXPECT_TRUE(list[i].descriptions.empty());
        }
    }
}

TEST_F(ElmReaders, StoredCountDecidesWhetherModeThreeIsAsked)
{
    // Lamp on, no codes: no "03"; the list is reported at once and again after the pending read.
    port->answer("01 01", {"41 01 80 07 E5 00 "});
    port->answer("07", {"NO DATA"});
    EXPECT_EQ(elm.refreshDtcs(), kOk);
    EXPECT_EQ(port->written, "01 01\r\n07\r\n");
    EXPECT_EQ(posted(2), (std::vector<std::pair<int, std::intptr_t>>{{odDtcsRead, 0}, {odDtcsRead, 0}}));

    port->written.clear();
    port->answer("01 01", {"41 01 83 07 E5 00 "});
    port->answer("03", {"43 01 33 02 20 C1 23 "});
    port->answer("07", {"47 03 00 00 00 00 00 "});
    EXPECT_EQ(elm.refreshDtcs(), kOk);
    EXPECT_EQ(port->written, "01 01\r\n03\r\n07\r\n");
    EXPECT_EQ(elm.codes(), (Lines{"P0133", "P0220", "U0123", "P0300"}));

    // A status line of the wrong length fails the refresh and says so.
    port->answer("01 01", {"41 01 83 07 E5 "});
    EXPECT_EQ(elm.refreshDtcs(), elmBadReply);
    EXPECT_EQ(posted(4).back(), (std::pair<int, std::intptr_t>{odDtcsRead, elmBadReply}));
}

TEST_F(ElmReaders, EraseAnswersWithItsNotification)
{
    port->answer("04", {"44 "});
    EXPECT_EQ(elm.eraseDtcs(), kOk);
    port->answer("04", {"7F 04 22 "});
    EXPECT_EQ(elm.eraseDtcs(), elmBadReply);
    port->answer("04", {"CAN ERROR"});
    EXPECT_EQ(elm.eraseDtcs(), elmCanError);
    EXPECT_EQ(posted(3), (std::vector<std::pair<int, std::intptr_t>>{
                             {odDtcsErased, 1}, {odDtcsErased, 0}, {odDtcsErased, 0}}));
}
