#include "support/Recording_window.h"

#include <chrono>

namespace fulmora::testing {

cRecordingWindow::cRecordingWindow() : window(registerWindow(this)) {}

cRecordingWindow::~cRecordingWindow() { vanish(); }

void cRecordingWindow::deliver(const sWindowMessage& message)
{
    std::lock_guard lock(mutex);
    received.push_back(message);
    arrived.notify_all();
}

bool cRecordingWindow::waitFor(std::size_t count, int timeoutMs)
{
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return received.size() >= count; });
}

std::vector<sWindowMessage> cRecordingWindow::messages()
{
    std::lock_guard lock(mutex);
    return received;
}

void cRecordingWindow::vanish()
{
    if (window == kNoWindow) return;
    unregisterWindow(window);
    window = kNoWindow;
}

}  // namespace fulmora::testing
