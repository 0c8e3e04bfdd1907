#include "calib/Calib_drive_unified_math.h"

#include <algorithm>
#include <cmath>

#include "calib/Calib_drive_behemoth.h"
#include "calib/Calib_drive_stretch.h"
#include "calib/Calib_sensor_tables.h"
#include "device/Dev_kl790s_ds.h"

namespace fulmora {

namespace {

// The manifold pressure assumed at idle when the petrol ECU gives no load signal.
constexpr float kIdleManifold = 0.325f;
constexpr int kStableWindow = 10;
constexpr int kTrimWindow = 50;

float clampf(float v, float low, float high)
{
    return std::min(std::max(v, low), high);
}

std::uint16_t scaled(float value, float scale)
{
    const float product = std::trunc(value * scale);
    if (!(product > 0)) return 0;
    return static_cast<std::uint16_t>(std::min(product, 65535.0f));
}

}  // namespace

float loadFromManifold(float manifoldBar)
{
    const float m = manifoldBar > 0 ? manifoldBar : 0.0f;
    return 100.0f * (0.7f * std::pow(m, 1.6f) + 0.04f);
}

float loadFromAirFlow(float airFlow, float displacement, float rpm)
{
    const float volume = displacement * rpm * 0.00001f;
    if (!(volume > 0)) return 0;
    const float load = 100.0f * airFlow / volume;
    return std::isfinite(load) ? load : 0.0f;
}

float injTableTime(const tInjectorTable& table, unsigned gasInjUs, float tau)
{
    const float x = static_cast<float>(gasInjUs) * 0.01f - tau;
    const int i = static_cast<int>(clampf(std::trunc(x), 0.0f, 200.0f));
    if (i == 200) return table[200];
    const auto at = static_cast<std::size_t>(i);
    return table[at] + (table[at + 1] - table[at]) * (x - static_cast<float>(i));
}

float gasStateFactor(float gasTemp, float gasPressAbs)
{
    static const float kReference = std::sqrt(333.0f);
    const float p = gasPressAbs > 0 ? gasPressAbs : 2.0f;
    return std::sqrt(gasTemp + 273.0f) / kReference * 2.0f / p;
}

sGuidedSnapshot guidedSnapshot(const cDevKL790s& copy, const sGuidedEcuValues& ecu, const sSnapshotContext& context)
{
    sGuidedSnapshot s;
    const auto& display = copy.display;
    s.petInjTime = static_cast<float>(*display.petInjTime.value()) * 0.001f;
    s.gasInjTime = static_cast<float>(*display.gasInjTime.value()) * 0.001f;
    s.rpm = static_cast<float>(*display.rpm.value());
    s.shortTermTrim = ecu.shortTermTrimValid ? ecu.shortTermTrim * 0.01f : 0.0f;
    s.longTermTrim = ecu.longTermTrimValid ? ecu.longTermTrim * 0.01f : 0.0f;
    s.totalTrim = s.shortTermTrim + s.longTermTrim;
    s.airFlow = ecu.airFlow;
    s.obdManifoldPress = ecu.manifoldPressure;
    s.gasTemp = static_cast<float>(*display.reducerTemp.value()) - (context.state >= 6 ? 21.0f : 0.0f);

    const bool turbo = (*copy.config.engine.engineType.value() & 0x01) != 0;
    s.manifoldPressEst =
        manifoldEstimate(s.petInjTime, s.totalTrim, s.rpm, manifoldBMax(*copy.calib.autoCalib.bMax.value()), turbo);
    s.gasPressAbs =
        absoluteGasPressure(*display.gasPress.value(), *copy.config.pressSensor.sensorType.value(), s.manifoldPressEst);
    if (context.idleOnly) {
        s.manifoldPressEst = kIdleManifold;
        s.gasPressAbs = context.gasPressRel + kIdleManifold;
    }

    if (ecu.airFlowValid) {
        s.load = loadFromAirFlow(ecu.airFlow, context.displacement, s.rpm);
    } else {
        float m = kIdleManifold;
        if (ecu.manifoldPressureValid) {
            m = ecu.manifoldPressure * 0.01f;
        } else if (context.state >= 6) {
            m = s.gasPressAbs - context.gasPressRel;
        } else {
            s.manifoldPressEst = kIdleManifold;
        }
        s.load = loadFromManifold(m);
    }

    s.psiFactor = psiFactorAt(*copy.calib.psiMap.value(), s.manifoldPressEst, s.gasPressAbs);
    static const tInjectorTable kFlat{};
    s.injTableTime = injTableTime(context.injTable ? *context.injTable : kFlat, *display.gasInjTime.value(), context.tau);
    s.gasInjTimeNet = s.gasInjTime - s.injTableTime;
    s.gasStateFactor = gasStateFactor(s.gasTemp, s.gasPressAbs);
    const float byState = s.gasStateFactor == 0 ? 1.0f : s.gasStateFactor;
    s.gasInjTimeNorm = (s.gasInjTime - context.tau - s.injTableTime) / byState / s.psiFactor;

    const sProbeReading lambda =
        probeReading(*display.lambda.value(), *copy.config.lambdaSensor.type.value(), context.useLambda);
    s.lambdaVoltage = lambda.voltage;
    s.lambdaState = lambda.state;
    return s;
}

bool isPetrolTimeStable(const tGuidedRing& ring)
{
    if (ring.count() <= kStableWindow) return false;
    float low = 100.0f;
    float high = 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < kStableWindow; ++i) {
        const float pet = ring.get(i).petInjTime;
        low = std::min(low, pet);
        high = std::max(high, pet);
        sum += pet;
    }
    const float mean = sum / kStableWindow;
    const float spread = high - low;
    return mean > 0 && spread > 0 && spread / mean < 0.15f;
}

