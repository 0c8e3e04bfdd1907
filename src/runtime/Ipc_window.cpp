#include "runtime/Ipc_window.h"

#include <bit>
#include <mutex>
#include <unordered_map>

#include "runtime/Bs_result.h"

namespace fulmora {

namespace {

struct sRegistry {
    std::mutex mutex;
    std::unordered_map<tWindowHandle, cMessageSink*> sinks;
    tWindowHandle lastHandle = kNoWindow;
};

sRegistry& registry()
{
    static sRegistry r;
    return r;
}

}  // namespace

tWindowHandle registerWindow(cMessageSink* sink)
{
    sRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    const tWindowHandle handle = ++r.lastHandle;
    r.sinks.emplace(handle, sink);
    return handle;
}

void unregisterWindow(tWindowHandle window)
{
    sRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    r.sinks.erase(window);
}

int postWindowMessage(tWindowHandle window, int message, int code, std::intptr_t value)
{
    sRegistry& r = registry();
    // Delivery under the registry lock: unregisterWindow cannot return while a delivery to that
    // sink runs, so a sink may be destroyed right after unregistering.
    std::lock_guard lock(r.mutex);
    const auto it = r.sinks.find(window);
    if (it == r.sinks.end()) return kErrSystem;
    it->second->deliver(sWindowMessage{message, code, value});
    return kOk;
}

std::intptr_t floatToMessageValue(float value)
{
    return static_cast<std::intptr_t>(std::bit_cast<std::uint32_t>(value));
}

float messageValueToFloat(std::intptr_t value)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(value));
}

}  // namespace fulmora
