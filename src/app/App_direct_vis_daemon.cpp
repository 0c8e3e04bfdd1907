#include "app/App_direct_vis_daemon.h"

#include "device/Dev_kl790s_ds.h"
#include "link/Dd_dev_daemon.h"
#include "runtime/Mt_clock.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

std::vector<cElement*> liveDataElements(cDevKL790s& device)
{
    return {&device.display, &device.config.gasLevelSensor.rawGasLevel, &device.config.gasLevelSensor.litersCntr,
            &device.calib.advanced.counter1, &device.calib.advanced.counter2};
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
    cTreeEdit edit(device);
    for (cElement* element : liveDataElements(device)) element->setReadRequest(kWindowRequest);
}

}  // namespace fulmora
