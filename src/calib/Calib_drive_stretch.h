#pragma once

#include <optional>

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

}  // namespace fulmora
