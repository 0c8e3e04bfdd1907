#pragma once

#include <atomic>

namespace fulmora {

class cDevDaemon;
class cDevKL790s;
class cDirectVisDaemon;
class cEvent;
class cFulmora;
class cIniFile;
class cKL790sApp;
class cObdDaemon;
class cObdModule;

// The program-wide shared objects. They are read and replaced on the user-interface thread only; a
// worker receives what it uses through its constructor. All start empty, and every deleter sets its
// pointer back to empty. The petrol-ECU values (gPetEcu) are declared with their class in obd.
//
// Made by the program entry:                  gAdapterEvent, gApp
// Made by cKL790sApp::init, in this order:    gIniFile, gObdModule, gDevice, gCapabilities, gPetEcu,
//                                             gVisDaemon (deleted by cKL790sApp::shutdown);
//                                             gObdModule is defined with its class in obd
// Come and go with each connection attempt:   gDevDaemon
// Come and go with each OBD adapter start:    gObdDaemon
// The program's start-up event: unnamed, manual-reset, made non-signalled before anything else and
// handed to the vendor library binding, which resets it before every load. Closed after the message
// loop; the object itself is deleted only after the application object, so the binding never holds
// a dangling pointer.
extern cEvent* gAdapterEvent;
extern cKL790sApp* gApp;
extern cIniFile* gIniFile;
extern cObdModule* gObdModule;
extern cDevKL790s* gDevice;
extern cFulmora* gCapabilities;
extern cDirectVisDaemon* gVisDaemon;
extern cDevDaemon* gDevDaemon;
extern cObdDaemon* gObdDaemon;

// Set by the program entry once every window exists; until then a language change does nothing.
extern bool gFormsCreated;

// True while the chosen OBD adapter is the Bluetooth type, whose worker talks through the options
// page's port component. Written by the OBD adapter start, read by the options page.
extern std::atomic<bool> gObdBluetooth;

}  // namespace fulmora
