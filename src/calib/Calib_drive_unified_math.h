#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/Misc_wndbuf.h"

namespace fulmora {

class cDevKL790s;
struct sSensorTable;

// The guided drive calibration's arithmetic, as functions of values: every step in single
// precision, as the controller's own model is fitted. The manifold estimate, the absolute gas
// pressure, the psi factor and the probe's reading are the current procedure's. Injection times in ms, trims as fractions,
// pressures in bar (the petrol ECU's manifold pressure in kPa), temperatures in °C, load in %.

// One live-data tick of the engine, derived from a private copy of the tree and the petrol ECU.
struct sGuidedSnapshot {
    float petInjTime = 0;
    float gasInjTime = 0;
    float gasInjTimeNorm = 0;
    float gasInjTimeNet = 0;
    float shortTermTrim = 0;
    float longTermTrim = 0;
    float totalTrim = 0;
    float gasStateFactor = 0;
    float gasTemp = 0;
    float gasPressAbs = 0;
    float manifoldPressEst = 0;
    float rpm = 0;
    float lambdaVoltage = 0;
    std::int32_t lambdaState = 0;
    float psiFactor = 0;
    float injTableTime = 0;
    float airFlow = 0;
    float obdManifoldPress = 0;
    float load = 0;
};

// One calibration point: the mean of a stable stretch of snapshots.
struct sGuidedPoint {
    float rpm = 0;
    float gasInjTimeNorm = 0;
    float petInjTime = 0;
    float gasInjTime = 0;
    float airFlow = 0;
    float obdManifoldPress = 0;
    float load = 0;
    float gasTemp = 0;
    float gasPressAbs = 0;
    float gasInjTimeNet = 0;
    float gasStateFactor = 0;
    float shortTermTrim = 0;
};

using tGuidedRing = cWndBuf<sGuidedSnapshot>;
using tInjectorTable = std::array<float, 201>;

// The petrol ECU's values of one tick, read together under its lock.
struct sGuidedEcuValues {
    float shortTermTrim = 0;  // percent
    float longTermTrim = 0;
    bool shortTermTrimValid = false;
    bool longTermTrimValid = false;
    float airFlow = 0;           // g/s
    float manifoldPressure = 0;  // kPa
    bool airFlowValid = false;
    bool manifoldPressureValid = false;
    bool hasLoadSignal() const { return airFlowValid || manifoldPressureValid; }
};

// What the procedure itself contributes to a snapshot.
struct sSnapshotContext {
    int state = 0;
    bool idleOnly = false;
    float gasPressRel = 0;
    float displacement = 0;
    float tau = 0;  // ms
    bool useLambda = true;
    const tInjectorTable* injTable = nullptr;
};

// Engine load from a manifold pressure; a pressure below 0 (the drive states' fall-back can give
// one) counts as 0, so the load is never below 4 %.
float loadFromManifold(float manifoldBar);
// Engine load from the air flow; 0 when the engine stands.
float loadFromAirFlow(float airFlow, float displacement, float rpm);
// The injector table at the gas time: counted in 0.1 ms less tau taken as a count (the
// controller's own reading), interpolated, extrapolated below 0, the last entry from 200 on.
float injTableTime(const tInjectorTable& table, unsigned gasInjUs, float tau);
// Gas density against 60 °C and 2 bar; a pressure not above 0 counts as 2 bar.
float gasStateFactor(float gasTemp, float gasPressAbs);

sGuidedSnapshot guidedSnapshot(const cDevKL790s& copy, const sGuidedEcuValues& ecu, const sSnapshotContext& context);

// Whether the petrol time of the ten newest snapshots holds still (but not flat: ten equal values
// mean a frozen reading).
bool isPetrolTimeStable(const tGuidedRing& ring);
// The mean of the n newest snapshots as a point.
sGuidedPoint averageOfNewest(const tGuidedRing& ring, unsigned n);
// The mean of fields rpm to gasStateFactor; shortTermTrim of `out` stays as it was.
void meanPoint(const std::vector<sGuidedPoint>& points, sGuidedPoint& out);

// The sensor table the guided procedure corrects the gas time with: rails 2 and 3 shifted by the
// nominal gas pressure's distance from 1.1 bar.
tInjectorTable guidedInjectorTable(const sSensorTable& table, unsigned railType, float pgNomBar);

// The K after 50 snapshots whose short-term trims all lie beyond 20 %: up a quarter when the
// newest trim is positive, else down a quarter, within 0.1..3.5. Nothing otherwise.
std::optional<float> trimCorrectedK(const tGuidedRing& ring, float k);

// What the idle phase concludes.
struct sIdleInputs {
    unsigned bMaxRaw = 0;
    float displacement = 0;
    unsigned kRaw = 0;
    bool sensorEmulated = false;
    unsigned firmware = 0;
    unsigned pgNomRaw = 0;
    bool manifoldPressureValid = false;
    bool airFlowValid = false;
};
struct sIdleResult {
    float gasPressRel = 0;
    float bMax = 0;
    float k = 0;
    std::array<std::uint8_t, 15> pressOff{};
    // Without a manifold pressure the two idle points take the assumed 0.325 bar and its load.
    bool assumedManifold = false;
};
sIdleResult idleResult(const sGuidedPoint& petrol, const sGuidedPoint& gas, const sIdleInputs& in);
// The press-off table for bMax and the idle petrol time, hundredths of a bar.
std::array<std::uint8_t, 15> pressOffTable(float bMax, float idlePetInjTime);

// The drive points within 10 % of the line through the origin fitted to them and the idle point;
// none when fewer than five.
std::vector<sGuidedPoint> pointsNearLine(const sGuidedPoint& idle, const std::vector<sGuidedPoint>& drive);
bool isNearLine(const sGuidedPoint& point, float slope);

struct sDriveFit {
    float slope = 0;  // petrol ms per % load through the idle petrol point
    float kB = 0;
};
// kB of y = K o (1 + kB o) with K held, o the petrol line's time at each gas point's load and y
// its gas time from the rail's start offset on, per unit of gas state.
sDriveFit driveFit(const sGuidedPoint& idle, const std::vector<sGuidedPoint>& petrol,
                   const std::vector<sGuidedPoint>& gas, float k, float railOffset);
bool isKBAccepted(float kB);
// The K a rejected fit leaves: 5 % down for a negative kB, up for one beyond 0.06.
float correctedK(float k, float kB);
// The idle K corrected by the fitted kB at the idle petrol time, within 0.2..3.5.
float finalK(float idleK, unsigned kBRaw, float idlePetInjTime);
// A value in thousandths (K, bMax) as the controller stores it: truncated, within 0..65535.
std::uint16_t thousandths(float value);
std::uint16_t tenThousandths(float value);

}  // namespace fulmora
