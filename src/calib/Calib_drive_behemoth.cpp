#include "calib/Calib_drive_behemoth.h"

#include <algorithm>
#include <cmath>

#include "calib/Calib_drive_form.h"
#include "calib/Calib_sensor_tables.h"
#include "device/Dev_kl790s_ds.h"
#include "obd/Obd_petrol_ecu.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

constexpr int kOffsetSteps = 201;
constexpr float kMinPoints = 50.0f;
// The largest kB the two-coefficient fit may give; beyond it the curve bends more than any
// injector does.
constexpr float kMaxKB = 0.06f;
constexpr std::uint8_t kNeutralUserMap = 100;

// A float sum of double products, rounded after each addition.
void accumulate(float& sum, double product)
{
    sum = static_cast<float>(static_cast<double>(sum) + product);
}

// The integer part of a float as an index within [low, high]; not a number gives `low`.
int indexWithin(float value, int low, int high)
{
    if (!(value >= static_cast<float>(low))) return low;
    if (value >= static_cast<float>(high)) return high;
    return static_cast<int>(value);
}

// The bin's mean point, y less the trial offset.
struct sBinMean {
    float x;
    float y;
};
sBinMean binMean(const sBehemothPoint& sums, float weight, float offset)
{
    const auto x = static_cast<float>(static_cast<double>(sums.x) / weight);
    const auto y = static_cast<float>(static_cast<double>(sums.y) / weight - offset);
    return {x, y};
}

float slope(float sumXY, float sumX2)
{
    return sumX2 != 0.0f ? static_cast<float>(static_cast<double>(sumXY) / sumX2) : 1.0f;
}

}  // namespace

sGasFit fitBins(const tBehemothBins& bins, const tBinWeights& weights, float offset, float firstBin,
                float lastBin)
{
    float count = 0.0f;
    int first = -1;
    int last = -1;
    float s2 = 0, s3 = 0, s4 = 0, sxy = 0, sx2y = 0;
    for (int j = 0; j < kDriveBinCount; ++j) {
        const auto i = static_cast<std::size_t>(j);
        if (!(weights[i] > 0.0f)) continue;
        const sBinMean m = binMean(bins[i], weights[i], offset);
        const double x = m.x;
        count += 1.0f;
        if (first < 0) first = j;
        last = j;
        accumulate(s2, x * x);
        accumulate(s3, x * x * x);
        accumulate(s4, x * x * x * x);
        accumulate(sxy, x * m.y);
        accumulate(sx2y, x * x * m.y);
    }
    const bool twoCoefficients = lastBin - firstBin >= 2.0f && lastBin > 3.0f && first >= 0 &&
                                 count > static_cast<float>(last - first + 1) * 0.5f;
    if (!twoCoefficients) return {slope(sxy, s2), 0.0f};
    const auto det = static_cast<float>(static_cast<double>(s3) * s3 - static_cast<double>(s2) * s4);
    float k = 1.0f;
    if (det != 0.0f)
        k = static_cast<float>((static_cast<double>(sx2y) * s3 - static_cast<double>(sxy) * s4) / det);
    const auto curvatureBase = static_cast<float>(static_cast<double>(k) * s3);
    float kB = 0.0f;
    if (curvatureBase != 0.0f)
        kB = static_cast<float>((sxy - static_cast<double>(k) * s2) / curvatureBase);
    if (!(kB >= 0.0f)) return {slope(sxy, s2), 0.0f};
    if (kB > kMaxKB) {
        const auto held = static_cast<float>(s2 + static_cast<double>(kMaxKB) * s3);
        return {slope(sxy, held), kMaxKB};
    }
    return {k, kB};
}

float tauForIndex(int index)
{
    return static_cast<float>(index) * 0.005f - 0.5f;
}

std::optional<sOffsetSweep> sweepOffsets(const tBehemothBins& bins, const tBinWeights& weights)
{
    float firstBin = 20.0f;
    float lastBin = 0.0f;
    float total = 0.0f;
    for (int j = 0; j < kDriveBinCount; ++j) {
        const float w = weights[static_cast<std::size_t>(j)];
        total += w;
        if (!(w > 0.0f)) continue;
        firstBin = std::min(firstBin, static_cast<float>(j + 1));
        lastBin = std::max(lastBin, static_cast<float>(j + 1));
    }
    if (!(total >= kMinPoints)) return std::nullopt;
    std::array<sGasFit, kOffsetSteps> fits{};
    std::array<float, kOffsetSteps> errors{};
    for (int step = 0; step < kOffsetSteps; ++step) {
        const float offset = static_cast<float>(2 * step) * 0.005f - 1.0f;
        const sGasFit fit = fitBins(bins, weights, offset, firstBin, lastBin);
        float error = 0.0f;
        for (int j = 0; j < kDriveBinCount; ++j) {
            const auto i = static_cast<std::size_t>(j);
            if (!(weights[i] > 0.0f)) continue;
            const sBinMean m = binMean(bins[i], weights[i], offset);
            const float modelled = (fit.kB * m.x + 1.0f) * (fit.k * m.x);
            const double miss = static_cast<double>(modelled) - m.y;
            accumulate(error, miss * miss);
        }
        fits[static_cast<std::size_t>(step)] = fit;
        errors[static_cast<std::size_t>(step)] = error;
    }
    int best = 0;
    for (int step = 0; step < kOffsetSteps; ++step)
        if (errors[static_cast<std::size_t>(best)] > errors[static_cast<std::size_t>(step)]) best = step;
    const sGasFit& winner = fits[static_cast<std::size_t>(best)];
    if (!std::isfinite(winner.k) || !(winner.k > 0.0f)) return std::nullopt;
    return sOffsetSweep{winner, tauForIndex(best), best};
}