sGuidedPoint averageOfNewest(const tGuidedRing& ring, unsigned n)
{
    sGuidedPoint p;
    const int count = static_cast<int>(std::min<unsigned>(n, static_cast<unsigned>(ring.size())));
    for (int i = 0; i < count; ++i) {
        const sGuidedSnapshot& s = ring.get(i);
        p.rpm += s.rpm;
        p.gasInjTimeNorm += s.gasInjTimeNorm;
        p.petInjTime += s.petInjTime;
        p.gasInjTime += s.gasInjTime;
        p.airFlow += s.airFlow;
        p.obdManifoldPress += s.obdManifoldPress;
        p.load += s.load;
        p.gasTemp += s.gasTemp;
        p.gasPressAbs += s.gasPressAbs;
        p.gasInjTimeNet += s.gasInjTimeNet;
        p.gasStateFactor += s.gasStateFactor;
        p.shortTermTrim += s.shortTermTrim;
    }
    if (count == 0) return p;
    const auto by = static_cast<float>(count);
    for (float* f : {&p.rpm, &p.gasInjTimeNorm, &p.petInjTime, &p.gasInjTime, &p.airFlow, &p.obdManifoldPress,
                     &p.load, &p.gasTemp, &p.gasPressAbs, &p.gasInjTimeNet, &p.gasStateFactor, &p.shortTermTrim})
        *f /= by;
    return p;
}

void meanPoint(const std::vector<sGuidedPoint>& points, sGuidedPoint& out)
{
    static constexpr float sGuidedPoint::*kAveraged[] = {
        &sGuidedPoint::rpm,  &sGuidedPoint::gasInjTimeNorm, &sGuidedPoint::petInjTime,    &sGuidedPoint::gasInjTime,
        &sGuidedPoint::airFlow, &sGuidedPoint::obdManifoldPress, &sGuidedPoint::load,    &sGuidedPoint::gasTemp,
        &sGuidedPoint::gasPressAbs, &sGuidedPoint::gasInjTimeNet, &sGuidedPoint::gasStateFactor,
    };
    for (auto field : kAveraged) {
        float sum = 0;
        for (const sGuidedPoint& p : points) sum += p.*field;
        out.*field = points.empty() ? 0.0f : sum / static_cast<float>(points.size());
    }
}

tInjectorTable guidedInjectorTable(const sSensorTable& table, unsigned railType, float pgNomBar)
{
    float shift = 0;
    if (railType == 2 || railType == 3) {
        const float c = 5.0f / 7.0f;
        const float p = pgNomBar < 0.5f ? 0.5f : pgNomBar;
        shift = (p - 1.1f) * c;
        if (-0.3f * c > shift) shift = -0.3f * c;
        if (shift > 0.5f) shift = 0.5f;
    }
    tInjectorTable shifted{};
    for (std::size_t i = 0; i < shifted.size(); ++i) shifted[i] = table.values201[i] - shift;
    return shifted;
}

std::optional<float> trimCorrectedK(const tGuidedRing& ring, float k)
{
    if (ring.count() < kTrimWindow) return std::nullopt;
    for (int i = 0; i < kTrimWindow; ++i) {
        if (!(std::fabs(ring.get(i).shortTermTrim) > 0.2f)) return std::nullopt;
    }
    const float scaled = ring.get(0).shortTermTrim > 0 ? k * 1.25f : k * 0.75f;
    return clampf(scaled, 0.1f, 3.5f);
}

std::array<std::uint8_t, 15> pressOffTable(float bMax, float idlePetInjTime)
{
    const float b = 0.74f * bMax;
    float slope = 0.3f / b;
    if (b - idlePetInjTime > 0) slope = 0.3f / (b - idlePetInjTime);
    std::array<std::uint8_t, 15> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const float x = static_cast<float>(i) + 0.5f;
        float y = x >= b ? 0.4f : (x - idlePetInjTime) * slope + 0.1f;
        if (!(y >= 0.1f)) y = 0.1f;
        table[i] = static_cast<std::uint8_t>(std::trunc(y * 100.0f));
    }
    return table;
}

