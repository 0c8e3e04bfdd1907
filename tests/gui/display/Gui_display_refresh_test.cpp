// The live display's refresh of each tick and its set-up from the controller configuration, on
// real tree snapshots: what the read-outs, lamps, gauges and chart show for the firmware versions
// that change the rules, and what the capture writer is handed. The notification gate and the
// window's rest state are pinned in Gui_display_test, the gauges' own rules in Gui_meters_test.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "app/App_globals.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/display/Gui_display.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_lambda_chart.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_test_support.h"
#include "obd/Obd_petrol_ecu.h"
#include "support/Scoped_global.h"

using namespace fulmora;
using fulmora::testing::brushOf;
using fulmora::testing::cScopedGlobal;
using fulmora::testing::textColourOf;

namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kLime = 0x00FF00;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kGray = 0x808080;
constexpr std::uint32_t kDarkGreen = 0x004000;
constexpr std::uint32_t kDarkRed = 0x000040;

// Records what the capture writer is handed on each tick.
class cRecordingDisplayForm : public TDisplayForm {
public:
    using TDisplayForm::refreshLive;
    std::vector<float> writerLambdas;

protected:
    void writeLogLines(const cDevKL790s&) override { writerLambdas.push_back(gLambda1); }
};

// Region `region` of the meter ends, and the next begins, at `at`.
void expectBoundary(const cLineMeter* meter, int region, double at)
{
    EXPECT_DOUBLE_EQ(meter->region(region).to, at) << meter->objectName().toStdString() << " " << region;
    EXPECT_DOUBLE_EQ(meter->region(region + 1).from, at) << meter->objectName().toStdString() << " " << region;
}

std::optional<double> none()
{
    return std::nullopt;
}

class DisplayRefreshTest : public ::testing::Test {
protected:
    DisplayRefreshTest()
    {
        QLocale::setDefault(QLocale::c());
        form.FormCreate();
        setFirmware(1220300);
    }

    void setFirmware(std::uint32_t softwareVer) { *device.controller.softwareVer.value() = softwareVer; }
    void show() { form.show(); }
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) form.refreshLive();
    }
    void setObdLambdas(std::optional<float> first, std::optional<float> second)
    {
        petEcu.setO2Voltage1Valid(first.has_value());
        petEcu.setO2Voltage1(first.value_or(0));
        petEcu.setO2Voltage2Valid(second.has_value());
        petEcu.setO2Voltage2(second.value_or(0));
    }
    // A type-0 controller offers every input and the petrol-ECU values; a type-4 controller on
    // hardware 3 has only the engine speed input of those the display asks and no petrol-ECU values.
    void setControllerType(unsigned char id) { capabilities.update(1220300, id, 0, 3); }

    cDevKL790s device;
    cPetEcu petEcu;
    cFulmora capabilities;
    cScopedGlobal<cDevKL790s*> deviceGlobal{gDevice, &device};
    cScopedGlobal<cPetEcu*> petEcuGlobal{gPetEcu, &petEcu};
    cScopedGlobal<cFulmora*> capabilitiesGlobal{gCapabilities, &capabilities};
    cRecordingDisplayForm form;
};

// ---- the refresh ----

