#include "runtime/Mt_mutex_lock.h"

namespace fulmora {

cMutexLock::cMutexLock(cMutex* mutex) : mutex(mutex) { mutex->lock(-1); }

cMutexLock::~cMutexLock()
{
    if (!released) mutex->unlock();
}

}  // namespace fulmora
