#include "calib/Calib_drive_stretch.h"

#include <cmath>

namespace fulmora {

int driveBinOf(float x)
{
    if (!(x >= 0.0f)) return 0;
    if (x >= static_cast<float>(kDriveBinCount - 1)) return kDriveBinCount - 1;
    return static_cast<int>(x);
}

sProbeReading probeReading(unsigned rawLambda, unsigned sensorType, bool useLambda)
{
    if (sensorType >= 5) return {};
    const float volts = static_cast<float>(rawLambda) / 51.0f;
    float richness = volts;
    switch (sensorType) {
    case 1: richness = volts * 0.2f; break;
    case 2: richness = 1.0f - volts; break;
    case 3: richness = 1.0f - volts * 0.2f; break;
    case 4: richness = (volts - 0.8f) * 1.25f; break;
    default: break;
    }
    const int state = !useLambda ? 0 : richness >= 0.5f ? 1 : -1;
    return {volts, state};
}

bool cTrimTurns::advance(std::optional<float> previous, float current)
{
    // Only counts below the ring's size matter; holding it there keeps a turnless drive finite.
    if (ticksSinceTurn < kDriveRingSize) ++ticksSinceTurn;
    if (!previous) return false;
    bool turn = false;
    if (*previous > current && direction != -1) {
        direction = -1;
        turn = true;
    }
    if (*previous < current && direction != 1) {
        direction = 1;
        turn = true;
    }
    return turn;
}

}  // namespace fulmora