TEST_F(DisplayRefreshTest, LambdaComesFromTheProbeUnlessThereIsNoneAndIsPinnedToTheAxis)
{
    const struct {
        const char* what;
        std::uint8_t probeType;
        std::uint8_t probeSteps;
        std::optional<float> obd1;
        std::optional<float> obd2;
        float writerSees;
        const char* lambda1Text;
        std::optional<double> charted;  // none: the chart does not move
        const char* lambda2Text;
    } cases[] = {
        {"the probe whatever the ECU says", 0, 51, 0.3f, std::nullopt, 1.0f, "1.00", 1.0, "?"},
        {"no probe: the ECU's voltage", kNoProbe, 51, 0.45f, 0.8f, 0.45f, "0.45", 0.45f, "0.80"},
        {"no probe and no ECU voltage", kNoProbe, 51, std::nullopt, std::nullopt, 0.0f, "?", std::nullopt, "?"},
        {"above the axis", 0, 102, std::nullopt, 7.5f, 2.0f, "1.00", 1.0, "7.50"},
        {"below a raised axis minimum", 3, 0, std::nullopt, -1.0f, 0.0f, "1.00", 1.0, "-1.00"},
        {"a probe type above no probe", 9, 153, 0.2f, std::nullopt, 3.0f, "3.00", 3.0, "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        *device.config.lambdaSensor.type.value() = c.probeType;
        *device.display.lambda.value() = c.probeSteps;
        setObdLambdas(c.obd1, c.obd2);
        form.updateForm();
        const QList<QPointF> before = form.LambdaCH->points();
        form.writerLambdas.clear();

        tick();

        ASSERT_EQ(form.writerLambdas.size(), 1u);
        EXPECT_FLOAT_EQ(form.writerLambdas[0], c.writerSees);
        EXPECT_EQ(form.LambdaLL->text(), c.lambda1Text);
        EXPECT_EQ(form.Lambda2LL->text(), c.lambda2Text);
        const QList<QPointF>& after = form.LambdaCH->points();
        ASSERT_EQ(after.size(), before.size());
        if (c.charted) {
            EXPECT_FLOAT_EQ(after.back().y(), *c.charted);
            EXPECT_EQ(after.back().x(), before.back().x() + 1);
        } else {
            EXPECT_EQ(after, before);
        }
        EXPECT_FLOAT_EQ(gLambda2, c.obd2.value_or(0));
    }
}

TEST_F(DisplayRefreshTest, HiddenWindowMovesOnlyTheFirstHalf)
{
    *device.display.status1.value() = 0x81;
    *device.display.status2.value() = 0x04;
    *device.display.Fstatus1.value() = 0x40;
    *device.display.Fstatus2.value() = 0x02;
    *device.display.ezPhase.value() = 3;
    *device.display.lambda.value() = 51;
    *device.display.rpm.value() = 900;
    *device.display.gasPress.value() = 75;
    *device.config.pressSensor.sensorType.value() = 1;
    *device.display.gasLevel.value() = 6;
    *device.display.currFuel.value() = 2;

    tick(3);

    const struct {
        cLedRaster* raster;
        int litCell;
    } rasters[] = {{form.status1VrR, 0}, {form.status2VrR, 5}, {form.Fstatus1VrR, 1}, {form.Fstatus2VrR, 6}};
    for (const auto& r : rasters) {
        SCOPED_TRACE(r.raster->objectName().toStdString());
        for (int cell = 0; cell < cLedRaster::kCellCount; ++cell)
            EXPECT_EQ(r.raster->isLit(cell), cell == r.litCell || (r.raster == form.status1VrR && cell == 7)) << cell;
    }
    EXPECT_EQ(form.EZFasePBar->progress(), 3);
    EXPECT_TRUE(form.ConsoleBtn->isFlat());
    EXPECT_EQ(form.LambdaLL->text(), "1.00");
    EXPECT_EQ(form.LambdaCH->points().back().y(), 1.0);
    EXPECT_EQ(form.writerLambdas.size(), 3u);
    // The second half kept its rest state.
    EXPECT_EQ(form.RpmLL->text(), "000");
    EXPECT_EQ(form.PressLL->text(), "0.00");
    EXPECT_EQ(brushOf(form.ConsGasLevSH[5]), kDarkRed);
    EXPECT_EQ(brushOf(form.ConsGasLedSH), kDarkRed);

    *device.display.status2.value() = 0;
    show();
    tick();
    EXPECT_FALSE(form.ConsoleBtn->isFlat());
    // The engine speed history moved only in this shown refresh.
    EXPECT_EQ(form.RpmLL->text(), "300");
    EXPECT_EQ(form.PressLL->text(), "0.75");
    EXPECT_EQ(brushOf(form.ConsGasLevSH[5]), kLime);
    EXPECT_EQ(brushOf(form.ConsGasLedSH), kLime);
}

TEST_F(DisplayRefreshTest, EngineSpeedShowsTheTruncatedMeanOfThreeShownRefreshes)
{
    show();
    const struct {
        std::uint16_t rpm;
        std::uint16_t rawRpm;
        const char* shown;
        const char* rawShown;
    } ticks[] = {
        {900, 600, "300", "200"},  {1234, 0, "711", "200"}, {1234, 0, "1122", "200"},
        {1234, 0, "1234", "000"}, {0, 50, "822", "016"},   {0, 50, "411", "033"},
        {0, 50, "000", "050"},
    };
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.rpm);
        *device.display.rpm.value() = t.rpm;
        *device.raw.rpm.value() = t.rawRpm;
        tick();
        EXPECT_EQ(form.RpmLL->text(), t.shown);
        EXPECT_EQ(form.RawRpmLL->text(), t.rawShown);
        EXPECT_DOUBLE_EQ(form.RpmAM->position(), t.rpm * 0.001);
    }
}

