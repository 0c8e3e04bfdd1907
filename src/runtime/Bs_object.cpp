#include "runtime/Bs_object.h"

#include <atomic>

namespace fulmora {

namespace {
std::atomic<int> refusals{0};
}

void refuseNextCreations(int count) { refusals.store(count); }

bool creationRefused()
{
    int left = refusals.load();
    while (left > 0) {
        if (refusals.compare_exchange_weak(left, left - 1)) return true;
    }
    return false;
}

}  // namespace fulmora
