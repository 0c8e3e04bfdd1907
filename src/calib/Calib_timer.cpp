#include "calib/Calib_timer.h"

#include "runtime/Mt_clock.h"

namespace fulmora {

namespace {

std::uint32_t tick32()
{
    return static_cast<std::uint32_t>(tickMs());
}

}  // namespace

void cCalibTimer::restart()
{
    startTick = tick32();
}

void cCalibTimer::start(std::uint32_t durationMs, bool restartNow)
{
    duration = durationMs;
    if (restartNow) restart();
}

std::uint32_t cCalibTimer::elapsed() const
{
    return tick32() - startTick;
}

bool cCalibTimer::isExpired() const
{
    return isRunning() && elapsed() >= duration;
}

float cCalibTimer::progress() const
{
    if (duration == 0 || !isRunning()) return 0.0f;
    return static_cast<float>(elapsed()) / static_cast<float>(duration);
}

}  // namespace fulmora
