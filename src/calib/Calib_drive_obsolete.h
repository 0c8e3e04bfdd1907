#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "calib/Calib_drive_stretch.h"

namespace fulmora {

// The first-generation model's bins: per bin the sums of the points' normalised gas times (y),
// corrected petrol times (x) and gas pressures, and the number of points.
struct sObsoleteBins {
    std::array<float, kDriveBinCount> gasSum{};
    std::array<float, kDriveBinCount> petSum{};
    std::array<float, kDriveBinCount> pressSum{};
    std::array<std::int32_t, kDriveBinCount> count{};
};

// The pressures the model weighs a bin's gas pressure against (bar), and the share of the maximum
// manifold pressure.
struct sObsoleteModel {
    float gasPressNom = 0;
    float maxPress = 0;
    float maxShare = 0;
};

struct sKBMax {
    float k = 0;
    float bMax = 0;
    bool operator==(const sKBMax&) const = default;
};

// One grid search of the model y = K x / (x maxShare / B + t) over 10 x 10 points at elevenths of
// [kLo, kHi] and [bLo, bHi], errors weighted by the bins' point counts. The first point with the
// strictly least error below 1 000 000 wins; none (every error that large, or not a number) gives
// nothing.
std::optional<sKBMax> fitGrid(const sObsoleteBins& bins, const sObsoleteModel& model, float kLo, float kHi,
                              float bLo, float bHi);
// The bins' mean petrol times span at least 2 ms, so the model can be fitted.
bool hasFitSpread(const sObsoleteBins& bins);
// A search over the full ranges, three narrowing ones around each result, then the clamps
// K 0.5..2.0 and bMax 10..65. A search without a winner keeps the pair it was given.
sKBMax fitObsoleteModel(const sObsoleteBins& bins, const sObsoleteModel& model, sKBMax previous);

// One tick of the first-generation procedure.
struct sObsoleteSnapshot {
    float petInjTime;     // ms
    float gasInjTime;     // ms
    float shortTermTrim;  // fraction
    float longTermTrim;
    float totalTrim;
    float gasTemp;        // °C
    float gasPress;       // bar
    float rpm;
    float lambdaVoltage;  // V, 0 without a narrow-band probe
    std::int32_t lambdaState;
};

// The drive calibration of controllers below firmware 1100000. Each tick with the petrol ECU's
// trims takes a snapshot; a turn of the short-term trim closes a stretch, and a steady one becomes a
// point (x: mean petrol time corrected by the trims, y: mean gas time normalised to 60 °C). Points
// above 1000 rpm fill the bins; once their mean petrol times span 2 ms every new point refits K and
// bMax and writes them through the window at once. It never finishes by itself and stop does nothing.
//
//   start --tick--> sampling --turn--> stretch tested --point--> bins --spread--> fit, K and bMax written
//                      ^________________________|______________________|___________________|
//
// UI thread only, stepped by the drive window. The tree is locked only to copy it and in start; the
// petrol-ECU values are single atomic reads.
class cObsoleteDriveCalib : public cStretchDriveCalib<sObsoleteSnapshot> {
public:
    using sSnapshot = sObsoleteSnapshot;

    struct sCDPoint {
        float x;         // ms
        float y;         // ms
        float gasPress;  // bar
        std::int32_t rpm;
    };

    explicit cObsoleteDriveCalib(cDriveForm& form) : cStretchDriveCalib(form) {}

    void start() override;
    void stop() override {}

    const sObsoleteBins& bins() const { return binSums; }
    float currentK() const { return resultK; }
    float currentBMax() const { return resultBMax; }

private:
    void readSnapshot(const cDevKL790s& copy, sSnapshot& s) override;
    bool checkWindow() override;
    void showBins() override;
    void addPoint(const sCDPoint& point);

    float maxPress = 0;
    float gasPressNom = 0;
    float nomShare = 0;
    float maxShare = 0;
    float resultK = 0;
    float resultBMax = 0;
    sObsoleteBins binSums;
};

}  // namespace fulmora
