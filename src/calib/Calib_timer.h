#pragma once

#include <cstdint>

#include "runtime/Bs_object.h"

namespace fulmora {

// The one-shot phase timer that the calibration procedures poll on every step: no thread and no
// callback, only the tick of the last restart and a duration, asked against the program clock.
//
// The tick is the clock's milliseconds cut to 32 bits, as the controller tools have always counted
// them: elapsed time is the unsigned 32-bit difference, so one wrap of the counter between restart
// and question does no harm. A start tick of 0 marks the timer stopped; a restart in the very
// millisecond the cut tick reads 0 therefore leaves it stopped, and the procedure's next step
// restarts it. UI thread only.
class cCalibTimer : public cObject {
public:
    void restart();
    // Keeps the duration, so a later restart runs for it again.
    void stop() { startTick = 0; }
    // Sets the duration; only with `restartNow` does the interval begin. Without it a stopped timer
    // stays stopped and a running one keeps its start tick.
    void start(std::uint32_t durationMs, bool restartNow);

    bool isRunning() const { return startTick != 0; }
    bool isExpired() const;
    // Elapsed / duration, not clamped (1.5 half a duration after expiry); 0 when stopped or when
    // the duration is 0.
    float progress() const;

    std::uint32_t startTick = 0;
    std::uint32_t duration = 0;

private:
    std::uint32_t elapsed() const;
};

}  // namespace fulmora
