#pragma once

#include <string>

#include "runtime/Mt_event.h"
#include "runtime/Mt_mutex.h"
#include "tree/Ds_container.h"

namespace fulmora {

// The root of a parameter tree: a nameless container with the tree's lock and change event.
//
// The shared tree is used by the windows, the device daemon and the live-data daemon. Every read or
// change takes lock() first and ends with unlock() (after reading or copying) or unlockAndSignal()
// (after changing values or placing requests). The lock is recursive and waits without limit; a
// scope guard can hold it through mutex(). The change event is auto-reset: several changes between
// two polls of the device daemon wake it once. A private snapshot tree needs no lock.
class cRoot : public cContainer {
public:
    cRoot();

    std::string fullName() const override;

    // Answers the mutex's result (kOk; kErrSystem when the mutex could not be made).
    int lock();
    int unlock();
    // Releases the lock before setting the event, so the woken daemon can take the lock at once;
    // answers the event's set() result.
    int unlockAndSignal();
    cEvent* changedEvent() { return &changed; }
    cMutex* mutex() { return &treeMutex; }

private:
    cMutex treeMutex{false};
    cEvent changed{false, false};
};

}  // namespace fulmora