// Before each case the dial holds zones of 7 % and 90 %: from firmware 1100000 on the new zones
// must not be limited by them (a first zone of 26 % would be cut to 10 %).
TEST_F(DisplayRefreshTest, GasPressureByFirmwareAndSensorType)
{
    show();
    const struct {
        std::uint32_t softwareVer;
        std::uint8_t sensorType;
        std::uint8_t gasPress;
        std::uint8_t manifold;
        const char* pressure;
        const char* mapText;   // null: not written
        const char* redText;
        std::array<double, 2> regionEnds;  // reducer, absolute pressure; the third region ends at 3.0
        // None where a percentage falls on a whole number (40 %, 50 %): float rounding may give one less.
        std::optional<std::array<int, 2>> zones;
    } cases[] = {
        {1099999, 3, 75, 30, "1.50", nullptr, nullptr, {}, {}},
        {1099999, 1, 75, 30, "0.75", nullptr, nullptr, {}, {}},
        {1100000, 1, 80, 50, "1.30", "MAP= 0.5", "red= 0.8", {0.8, 1.3}, {{26, 17}}},
        {1100000, 3, 75, 30, "1.50", "MAP= 0.3", "red= 1.2", {1.2, 1.5}, {}},
        {1101401, 2, 40, 100, "1.40", "MAP= 1.0", "red= 0.4", {0.4, 1.4}, {{13, 33}}},
        {1220300, 1, 250, 10, "2.60", "MAP= 0.1", "red= 2.5", {2.5, 2.6}, {{83, 3}}},
        // Below the manifold pressure: the gauge's 8-bit rule fills the dial's first zone.
        {1220300, 3, 20, 60, "0.40", "MAP= 0.6", "red= -0.2", {-0.2, 0.4}, {{100, 0}}},
        {1220300, 0, 75, 30, "0.00", "MAP= 0.3", "red= 0.0", {0, 0}, {{0, 0}}},
        {1100000, 4, 75, 30, "0.00", "MAP= 0.3", "red= 0.0", {0, 0}, {{0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.softwareVer << " type " << int(c.sensorType) << " " << c.pressure);
        setFirmware(c.softwareVer);
        *device.config.pressSensor.sensorType.value() = c.sensorType;
        *device.display.gasPress.value() = c.gasPress;
        *device.display.map.value() = c.manifold;
        form.MapLL->setText("untouched");
        form.RedPressLL->setText("untouched");
        form.PressLM->setRegion(0, {-1, -1, Qt::black});
        form.angmPress->setPercent2(0);
        form.angmPress->setPercent1(7);
        form.angmPress->setPercent2(90);

        tick();

        EXPECT_EQ(form.PressLL->text(), c.pressure);
        const double shown = form.PressLL->text().toDouble();
        EXPECT_NEAR(form.PressLM->value(), shown, 1e-6);
        EXPECT_NEAR(form.angmPress->position(), shown, 1e-6);
        if (c.mapText == nullptr) {
            EXPECT_EQ(form.MapLL->text(), "untouched");
            EXPECT_EQ(form.RedPressLL->text(), "untouched");
            EXPECT_EQ(form.PressLM->region(0).to, -1);
            EXPECT_EQ(form.angmPress->percent1(), 7);
            EXPECT_EQ(form.angmPress->percent2(), 90);
            continue;
        }
        EXPECT_EQ(form.MapLL->text(), c.mapText);
        EXPECT_EQ(form.RedPressLL->text(), c.redText);
        const std::array<std::pair<double, double>, 3> regions{
            {{0, c.regionEnds[0]}, {c.regionEnds[0], c.regionEnds[1]}, {c.regionEnds[1], 3.0}}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(form.PressLM->region(i).from, regions[i].first, 1e-6) << i;
            EXPECT_NEAR(form.PressLM->region(i).to, regions[i].second, 1e-6) << i;
        }
        if (!c.zones) continue;
        EXPECT_EQ(form.angmPress->percent1(), (*c.zones)[0]);
        EXPECT_EQ(form.angmPress->percent2(), (*c.zones)[1]);
    }
}

TEST_F(DisplayRefreshTest, GasLevelLamps)
{
    show();
    const struct {
        std::uint32_t softwareVer;
        std::uint8_t gasLevel;
        std::array<std::uint32_t, 6> lamps;
    } cases[] = {
        {1099999, 0, {kRed, kDarkRed, kDarkRed, kDarkRed, kDarkRed, kDarkRed}},
        {1099999, 5, {kDarkGreen, kLime, kLime, kLime, kLime, kLime}},
        {1100000, 0, {kDarkGreen, kDarkRed, kDarkRed, kDarkRed, kDarkRed, kDarkRed}},
        {1100000, 1, {kRed, kDarkRed, kDarkRed, kDarkRed, kDarkRed, kDarkRed}},
        {1101336, 3, {kDarkGreen, kLime, kLime, kDarkRed, kDarkRed, kDarkRed}},
        {1220300, 255, {kDarkGreen, kLime, kLime, kLime, kLime, kLime}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.softwareVer << " level " << int(c.gasLevel));
        setFirmware(c.softwareVer);
        *device.display.gasLevel.value() = c.gasLevel;
        tick();
        for (int lamp = 0; lamp < 6; ++lamp) EXPECT_EQ(brushOf(form.ConsGasLevSH[lamp]), c.lamps[lamp]) << lamp;
    }
}

TEST_F(DisplayRefreshTest, FuelStateSetsLampsAndInjectorFrames)
{
    show();
    const struct {
        std::uint8_t fuelState;
        std::uint32_t gasLed;
        std::uint32_t petrolLed;
        std::uint32_t petrolFrame;
        int petrolWidth;
        std::uint32_t gasFrame;
        int gasWidth;
    } cases[] = {
        {2, kLime, kDarkGreen, kBlack, 2, kRed, 8},
        {3, kDarkRed, kRed, kRed, 8, kBlack, 2},
        {0, kDarkRed, kRed, kRed, 8, kBlack, 2},   // unknown states leave everything as it was
        {2, kLime, kDarkGreen, kBlack, 2, kRed, 8},
        {4, kLime, kDarkGreen, kBlack, 2, kRed, 8},
        {1, kLime, kDarkGreen, kRed, 8, kBlack, 2},  // automatic: the gas lamp as it was, until it blinks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fuelState));
        *device.display.currFuel.value() = c.fuelState;
        tick();
        EXPECT_EQ(brushOf(form.ConsGasLedSH), c.gasLed);
        EXPECT_EQ(brushOf(form.ConsPetLedSH), c.petrolLed);
        EXPECT_EQ(designFromColor(form.PetInjSH->penColor()), c.petrolFrame);
        EXPECT_EQ(form.PetInjSH->penWidth(), c.petrolWidth);
        EXPECT_EQ(designFromColor(form.GasInjSH->penColor()), c.gasFrame);
        EXPECT_EQ(form.GasInjSH->penWidth(), c.gasWidth);
    }
}

// Every fifth shown refresh in automatic state toggles the gas lamp; the count goes on across other
// states and hidden refreshes do not count.
TEST_F(DisplayRefreshTest, GasLampBlinksInAutomaticState)
{
    const auto lampAfter = [this](std::uint8_t fuelState, int refreshes) {
        *device.display.currFuel.value() = fuelState;
        tick(refreshes);
        return brushOf(form.ConsGasLedSH);
    };
    *device.display.currFuel.value() = 1;
    tick(3);  // hidden
    show();
    EXPECT_EQ(lampAfter(1, 4), kDarkRed);
    EXPECT_EQ(lampAfter(1, 1), kLime);
    EXPECT_EQ(lampAfter(1, 4), kLime);
    EXPECT_EQ(lampAfter(1, 1), kDarkRed);
    EXPECT_EQ(lampAfter(1, 3), kDarkRed);
    EXPECT_EQ(lampAfter(2, 4), kLime);
    // The count stood at 3 through the gas state: the second refresh back in automatic is the fifth.
    EXPECT_EQ(lampAfter(1, 1), kLime);
    EXPECT_EQ(lampAfter(1, 1), kDarkRed);
}

TEST_F(DisplayRefreshTest, TemperaturesNeedTheStarterBitOfTheFirmwaresStatus)
{
    show();
    *device.display.railTemp.value() = -5;
    *device.display.reducerTemp.value() = 70;
    const struct {
        std::uint32_t softwareVer;
        std::uint8_t status1;
        std::uint16_t statusOld;
        bool isValid;
    } cases[] = {
        {1099999, 0x00, 0x0001, true},  {1101335, 0x01, 0xFFFE, false}, {1101335, 0x00, 0x0003, true},
        {1101336, 0x01, 0x0000, true},  {1101336, 0xFE, 0x0001, false}, {1220300, 0x81, 0x0000, true},
        {1220300, 0x00, 0x0000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.softwareVer << " " << int(c.status1) << " " << c.statusOld);
        setFirmware(c.softwareVer);
        *device.display.status1.value() = c.status1;
        *device.display.statusOld.value() = c.statusOld;
        tick();
        EXPECT_EQ(form.RailTempLL->text(), c.isValid ? "-5\u00B0C" : "--- \u00B0C");
        EXPECT_EQ(form.ReducerTempLL->text(), c.isValid ? "70\u00B0C" : "--- \u00B0C");
        EXPECT_EQ(form.RailTempLM->value(), c.isValid ? -5 : 0);
        EXPECT_EQ(form.ReducerTempLM->value(), c.isValid ? 70 : 0);
        EXPECT_EQ(form.angmReducerTemp->position(), c.isValid ? 70 : 0);
    }
}

TEST_F(DisplayRefreshTest, GasInjectionTimeTakesTheRunningCalibrationsFactor)
{
    show();
    *device.display.gasInjTime.value() = 4000;
    const auto factor = [](double value) { return [value]() -> std::optional<double> { return value; }; };
    const struct {
        const char* what;
        sCalibFactorQuery query;
        const char* shown;
    } cases[] = {
        {"no query", {}, "4.00"},
        {"neither runs", {none, none}, "4.00"},
        {"idle", {factor(1.1), none}, "4.40"},
        {"drive", {none, factor(0.9)}, "3.60"},
        {"idle before drive", {factor(1.1), factor(0.9)}, "4.40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.setCalibFactorQuery(c.query);
        tick();
        EXPECT_EQ(form.GasInjLL->text(), c.shown);
    }
}

TEST_F(DisplayRefreshTest, PlainReadOuts)
{
    show();
    cDisplay& live = device.display;
    *live.petInjTime.value() = 12345;
    *live.tps.value() = 51;
    *live.ecuTemp.value() = -3;
    *live.accuVoltage.value() = 96;
    *device.raw.gasPress.value() = 123;
    *device.raw.railTemp.value() = -40;
    tick();
    EXPECT_EQ(form.PetInjLL->text(), "12.35");
    EXPECT_EQ(form.TpsLL->text(), "1.00");
    EXPECT_DOUBLE_EQ(form.TpsLM->value(), 1.0);
    EXPECT_EQ(form.EcuTempLL->text(), "-3");
    EXPECT_EQ(form.AccuLL->text(), "09.6V");
    EXPECT_EQ(form.RawGasPressLL->text(), "1.23");
    EXPECT_EQ(form.RawRailTempLL->text(), "-40\u00B0C");
}

TEST_F(DisplayRefreshTest, FuelTrimsNeedAValidValueAndThePetrolEcuFeature)
{
    show();
    const struct {
        unsigned char controllerId;
        bool isShortValid;
        bool isLongValid;
        const char* shortText;
        const char* longText;
    } cases[] = {
        {0x04, true, true, "-3.1%", "12.5%"},
        {0x04, false, true, "?", "12.5%"},
        {0x04, true, false, "-3.1%", "?"},
        {0x44, true, true, "?", "?"},
    };
    petEcu.setShortTermTrim(-3.125f);
    petEcu.setLongTermTrim(12.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.controllerId) << c.isShortValid << c.isLongValid);
        setControllerType(c.controllerId);
        petEcu.setShortTermTrimValid(c.isShortValid);
        petEcu.setLongTermTrimValid(c.isLongValid);
        tick();
        EXPECT_EQ(form.ShTermTrimLL->text(), c.shortText);
        EXPECT_EQ(form.LnTermTrimLL->text(), c.longText);
    }
}

// ---- the set-up ----

using DisplaySetupTest = DisplayRefreshTest;

// Each case follows the one before on the same dial; the second would end yellow at 3600 rpm and
// the third keep a red zone if the zones held before limited the new ones.
TEST_F(DisplaySetupTest, EngineSpeedZonesFollowTheChangeOverAndCutOff)
{
    const struct {
        std::uint16_t rpmOn;
        std::uint16_t rpmCutOff;
        int percent1;
        int percent2;
    } cases[] = {
        {1650, 6050, 20, 55}, {4850, 6050, 60, 15}, {7000, 65535, 87, 13},
        {1650, 65535, 20, 80}, {3000, 2000, 37, 63}, {65000, 65535, 44, 56},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rpmOn << "/" << c.rpmCutOff);
        *device.calib.changeOver.rpmOn.value() = c.rpmOn;
        *device.calib.changeOver.rpmCutOff.value() = c.rpmCutOff;
        form.updateForm();
        EXPECT_EQ(form.RpmAM->percent1(), c.percent1);
        EXPECT_EQ(form.RpmAM->percent2(), c.percent2);
    }
}

