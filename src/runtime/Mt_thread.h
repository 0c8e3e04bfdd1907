#pragma once

#include <atomic>
#include <memory>
#include <stop_token>

#include "runtime/Bs_object.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_event.h"

namespace fulmora {

// One worker thread with a stop request.
//
//   created (held at the gate) --resume--> running --run() returns--> ended --close--> closed
//        |                                    |
//        +------------- close ---------------+-- stop: request, wait up to the time-out
//
// No thread is ever killed. stop() requests the stop and waits for the thread; when the time runs out
// it answers kErrTimeout and the thread goes on until it notices the request. The request is one
// std::stop_source per created thread: the worker runs with its token as the current stop token
// (Mt_stop.h), so every runtime wait on the worker (cEvent waits, sleepMs, serial transfers) wakes
// on it, and a body that polls stopRequested() ends within milliseconds. create() makes a fresh
// source, so a re-created thread starts without the old request. Once set, a request stays set.
// close() — run by the destructor — joins the thread before anything it uses is freed; a derived
// class whose run() uses its own members calls close() first thing in its own destructor.
//
// The creator's thread calls create, resume, stop, setPriority and close; run() is the worker's.
class cThread : public cObject {
public:
    cThread();
    ~cThread() override;

    int create(bool suspended);
    int resume();
    void requestStop();
    // True when the stop is requested; also after close() and after a refused create().
    bool stopRequested();
    int stop(int timeoutMs, int exitCode);
    // Levels 0 (idle) to 6 (time critical); best effort: a raise the system does not permit is
    // accepted and changes nothing.
    int setPriority(char level);
    void close();

    bool hasThread() const;
    bool hasEnded() const;
    // The thread's result: run()'s answer, kErrSystem when run() threw.
    int exitCode() const { return exit.load(); }

protected:
    virtual int run() = 0;
    // Called by create() once the previous thread is joined, before the new one exists, on the
    // creator's thread: a derived class clears what described the previous thread's run.
    virtual void clearRunState() {}

private:
    struct sNative;
    void threadMain();
    bool waitEnded(int timeoutMs);

    std::stop_source stopSource;
    std::unique_ptr<sNative> native;
    std::atomic<int> exit{kErrGeneral};
};

// How long the program waits for a worker to end after asking it to stop. A worker's waits all wake
// on the request, so it ends within milliseconds; a slower one is still joined by its destructor.
constexpr int kWorkerStopMs = 200;
// The exit code stop() is given. No thread is killed, so it reaches no thread.
constexpr int kForcedExitCode = -1;

// Asks the worker to stop, waits up to kWorkerStopMs, deletes it (its destructor joins the thread
// before it frees anything the thread uses) and clears the pointer. Nothing happens for null.
template <typename tThread>
void stopAndFree(tThread*& worker)
{
    if (worker == nullptr) return;
    worker->stop(kWorkerStopMs, kForcedExitCode);
    delete worker;
    worker = nullptr;
}

// Sets the calling thread's priority, levels as cThread::setPriority. The serial port raises the
// thread that reads or writes it for the duration of the call.
int setCurrentThreadPriority(char level);

}  // namespace fulmora