// ---- the sampler's formulas ----

float manifoldBMax(unsigned rawBMax)
{
    const float bMax = rawBMax == 0 ? 15.0f : static_cast<float>(rawBMax) * 0.001f;
    return std::clamp(bMax, 8.0f, 20.0f);
}

float manifoldEstimate(float petInjTime, float totalTrim, float rpm, float bMax, bool turbo)
{
    const float trimFactor = totalTrim + 1.0f;
    const float corrected = trimFactor == 0.0f ? petInjTime : petInjTime / trimFactor;
    float estimate = 0.0f;
    if (turbo) {
        estimate = (1.83f - 0.66f * rpm / 6000.0f) * corrected / bMax + 0.1f;
        if (estimate > 1.5f) estimate = 1.5f;
    } else {
        estimate = (1.22f - 0.44f * rpm / 6000.0f) * corrected / bMax + 0.07f;
        if (estimate > 1.0f) estimate = 1.0f;
    }
    return estimate >= 0.2f ? estimate : 0.2f;
}

float absoluteGasPressure(unsigned rawGasPress, unsigned sensorType, float manifoldEstimate)
{
    const float gauge = static_cast<float>(rawGasPress) * 0.01f;
    switch (sensorType) {
    case 0:
    case 1: return gauge + manifoldEstimate;
    case 2: return gauge + 1.0f;
    case 3: return gauge * 2.0f;
    default: return gauge;
    }
}

float psiFactorAt(const unsigned short (&psiMap)[14][11], float manifoldEstimate, float gasPressAbs)
{
    const float manifoldKPa = 100.0f * manifoldEstimate;
    const float differenceKPa = 100.0f * gasPressAbs - manifoldKPa;
    const int row = indexWithin((manifoldKPa - 20.0f) * 0.1f, 0, 13);
    const int column = indexWithin((differenceKPa - 50.0f) * 0.1f, 0, 10);
    const unsigned short cell = psiMap[row][column];
    return cell >= 1000 ? static_cast<float>(cell) * 0.001f : 1.0f;
}

float gasOffsetAt(const tGasOffsetTable& table, unsigned gasInjUs)
{
    const float steps = static_cast<float>(gasInjUs) * 0.01f;
    const int i = indexWithin(steps, 0, 200);
    if (i == 200) return table[200];
    const auto at = static_cast<std::size_t>(i);
    return table[at] + (table[at + 1] - table[at]) * (steps - static_cast<float>(i));
}

float voltageTerm(unsigned rawAccuVoltage, float coeff)
{
    const unsigned tenths = std::min(rawAccuVoltage, 140u);
    return static_cast<float>(140u - tenths) * 0.01f * coeff;
}

float pressureOffset(float gasPressNom, float offsetLimit)
{
    if (!(gasPressNom > 0.5f && gasPressNom < 3.0f)) return 0.0f;
    const auto reach = static_cast<float>(offsetLimit * 1.4285714285714286);
    float offset = (gasPressNom - 1.1f) * reach;
    if (-0.3f * reach > offset) offset = -0.3f * reach;
    if (offset > offsetLimit) offset = offsetLimit;
    return offset;
}

// ---- the procedure ----

void cBehemothDriveCalib::start()
{
    form.showRunStart(form.k());
    startK = form.k();
    startKB = form.kB();
    cDevKL790s& device = form.device();
    unsigned rail = 0;
    unsigned revision = 0;
    unsigned fuel = 0;
    std::uint32_t software = 0;
    {
        const cTreeLock lock(device);
        rail = *device.config.injector.type.value();
        revision = *device.config.injector.rev.value();
        gasPressNom = static_cast<float>(*device.config.engine.pgNom.value()) * 0.01f;
        software = *device.controller.softwareVer.value();
        fuel = *device.config.injector.fuelType.value();
        startRawK = *device.calib.autoCalib.k.value();
        startRawKB = *device.calib.autoCalib.kB.value();
    }
    if (gasPressNom < 0.5f) gasPressNom = 0.5f;
    const sSensorTable& curve = sensorTableForInjector(sensorTables, static_cast<int>(rail),
                                                       static_cast<int>(revision), software, static_cast<int>(fuel));
    // Rails 2 and 3 drift with the battery voltage and the gas pressure; their coefficients are the
    // same for every fuel and injector revision.
    voltageCorrection = rail == 2 || rail == 3;
    if (rail == 2) {
        voltageCoeff = 0.5f;
        offsetLimit = 0.5f;
    } else if (rail == 3) {
        voltageCoeff = 0.2f;
        offsetLimit = 0.3f;
    }
    const float offset = voltageCorrection ? pressureOffset(gasPressNom, offsetLimit) : 0.0f;
    for (std::size_t i = 0; i < gasOffsetTable.size(); ++i) gasOffsetTable[i] = curve.values201[i] + offset;
    turns.restart();
    resultK = form.k();
    binSums = {};
    binWeights = {};
}

