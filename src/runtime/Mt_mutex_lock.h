#pragma once

#include "runtime/Bs_object.h"
#include "runtime/Mt_mutex.h"

namespace fulmora {

// Holds a cMutex for the guard's lifetime, taken without a time-out. markReleased() hands the
// unlock over to the caller.
class cMutexLock : public cObject {
public:
    explicit cMutexLock(cMutex* mutex);
    ~cMutexLock() override;

    void markReleased() { released = true; }

private:
    bool released = false;
    cMutex* mutex;
};

}  // namespace fulmora