TEST_F(DisplaySetupTest, ReducerTemperatureZonesAndRegions)
{
    const struct {
        std::int8_t reducerTempOn;
        int percent1;
    } cases[] = {{30, 25}, {35, 29}, {69, 58}, {120, 100}, {127, 100}, {-1, 0}, {-2, 100}, {-128, 100}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.reducerTempOn));
        *device.calib.changeOver.reducerTempOn.value() = c.reducerTempOn;
        *device.calib.changeOver.railTempOn.value() = static_cast<std::int8_t>(c.reducerTempOn / 2);
        form.updateForm();
        EXPECT_EQ(form.angmReducerTemp->percent1(), c.percent1);
        EXPECT_EQ(form.angmReducerTemp->percent2(), 100 - c.percent1);
        expectBoundary(form.ReducerTempLM, 0, c.reducerTempOn);
        expectBoundary(form.RailTempLM, 0, c.reducerTempOn / 2);
        expectBoundary(form.RailTempLM, 1, 120);
    }
}

TEST_F(DisplaySetupTest, PressureScaleZonesAndLabelsByFirmware)
{
    *device.calib.changeOver.pressOn.value() = 100;
    *device.config.tpsSensor.min.value() = 51;
    *device.config.tpsSensor.max.value() = 204;
    const struct {
        std::uint32_t softwareVer;
        double scaleEnd;
        bool setsZones;
        bool showsLabels;
    } cases[] = {
        {1099999, 2.5, true, false}, {1100000, 3.0, false, false}, {1100001, 3.0, false, true},
        {1099999, 2.5, true, false}, {1220300, 3.0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.softwareVer);
        setFirmware(c.softwareVer);
        form.angmPress->setPercent2(0);
        form.angmPress->setPercent1(10);
        form.angmPress->setPercent2(80);
        form.PressLM->setRegion(0, {0, 0.5, Qt::black});
        form.updateForm();
        EXPECT_EQ(form.PressLM->minimum(), 0);
        EXPECT_EQ(form.PressLM->maximum(), c.scaleEnd);
        EXPECT_EQ(!form.MapLL->isHidden(), c.showsLabels);
        EXPECT_EQ(!form.RedPressLL->isHidden(), c.showsLabels);
        if (c.setsZones) {
            // Yellow to 0.99 bar, red above.
            EXPECT_EQ(form.angmPress->percent1(), 33);
            EXPECT_EQ(form.angmPress->percent2(), 0);
            const std::array<std::pair<double, double>, 3> regions{{{0, 1.0}, {1.0, 1.0}, {1.0, 3.0}}};
            for (int i = 0; i < 3; ++i) {
                EXPECT_DOUBLE_EQ(form.PressLM->region(i).from, regions[i].first) << i;
                EXPECT_DOUBLE_EQ(form.PressLM->region(i).to, regions[i].second) << i;
            }
        } else {
            EXPECT_EQ(form.angmPress->percent1(), 10);
            EXPECT_EQ(form.angmPress->percent2(), 80);
            EXPECT_EQ(form.PressLM->region(0).to, 0.5);
        }
        expectBoundary(form.TpsLM, 0, 1.0);
        expectBoundary(form.TpsLM, 1, 4.0);
    }
}

