#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "calib/Calib_drive_stretch.h"

namespace fulmora {

struct sSensorTableSet;

// One calibration point of the current procedure; a bin holds the field-by-field sums of its points.
struct sBehemothPoint {
    float x = 0;                  // ms, mean petrol time corrected by the mean trims
    float y = 0;                  // ms, mean net gas time at 60 °C and 2 bar, less the psi correction
    float petInjTime = 0;         // ms
    float gasInjTimeNet = 0;      // ms
    float manifoldPressEst = 0;   // bar
    float gasPressAbs = 0;        // bar
    float gasTemp = 0;            // °C
    std::int32_t rpm = 0;
};

using tBehemothBins = std::array<sBehemothPoint, kDriveBinCount>;
using tBinWeights = std::array<float, kDriveBinCount>;
using tGasOffsetTable = std::array<float, 201>;

struct sGasFit {
    float k = 0;
    float kB = 0;
};

// The least-squares fit of y - offset = K x (1 + kB x) over the bin means. firstBin and lastBin are
// the lowest and highest non-empty bins counted from 1. Both coefficients only when the bins span
// three positions, reach bin 3 (from 0) and fill more than half of their span; kB is held within
// 0..0.06 with K refitted for the held kB; degenerate sums give K 1. Sums are rounded to float after
// each addition, their products formed in double.
sGasFit fitBins(const tBehemothBins& bins, const tBinWeights& weights, float offset, float firstBin,
                float lastBin);

// The end of a run: the fit at 201 offsets from -1 to +1 ms; the least squared error over the bin
// means wins, the lowest offset on a tie, and tau is half the winning offset. Nothing with fewer
// than 50 points, nor when the winning K is not a finite number above 0: K 0 would stop the gas
// injection, and a negative or huge K would wrap in the controller's unsigned element.
struct sOffsetSweep {
    sGasFit fit;
    float tau = 0;
    int best = 0;
};
std::optional<sOffsetSweep> sweepOffsets(const tBehemothBins& bins, const tBinWeights& weights);
// tau of sweep index i, in ms, formed step by step in float.
float tauForIndex(int index);

// ---- the sampler's formulas ----
// calib.autoCalib.bMax in ms as the manifold estimate uses it: unset counts as 15, held in 8..20.
float manifoldBMax(unsigned rawBMax);
// The manifold pressure (bar) the controller would see at this petrol time, speed and bMax.
float manifoldEstimate(float petInjTime, float totalTrim, float rpm, float bMax, bool turbo);
// display.gasPress (1/100 bar) made absolute by the pressure sensor's reference.
float absoluteGasPressure(unsigned rawGasPress, unsigned sensorType, float manifoldEstimate);
// calib.psiMap's factor at this manifold pressure and pressure difference; a cell below 1000 is 1.
float psiFactorAt(const unsigned short (&psiMap)[14][11], float manifoldEstimate, float gasPressAbs);
// The injector offset at display.gasInjTime (µs) from the rail's table, interpolated over 0.1 ms steps.
float gasOffsetAt(const tGasOffsetTable& table, unsigned gasInjUs);
// The battery term of rails 2 and 3: nothing from 14.0 V up (display.accuVoltage in 1/10 V).
float voltageTerm(unsigned rawAccuVoltage, float coeff);
// The rail's offset for a nominal gas pressure away from 1.1 bar, within -0.3/0.7 and 1 times its
// limit; 0 outside 0.5..3.0 bar (both excluded).
float pressureOffset(float gasPressNom, float offsetLimit);

// One tick of the current procedure.
struct sBehemothSnapshot {
    float petInjTime;        // ms
    float gasInjTimeNet;     // ms, less the injector offset
    float shortTermTrim;     // fraction
    float longTermTrim;
    float totalTrim;
    float gasTemp;           // °C
    float gasPressAbs;       // bar
    float manifoldPressEst;  // bar
    float rpm;
    float lambdaVoltage;     // V
    std::int32_t lambdaState;
    float psiFactor;
    float gasOffset;         // ms
};

// The drive calibration of controllers from firmware 1100000 with the petrol ECU on OBD. Each tick
// with both trims takes a snapshot; a turn of the short-term trim closes a stretch, and a steady one
// becomes a point added to the bin of its corrected petrol time. The run writes nothing until the
// user finishes it: stop sweeps the offset, writes K, kB and tau (or hands back the values of the
// start when fewer than 50 points came) and makes the user map neutral.
//
//   start --tick--> sampling --turn--> stretch tested --point--> bins
//                      ^________________________|______________________|
//   user finish --> stop: sweep (>= 50 points) or start values --> userMap 100 --> deleted
//
// UI thread only, stepped by the drive window. The tree is locked only to copy or read it and for
// the finish's writes; the petrol-ECU values are single atomic reads. The injector curves are read
// in start only and must outlive the procedure.
class cBehemothDriveCalib : public cStretchDriveCalib<sBehemothSnapshot> {
public:
    using sSnapshot = sBehemothSnapshot;
    using sCDPoint = sBehemothPoint;

    cBehemothDriveCalib(cDriveForm& form, const sSensorTableSet& sensorTables)
        : cStretchDriveCalib(form), sensorTables(sensorTables)
    {
    }

    void start() override;
    void stop() override;

    const tBehemothBins& bins() const { return binSums; }
    const tBinWeights& weights() const { return binWeights; }
    const tGasOffsetTable& offsetTable() const { return gasOffsetTable; }
    float currentK() const { return resultK; }

private:
    void readSnapshot(const cDevKL790s& copy, sSnapshot& s) override;
    bool checkWindow() override;
    void showBins() override;
    void addPoint(const sBehemothPoint& point);
    void handBackStartValues();

    const sSensorTableSet& sensorTables;
    float resultK = 0;
    float resultKB = 0;
    float resultTau = 0;
    float gasPressNom = 0;
    float startK = 0;
    float startKB = 0;
    // calib.autoCalib.k and kB as the run found them, so a run without a fit leaves them exactly.
    std::uint16_t startRawK = 0;
    std::uint16_t startRawKB = 0;
    tBehemothBins binSums{};
    tBinWeights binWeights{};
    tGasOffsetTable gasOffsetTable{};
    bool voltageCorrection = false;
    float voltageCoeff = 0;
    float offsetLimit = 0;
};

}  // namespace fulmora
