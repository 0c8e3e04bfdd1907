#pragma once

namespace fulmora {

class cDevKL790s;

// The fuel switch console's push button, as every screen that pictures the console offers it. From
// firmware 10600 on it asks the controller to switch fuel: controller.control keeps bit 7, clears
// the other request bits and sets bit 0, with the write request 1; the new fuel state comes back
// in display.currFuel with the live values. Older firmware has no request bit, so the button steps
// display.currFuel through automatic, gas, petrol (1, 2, 3) and leaves any other value alone; the
// daemon's write pass finds the changed value and writes it. Either way the tree is released with
// its change signal, so the device daemon wakes at once. Takes the tree's lock; UI thread.
void pressConsoleButton(cDevKL790s& device);

// F12 on the configuration window and the debug panel: the same request, but only from firmware
// above 10600; older controllers get nothing. Takes the tree's lock; UI thread.
void pressFuelSwitchKey(cDevKL790s& device);

// The fuel-switch request alone: bit 0 of controller.control set, bit 7 kept, the bits between
// cleared, marked for writing. The caller holds the tree's lock and releases it with the signal
// that wakes the device daemon.
void requestFuelSwitch(cDevKL790s& device);

}  // namespace fulmora
