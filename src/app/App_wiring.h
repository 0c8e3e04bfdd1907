#pragma once

#include <functional>

#include "app/App_globals.h"

namespace fulmora {

// What the application object needs of the device daemon and of the vendor library binding. They
// are reached only through these calls, so the object's start-up and shut-down order can be run with
// stand-ins, and so the two classes are named in one place. An empty call counts as "not there":
// no module is made, no daemon answers ready.
struct sAppWiring {
    // A new, unloaded binding of the vendor OBD library.
    std::function<cObdModule*()> createObdModule;
    // Deletes the binding, which unloads the library.
    std::function<void(cObdModule*)> deleteObdModule;
    // Stops and frees the daemon (stopAndFree) with its map, protocol stack and port.
    std::function<void(cDevDaemon*)> stopAndDeleteDevDaemon;
    // Whether the daemon has read the controller's configuration; false when its hand-over mutex is
    // not had within 100 ms.
    std::function<bool(cDevDaemon*)> isDevDaemonReady;
};

// The program's own wiring to the real classes.
sAppWiring programWiring();

}  // namespace fulmora
