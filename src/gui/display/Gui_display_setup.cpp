#include "gui/display/Gui_display_setup.h"

#include <algorithm>
#include <array>

#include <QLabel>
#include <QPushButton>

#include "app/App_globals.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/display/Gui_display.h"
#include "gui/display/Gui_display_refresh.h"
#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_lambda_chart.h"
#include "gui/kit/Gui_meters.h"

namespace fulmora {

namespace {

// A cut-off of this value means the controller never cuts gas off by engine speed.
constexpr std::uint16_t kNoCutOff = 0xFFFF;
// The engine speed dial runs to 8000 rpm: 80 rpm a per cent.
constexpr int kRpmPerPercent = 80;
// config.injector.fuelType of a CNG installation: only then is the gas temperature shown.
constexpr std::uint8_t kCng = 1;

enum eInput : char { kThrottleInput = 0, kRpmInput = 1, kRailTempInput = 3, kLambdaInput = 4 };

std::uint8_t low8(int value)
{
    return static_cast<std::uint8_t>(value);
}

double volts(std::uint8_t steps)
{
    return steps * 5.0 / 255;
}

// Region `region` of the meter ends, and the next begins, at `at`.
void setBoundary(cLineMeter& meter, int region, double at)
{
    meter.setRegionTo(region, at);
    meter.setRegionFrom(region + 1, at);
}

}  // namespace

void applyZones(cAngularMeter& gauge, sZoneSetting zones)
{
    gauge.setPercent2(0);
    gauge.setPercent1(zones.first);
    gauge.setPercent2(zones.second);
}

sZoneSetting rpmZones(std::uint16_t rpmOn, std::uint16_t rpmCutOff)
{
    const int first = rpmOn / kRpmPerPercent;
    const int end = rpmCutOff == kNoCutOff ? 100 : rpmCutOff / kRpmPerPercent;
    return {low8(first), low8(low8(end) - low8(first))};
}

// t x 100 / 120 + 0.5 truncated toward zero, in whole numbers: below -1 degree it is negative and
// reaches the gauge as 256 less, which the gauge limits to the whole dial.
sZoneSetting reducerTempZones(std::int8_t reducerTempOn)
{
    return zonesEndingAt(low8((200 * reducerTempOn + 120) / 240), 100);
}

sZoneSetting changeOverPressureZones(std::uint8_t pressOn)
{
    const int end = pressOn / 3;
    return zonesEndingAt(low8(end), end);
}

sLambdaRange lambdaRange(std::uint8_t probeType)
{
    static constexpr std::array<sLambdaRange, 7> kRanges{{
        {1.0f, 0.0f},  // 0 - 1 V
        {5.0f, 0.0f},  // 0 - 5 V
        {1.0f, 0.0f},  // 1 - 0 V
        {5.0f, 1.0f},  // 5 - 0 V
        {1.6f, 0.8f},  // 0.8 - 1.6 V
        {5.0f, 0.0f},  // wide-band
        {5.0f, 0.0f},  // no probe
    }};
    return kRanges[std::min<std::size_t>(probeType, kRanges.size() - 1)];
}

QString emulationCaption(std::uint8_t emulation, std::uint8_t bit)
{
    return (emulation & bit) != 0 ? QStringLiteral("Emul") : QStringLiteral("Real");
}

std::uint32_t emulationColour(std::uint8_t emulation, std::uint8_t bit)
{
    return (emulation & bit) != 0 ? kYellow : kGray;
}

// ---- the window ----

// Reads the shared tree through one snapshot and the capability object; writes nothing back.
void TDisplayForm::updateForm()
{
    if (gDevice == nullptr) return;
    const auto snapshot = snapshotOf(*gDevice);
    setUpMeters(*snapshot);
    setUpPressure(*snapshot);
    setUpEmulation(*snapshot);
    setUpVisibility(*snapshot);
}

void TDisplayForm::setUpMeters(const cDevKL790s& snapshot)
{
    setBoundary(*TpsLM, 0, volts(*snapshot.config.tpsSensor.min.value()));
    setBoundary(*TpsLM, 1, volts(*snapshot.config.tpsSensor.max.value()));

    const cChangeOver& changeOver = snapshot.calib.changeOver;
    setBoundary(*RailTempLM, 0, *changeOver.railTempOn.value());
    const std::int8_t reducerTempOn = *changeOver.reducerTempOn.value();
    setBoundary(*ReducerTempLM, 0, reducerTempOn);
    applyZones(*angmReducerTemp, reducerTempZones(reducerTempOn));

    applyZones(*RpmAM, rpmZones(*changeOver.rpmOn.value(), *changeOver.rpmCutOff.value()));

    // Maximum first: with the table's ranges the axis never refuses a bound in this order.
    const sLambdaRange range = lambdaRange(*snapshot.config.lambdaSensor.type.value());
    LambdaCH->setLeftMaximum(range.maximum);
    LambdaCH->setLeftMinimum(range.minimum);
}

// From the firmware that reports the manifold pressure the live refresh sets the pressure zones
// on every tick; here only the scale.
void TDisplayForm::setUpPressure(const cDevKL790s& snapshot)
{
    const std::uint32_t softwareVer = *snapshot.controller.softwareVer.value();
    MapLL->setVisible(softwareVer > kPressureLabelsAfterVersion);
    RedPressLL->setVisible(softwareVer > kPressureLabelsAfterVersion);
    PressLM->setMinimum(0);
    if (softwareVer >= kManifoldPressureVersion) {
        PressLM->setMaximum(3.0);
        return;
    }
    PressLM->setMaximum(2.5);
    const std::uint8_t pressOn = *snapshot.calib.changeOver.pressOn.value();
    const double bar = pressOn * 0.01;
    PressLM->setRegionFrom(0, 0);
    PressLM->setRegionTo(0, bar);
    PressLM->setRegionFrom(1, bar);
    PressLM->setRegionTo(1, bar);
    PressLM->setRegionFrom(2, bar);
    PressLM->setRegionTo(2, 3.0);
    applyZones(*angmPress, changeOverPressureZones(pressOn));
}

// A controller without sensor emulation hides the controls that would toggle it.
void TDisplayForm::setUpEmulation(const cDevKL790s& snapshot)
{
    const bool hasEmulation = *snapshot.controller.softwareVer.value() >= kSensorEmulationVersion;
    if (hasEmulation) {
        const std::uint8_t emulation = *snapshot.config.engine.sensorEmulation.value();
        colourRawLabel(RawRpmLL, emulation, kEmulRpm);
        colourRawLabel(RawRpmSyncLL, emulation, kEmulRpmSync);
        showEmulationCaptions(emulation);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{labRawGasPress, btnRawGasPressLL, labRawRailTemp,
                                                             btnRawRailTempLL})
        control->setVisible(hasEmulation);
}

void TDisplayForm::setUpVisibility(const cDevKL790s& snapshot)
{
    const bool isCng = *snapshot.config.injector.fuelType.value() == kCng;
    LabelTgas->setVisible(isCng);
    RailTempLM->setVisible(isCng);
    if (gCapabilities == nullptr) return;
    const auto showFor = [](eInput input, std::initializer_list<QWidget*> controls) {
        const bool hasInput = gCapabilities->hasInput(input);
        for (QWidget* control : controls) control->setVisible(hasInput);
    };
    showFor(kThrottleInput, {TpsLM, TpsLL, LabelTPS, Shape1});
    showFor(kRpmInput, {RpmAM, RpmLL, Shape2});
    showFor(kRailTempInput, {RailTempLL, Shape7});
    // Lambda 2 comes from the petrol ECU: its value box stays without the caption.
    showFor(kLambdaInput, {LambdaCH, LabelLambda1, LabelLambda2, LambdaLL, Shape14});
}

}  // namespace fulmora
