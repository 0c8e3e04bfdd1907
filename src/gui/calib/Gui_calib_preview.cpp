#include "gui/calib/Gui_calib_preview.h"

#include <algorithm>

#include "device/Dev_kl790s_ds.h"
#include "gui/kit/Gui_i18n.h"

namespace fulmora {

namespace {

constexpr std::uint32_t kPlusGeneration = 1100000;
constexpr int kLastMarkerColumn = 5;
constexpr int kLastMarkerRow = 14;
// The configuration screen's "no probe": the lambda comes from the petrol ECU then.
constexpr std::uint8_t kNoLambdaProbe = 6;
// The controller's lambda byte spans 0 to 5 V.
constexpr double kLambdaFullScale = 5.0;
const QString kNoValue = QStringLiteral("?");
// An invalid second oxygen sensor shows this fixed text, with a point whatever the locale.
const QString kNoSecondProbe = QStringLiteral("0.00");

QString trimText(const std::optional<float>& trim)
{
    return trim ? formatNumber(*trim, 1) + QLatin1Char('%') : kNoValue;
}

}  // namespace

double previewPressure(std::uint32_t version, std::uint8_t sensorType, std::uint8_t gasPress, std::uint8_t map)
{
    if (version < kPlusGeneration) return gasPress * (sensorType == 3 ? 2 : 1) * 0.01;
    const float gauge = static_cast<float>(gasPress * 0.01);
    const float manifold = static_cast<float>(map * 0.01);
    switch (sensorType) {
    case 1: return gauge + manifold;
    case 2: return gauge + 1.0;
    case 3: return 2.0 * gauge;
    default: return 0;
    }
}

sMapCell markerCell(unsigned rpm, unsigned petInjTime)
{
    return {std::min(static_cast<int>(rpm / 1000), kLastMarkerColumn),
            std::min(static_cast<int>(petInjTime / 1000), kLastMarkerRow)};
}

int meanRpm(sPreviewCounters& counters, int rpm)
{
    counters.rpmIndex = (counters.rpmIndex + 1) % 3;
    counters.rpmSamples[counters.rpmIndex] = rpm;
    return (counters.rpmSamples[0] + counters.rpmSamples[1] + counters.rpmSamples[2]) / 3;
}

sPreviewTexts previewTexts(const cDevKL790s& copy, const sPetrolEcuReading& ecu, double factor,
                           sPreviewCounters& counters)
{
    const cDisplay& display = copy.display;
    const std::uint32_t version = *copy.controller.softwareVer.value();
    sPreviewTexts texts;
    texts.shortTermTrim = trimText(ecu.shortTermTrim);
    texts.longTermTrim = trimText(ecu.longTermTrim);
    texts.lambda2 = ecu.o2Voltage2.isValid ? formatNumber(ecu.o2Voltage2.volts, 2) : kNoSecondProbe;
    texts.rpm = formatNumberPadded(meanRpm(counters, *display.rpm.value()), 3, 0);
    texts.petrolTime = formatNumber(*display.petInjTime.value() * 0.001, 2);
    texts.gasTime = formatNumber(*display.gasInjTime.value() * factor * 0.001, 2);
    if (*copy.config.lambdaSensor.type.value() == kNoLambdaProbe)
        texts.lambda = ecu.o2Voltage1.isValid ? formatNumber(ecu.o2Voltage1.volts, 2) : kNoValue;
    else
        texts.lambda = formatNumber(*display.lambda.value() * kLambdaFullScale / 255, 2);
    texts.pressure = formatNumber(previewPressure(version, *copy.config.pressSensor.sensorType.value(),
                                                  *display.gasPress.value(), *display.map.value()),
                                  2);
    texts.phaseNumber = QString::number(*display.ezPhase.value());
    return texts;
}

}  // namespace fulmora