// In this order every range both moves up past and down below the one before.
TEST_F(DisplaySetupTest, LambdaAxisFollowsTheProbeType)
{
    const struct {
        std::uint8_t probeType;
        float minimum;
        float maximum;
    } cases[] = {{4, 0.8f, 1.6f}, {3, 1.0f, 5.0f}, {0, 0, 1.0f}, {9, 0, 5.0f}, {4, 0.8f, 1.6f},
                 {2, 0, 1.0f},    {1, 0, 5.0f},    {5, 0, 5.0f}, {6, 0, 5.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.probeType));
        *device.config.lambdaSensor.type.value() = c.probeType;
        form.updateForm();
        EXPECT_FLOAT_EQ(form.LambdaCH->leftMinimum(), c.minimum);
        EXPECT_FLOAT_EQ(form.LambdaCH->leftMaximum(), c.maximum);
    }
}

TEST_F(DisplaySetupTest, EmulationControlsOnlyForControllersThatEmulate)
{
    const struct {
        std::uint32_t softwareVer;
        std::uint8_t emulation;
        bool isShown;
        const char* railCaption;
        const char* gasCaption;
        std::uint32_t rpmColour;
        std::uint32_t syncColour;
    } cases[] = {
        {1101401, 12, true, "Emul", "Emul", kGray, kGray},
        {1101401, 8, true, "Real", "Emul", kGray, kGray},
        {1220300, 3, true, "Real", "Real", kYellow, kYellow},
        {1220300, 4, true, "Emul", "Real", kGray, kGray},
        // Hidden, and left as they were.
        {1101400, 9, false, "Emul", "Real", kGray, kGray},
        {1099999, 1, false, "Emul", "Real", kGray, kGray},
        {1101401, 1, true, "Real", "Real", kYellow, kGray},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.softwareVer << " emulation " << int(c.emulation));
        setFirmware(c.softwareVer);
        *device.config.engine.sensorEmulation.value() = c.emulation;
        form.updateForm();
        for (QWidget* control : std::initializer_list<QWidget*>{form.labRawGasPress, form.btnRawGasPressLL,
                                                                 form.labRawRailTemp, form.btnRawRailTempLL})
            EXPECT_EQ(!control->isHidden(), c.isShown) << control->objectName().toStdString();
        EXPECT_EQ(form.labRawRailTemp->text(), c.railCaption);
        EXPECT_EQ(form.labRawGasPress->text(), c.gasCaption);
        EXPECT_EQ(textColourOf(form.RawRpmLL), c.rpmColour);
        EXPECT_EQ(textColourOf(form.RawRpmSyncLL), c.syncColour);
        EXPECT_TRUE(form.RawRpmLL->isHidden());
        EXPECT_TRUE(form.RawRpmSyncLL->isHidden());
    }
}

