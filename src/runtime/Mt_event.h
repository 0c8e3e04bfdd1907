#pragma once

#include <memory>

#include "runtime/Bs_object.h"

namespace fulmora {

// An unnamed event, auto- or manual-reset. Waits take a time-out in milliseconds (-1: no limit) and
// answer 0 (signalled), kErrTimeout or kErrSystem. A wait made on a worker thread also wakes on that
// thread's stop request and then answers kErrTimeout, so the caller's loop sees the stop at once.
//
// An auto-reset event wakes one wait and clears itself; sets that come while nobody waits collapse
// into one wake. After a refused creation every operation fails softly: waits give kErrSystem,
// isSignalled() gives true, set() and reset() give 0.
class cEvent : public cObject {
public:
    cEvent();
    cEvent(bool manualReset, bool initialState);
    ~cEvent() override;

    int create(bool manualReset, bool initialState);
    void close();
    // Nonzero when done, as the system call answered.
    int set();
    int reset();
    int wait(int timeoutMs);
    // A 0 ms wait: on an auto-reset event it consumes the signal.
    bool isSignalled();
    bool hasHandle() const { return handle != nullptr; }

private:
    struct sHandle;
    std::unique_ptr<sHandle> handle;
};

}  // namespace fulmora
