#include "app/App_wiring.h"

#include "link/Dd_dev_daemon.h"
#include "obd/Obd_amx_module.h"
#include "platform/Pf_program_folder.h"

namespace fulmora {

sAppWiring programWiring()
{
    sAppWiring wiring;
    wiring.createObdModule = [] { return new cObdModule(programFolder(), gAdapterEvent); };
    wiring.deleteObdModule = [](cObdModule* module) { delete module; };
    wiring.stopAndDeleteDevDaemon = [](cDevDaemon* daemon) { stopAndFree(daemon); };
    wiring.isDevDaemonReady = [](cDevDaemon* daemon) { return daemon->isReady(); };
    return wiring;
}

}  // namespace fulmora
