#pragma once

#include "runtime/Bs_result.h"
#include "tree/Ds_root.h"

namespace fulmora {

// The shared tree's lock for a scope, for reading or copying: taken without a time-out, released
// with a plain unlock.
class cTreeLock {
public:
    explicit cTreeLock(cRoot& root) : root(root), taken(root.lock()) {}
    ~cTreeLock()
    {
        if (taken == kOk) root.unlock();
    }
    cTreeLock(const cTreeLock&) = delete;
    cTreeLock& operator=(const cTreeLock&) = delete;

    bool isHeld() const { return taken == kOk; }
    int result() const { return taken; }

private:
    cRoot& root;
    int taken;
};

// The shared tree's lock for a scope that changes values or places requests: released with the
// signal that wakes the device daemon, so the daemon sees the change at its next pass.
class cTreeEdit {
public:
    explicit cTreeEdit(cRoot& root) : root(root), taken(root.lock()) {}
    ~cTreeEdit()
    {
        if (taken == kOk) root.unlockAndSignal();
    }
    cTreeEdit(const cTreeEdit&) = delete;
    cTreeEdit& operator=(const cTreeEdit&) = delete;

    bool isHeld() const { return taken == kOk; }

private:
    cRoot& root;
    int taken;
};

}  // namespace fulmora
