// The diagnostics window's live figures without widgets: the preview strip's texts and colours, the
// injector stack's dot placement and the supply statistics. The window's use of them is pinned in
// Gui_diag_live_test.
#include <gtest/gtest.h>

#include "gui/diagnostics/Gui_diag_preview.h"

using namespace fulmora;

namespace {

constexpr std::uint32_t kLime = 0x00FF00;
constexpr std::uint32_t kRed = 0x0000FF;

sPreviewInput connectedAt(std::uint32_t softwareVer)
{
    sPreviewInput in;
    in.softwareVer = softwareVer;
    return in;
}

TEST(DiagPreview, RpmIsTheMeanOfTheLastThreeRefreshesPadded)
{
    sPreviewHistory history;
    sPreviewInput in = connectedAt(1220300);
    in.rpm = 900;
    std::vector<QString> shown;
    for (int refresh = 0; refresh < 4; ++refresh) shown.push_back(formatPreview(in, {}, kLampRestRed, history).rpm);
    EXPECT_EQ(shown, (std::vector<QString>{"300", "600", "900", "900"}));
    in.rpm = 75;
    sPreviewHistory fresh;
    formatPreview(in, {}, kLampRestRed, fresh);
    formatPreview(in, {}, kLampRestRed, fresh);
    EXPECT_EQ(formatPreview(in, {}, kLampRestRed, fresh).rpm, "075");
}

TEST(DiagPreview, PressureBySensorTypeAndFirmware)
{
    struct {
        std::uint32_t softwareVer;
        std::uint8_t sensorType;
        std::uint8_t gasPress;
        std::uint8_t map;
        const char* shown;
    } cases[] = {{1100000, 2, 95, 0, "1.95"}, {1100000, 1, 95, 40, "1.35"}, {1099999, 2, 95, 40, "0.95"},
                 {1099999, 3, 95, 0, "1.90"}, {1100000, 3, 95, 0, "1.90"},  {1100000, 4, 95, 40, "0.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        sPreviewInput in = connectedAt(c.softwareVer);
        in.pressSensorType = c.sensorType;
        in.gasPress = c.gasPress;
        in.map = c.map;
        sPreviewHistory history;
        EXPECT_EQ(formatPreview(in, {}, kLampRestRed, history).pressure, c.shown);
    }
}

TEST(DiagPreview, LambdaTrimsAndInjectionTimes)
{
    sPreviewInput in = connectedAt(1220300);
    in.lambda = 51;
    in.petInjTime = 4567;
    in.gasInjTime = 12340;
    sPreviewHistory history;
    sPetEcuReading petEcu{4.7f, -3.1f, 0.45f, std::nullopt, true};
    sDiagPreviewView view = formatPreview(in, petEcu, kLampRestRed, history);
    EXPECT_EQ(view.lambda1, "1.00");
    EXPECT_EQ(view.lambda2, "?");
    EXPECT_EQ(view.shortTermTrim, "4.7%");
    EXPECT_EQ(view.longTermTrim, "-3.1%");
    EXPECT_EQ(view.petInjTime, "4.57");
    EXPECT_EQ(view.gasInjTime, "12.34");

    in.lambda = 255;
    EXPECT_EQ(formatPreview(in, petEcu, kLampRestRed, history).lambda1, "5.00");
    in.lambdaSensorType = kNoProbe;
    EXPECT_EQ(formatPreview(in, petEcu, kLampRestRed, history).lambda1, "0.45");
    petEcu.o2Voltage1.reset();
    petEcu.o2Voltage2 = 0.8f;
    petEcu.hasTrimFeature = false;
    view = formatPreview(in, petEcu, kLampRestRed, history);
    EXPECT_EQ(view.lambda1, "?");
    EXPECT_EQ(view.lambda2, "0.80");
    EXPECT_EQ(view.shortTermTrim, "?");
    EXPECT_EQ(view.longTermTrim, "?");
}

TEST(DiagPreview, IgnitionTemperaturesAndControllerFigures)
{
    struct {
        std::uint32_t softwareVer;
        std::uint8_t status1;
        std::uint16_t statusOld;
        bool isOn;
    } cases[] = {{1101336, 1, 0, true}, {1101336, 0, 1, false}, {1101335, 0, 1, true}, {1101335, 1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.softwareVer * 10 + c.status1);
        sPreviewInput in = connectedAt(c.softwareVer);
        in.status1 = c.status1;
        in.statusOld = c.statusOld;
        in.railTemp = -5;
        in.reducerTemp = 60;
        sPreviewHistory history;
        const sDiagPreviewView view = formatPreview(in, {}, kLampRestRed, history);
        EXPECT_EQ(view.isIgnitionOn, c.isOn);
        EXPECT_EQ(view.railTemp, c.isOn ? QString("-5\u00B0C") : QString("--- \u00B0C"));
        EXPECT_EQ(view.reducerTemp, c.isOn ? QString("60\u00B0C") : QString("--- \u00B0C"));
    }
    sPreviewInput in = connectedAt(1220300);
    in.vccVoltage = 51;
    in.ecuTemp = -12;
    in.ecuStartupCnt = 65535;
    sPreviewHistory history;
    const sDiagPreviewView view = formatPreview(in, {}, kLampRestRed, history);
    EXPECT_EQ(view.out5V, "5.1V");
    EXPECT_EQ(view.ecuTemp, "-12\u00B0C");
    EXPECT_EQ(view.startupCount, "65535");
}

TEST(DiagPreview, UptimeAsDaysHoursMinutes)
{
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "00 / 00:00"}, {2000, "01 / 09:20"}, {1439, "00 / 23:59"}, {100 * 1440, "100 / 00:00"}};
    for (const auto& [minutes, shown] : cases) EXPECT_EQ(formatUptime(minutes), shown) << minutes;
}

