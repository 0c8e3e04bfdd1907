#include "runtime/Mt_daemon.h"

#include "runtime/Bs_result.h"
#include "runtime/Mt_stop.h"

namespace fulmora {

cDaemon::cDaemon()
{
    // A refused thread shows later as kErrArgument from resume() and stop().
    create(true);
}

cDaemon::~cDaemon()
{
    close();
}

void cDaemon::notify(int code, std::intptr_t value) { signal.emit(msgId, code, value); }

int cDaemon::run()
{
    int result;
    try {
        notify(dmStarted, 0);
        result = body();
    } catch (...) {
        result = kErrSystem;
    }
    finished.store(true);
    // A stop requested after the body had its result does not hide that result.
    if (!stopNoticed()) {
        try {
            notify(dmFinished, result);
        } catch (...) {
            result = kErrSystem;
        }
    }
    return result;
}

}  // namespace fulmora
