#pragma once

#include <memory>

#include "runtime/Bs_object.h"

namespace fulmora {

// A recursive mutex with timed locks. lock() answers 0 when acquired, also when the previous owner's
// thread ended while holding it (the caller then owns it, so a thread that died holding the tree's
// lock cannot block the tree for ever); kErrTimeout; kErrSystem on failure or when no mutex exists.
// unlock() answers nonzero when done and 0 when the calling thread is not the owner.
class cMutex : public cObject {
public:
    cMutex();
    explicit cMutex(bool initialOwner);
    ~cMutex() override;

    int create(bool initialOwner);
    void close();
    int lock(int timeoutMs);
    int unlock();
    bool hasHandle() const { return handle != nullptr; }

    struct sHandle;

private:
    // Shared with the owner thread's list of held mutexes, which frees them when that thread ends.
    std::shared_ptr<sHandle> handle;
};

}  // namespace fulmora
