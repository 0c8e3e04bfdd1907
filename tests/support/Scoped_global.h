#pragma once

#include <type_traits>
#include <utility>

#include "runtime/Mt_clock.h"

namespace fulmora::testing {

// Sets a program-wide variable (gIniFile, gDevice, ...) for one scope and gives it back its
// previous value at the end, also when an assertion leaves the test early.
template <typename T>
class cScopedGlobal {
public:
    cScopedGlobal(T& global, std::type_identity_t<T> value) : global(global), previous(std::exchange(global, std::move(value))) {}
    ~cScopedGlobal() { global = std::move(previous); }
    cScopedGlobal(const cScopedGlobal&) = delete;
    cScopedGlobal& operator=(const cScopedGlobal&) = delete;

private:
    T& global;
    T previous;
};

// Installs a clock for one scope and puts the previous one back at the end. The clock must outlive
// every thread that reads it, so stop the workers before this goes.
class cScopedClock {
public:
    explicit cScopedClock(cClock& clock) : previous(&activeClock()) { setActiveClock(&clock); }
    ~cScopedClock() { setActiveClock(previous); }
    cScopedClock(const cScopedClock&) = delete;
    cScopedClock& operator=(const cScopedClock&) = delete;

private:
    cClock* previous;
};

}  // namespace fulmora::testing
