// The petrol ECU's trouble-code page without widgets: the connection notifications' table, a row's
// and a code's details' texts, and the report's bytes. The window's use of them is pinned in
// Gui_error_page_test.
#include <gtest/gtest.h>

#include "gui/diagnostics/Gui_dtc_page.h"
#include "runtime/Ipc_simple_signal.h"

using namespace fulmora;

namespace {

const tTranslate kMark = [](const QString& text) { return QStringLiteral("<") + text + QStringLiteral(">"); };

TEST(DtcPage, ConnectionNotifications)
{
    struct {
        int code;
        std::intptr_t value;
        std::optional<QString> status;
        bool isConnected;
    } cases[] = {
        {dmStarted, 0, "<disconnected>", false},
        {dmFinished, 0, "<disconnected>", false},
        {odConnecting, 0, "<disconnected>", false},
        {odDisconnected, 0, "<disconnected>", false},
        {odConnected, 0, "<connected>", true},
        {odProtocol, 0, "<connecting... >CAN 1", false},
        {odProtocol, 6, "<connecting... >VPW", false},
        {odProtocol, 7, "<connecting... >PWM", false},
        {odProtocol, 0x104, "<connecting... >ISO", false},
        {odProtocol, 8, "<connecting... >", false},
        {odProtocol, 255, "<connecting... >", false},
        {5, 0, std::nullopt, false},
        {14, 0, std::nullopt, false},
        {odDtcsRead, 0, std::nullopt, false},
        {odDtcsErased, 1, std::nullopt, false},
        {18, 0, std::nullopt, false},
        {-1, 0, std::nullopt, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.code << " " << test.value);
        const std::optional<sObdLinkState> state = obdLinkState(test.code, test.value, kMark);
        ASSERT_EQ(state.has_value(), test.status.has_value());
        if (!state) continue;
        EXPECT_EQ(state->status, *test.status);
        EXPECT_EQ(state->isConnected, test.isConnected);
    }
}

cObdDaemon::sDtc dtc(std::uint8_t kind, std::string code, std::string module,
                     std::vector<cObdDaemon::sDtcDesc> descriptions)
{
    cObdDaemon::sDtc record;
    record.kind = kind;
    record.code = std::move(code);
    record.module = std::move(module);
    record.descriptions = std::move(descriptions);
    return record;
}

TEST(DtcPage, RowAndDetails)
{
    using tRow = std::array<QString, 4>;
    EXPECT_EQ(dtcRowTexts(dtc(1, "P0301", "", {{"Misfire 1", ""}}), kMark),
              (tRow{"<Stored>", "P0301", "", "Misfire 1"}));
    EXPECT_EQ(dtcRowTexts(dtc(0, "P0420", "ECM", {}), kMark), (tRow{"<Pending>", "P0420", "ECM", ""}));
    const cObdDaemon::sDtc several = dtc(2, "P0171", "ECM", {{"Lean bank 1", "check MAF"}, {"Vacuum leak", ""}});
    EXPECT_EQ(dtcRowTexts(several, kMark), (tRow{"<Stored>", "P0171", "ECM", "<click here for more info>"}));
    EXPECT_EQ(dtcCaption(several), " P0171\r\n ECM");
    EXPECT_EQ(dtcDescriptions(several), "\r\n1.\tLean bank 1\r\n\t(check MAF)\r\n\r\n2.\tVacuum leak\r\n\r\n");
}

TEST(DtcPage, ReportBytes)
{
    cObdDaemon::sDtc framed = dtc(1, "P0301", "ECM", {{"Misfire 1", "remark never written"}});
    framed.hasFrozenFrame = true;
    framed.frozenFrame = {3, "P0301",
                          {{"k1", "", "", "Empty", "0"},
                           {"k2", "rpm", "RPM1234", "Engine speed", "850"},
                           {"k3", "%", "LOAD_PCT", "Load", "21"},
                           {"k4", "C", "COOLANT_TEMP", "Coolant", "90"}}};
    const std::vector<cObdDaemon::sDtc> dtcs{
        framed,
        dtc(0, "P0420", "", {}),
        dtc(1, "P0171", "ECM", {{"Lean", "x"}, {"Leak", ""}, {"Pump", ""}}),
    };
    EXPECT_EQ(obdErrorReport(dtcs),
              "Type:\tStored\r\nCode:\tP0301\r\nModule:\tECM\r\nDescription:\r\nMisfire 1\r\n"
              "\r\nFrozen Frame:\r\nShort Name:\tValue:\tUnits:\tFull Name\r\n"
              "\t\t0\t\tEmpty\r\n"
              "RPM1234\t\t850\trpm\tEngine speed\r\n"
              "LOAD_PCT\t21\t%\tLoad\r\n"
              "COOLANT_TEMP\t90\tC\tCoolant\r\n"
              "\r\n\r\n"
              "Type:\tPending\r\nCode:\tP0420\r\nModule:\t\r\n\r\n\r\n"
              "Type:\tStored\r\nCode:\tP0171\r\nModule:\tECM\r\nDescriptions:\r\nLean\r\nLeak\r\nPump\r\n\r\n\r\n");
    EXPECT_EQ(obdErrorReport({}), "");
}

}  // namespace
