#include "gui/display/Gui_display_refresh.h"

#include <QLabel>

#include "app/App_globals.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/display/Gui_display.h"
#include "gui/display/Gui_display_setup.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_lambda_chart.h"
#include "gui/kit/Gui_meters.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Mt_mutex_lock.h"

namespace fulmora {

float gLambda1 = 0;
float gLambda2 = 0;

namespace {

// The dial and the line meter of the gas pressure end at 3 bar.
constexpr double kPressureScaleEnd = 3.0;
constexpr std::uint8_t kAutomatic = 1;
// Bit 2 of status2: the console key is held.
constexpr std::uint8_t kKeyBit = 0x04;

double probeVolts(std::uint8_t steps)
{
    return steps * 5.0 / 255;
}

// Lamp k of 0 to 7 from the left shows bit 7 - k.
void showBits(cLedRaster& raster, std::uint8_t bits)
{
    for (int cell = 0; cell < cLedRaster::kCellCount; ++cell) raster.setLit(cell, (bits >> (7 - cell) & 1) != 0);
}

QString degrees(int celsius)
{
    return QString::number(celsius) + QStringLiteral("\u00B0C");
}

struct sPetrolEcuLambdas {
    sLambdaReading first;
    sLambdaReading second;
};

// Both oxygen probes under the petrol-ECU lock, never while the tree's lock is held.
sPetrolEcuLambdas petrolEcuLambdas()
{
    sPetrolEcuLambdas lambdas;
    if (gPetEcu == nullptr) return lambdas;
    const cMutexLock lock(gPetEcu->mutex());
    if (gPetEcu->isO2Voltage1Valid()) lambdas.first = {gPetEcu->o2Voltage1(), true};
    if (gPetEcu->isO2Voltage2Valid()) lambdas.second = {gPetEcu->o2Voltage2(), true};
    return lambdas;
}

}  // namespace

float clampToRange(float volts, double minimum, double maximum)
{
    if (volts > maximum) volts = static_cast<float>(maximum);
    if (!(volts >= minimum)) volts = static_cast<float>(minimum);
    return volts;
}

void cRpmHistory::push(std::uint16_t rpmNow, std::uint16_t rawRpmNow)
{
    position = (position + 1) % 3;
    rpm[position] = rpmNow;
    position = (position + 1) % 3;
    raw[position] = rawRpmNow;
}

int cRpmHistory::mean() const
{
    return (rpm[0] + rpm[1] + rpm[2]) / 3;
}

int cRpmHistory::rawMean() const
{
    return (raw[0] + raw[1] + raw[2]) / 3;
}

// ---- the window ----

// The first half runs on every accepted tick, so capture lines and the lambda chart go on while
// the window is hidden; the rest only while it is shown.
void TDisplayForm::refreshLive()
{
    if (gDevice == nullptr) return;
    const auto snapshot = snapshotOf(*gDevice);
    const sPetrolEcuLambdas petrolEcu = petrolEcuLambdas();
    const sLambdaReading lambda1 =
        lambda1Reading(*snapshot->config.lambdaSensor.type.value(), *snapshot->display.lambda.value(), petrolEcu.first);
    gLambda1 = lambda1.volts;
    gLambda2 = petrolEcu.second.volts;
    writeLogLines(*snapshot);
    showStatus(*snapshot);
    showLambdas(lambda1.isValid, petrolEcu.second.isValid);
    if (!isShown()) return;

    showTrim(ShTermTrimLL, true);
    showTrim(LnTermTrimLL, false);
    showEngine(*snapshot);
    showGasPressure(*snapshot);
    showConsole(*snapshot);
    showTemperatures(*snapshot);
}

void TDisplayForm::showStatus(const cDevKL790s& snapshot)
{
    const cDisplay& live = snapshot.display;
    showBits(*status1VrR, *live.status1.value());
    showBits(*status2VrR, *live.status2.value());
    showBits(*Fstatus1VrR, *live.Fstatus1.value());
    showBits(*Fstatus2VrR, *live.Fstatus2.value());
    EZFasePBar->setProgress(*live.ezPhase.value());
    ConsoleBtn->setFlat((*live.status2.value() & kKeyBit) != 0);
}

// The chart moves only with a valid lambda 1, pinned to the probe's range; lambda 2 is shown as the
// petrol ECU gives it.
void TDisplayForm::showLambdas(bool isLambda1Valid, bool isLambda2Valid)
{
    gLambda1 = clampToRange(gLambda1, LambdaCH->leftMinimum(), LambdaCH->leftMaximum());
    if (isLambda1Valid) {
        LambdaCH->pushSample(gLambda1);
        LambdaLL->setText(formatNumber(gLambda1, 2));
    } else {
        LambdaLL->setText(kNoValueText);
    }
    Lambda2LL->setText(isLambda2Valid ? formatNumber(gLambda2, 2) : kNoValueText);
}

void TDisplayForm::showEngine(const cDevKL790s& snapshot)
{
    const cDisplay& live = snapshot.display;
    const std::uint16_t rpm = *live.rpm.value();
    rpmHistory.push(rpm, *snapshot.raw.rpm.value());
    RpmLL->setText(formatNumberPadded(rpmHistory.mean(), 3, 0));
    RawRpmLL->setText(formatNumberPadded(rpmHistory.rawMean(), 3, 0));
    RpmAM->setPosition(rpm * 0.001);
    RawGasPressLL->setText(formatNumber(*snapshot.raw.gasPress.value() * 0.01, 2));
    RawRailTempLL->setText(degrees(*snapshot.raw.railTemp.value()));

    const double throttle = probeVolts(*live.tps.value());
    TpsLL->setText(formatNumber(throttle, 2));
    TpsLM->setValue(throttle);

    PetInjLL->setText(formatNumber(*live.petInjTime.value() * 0.001, 2));
    GasInjLL->setText(formatNumber(*live.gasInjTime.value() * gasInjectionFactor(calibFactors) * 0.001, 2));
    EcuTempLL->setText(QString::number(*live.ecuTemp.value()));
    AccuLL->setText(formatNumberPadded(*live.accuVoltage.value() * 0.1, 2, 1) + QLatin1Char('V'));
}

void TDisplayForm::showGasPressure(const cDevKL790s& snapshot)
{
    const sGasPressureView view =
        gasPressureView(*snapshot.controller.softwareVer.value(), *snapshot.config.pressSensor.sensorType.value(),
                        *snapshot.display.gasPress.value(), *snapshot.display.map.value());
    if (view.hasManifold) {
        const double absolute = view.shown;
        const double overManifold = view.overManifold;
        PressLM->setRegion(0, {0, overManifold, PressLM->region(0).color});
        PressLM->setRegion(1, {overManifold, absolute, PressLM->region(1).color});
        PressLM->setRegion(2, {absolute, kPressureScaleEnd, PressLM->region(2).color});
        applyZones(*angmPress, view.zones);
        setTranslatedText(MapLL, "MAP= ", formatNumber(view.manifold, 1));
        setTranslatedText(RedPressLL, "red= ", formatNumber(overManifold, 1));
    }
    PressLL->setText(formatNumber(view.shown, 2));
    PressLM->setValue(view.shown);
    angmPress->setPosition(view.shown);
}

void TDisplayForm::showConsole(const cDevKL790s& snapshot)
{
    const std::array<std::uint32_t, 6> lamps =
        gasLevelLamps(*snapshot.controller.softwareVer.value(), *snapshot.display.gasLevel.value());
    for (std::size_t lamp = 0; lamp < lamps.size(); ++lamp) ConsGasLevSH[lamp]->setBrushColor(colorFromDesign(lamps[lamp]));

    const std::uint8_t fuelState = *snapshot.display.currFuel.value();
    const bool isBlinkDue = fuelState == kAutomatic && gasLedBlink.advance();
    const std::optional<sFuelLamps> fuel =
        fuelLamps(fuelState, designFromColor(ConsGasLedSH->brushColor()), isBlinkDue);
    if (!fuel) return;
    ConsGasLedSH->setBrushColor(colorFromDesign(fuel->gasLed));
    ConsPetLedSH->setBrushColor(colorFromDesign(fuel->petrolLed));
    PetInjSH->setPenColor(colorFromDesign(fuel->petrolInjector.colour));
    PetInjSH->setPenWidth(fuel->petrolInjector.width);
    GasInjSH->setPenColor(colorFromDesign(fuel->gasInjector.colour));
    GasInjSH->setPenWidth(fuel->gasInjector.width);
}

void TDisplayForm::showTemperatures(const cDevKL790s& snapshot)
{
    const cDisplay& live = snapshot.display;
    if (!areTemperaturesValid(*snapshot.controller.softwareVer.value(), *live.status1.value(), *live.statusOld.value())) {
        RailTempLL->setText(kNoTemperatureText);
        ReducerTempLL->setText(kNoTemperatureText);
        RailTempLM->setValue(0);
        ReducerTempLM->setValue(0);
        angmReducerTemp->setPosition(0);
        return;
    }
    const int railTemp = *live.railTemp.value();
    const int reducerTemp = *live.reducerTemp.value();
    RailTempLL->setText(degrees(railTemp));
    RailTempLM->setValue(railTemp);
    ReducerTempLL->setText(degrees(reducerTemp));
    ReducerTempLM->setValue(reducerTemp);
    angmReducerTemp->setPosition(reducerTemp);
}

}  // namespace fulmora