void cBehemothDriveCalib::readSnapshot(const cDevKL790s& copy, sSnapshot& s)
{
    const unsigned gasInjUs = *copy.display.gasInjTime.value();
    const bool turbo = (*copy.config.engine.engineType.value() & 1) != 0;
    s.manifoldPressEst = manifoldEstimate(s.petInjTime, s.totalTrim, s.rpm,
                                          manifoldBMax(*copy.calib.autoCalib.bMax.value()), turbo);
    s.gasPressAbs = absoluteGasPressure(*copy.display.gasPress.value(), *copy.config.pressSensor.sensorType.value(),
                                        s.manifoldPressEst);
    s.psiFactor = psiFactorAt(*copy.calib.psiMap.value(), s.manifoldPressEst, s.gasPressAbs);
    s.gasOffset = gasOffsetAt(gasOffsetTable, gasInjUs);
    if (voltageCorrection) s.gasOffset += voltageTerm(*copy.display.accuVoltage.value(), voltageCoeff);
    s.gasInjTimeNet = static_cast<float>(gasInjUs) * 0.001f - s.gasOffset;
}

bool cBehemothDriveCalib::checkWindow()
{
    const std::optional<sStretchMeans> means =
        stretchMeans(0.5f, [](const sSnapshot& s) { return s.gasInjTimeNet > 0.0f; });
    if (!means || !(means->trimFactor > 0.0f)) return false;
    const float count = means->count;
    sBehemothPoint point;
    point.x = means->petInjTime / means->trimFactor;
    point.petInjTime = means->petInjTime;
    point.gasInjTimeNet = stretchSum(&sSnapshot::gasInjTimeNet) / count;
    point.manifoldPressEst = stretchSum(&sSnapshot::manifoldPressEst) / count;
    point.gasPressAbs = stretchSum(&sSnapshot::gasPressAbs) / count;
    point.gasTemp = means->gasTemp;
    if (!(point.gasPressAbs > 0.0f)) return false;
    static const float kReferenceRoot = std::sqrt(333.0f);
    const float stateFactor = std::sqrt(point.gasTemp + 273.0f) / kReferenceRoot * (2.0f / point.gasPressAbs);
    point.y = point.gasInjTimeNet / stateFactor / (stretchSum(&sSnapshot::psiFactor) / count);
    point.rpm = means->rpm;
    if (!(point.petInjTime > 2.0f && point.petInjTime <= 15.0f) || !(point.gasInjTimeNet > 1.0f)) return false;
    if (!(point.x > 2.0f && point.x <= 15.0f) || !(point.y > 1.0f) || point.rpm < 400) return false;
    addPoint(point);
    return true;
}

void cBehemothDriveCalib::addPoint(const sBehemothPoint& point)
{
    const auto b = static_cast<std::size_t>(driveBinOf(point.x));
    sBehemothPoint& bin = binSums[b];
    bin.x += point.x;
    bin.y += point.y;
    bin.petInjTime += point.petInjTime;
    bin.gasInjTimeNet += point.gasInjTimeNet;
    bin.manifoldPressEst += point.manifoldPressEst;
    bin.gasPressAbs += point.gasPressAbs;
    bin.gasTemp += point.gasTemp;
    bin.rpm += point.rpm;
    binWeights[b] += 1.0f;
}

void cBehemothDriveCalib::showBins()
{
    float counted = 0.0f;
    for (const float w : binWeights) counted = std::trunc(counted + w);
    form.showBins(binWeights, static_cast<long>(counted), resultK);
}

void cBehemothDriveCalib::stop()
{
    const std::optional<sOffsetSweep> sweep = sweepOffsets(binSums, binWeights);
    if (sweep) {
        resultK = sweep->fit.k;
        resultKB = sweep->fit.kB;
        resultTau = sweep->tau;
        form.setK(resultK);
        form.setKB(resultKB);
        form.setTau(resultTau);
    } else {
        handBackStartValues();
    }
    cDevKL790s& device = form.device();
    const cTreeEdit edit(device);
    auto& userMap = *device.calib.userMap.value();
    for (auto& row : userMap) std::fill(std::begin(row), std::end(row), kNeutralUserMap);
    device.calib.userMap.setWriteRequest(1);
}

// The raw values of the start go back as they were: through the accessors' float scale about half
// of all values would lose a unit.
void cBehemothDriveCalib::handBackStartValues()
{
    resultK = startK;
    resultKB = startKB;
    resultTau = 0.0f;
    cDevKL790s& device = form.device();
    {
        const cTreeEdit edit(device);
        *device.calib.autoCalib.k.value() = startRawK;
        *device.calib.autoCalib.kB.value() = startRawKB;
    }
    form.setTau(resultTau);
}

}  // namespace fulmora
