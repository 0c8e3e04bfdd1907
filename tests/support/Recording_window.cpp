#include "support/Recording_window.h"

#include "support/Eventually.h"

namespace fulmora::testing {

cRecordingWindow::cRecordingWindow() : window(registerWindow(this)) {}

cRecordingWindow::~cRecordingWindow() { vanish(); }

void cRecordingWindow::deliver(const sWindowMessage& message)
{
    std::lock_guard lock(mutex);
    received.push_back(message);
}

bool cRecordingWindow::waitFor(std::size_t count, std::chrono::milliseconds timeout)
{
    return eventually(
        [&] {
            std::lock_guard lock(mutex);
            return received.size() >= count;
        },
        timeout);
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
