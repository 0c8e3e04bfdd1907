#include "app/App_globals.h"

namespace fulmora {

cEvent* gAdapterEvent = nullptr;
cKL790sApp* gApp = nullptr;
cIniFile* gIniFile = nullptr;
cDevKL790s* gDevice = nullptr;
cFulmora* gCapabilities = nullptr;
cDirectVisDaemon* gVisDaemon = nullptr;
cDevDaemon* gDevDaemon = nullptr;
cObdDaemon* gObdDaemon = nullptr;
bool gFormsCreated = false;
std::atomic<bool> gObdBluetooth{false};

}  // namespace fulmora
