#include "tree/Ds_root.h"

namespace fulmora {

cRoot::cRoot() : cContainer("", nullptr) {}

std::string cRoot::fullName() const { return {}; }

int cRoot::lock() { return treeMutex.lock(-1); }

int cRoot::unlock() { return treeMutex.unlock(); }

int cRoot::unlockAndSignal()
{
    treeMutex.unlock();
    return changed.set();
}

}  // namespace fulmora
