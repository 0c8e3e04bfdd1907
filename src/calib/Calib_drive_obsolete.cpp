#include "calib/Calib_drive_obsolete.h"

#include <algorithm>
#include <cmath>

#include "calib/Calib_drive_form.h"
#include "device/Dev_kl790s_ds.h"
#include "obd/Obd_petrol_ecu.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

// The firmware from which the controller knows the algorithm type this procedure fits for.
constexpr unsigned kAlgorithmTypeFirmware = 10900;
constexpr unsigned char kThisAlgorithmType = 3;
constexpr float kNoWinner = 1000000.0f;
constexpr int kGridSteps = 10;
constexpr float kGridDivisions = 11.0f;
constexpr float kKLow = 0.4f;
constexpr float kKHigh = 2.0f;
constexpr float kFirstBLow = 5.0f;
constexpr float kBLow = 10.0f;
constexpr float kBHigh = 65.0f;
constexpr float kKClampLow = 0.5f;
// Gas times are compared 0.3 ms above the injector's dead time.
constexpr float kDeadTime = 0.3f;
constexpr float kPressureStep = 0.2f;
constexpr float kFallbackNomShare = 0.6f;
constexpr float kFallbackMaxShare = 0.4f;
constexpr float kBinningRpm = 1000.0f;

float gridPoint(float low, float high, int step)
{
    return low + static_cast<float>(step) * (high - low) / kGridDivisions;
}

// The model's weighted squared error of one parameter pair, summed bin by bin in float.
float modelError(const sObsoleteBins& bins, const sObsoleteModel& model, float k, float bMax)
{
    const float pressures = model.gasPressNom + model.maxPress;
    float error = 0.0f;
    for (int b = 0; b < kDriveBinCount; ++b) {
        const auto i = static_cast<std::size_t>(b);
        if (bins.count[i] <= 0) continue;
        const float n = static_cast<float>(bins.count[i]);
        const float press = bins.pressSum[i] / n;
        const float x = bins.petSum[i] / n - kDeadTime;
        const float y = bins.gasSum[i] / n - kDeadTime;
        const float share = pressures > 0.0f ? (press + kPressureStep) / pressures : kFallbackNomShare;
        const float modelled = k * x / (x * model.maxShare / bMax + share);
        const float miss = y - modelled;
        error = error + n * (miss * miss);
    }
    return error;
}

}  // namespace

std::optional<sKBMax> fitGrid(const sObsoleteBins& bins, const sObsoleteModel& model, float kLo, float kHi,
                              float bLo, float bHi)
{
    float best = kNoWinner;
    std::optional<sKBMax> winner;
    for (int i = 0; i < kGridSteps; ++i) {
        const float k = gridPoint(kLo, kHi, i);
        for (int j = 0; j < kGridSteps; ++j) {
            const float bMax = gridPoint(bLo, bHi, j);
            const float error = modelError(bins, model, k, bMax);
            if (error < best) {
                best = error;
                winner = sKBMax{k, bMax};
            }
        }
    }
    return winner;
}

bool hasFitSpread(const sObsoleteBins& bins)
{
    float longest = 0.0f;
    float shortest = 100.0f;
    for (int b = 0; b < kDriveBinCount; ++b) {
        const auto i = static_cast<std::size_t>(b);
        if (bins.count[i] <= 0) continue;
        const float mean = bins.petSum[i] / static_cast<float>(bins.count[i]);
        longest = std::max(longest, mean);
        shortest = std::min(shortest, mean);
    }
    return longest - shortest >= 2.0f;
}

sKBMax fitObsoleteModel(const sObsoleteBins& bins, const sObsoleteModel& model, sKBMax previous)
{
    float kLo = kKLow;
    float kHi = kKHigh;
    float bLo = kFirstBLow;
    float bHi = kBHigh;
    sKBMax result = fitGrid(bins, model, kLo, kHi, bLo, bHi).value_or(previous);
    for (int round = 0; round < 3; ++round) {
        const float dk = (kHi - kLo) / 6.0f;
        const float dB = (bHi - bLo) / 6.0f;
        kLo = result.k - dk > kKLow ? result.k - dk : kKLow;
        kHi = result.k + dk < kKHigh ? result.k + dk : kKHigh;
        bLo = result.bMax - dB > kBLow ? result.bMax - dB : kBLow;
        bHi = result.bMax + dB < kBHigh ? result.bMax + dB : kBHigh;
        result = fitGrid(bins, model, kLo, kHi, bLo, bHi).value_or(result);
    }
    if (result.k < kKClampLow) result.k = kKClampLow;
    if (result.k > kKHigh) result.k = kKHigh;
    if (result.bMax < kBLow) result.bMax = kBLow;
    if (result.bMax > kBHigh) result.bMax = kBHigh;
    return result;
}

