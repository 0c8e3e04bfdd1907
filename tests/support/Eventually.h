#pragma once

#include <chrono>
#include <thread>

namespace fulmora::testing {

using namespace std::chrono_literals;

// The tests' one wait: true as soon as `condition` holds, false when the real-time deadline passes
// first. It polls every millisecond, so a condition that reads shared state takes its own lock. The
// deadline only bounds a failing test: it is long enough for a sanitizer build on a loaded machine.
template <typename tCondition>
bool eventually(tCondition&& condition, std::chrono::milliseconds timeout = 20s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return condition();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace fulmora::testing
