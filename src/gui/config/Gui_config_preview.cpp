#include "gui/config/Gui_config_preview.h"

#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/App_globals.h"
#include "device/Dev_console.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/config/Gui_config.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_tree_entry.h"
#include "obd/Obd_petrol_ecu.h"

namespace fulmora {

namespace {

constexpr const char* kFilterEnable = designText("Enable");
constexpr const char* kFilterDisable = designText("Disable");
// Only this feature lets the petrol ECU's trims onto the screen.
// The controller waits to switch to gas: the gas lamp blinks.
constexpr unsigned char kFuelWaiting = 1;

QString voltsText(const sLambdaReading& reading)
{
    return reading.isValid ? formatNumber(reading.volts, 2) : kNoValueText;
}

QString trimText(const std::optional<float>& value)
{
    return value ? formatNumber(*value, 1) + QLatin1Char('%') : kNoValueText;
}

int nextRpmMean(sPreviewState& state, int rpm)
{
    state.rpmIndex = (state.rpmIndex + 1) % int(state.rpm.size());
    state.rpm[state.rpmIndex] = rpm;
    return (state.rpm[0] + state.rpm[1] + state.rpm[2]) / 3;
}

QString reducerTempText(const cDevKL790s& tree)
{
    const auto& display = tree.display;
    if (!areTemperaturesValid(*tree.controller.softwareVer.value(), *display.status1.value(), *display.statusOld.value()))
        return kNoTemperatureText;
    return QString::number(*display.reducerTemp.value()) + QStringLiteral("\u00B0C");
}

void setOutline(cShapeWidget* frame, const sInjectorFrame& outline)
{
    frame->setPenColor(colorFromDesign(outline.colour));
    frame->setPenWidth(outline.width);
}

void applyPreview(TConfigForm& form, const sPreviewView& view)
{
    form.ShTermTrimLL->setText(view.shortTermTrim);
    form.LnTermTrimLL->setText(view.longTermTrim);
    form.PreviewLambda2LL->setText(view.lambda2);
    form.PreviewRpmLL->setText(view.rpm);
    form.PreviewPetInjLL->setText(view.petInjTime);
    form.PreviewLambdaLL->setText(view.lambda);
    form.labRawGasLevel->setText(view.rawGasLevel);
    form.PreviewGasInjLL->setText(view.gasInjTime);
    form.PreviewPressLL->setText(view.pressure);
    form.RpmAM->setPosition(view.rpmPosition);
    form.TpsLM->setValue(view.tpsVolts);
    form.ReducerTempED->setText(view.reducerTemp);
    for (std::size_t led = 0; led < view.leds.size(); ++led) {
        form.ConsGasLevSH[led]->setBrushColor(colorFromDesign(view.leds[led]));
    }
    if (view.lamps) {
        form.ConsGasLedSH->setBrushColor(colorFromDesign(view.lamps->gasLed));
        form.ConsPetLedSH->setBrushColor(colorFromDesign(view.lamps->petrolLed));
        setOutline(form.PreviewPetInjSH, view.lamps->petrolInjector);
        setOutline(form.PreviewGasInjSH, view.lamps->gasInjector);
    }
    setTranslatedText(form.DisableFilterBtn, view.filterCaption);
}

}  // namespace

sPreviewView computePreview(const cDevKL790s& tree, const sPetrolEcuReading& ecu, double gasTimeFactor,
                            std::uint32_t gasLampNow, sPreviewState& state)
{
    const auto& display = tree.display;
    const std::uint32_t version = *tree.controller.softwareVer.value();
    sPreviewView view;
    view.shortTermTrim = trimText(ecu.shortTermTrim);
    view.longTermTrim = trimText(ecu.longTermTrim);
    view.lambda2 = voltsText(ecu.o2Voltage2);
    const int rpmMean = nextRpmMean(state, *display.rpm.value());
    view.rpm = formatNumberPadded(rpmMean, 3, 0);
    view.rpmPosition = rpmMean / 1000.0;
    view.petInjTime = formatNumber(*display.petInjTime.value() * 0.001, 2);
    view.lambda = voltsText(lambda1Reading(*tree.config.lambdaSensor.type.value(), *display.lambda.value(), ecu.o2Voltage1));
    view.rawGasLevel = QString::number(*tree.config.gasLevelSensor.rawGasLevel.value());
    view.gasInjTime = formatNumber(*display.gasInjTime.value() * gasTimeFactor * 0.001, 2);
    const sGasPressureView pressure = gasPressureView(version, *tree.config.pressSensor.sensorType.value(),
                                                      *display.gasPress.value(), *display.map.value());
    view.pressure = formatNumber(pressure.shown, 2);
    view.tpsVolts = *display.tps.value() * 5.0 / 255;
    view.reducerTemp = reducerTempText(tree);
    view.leds = gasLevelLamps(version, *display.gasLevel.value());
    const unsigned char fuel = *display.currFuel.value();
    view.lamps = fuelLamps(fuel, gasLampNow, fuel == kFuelWaiting && state.blink.advance());
    view.filterCaption = (*tree.config.gasLevelSensor.calibStep.value() & 3) != 0 ? kFilterEnable : kFilterDisable;
    return view;
}

// ---- the window's side ----

// Runs on every live-data tick while the controller's configuration has been read; a hidden window
// keeps what it showed last. The tree's lock and the petrol ECU's lock are taken one after the other.
void TConfigForm::refreshPreview()
{
    if (!shown || gDevice == nullptr) return;
    const std::unique_ptr<cDevKL790s> snapshot = snapshotOf(*gDevice);
    const bool trimsAllowed = gCapabilities != nullptr && gCapabilities->hasObdFeature(kObdPetrolValuesFeature);
    const sPetrolEcuReading ecu = readPetrolEcu(gPetEcu, trimsAllowed);
    const double factor = gasInjectionFactor(calibFactors);
    const std::uint32_t gasLampNow = designFromColor(ConsGasLedSH->brushColor());
    applyPreview(*this, computePreview(*snapshot, ecu, factor, gasLampNow, preview));
}

void TConfigForm::ConsoleBtnClick(QObject*)
{
    if (gDevice != nullptr) editTreeUnlessReading(*gDevice, [] { pressConsoleButton(*gDevice); });
}

}  // namespace fulmora
