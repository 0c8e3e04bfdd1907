#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "calib/Calib_drive.h"
#include "calib/Calib_drive_form.h"
#include "device/Dev_kl790s_ds.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Misc_wndbuf.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

// What the first-generation and current drive procedures share: their snapshot ring's size, the
// fifteen bins by whole milliseconds of corrected petrol time, the lambda probe's reading and the
// turns of the short-term trim that cut the stream of snapshots into stretches.
constexpr int kDriveRingSize = 300;
constexpr int kDriveBinCount = 15;

// The bin of a corrected petrol time in ms: its whole milliseconds. 15.0 ms, the longest time a
// stretch may yield, goes into the last bin, whose bar is labelled "15 ms".
int driveBinOf(float x);

// The probe's voltage for the chart and its verdict, +1 rich, -1 lean, 0 not used: sensor types
// 0 to 4 are normalised to 0 (lean) .. 1 (rich); wide-band and no probe give neither.
struct sProbeReading {
    float voltage = 0;
    int state = 0;
};
sProbeReading probeReading(unsigned rawLambda, unsigned sensorType, bool useLambda);

// The turns of the short-term trim. A run starts with no direction and as many ticks as the ring
// holds, so the stretch that ends at the first turn is never tested; a stretch reaching the ring's
// size is not tested either.
class cTrimTurns {
public:
    void restart()
    {
        direction = 0;
        ticksSinceTurn = kDriveRingSize;
    }
    // One snapshot pushed: true when the trim turned against `previous` (none on the first tick
    // of a run, which has nothing to compare with).
    bool advance(std::optional<float> previous, float current);
    // The stretch that ended at this turn may be tested.
    bool isTestable() const { return ticksSinceTurn < kDriveRingSize; }
    void closeStretch() { ticksSinceTurn = 0; }

    int trimDirection() const { return direction; }
    int ticks() const { return ticksSinceTurn; }

private:
    int direction = 0;
    int ticksSinceTurn = kDriveRingSize;
};

// The tick of the first-generation and current procedures. Without the petrol ECU's link or
// with a trim that is not valid or not a number the tick is skipped whole: no snapshot, no chart
// movement, no count, and a stretch under way goes on across the gap. Otherwise one snapshot is
// pushed, both strip charts scroll, and a turn of the short-term trim closes the stretch, which is
// tested when it is short enough; an accepted one redraws the bars. The two generations test a
// stretch alike (stretchMeans) except for their own bounds and the point they make of it.
template <typename Snapshot>
class cStretchDriveCalib : public cDriveCalib {
public:
    using cDriveCalib::cDriveCalib;

    void tick() final
    {
        const cPetEcu& ecu = form.petEcu();
        if (!ecu.isConnected() || !ecu.isShortTermTrimValid() || !ecu.isLongTermTrimValid()) return;
        if (!std::isfinite(ecu.shortTermTrim()) || !std::isfinite(ecu.longTermTrim())) return;
        const Snapshot& now = takeSnapshot();
        form.scrollStripCharts(now.totalTrim * 100.0f, now.lambdaVoltage);
        std::optional<float> previous;
        if (snapshots.count() >= 2) previous = snapshots.get(1).shortTermTrim;
        if (!turns.advance(previous, now.shortTermTrim)) return;
        if (turns.isTestable() && checkWindow()) showBins();
        turns.closeStretch();
    }

protected:
    // What both procedures take alike from a stretch that passed the common test.
    struct sStretchMeans {
        float count = 0;         // the stretch's snapshots, for the procedure's own means
        float petInjTime = 0;    // ms
        float trimFactor = 0;    // 1 + the mean short-term trim + the mean long-term trim
        float gasTemp = 0;       // °C
        std::int32_t rpm = 0;
    };

    // The procedure's own fields of a new snapshot from the tree's copy; the petrol time, trims, gas
    // temperature, speed and probe are in `s` already.
    virtual void readSnapshot(const cDevKL790s& copy, Snapshot& s) = 0;
    // Tests the stretch of the turns.ticks() newest snapshots; true when it gave a point.
    virtual bool checkWindow() = 0;
    virtual void showBins() = 0;

