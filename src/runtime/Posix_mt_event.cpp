#include <chrono>
#include <condition_variable>
#include <mutex>

#include "runtime/Bs_result.h"
#include "runtime/Mt_event.h"
#include "runtime/Mt_stop.h"

namespace fulmora {

struct cEvent::sHandle {
    std::mutex mutex;
    std::condition_variable_any changed;
    bool signalled = false;
    bool manualReset = false;
};

cEvent::cEvent() = default;

cEvent::cEvent(bool manualReset, bool initialState) { create(manualReset, initialState); }

cEvent::~cEvent() { close(); }

int cEvent::create(bool manualReset, bool initialState)
{
    close();
    if (creationRefused()) return kErrSystem;
    handle = std::make_unique<sHandle>();
    handle->manualReset = manualReset;
    handle->signalled = initialState;
    return kOk;
}

void cEvent::close() { handle.reset(); }

int cEvent::set()
{
    if (!handle) return 0;
    {
        std::lock_guard lock(handle->mutex);
        handle->signalled = true;
    }
    if (handle->manualReset)
        handle->changed.notify_all();
    else
        handle->changed.notify_one();
    return 1;
}

int cEvent::reset()
{
    if (!handle) return 0;
    std::lock_guard lock(handle->mutex);
    handle->signalled = false;
    return 1;
}

int cEvent::wait(int timeoutMs)
{
    if (!handle) return kErrSystem;
    sHandle& h = *handle;
    std::unique_lock lock(h.mutex);
    const auto isSet = [&h] { return h.signalled; };
    bool got;
    if (timeoutMs < 0)
        got = h.changed.wait(lock, currentStopToken(), isSet);
    else
        got = h.changed.wait_for(lock, currentStopToken(), std::chrono::milliseconds(timeoutMs), isSet);
    if (!got) {
        if (currentStopToken().stop_requested()) noteStopNoticed();
        return kErrTimeout;
    }
    if (!h.manualReset) h.signalled = false;
    return kOk;
}

bool cEvent::isSignalled() { return wait(0) != kErrTimeout; }

}  // namespace fulmora
