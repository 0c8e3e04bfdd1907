#pragma once

#include "runtime/Mt_daemon.h"

namespace fulmora {

// The live-data daemon's own notification (posted as WM_VIS_DAEMON, value 0): the live parts of the
// tree were marked for reading and the device daemon woken. A window refreshes its live view from the
// tree on it, and only while isActive() answers true.
constexpr int vdTick = 2;

// The program's clock for live values: about ten times a second it asks the device daemon for the
// live values and tells the listening windows to refresh. It never waits for the device daemon, so
// a window sees the values of the latest completed read.
class cVisDaemon : public cDaemon {
public:
    // Whether a controller's configuration has been read, so the live values in the tree are its
    // own. User-interface thread only.
    virtual bool isActive() = 0;
};

}  // namespace fulmora
