#include "gui/diagnostics/Gui_diag_preview.h"

#include "device/Dev_kl790s_ds.h"
#include "gui/kit/Gui_i18n.h"

namespace fulmora {

sPreviewHistory gPreviewHistory;

namespace {

constexpr std::uint32_t kCylinderTimesVersion = 1100035;
constexpr std::uint8_t kAutomaticFuel = 1;
const QString kCelsius = QStringLiteral("\u00B0C");

QString milliseconds(std::uint16_t microseconds)
{
    return formatNumber(microseconds * 0.001, 2);
}

QString trimText(const std::optional<float>& trim, bool hasTrimFeature)
{
    if (!trim || !hasTrimFeature) return kNoValueText;
    return formatNumber(*trim, 1) + QStringLiteral("%");
}

QString voltsOrUnknown(const std::optional<float>& volts)
{
    return volts ? formatNumber(*volts, 2) : kNoValueText;
}

std::array<QString, 8> cylinderTimes(const std::array<std::uint16_t, 8>& microseconds)
{
    std::array<QString, 8> texts;
    for (std::size_t position = 0; position < texts.size(); ++position) texts[position] = milliseconds(microseconds[position]);
    return texts;
}

int meanRpm(std::uint16_t rpm, sPreviewHistory& history)
{
    history.previewRpmSlot = (history.previewRpmSlot + 1) % 3;
    history.previewRpmSamples[std::size_t(history.previewRpmSlot)] = rpm;
    const auto& samples = history.previewRpmSamples;
    return (samples[0] + samples[1] + samples[2]) / 3;
}

QString lambda1Text(const sPreviewInput& in, const std::optional<float>& o2Voltage1)
{
    const sLambdaReading petrolEcu = o2Voltage1 ? sLambdaReading{*o2Voltage1, true} : sLambdaReading{};
    const sLambdaReading reading = lambda1Reading(in.lambdaSensorType, in.lambda, petrolEcu);
    return reading.isValid ? formatNumber(reading.volts, 2) : kNoValueText;
}

}  // namespace

sPreviewInput previewInputOf(const cDevKL790s& tree)
{
    sPreviewInput in;
    in.softwareVer = *tree.controller.softwareVer.value();
    in.rpm = *tree.display.rpm.value();
    in.petInjTime = *tree.display.petInjTime.value();
    in.gasInjTime = *tree.display.gasInjTime.value();
    in.lambdaSensorType = *tree.config.lambdaSensor.type.value();
    in.lambda = *tree.display.lambda.value();
    in.pressSensorType = *tree.config.pressSensor.sensorType.value();
    in.gasPress = *tree.display.gasPress.value();
    in.map = *tree.display.map.value();
    in.status1 = *tree.display.status1.value();
    in.statusOld = *tree.display.statusOld.value();
    in.railTemp = *tree.display.railTemp.value();
    in.reducerTemp = *tree.display.reducerTemp.value();
    in.vccVoltage = *tree.display.vccVoltage.value();
    in.ecuTemp = *tree.display.ecuTemp.value();
    in.ecuStartupCnt = *tree.controller.ecuStartupCnt.value();
    in.ecuUptime = *tree.controller.ecuUptime.value();
    in.petInjStatus = *tree.display.petInjStatus.value();
    for (std::size_t position = 0; position < 8; ++position) {
        in.cylinderPetInjTime[position] = tree.diagn2.petInjTime.items()[position];
        in.cylinderGasInjTime[position] = tree.diagn2.gasInjTime.items()[position];
    }
    in.gasLevel = *tree.display.gasLevel.value();
    in.currFuel = *tree.display.currFuel.value();
    return in;
}

sDiagPreviewView formatPreview(const sPreviewInput& in, const sPetEcuReading& petEcu, std::uint32_t gasLedNow,
                           sPreviewHistory& history)
{
    sDiagPreviewView view;
    view.shortTermTrim = trimText(petEcu.shortTermTrim, petEcu.hasTrimFeature);
    view.longTermTrim = trimText(petEcu.longTermTrim, petEcu.hasTrimFeature);
    view.lambda2 = voltsOrUnknown(petEcu.o2Voltage2);
    view.rpm = formatNumberPadded(meanRpm(in.rpm, history), 3, 0);
    view.petInjTime = milliseconds(in.petInjTime);
    view.gasInjTime = milliseconds(in.gasInjTime);
    view.lambda1 = lambda1Text(in, petEcu.o2Voltage1);
    view.pressure = formatNumber(gasPressureView(in.softwareVer, in.pressSensorType, in.gasPress, in.map).shown, 2);

    view.isIgnitionOn = areTemperaturesValid(in.softwareVer, in.status1, in.statusOld);
    view.railTemp = view.isIgnitionOn ? QString::number(in.railTemp) + kCelsius : kNoTemperatureText;
    view.reducerTemp = view.isIgnitionOn ? QString::number(in.reducerTemp) + kCelsius : kNoTemperatureText;
    view.out5V = formatNumber(in.vccVoltage * 0.1, 1) + QStringLiteral("V");
    view.ecuTemp = QString::number(in.ecuTemp) + kCelsius;
    view.startupCount = QString::number(in.ecuStartupCnt);
    view.uptime = formatUptime(in.ecuUptime);
    view.activePetrolInjectors = in.petInjStatus;
    if (in.softwareVer >= kCylinderTimesVersion) {
        view.cylinderPetInjTimes = cylinderTimes(in.cylinderPetInjTime);
        view.cylinderGasInjTimes = cylinderTimes(in.cylinderGasInjTime);
    }
    view.levelLamps = gasLevelLamps(in.softwareVer, in.gasLevel);
    const bool isBlinkDue = in.currFuel == kAutomaticFuel && history.gasLedBlink.advance();
    view.lamps = fuelLamps(in.currFuel, gasLedNow, isBlinkDue);
    return view;
}

QString formatUptime(std::uint32_t minutes)
{
    const std::uint32_t days = minutes / 1440;
    const std::uint32_t rest = minutes % 1440;
    return formatNumberPadded(days, 2, 0) + QStringLiteral(" / ") + formatNumberPadded(rest / 60, 2, 0) +
           QStringLiteral(":") + formatNumberPadded(rest % 60, 2, 0);
}

QString formatSupplyVoltage(std::optional<std::uint8_t> tenths)
{
    return tenths ? formatNumber(*tenths * 0.1, 1) + QStringLiteral("V") : kNoStatisticText;
}

QString formatControllerTemperature(std::optional<std::int8_t> celsius)
{
    return celsius ? QString::number(*celsius) + kCelsius : kNoStatisticText;
}

std::uint16_t stackSample(std::uint16_t raw, std::uint32_t softwareVer)
{
    if (softwareVer >= kManifoldPressureVersion) return raw;
    return static_cast<std::uint16_t>((raw << 8 | raw >> 8) & 0xFFFF);
}

int stackDotTop(std::uint16_t sample, std::uint16_t cycle, float bandHeight, float bandTop, int dotHeight)
{
    const double span = cycle == 0 ? 1.0 : double(cycle);
    const int centre = static_cast<int>(sample / span * bandHeight + bandTop);
    return centre - dotHeight / 2;
}

}  // namespace fulmora
