#include "device/Dev_console.h"

#include "device/Dev_kl790s_ds.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

constexpr unsigned kFirstFuelRequestVersion = 10600;
// The fuel-switch key asks only above this version.
constexpr unsigned kFuelSwitchKeyVersion = 10600;
constexpr unsigned char kKeptControlBits = 0x80;
constexpr unsigned char kFuelSwitchRequest = 0x01;
constexpr unsigned char kFuelAutomatic = 1;
constexpr unsigned char kFuelPetrol = 3;

}  // namespace

void requestFuelSwitch(cDevKL790s& device)
{
    unsigned char& control = *device.controller.control.value();
    control = static_cast<unsigned char>((control & kKeptControlBits) | kFuelSwitchRequest);
    device.controller.control.setWriteRequest(1);
}

void pressFuelSwitchKey(cDevKL790s& device)
{
    const cTreeEdit edit(device);
    if (*device.controller.softwareVer.value() > kFuelSwitchKeyVersion) requestFuelSwitch(device);
}

void pressConsoleButton(cDevKL790s& device)
{
    const cTreeEdit edit(device);
    if (*device.controller.softwareVer.value() >= kFirstFuelRequestVersion) {
        requestFuelSwitch(device);
        return;
    }
    unsigned char& fuel = *device.display.currFuel.value();
    if (fuel >= kFuelAutomatic && fuel <= kFuelPetrol) {
        fuel = fuel == kFuelPetrol ? kFuelAutomatic : static_cast<unsigned char>(fuel + 1);
    }
}

}  // namespace fulmora
