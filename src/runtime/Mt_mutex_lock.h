#pragma once

#include "runtime/Bs_object.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_mutex.h"

namespace fulmora {

// Holds a cMutex for the guard's lifetime. Without a time-out the lock is always taken (the tree's
// and the OBD values' locks wait without limit); with one, isHeld() tells whether it was, and
// result() gives cMutex::lock()'s answer. A guard that does not hold the lock releases nothing.
// markReleased() hands the unlock over to the caller.
class cMutexLock : public cObject {
public:
    explicit cMutexLock(cMutex* mutex, int timeoutMs = -1);
    ~cMutexLock() override;
    cMutexLock(const cMutexLock&) = delete;
    cMutexLock& operator=(const cMutexLock&) = delete;

    bool isHeld() const { return taken == kOk && !released; }
    int result() const { return taken; }
    void markReleased() { released = true; }

private:
    cMutex* mutex;
    int taken;
    bool released = false;
};

}  // namespace fulmora
