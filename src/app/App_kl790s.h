#pragma once

#include <filesystem>

#include "app/App_app.h"
#include "app/App_wiring.h"

namespace fulmora {

class cDevKL790s;

// The program's application object (one instance, gApp). init() makes the shared objects in this
// order: the settings file "Fulmora.ini" in the program's folder (read on first use), the vendor
// library binding (unloaded), the parameter tree with its start-up defaults, the capability object,
// the petrol-ECU values and the live-data daemon (suspended, no window, no message number: the
// program entry connects and starts it).
//
// shutdown() ends the workers one after the other, each given kWorkerStopMs: the OBD worker, the
// live-data daemon, the device daemon; only then does it delete what they used (capability object,
// tree, petrol-ECU values, library binding) and finally flushes and closes the settings file. Each
// step runs only for a pointer that is set and empties it, so a second run, as from the destructor,
// finds nothing to do. A worker that outlives its 200 ms is not killed: its deletion joins it first.
//
// User-interface thread only.
class cKL790sApp : public cApp {
public:
    explicit cKL790sApp(sAppWiring wiring = programWiring());
    // Tests: the single-instance name lives in `singleInstanceFolder`.
    cKL790sApp(std::filesystem::path singleInstanceFolder, sAppWiring wiring);
    ~cKL790sApp() override;

    int init() override;
    int shutdown() override;
    // Writes the start-up defaults into gDevice; see applyDeviceDefaults.
    void setDeviceDefaults();

private:
    void stopWorkers();
    void deleteSharedObjects();
    int closeIniFile();

    sAppWiring wiring;
};

// What the screens show until a controller has been read: raw values written straight into the
// variables, without the tree's lock and without write requests (no worker exists yet). Every other
// variable keeps the zero it was made with. The next configuration read replaces them all.
void applyDeviceDefaults(cDevKL790s& device);

}  // namespace fulmora
