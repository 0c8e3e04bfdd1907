#include "runtime/Mt_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "runtime/Bs_result.h"
#include "runtime/Mt_stop.h"
#include "runtime/Posix_mt_thread.h"

namespace fulmora {

struct cThread::sNative {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    pid_t tid = 0;
    bool started = false;    // the thread has recorded its id
    bool resumed = false;    // the gate is open
    bool abandoned = false;  // closed before it ever ran: leave without running
    bool ended = false;
};

cThread::cThread() = default;

cThread::~cThread() { close(); }

int cThread::create(bool suspended)
{
    close();
    clearRunState();
    if (creationRefused()) return kErrSystem;
    stopSource = std::stop_source();
    auto made = std::make_unique<sNative>();
    sNative* n = made.get();
    native = std::move(made);
    try {
        n->thread = std::thread([this] { threadMain(); });
    } catch (const std::system_error&) {
        native.reset();
        return kErrSystem;
    }
    std::unique_lock lock(n->mutex);
    n->changed.wait(lock, [n] { return n->started; });
    lock.unlock();
    if (!suspended) resume();
    return kOk;
}

void cThread::threadMain()
{
    sNative* n = native.get();
    {
        std::unique_lock lock(n->mutex);
        n->tid = gettid();
        n->started = true;
        n->changed.notify_all();
        n->changed.wait(lock, [n] { return n->resumed || n->abandoned; });
        if (n->abandoned) {
            n->ended = true;
            n->changed.notify_all();
            return;
        }
    }
    setCurrentStopToken(stopSource.get_token());
    int result;
    try {
        result = run();
    } catch (...) {
        result = kErrSystem;
    }
    exit.store(result);
    std::lock_guard lock(n->mutex);
    n->ended = true;
    n->changed.notify_all();
}

int cThread::resume()
{
    if (!native) return kErrArgument;
    std::lock_guard lock(native->mutex);
    native->resumed = true;
    native->changed.notify_all();
    return kOk;
}

void cThread::requestStop() { stopSource.request_stop(); }

bool cThread::stopRequested()
{
    if (!stopSource.stop_possible()) return true;
    if (!stopSource.stop_requested()) return false;
    // The worker itself sees the request: its body is ending because of the stop.
    if (currentStopToken() == stopSource.get_token()) noteStopNoticed();
    return true;
}

bool cThread::waitEnded(int timeoutMs)
{
    std::unique_lock lock(native->mutex);
    const auto ended = [this] { return native->ended; };
    if (timeoutMs < 0) {
        native->changed.wait(lock, ended);
        return true;
    }
    return native->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended);
}

int cThread::stop(int timeoutMs, int /*exitCode*/)
{
    if (!native) return kErrArgument;
    requestStop();
    // A thread that outlives the wait is not killed: it is already asked to stop and close() joins it.
    return waitEnded(timeoutMs) ? kOk : kErrTimeout;
}

int cThread::setPriority(char level)
{
    if (level < 0 || level > 6) return kErrArgument;
    if (!native) return kErrSystem;
    return applyThreadPriority(native->tid, level);
}

void cThread::close()
{
    if (native) {
        requestStop();
        {
            std::lock_guard lock(native->mutex);
            if (!native->resumed) native->abandoned = true;
            native->changed.notify_all();
        }
        if (native->thread.joinable()) native->thread.join();
        native.reset();
    }
    stopSource = std::stop_source(std::nostopstate);
}

bool cThread::hasThread() const { return native != nullptr; }

bool cThread::hasEnded() const
{
    if (!native) return true;
    std::lock_guard lock(native->mutex);
    return native->ended;
}

int setCurrentThreadPriority(char level) { return applyThreadPriority(gettid(), level); }

}  // namespace fulmora
