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

namespace {

// False, and the stop counted as noticed, when the calling thread's stop request is set.
bool notStopped()
{
    if (!currentStopToken().stop_requested()) return true;
    noteStopNoticed();
    return false;
}

}  // namespace

bool cSystemClock::sleepMs(std::int64_t ms)
{
    if (!notStopped()) return false;
    if (ms <= 0) return true;
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait_for(lock, currentStopToken(), std::chrono::milliseconds(ms), [] { return false; });
    return notStopped();
}

bool cFakeClock::sleepMs(std::int64_t ms)
{
    if (!notStopped()) return false;
    if (ms > 0) advance(ms);
    std::this_thread::yield();
    return notStopped();
}

cClock& activeClock() { return *active.load(); }

void setActiveClock(cClock* clock) { active.store(clock ? clock : &systemClock); }

}  // namespace fulmora