TEST(DiagPreview, CylinderTimesOnlyFromTheirFirmware)
{
    sPreviewInput in = connectedAt(1100034);
    in.cylinderPetInjTime[7] = 3210;
    in.cylinderGasInjTime[0] = 990;
    sPreviewHistory history;
    EXPECT_FALSE(formatPreview(in, {}, kLampRestRed, history).cylinderPetInjTimes);
    in.softwareVer = 1100035;
    const sDiagPreviewView view = formatPreview(in, {}, kLampRestRed, history);
    ASSERT_TRUE(view.cylinderPetInjTimes && view.cylinderGasInjTimes);
    EXPECT_EQ((*view.cylinderPetInjTimes)[7], "3.21");
    EXPECT_EQ((*view.cylinderGasInjTimes)[0], "0.99");
}

TEST(DiagPreview, GasLampBlinksOnEveryFifthWaitingRefresh)
{
    sPreviewInput in = connectedAt(1220300);
    in.currFuel = 1;
    sPreviewHistory history;
    std::uint32_t gasLed = kLampRestRed;
    std::vector<int> changes;
    for (int refresh = 1; refresh <= 10; ++refresh) {
        if (refresh == 3) {
            in.currFuel = 2;  // another state leaves the count where it is
            formatPreview(in, {}, gasLed, history);
            in.currFuel = 1;
        }
        const sDiagPreviewView view = formatPreview(in, {}, gasLed, history);
        ASSERT_TRUE(view.lamps);
        if (view.lamps->gasLed != gasLed) changes.push_back(refresh);
        gasLed = view.lamps->gasLed;
    }
    EXPECT_EQ(changes, (std::vector<int>{5, 10}));
    EXPECT_EQ(gasLed, kLampRestRed);
    in.currFuel = 3;
    const sDiagPreviewView petrol = formatPreview(in, {}, gasLed, history);
    EXPECT_EQ(petrol.lamps->petrolLed, kRed);
    EXPECT_EQ(petrol.lamps->petrolInjector.width, 8);
    in.currFuel = 0;
    EXPECT_FALSE(formatPreview(in, {}, gasLed, history).lamps);
    in.gasLevel = 3;
    const auto lamps = formatPreview(in, {}, gasLed, history).levelLamps;
    EXPECT_EQ(lamps, (std::array<std::uint32_t, 6>{kLampRestGreen, kLime, kLime, kLampRestRed, kLampRestRed,
                                                    kLampRestRed}));
}

// ---- statistics ----

TEST(DiagStatistics, VoltagesAndTemperatures)
{
    const std::pair<std::optional<std::uint8_t>, const char*> volts[] = {
        {0, "0.0V"}, {1, "0.1V"}, {125, "12.5V"}, {255, "25.5V"}, {std::nullopt, "--"}};
    for (const auto& [tenths, shown] : volts) EXPECT_EQ(formatSupplyVoltage(tenths), shown) << shown;
    const std::pair<std::optional<std::int8_t>, const char*> temps[] = {
        {std::int8_t(-128), "-128\u00B0C"}, {-1, "-1\u00B0C"}, {127, "127\u00B0C"}, {0, "0\u00B0C"}, {std::nullopt, "--"}};
    for (const auto& [celsius, shown] : temps) EXPECT_EQ(formatControllerTemperature(celsius), QString::fromUtf8(shown));
}

// ---- injector stack ----

TEST(DiagStack, DotPlacementAndByteOrder)
{
    const std::pair<std::uint16_t, int> cases[] = {{500, 513}, {1000, 575}, {2000, 698}, {0, 452}};
    for (const auto& [sample, top] : cases) EXPECT_EQ(stackDotTop(sample, 1000, 123, 459, 14), top) << sample;
    EXPECT_EQ(stackDotTop(2, 0, 123, 459, 14), 459 + 246 - 7);
    EXPECT_EQ(stackSample(0x3412, 1099999), 4660);
    EXPECT_EQ(stackSample(0x3412, 1100000), 13330);
}

}  // namespace