sIdleResult idleResult(const sGuidedPoint& petrol, const sGuidedPoint& gas, const sIdleInputs& in)
{
    sIdleResult result;
    float r = 0;
    if (in.sensorEmulated && in.firmware >= 1200000) {
        r = static_cast<float>(in.pgNomRaw) * 0.01f;
    } else if (in.manifoldPressureValid) {
        r = gas.gasPressAbs - gas.obdManifoldPress * 0.01f;
    } else {
        r = gas.gasPressAbs - kIdleManifold;
        result.assumedManifold = true;
    }
    result.gasPressRel = clampf(r, 0.9f, 1.5f);

    float bMax = static_cast<float>(in.bMaxRaw) * 0.001f;
    if (in.airFlowValid) {
        const float volume = in.displacement * petrol.rpm * 0.00001f;
        if (petrol.airFlow > 0) bMax = volume * petrol.petInjTime / petrol.airFlow;
    } else {
        const float base = gas.gasPressAbs - result.gasPressRel;
        if (base >= 0) {
            const float m = 0.7f * std::pow(base, 1.6f) + 0.04f;
            if (m > 0) bMax = petrol.petInjTime / m;
        }
    }
    if (!std::isfinite(bMax)) bMax = static_cast<float>(in.bMaxRaw) * 0.001f;
    result.bMax = clampf(bMax, 8.0f, 18.0f);

    const float kRead = static_cast<float>(in.kRaw) * 0.001f;
    float k = kRead;
    if (petrol.load > 0) {
        const float q = gas.load != 0 ? petrol.petInjTime / petrol.load : 1.0f;
        const float expected = q * gas.load;
        if (expected != 0) k = k * gas.petInjTime / expected;
        if (!std::isfinite(k)) k = kRead;
    }
    result.k = clampf(k, 0.2f, 3.0f);
    result.pressOff = pressOffTable(result.bMax, petrol.petInjTime);
    return result;
}

bool isNearLine(const sGuidedPoint& point, float slope)
{
    const float p = slope * point.load;
    return p > 0 && std::fabs((point.petInjTime - p) / p) < 0.1f && point.load != 0;
}

std::vector<sGuidedPoint> pointsNearLine(const sGuidedPoint& idle, const std::vector<sGuidedPoint>& drive)
{
    std::vector<sGuidedPoint> good;
    if (drive.size() < 5) return good;
    float sxy = idle.load * idle.petInjTime;
    float sxx = idle.load * idle.load;
    for (const sGuidedPoint& p : drive) {
        sxy += p.load * p.petInjTime;
        sxx += p.load * p.load;
    }
    if (sxx == 0) return good;
    const float slope = sxy / sxx;
    for (const sGuidedPoint& p : drive) {
        if (isNearLine(p, slope)) good.push_back(p);
    }
    return good;
}

sDriveFit driveFit(const sGuidedPoint& idle, const std::vector<sGuidedPoint>& petrol,
                   const std::vector<sGuidedPoint>& gas, float k, float railOffset)
{
    sDriveFit fit;
    float rise = 0;
    float run = 0;
    for (const sGuidedPoint& p : petrol) {
        rise += p.petInjTime - idle.petInjTime;
        run += p.load - idle.load;
    }
    fit.slope = run == 0 ? 0.0f : rise / run;
    float soy = 0;
    float soo = 0;
    float sooo = 0;
    for (const sGuidedPoint& p : gas) {
        const float o = (p.load - idle.load) * fit.slope + idle.petInjTime;
        float y = p.gasInjTime - railOffset;
        if (p.gasStateFactor != 0) y /= p.gasStateFactor;
        soy += o * y;
        soo += o * o;
        sooo += o * o * o;
    }
    const float t = k * sooo;
    if (t != 0) fit.kB = (soy - k * soo) / t;
    return fit;
}

bool isKBAccepted(float kB)
{
    return kB > 0 && kB < 0.06f;
}

float correctedK(float k, float kB)
{
    float corrected = k;
    if (kB < 0) corrected = k * 0.95f;
    else if (kB > 0.06f) corrected = k * 1.05f;
    return clampf(corrected, 0.2f, 3.5f);
}

float finalK(float idleK, unsigned kBRaw, float idlePetInjTime)
{
    const float kB = static_cast<float>(kBRaw) * 0.0001f;
    float k = idleK;
    const float d = 0.5f * kB * idlePetInjTime + 1.0f;
    if (d != 0) k = k / d;
    if (!std::isfinite(k)) k = idleK;
    return clampf(k, 0.2f, 3.5f);
}

std::uint16_t thousandths(float value)
{
    return scaled(value, 1000.0f);
}

std::uint16_t tenThousandths(float value)
{
    return scaled(value, 10000.0f);
}

}  // namespace fulmora