// ---- the procedure ----

void cObsoleteDriveCalib::start()
{
    form.showRunStart(form.k());
    turns.restart();
    cDevKL790s& device = form.device();
    {
        const cTreeLock lock(device);
        maxPress = static_cast<float>(*device.config.engine.pdMax.value()) * 0.001f;
        gasPressNom = static_cast<float>(*device.config.engine.pgNom.value()) * 0.01f;
    }
    const float pressures = gasPressNom + maxPress;
    if (pressures > 0.0f) {
        nomShare = (gasPressNom + kPressureStep) / pressures;
        maxShare = (maxPress - kPressureStep) / pressures;
    } else {
        nomShare = kFallbackNomShare;
        maxShare = kFallbackMaxShare;
    }
    resultK = form.k();
    resultBMax = form.bMax();
    binSums = {};
    const cTreeEdit edit(device);
    if (*device.controller.softwareVer.value() > kAlgorithmTypeFirmware)
        *device.config.injector.typeOfAlgorithm.value() = kThisAlgorithmType;
}

void cObsoleteDriveCalib::readSnapshot(const cDevKL790s& copy, sSnapshot& s)
{
    s.gasInjTime = static_cast<float>(*copy.display.gasInjTime.value()) * 0.001f;
    const float pressScale = *copy.config.pressSensor.sensorType.value() == 3 ? 0.02f : 0.01f;
    s.gasPress = static_cast<float>(*copy.display.gasPress.value()) * pressScale;
}

bool cObsoleteDriveCalib::checkWindow()
{
    // Stricter than the current generation: the short-term trim within 25 %, and the gas pressure
    // within 0.4 bar of the nominal one and at least 0.75 bar.
    const std::optional<sStretchMeans> means = stretchMeans(0.25f, [this](const sSnapshot& s) {
        return s.gasInjTime > 0.0f && std::fabs(s.gasPress - gasPressNom) <= 0.4f && s.gasPress >= 0.75f;
    });
    if (!means) return false;
    const float tempRoot = std::sqrt(means->gasTemp + 273.15f);
    if (tempRoot == 0.0f || means->trimFactor == 0.0f) return false;
    static const float kReferenceRoot = std::sqrt(333.15f);
    const float count = means->count;
    sCDPoint point{};
    point.x = means->petInjTime / means->trimFactor;
    point.y = (stretchSum(&sSnapshot::gasInjTime) / count - kDeadTime) * (kReferenceRoot / tempRoot) + kDeadTime;
    point.gasPress = stretchSum(&sSnapshot::gasPress) / count;
    point.rpm = means->rpm;
    if (!(point.x > 0.0f && point.x <= 15.0f) || !(point.y > 0.0f)) return false;
    if (!(point.gasPress >= 0.75f) || point.rpm < 400) return false;
    addPoint(point);
    return true;
}

void cObsoleteDriveCalib::addPoint(const sCDPoint& point)
{
    if (!(point.y > kDeadTime && point.x > kDeadTime && nomShare > 0.0f && maxShare > 0.0f)) return;
    if (static_cast<float>(point.rpm) <= kBinningRpm) return;
    const auto b = static_cast<std::size_t>(driveBinOf(point.x));
    binSums.petSum[b] += point.x;
    binSums.gasSum[b] += point.y;
    binSums.pressSum[b] += point.gasPress;
    binSums.count[b] += 1;
    if (!hasFitSpread(binSums)) return;
    const sKBMax fitted = fitObsoleteModel(binSums, {gasPressNom, maxPress, maxShare}, {resultK, resultBMax});
    resultK = fitted.k;
    resultBMax = fitted.bMax;
    form.setK(resultK);
    form.setBMax(resultBMax);
}

void cObsoleteDriveCalib::showBins()
{
    std::array<float, kDriveBinCount> points{};
    long total = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = static_cast<float>(binSums.count[i]);
        total += binSums.count[i];
    }
    form.showBins(points, total, resultK);
}

}  // namespace fulmora
