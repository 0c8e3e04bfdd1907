#include "runtime/Mt_mutex_lock.h"

namespace fulmora {

cMutexLock::cMutexLock(cMutex* mutex, int timeoutMs) : mutex(mutex), taken(mutex->lock(timeoutMs)) {}

cMutexLock::~cMutexLock()
{
    if (isHeld()) mutex->unlock();
}

}  // namespace fulmora
