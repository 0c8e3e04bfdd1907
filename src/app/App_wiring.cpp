#include "app/App_wiring.h"

#include "obd/Obd_amx_module.h"
#include "platform/Pf_program_folder.h"

namespace fulmora {

// The device daemon plugs in here when it exists.
sAppWiring programWiring()
{
    sAppWiring wiring;
    wiring.createObdModule = [] { return new cObdModule(programFolder(), nullptr); };
    wiring.deleteObdModule = [](cObdModule* module) { delete module; };
    return wiring;
}

}  // namespace fulmora
