#pragma once

#include <cmath>
#include <optional>

#include "calib/Calib_drive.h"
#include "calib/Calib_drive_form.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Misc_wndbuf.h"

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
// tested when it is short enough; an accepted one redraws the bars.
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
    // Pushes one snapshot and answers the newest.
    virtual const Snapshot& takeSnapshot() = 0;
    // Tests the stretch of the turns.ticks() newest snapshots; true when it gave a point.
    virtual bool checkWindow() = 0;
    virtual void showBins() = 0;

    // Every petrol time of the `n` newest snapshots lies within 10 % of their mean.
    bool isPetrolTimeSteady(float meanPetInjTime, int n) const
    {
        for (int j = 0; j < n; ++j) {
            if (!(std::fabs(snapshots.get(j).petInjTime - meanPetInjTime) <= 0.1f * meanPetInjTime)) return false;
        }
        return true;
    }

    cWndBuf<Snapshot> snapshots{kDriveRingSize};
    cTrimTurns turns;
};

}  // namespace fulmora
