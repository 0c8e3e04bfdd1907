#include "runtime/Mt_clock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "runtime/Mt_stop.h"

namespace fulmora {

namespace {
cSystemClock systemClock;
std::atomic<cClock*> active{&systemClock};
}

std::int64_t cSystemClock::tickMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool cSystemClock::sleepMs(std::int64_t ms)
{
    const std::stop_token stop = currentStopToken();
    if (stop.stop_requested()) return false;
    if (ms <= 0) return true;
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait_for(lock, stop, std::chrono::milliseconds(ms), [] { return false; });
    return !stop.stop_requested();
}

bool cFakeClock::sleepMs(std::int64_t ms)
{
    if (currentStopToken().stop_requested()) return false;
    if (ms > 0) advance(ms);
    std::this_thread::yield();
    return !currentStopToken().stop_requested();
}

cClock& activeClock() { return *active.load(); }

void setActiveClock(cClock* clock) { active.store(clock ? clock : &systemClock); }

}  // namespace fulmora
