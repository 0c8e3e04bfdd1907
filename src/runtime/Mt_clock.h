#pragma once

#include <atomic>
#include <cstdint>

namespace fulmora {

// The program's one millisecond clock and sleeper. Pauses, retries and time-outs read time here, so
// a test swaps in a fake clock and runs seconds of protocol in milliseconds.
class cClock {
public:
    virtual ~cClock() = default;
    // Monotonic milliseconds since an arbitrary start.
    virtual std::int64_t tickMs() = 0;
    // Sleeps `ms` milliseconds of this clock. False when the calling thread's stop request cut the
    // sleep short or was already set.
    virtual bool sleepMs(std::int64_t ms) = 0;
};

// Steady time; sleeps wake on the calling thread's stop request.
class cSystemClock : public cClock {
public:
    std::int64_t tickMs() override;
    bool sleepMs(std::int64_t ms) override;
};

// A clock that moves only when told to or when somebody sleeps on it: a sleep advances it by the
// whole sleep at once. Safe to read and advance from several threads.
class cFakeClock : public cClock {
public:
    explicit cFakeClock(std::int64_t start = 1000) : now(start) {}
    std::int64_t tickMs() override { return now.load(); }
    bool sleepMs(std::int64_t ms) override;
    void advance(std::int64_t ms) { now.fetch_add(ms); }

private:
    std::atomic<std::int64_t> now;
};

cClock& activeClock();
// Installs `clock` for the whole program (nullptr restores the system clock). Tests only; the
// clock must outlive every thread that reads it.
void setActiveClock(cClock* clock);

inline std::int64_t tickMs() { return activeClock().tickMs(); }
inline bool sleepMs(std::int64_t ms) { return activeClock().sleepMs(ms); }

}  // namespace fulmora
