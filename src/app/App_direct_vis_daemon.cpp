#include "app/App_direct_vis_daemon.h"

#include "device/Dev_kl790s_ds.h"
#include "runtime/Mt_clock.h"
#include "runtime/Mt_mutex_lock.h"

namespace fulmora {

namespace {
constexpr int kLiveReadRequest = 1;
}

cDirectVisDaemon::cDirectVisDaemon(cDevKL790s& device, std::function<bool(cDevDaemon*)> isDevDaemonReady)
    : device(device), isDevDaemonReady(std::move(isDevDaemonReady))
{
}

cDirectVisDaemon::~cDirectVisDaemon() { close(); }

bool cDirectVisDaemon::isActive() { return gDevDaemon && isDevDaemonReady && isDevDaemonReady(gDevDaemon); }

int cDirectVisDaemon::body()
{
    int pass = 0;
    while (!stopRequested()) {
        pass = (pass + 1) % kPassesPerCycle;
        if (pass != 0) {
            sleepMs(kPassSleepMs);
            continue;
        }
        requestLiveValues();
        notify(vdTick, 0);
    }
    return 0;
}

void cDirectVisDaemon::requestLiveValues()
{
    cMutexLock guard(device.mutex());
    device.display.setReadRequest(kLiveReadRequest);
    device.config.gasLevelSensor.rawGasLevel.setReadRequest(kLiveReadRequest);
    device.config.gasLevelSensor.litersCntr.setReadRequest(kLiveReadRequest);
    device.calib.advanced.counter1.setReadRequest(kLiveReadRequest);
    device.calib.advanced.counter2.setReadRequest(kLiveReadRequest);
    // One operation releases the lock and wakes the device daemon, which then takes the lock at once.
    guard.markReleased();
    device.unlockAndSignal();
}

}  // namespace fulmora
