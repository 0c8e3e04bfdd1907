#pragma once

#include <functional>
#include <vector>

#include "app/App_globals.h"
#include "app/App_vis_daemon.h"

namespace fulmora {

class cElement;

// What the live-data daemon reads on every cycle: the display values, the raw gas level, the litres
// counter and the two advanced counters. They are the controller's own readings, so a settings load
// never takes them.
std::vector<cElement*> liveDataElements(cDevKL790s& device);

// The live-data daemon of the program (one instance, gVisDaemon). Each cycle is nine 10 ms sleeps
// on the program clock and one pass that, under the tree's lock, sets read request 1 on the
// liveDataElements, then unlocks and signals the tree and posts vdTick. The requests are placed
// whether or not a controller is connected; the device daemon clears them as it reads, and a
// request on an element the connected firmware lacks stays pending without effect. A stop request
// ends the loop within one sleep.
//
// The application object makes it suspended; the program entry connects the windows, gives it the
// message number 1 and resumes it.
class cDirectVisDaemon : public cVisDaemon {
public:
    static constexpr int kPassesPerCycle = 10;
    static constexpr int kPassSleepMs = 10;

    // The tree must outlive the daemon; isDevDaemonReady answers for gDevDaemon.
    cDirectVisDaemon(cDevKL790s& device, std::function<bool(cDevDaemon*)> isDevDaemonReady);
    ~cDirectVisDaemon() override;

    // gDevDaemon exists and has read the controller's configuration. Reads gDevDaemon, so it runs on
    // the user-interface thread, the only one that replaces it.
    bool isActive() override;

protected:
    int body() override;

private:
    void requestLiveValues();

    cDevKL790s& device;
    const std::function<bool(cDevDaemon*)> isDevDaemonReady;
};

}  // namespace fulmora