    // The common test of the stretch of the turns.ticks() newest snapshots: every one has a petrol
    // time in 0..15 ms (0 excluded), a short-term trim within +-shortTermLimit, a long-term trim
    // within +-0.5 and passes the procedure's own `isUsable`; the probe agreed with the trim's
    // direction at least once (or is not used); every petrol time lies within 10 % of their mean.
    // Nothing when it fails. Sums are taken newest first, so a procedure's own means (stretchSum)
    // are formed the same way.
    template <typename Usable>
    std::optional<sStretchMeans> stretchMeans(float shortTermLimit, Usable isUsable) const
    {
        const int n = turns.ticks();
        if (n <= 0) return std::nullopt;
        float stft = 0, ltft = 0, pet = 0, temp = 0, rpm = 0;
        bool lambdaAgrees = false;
        for (int j = 0; j < n; ++j) {
            const Snapshot& s = snapshots.get(j);
            if (!(s.petInjTime > 0.0f && s.petInjTime <= 15.0f) || !isUsable(s)) return std::nullopt;
            if (!(s.shortTermTrim >= -shortTermLimit && s.shortTermTrim <= shortTermLimit)) return std::nullopt;
            if (!(s.longTermTrim >= -0.5f && s.longTermTrim <= 0.5f)) return std::nullopt;
            stft += s.shortTermTrim;
            ltft += s.longTermTrim;
            pet += s.petInjTime;
            temp += s.gasTemp;
            rpm += s.rpm;
            lambdaAgrees = lambdaAgrees || s.lambdaState == 0 || s.lambdaState == turns.trimDirection();
        }
        const float count = static_cast<float>(n);
        const float meanPet = pet / count;
        if (!lambdaAgrees) return std::nullopt;
        if (!isPetrolTimeSteady(meanPet, n)) return std::nullopt;
        const float meanRpm = rpm / count;
        sStretchMeans means;
        means.count = count;
        means.petInjTime = meanPet;
        means.trimFactor = 1.0f + stft / count + ltft / count;
        means.gasTemp = temp / count;
        means.rpm = meanRpm >= 0.0f && meanRpm < 1.0e9f ? static_cast<std::int32_t>(meanRpm) : 0;
        return means;
    }

    // The sum of one field over the stretch's snapshots, newest first.
    float stretchSum(float Snapshot::*field) const
    {
        float sum = 0;
        for (int j = 0; j < turns.ticks(); ++j) sum += snapshots.get(j).*field;
        return sum;
    }

    cWndBuf<Snapshot> snapshots{kDriveRingSize};
    cTrimTurns turns;

private:
    // Copies the tree under its lock, pushes one snapshot and answers it. The petrol-ECU values are
    // single atomic reads.
    const Snapshot& takeSnapshot()
    {
        cDevKL790s copy;
        {
            const cTreeLock lock(form.device());
            copy.copyFrom(form.device());
        }
        const cPetEcu& ecu = form.petEcu();
        Snapshot s{};
        s.petInjTime = static_cast<float>(*copy.display.petInjTime.value()) * 0.001f;
        s.shortTermTrim = ecu.shortTermTrim() * 0.01f;
        s.longTermTrim = ecu.longTermTrim() * 0.01f;
        s.totalTrim = s.shortTermTrim + s.longTermTrim;
        s.gasTemp = static_cast<float>(*copy.display.reducerTemp.value());
        s.rpm = static_cast<float>(*copy.display.rpm.value());
        const sProbeReading lambda =
            probeReading(*copy.display.lambda.value(), *copy.config.lambdaSensor.type.value(), form.useLambda);
        s.lambdaVoltage = lambda.voltage;
        s.lambdaState = lambda.state;
        readSnapshot(copy, s);
        snapshots.push(s);
        return snapshots.get(0);
    }

    // Every petrol time of the `n` newest snapshots lies within 10 % of their mean.
    bool isPetrolTimeSteady(float meanPetInjTime, int n) const
    {
        for (int j = 0; j < n; ++j) {
            if (!(std::fabs(snapshots.get(j).petInjTime - meanPetInjTime) <= 0.1f * meanPetInjTime)) return false;
        }
        return true;
    }
};

}  // namespace fulmora
