#pragma once

#include <chrono>
#include <mutex>
#include <vector>

#include "runtime/Ipc_window.h"

namespace fulmora::testing {

// A window as the workers see it, for core tests: it registers a handle, records every message
// posted to it, and lets a test wait for a count of them with a deadline.
class cRecordingWindow : public cMessageSink {
public:
    cRecordingWindow();
    ~cRecordingWindow() override;

    tWindowHandle handle() const { return window; }
    void deliver(const sWindowMessage& message) override;
    // True when at least `count` messages arrived within `timeout`.
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::vector<sWindowMessage> messages();
    // Unregisters early, as a window that was destroyed.
    void vanish();

private:
    std::mutex mutex;
    std::vector<sWindowMessage> received;
    tWindowHandle window;
};

}  // namespace fulmora::testing
