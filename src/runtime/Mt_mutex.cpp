#include "runtime/Mt_mutex.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/Bs_result.h"

namespace fulmora {

struct cMutex::sHandle {
    std::mutex guard;
    std::condition_variable freed;
    std::thread::id owner;
    int depth = 0;
};

namespace {

// The mutexes the calling thread holds. When the thread ends, whatever it still holds is handed
// on as abandoned: the next locker acquires it.
struct sHeldMutexes {
    std::vector<std::shared_ptr<cMutex::sHandle>> held;

    ~sHeldMutexes()
    {
        const auto self = std::this_thread::get_id();
        for (const auto& h : held) {
            std::lock_guard lock(h->guard);
            if (h->owner != self) continue;
            h->owner = {};
            h->depth = 0;
            h->freed.notify_one();
        }
    }
};

thread_local sHeldMutexes heldByThisThread;

}  // namespace

cMutex::cMutex() = default;

cMutex::cMutex(bool initialOwner) { create(initialOwner); }

cMutex::~cMutex()
{
    if (handle) unlock();
    close();
}

int cMutex::create(bool initialOwner)
{
    close();
    if (creationRefused()) return kErrSystem;
    handle = std::make_shared<sHandle>();
    if (initialOwner) lock(-1);
    return kOk;
}

void cMutex::close() { handle.reset(); }

int cMutex::lock(int timeoutMs)
{
    if (!handle) return kErrSystem;
    sHandle& h = *handle;
    const auto self = std::this_thread::get_id();
    std::unique_lock lock(h.guard);
    if (h.depth > 0 && h.owner == self) {
        ++h.depth;
        return kOk;
    }
    const auto isFree = [&h] { return h.depth == 0; };
    if (timeoutMs < 0)
        h.freed.wait(lock, isFree);
    else if (!h.freed.wait_for(lock, std::chrono::milliseconds(timeoutMs), isFree))
        return kErrTimeout;
    h.owner = self;
    h.depth = 1;
    heldByThisThread.held.push_back(handle);
    return kOk;
}

int cMutex::unlock()
{
    if (!handle) return 0;
    sHandle& h = *handle;
    std::unique_lock lock(h.guard);
    if (h.depth == 0 || h.owner != std::this_thread::get_id()) return 0;
    if (--h.depth > 0) return 1;
    h.owner = {};
    lock.unlock();
    h.freed.notify_one();
    auto& held = heldByThisThread.held;
    if (const auto it = std::find(held.begin(), held.end(), handle); it != held.end()) held.erase(it);
    return 1;
}

}  // namespace fulmora