// Every control starts each case the other way round, so each is seen both shown and hidden. No
// controller in the capability table lacks the lambda input.
TEST_F(DisplaySetupTest, VisibilityByFuelTypeAndInputs)
{
    const struct {
        std::uint8_t fuelType;
        unsigned char controllerId;
        bool isCngShown;
        bool hasThrottle;
        bool hasRailTemp;
    } cases[] = {
        {1, 0x04, true, true, true},
        {0, 0x44, false, false, false},
        {2, 0x04, false, true, true},
        {1, 0x44, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.fuelType) << " id " << int(c.controllerId));
        *device.config.injector.fuelType.value() = c.fuelType;
        setControllerType(c.controllerId);
        const struct {
            std::initializer_list<QWidget*> controls;
            bool isShown;
        } groups[] = {
            {{form.LabelTgas, form.RailTempLM}, c.isCngShown},
            {{form.TpsLM, form.TpsLL, form.LabelTPS, form.Shape1}, c.hasThrottle},
            {{form.RpmAM, form.RpmLL, form.Shape2}, true},
            {{form.RailTempLL, form.Shape7}, c.hasRailTemp},
            {{form.LambdaCH, form.LabelLambda1, form.LabelLambda2, form.LambdaLL, form.Shape14}, true},
        };
        for (const auto& g : groups)
            for (QWidget* control : g.controls) control->setVisible(!g.isShown);
        // Lambda 2 comes from the petrol ECU: the lambda input leaves its box alone.
        form.Lambda2LL->hide();

        form.updateForm();

        for (const auto& g : groups)
            for (QWidget* control : g.controls)
                EXPECT_EQ(!control->isHidden(), g.isShown) << control->objectName().toStdString();
        EXPECT_TRUE(form.Lambda2LL->isHidden());
    }
}

// The debug panel's emulation buttons write the shared tree and ask for the set-up at once: the
// caption follows the tree before the controller has the byte.
TEST_F(DisplaySetupTest, ShowingTheWindowSetsItUpFromTheSharedTree)
{
    setFirmware(1101401);
    *device.config.engine.sensorEmulation.value() = 4;
    *device.calib.changeOver.rpmOn.value() = 1650;
    *device.calib.changeOver.rpmCutOff.value() = 6050;
    show();
    EXPECT_EQ(form.labRawRailTemp->text(), "Emul");
    EXPECT_FALSE(form.labRawRailTemp->isHidden());
    EXPECT_EQ(form.RpmAM->percent2(), 55);
}

}  // namespace
