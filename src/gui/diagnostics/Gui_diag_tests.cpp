#include "gui/diagnostics/Gui_diag_tests.h"

#include "device/Dev_kl790s_ds.h"
#include "link/Dd_dev_daemon.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

// The first firmware that understands the capture command in controller.control.
constexpr unsigned kCaptureVersion = 10804;
constexpr unsigned char kKeptControlBit = 0x80;
constexpr unsigned char kCaptureCommand = 0x04;
constexpr std::uint32_t kAllInjectors = 0xFF;
constexpr std::int32_t kFuelGas = 2;
constexpr int kHighestCompensation = 10;

}  // namespace

// ---- element tests ----

bool cDiagElementTests::select(int id)
{
    const bool isNewChoice = id != selected;
    selected = isNewChoice ? id : kNoTest;
    return isNewChoice;
}

void cDiagElementTests::tick(cDevKL790s& device) const
{
    const cTreeEdit edit(device);
    unsigned char& stored = *device.diagn.tests.value();
    if (selected == kNoTest) {
        if (stored == kNoTest) return;
        stored = kNoTest;
        device.diagn.tests.setWriteRequest(kWindowRequest);
        return;
    }
    if (stored != static_cast<unsigned char>(selected))
        stored = stored == kNoTest ? static_cast<unsigned char>(selected) : kNoTest;
    device.diagn.tests.setWriteRequest(kWindowRequest);
}

// ---- injector masks ----

void cDiagInjectorControl::readEngineState(cDevKL790s& device)
{
    {
        const cTreeLock lock(device);
        curFuel = *device.display.currFuel.value();
        curRpm = *device.display.rpm.value();
    }
    engineRunning = curRpm > runRpmThreshold;
}

void cDiagInjectorControl::resetInjectorMasks()
{
    const bool isOnGas = engineRunning && curFuel == kFuelGas;
    gasTestMask = isOnGas ? kAllInjectors : 0;
    petTestMask = isOnGas ? 0 : kAllInjectors;
}

void cDiagInjectorControl::writeInjectorMasks(cDevKL790s& device) const
{
    const cTreeEdit edit(device);
    *device.config.injector.enableMaskOnPet.value() = static_cast<unsigned char>(petTestMask & 0xFF);
    device.config.injector.enableMaskOnPet.setWriteRequest(kWindowRequest);
    *device.config.injector.enableMaskOnGas.value() = static_cast<unsigned char>(gasTestMask & 0xFF);
    device.config.injector.enableMaskOnGas.setWriteRequest(kWindowRequest);
}

void cDiagInjectorControl::restart(cDevKL790s& device)
{
    readEngineState(device);
    resetInjectorMasks();
    writeInjectorMasks(device);
}

cDiagInjectorControl::sTick cDiagInjectorControl::tick(cDevKL790s& device)
{
    const std::int32_t fuelBefore = curFuel;
    const bool wasRunning = engineRunning;
    readEngineState(device);
    if (curFuel != fuelBefore || engineRunning != wasRunning) resetInjectorMasks();
    sTick result;
    result.engineStarted = engineRunning && !wasRunning;
    result.paintCaptions = engineRunning || wasRunning;
    writeInjectorMasks(device);
    return result;
}

void cDiagInjectorControl::toggleGasInjector(cDevKL790s& device, int bit)
{
    gasTestMask ^= 1u << (bit & 7);
    writeInjectorMasks(device);
}

void cDiagInjectorControl::togglePetrolInjector(cDevKL790s& device, int bit)
{
    petTestMask ^= 1u << (bit & 7);
    writeInjectorMasks(device);
}

// ---- capture, reset, terminal mode ----

bool requestInjectorCapture(cDevKL790s& device)
{
    const cTreeEdit edit(device);
    if (*device.controller.softwareVer.value() < kCaptureVersion) return false;
    if (device.controller.control.writeRequest() != 0) return false;
    unsigned char& control = *device.controller.control.value();
    control = static_cast<unsigned char>((control & kKeptControlBit) | kCaptureCommand);
    device.controller.control.setWriteRequest(kWindowRequest);
    return true;
}

void sendControllerCommand(cDevKL790s& device, unsigned char command)
{
    const cTreeEdit edit(device);
    *device.controller.command.value() = command;
    device.controller.command.setWriteRequest(kWindowRequest);
}

// ---- time compensation ----

int compensationOfItem(int item)
{
    return kHighestCompensation - item;
}

std::optional<int> itemOfCompensation(int value)
{
    if (value < -kHighestCompensation || value > kHighestCompensation) return std::nullopt;
    return kHighestCompensation - value;
}

tCompensationItems spreadLinkedItem(tCompensationItems items, const tCompensationLinks& links, int changed)
{
    if (changed < 0 || changed >= 8 || !links[changed]) return items;
    for (std::size_t box = 0; box < items.size(); ++box) {
        if (links[box]) items[box] = items[changed];
    }
    return items;
}

std::optional<int> linkSource(const tCompensationLinks& links, int clicked)
{
    for (int box = 7; box >= 0; --box) {
        if (box != clicked && links[box]) return box;
    }
    return std::nullopt;
}

void storeTimeCompensation(cDevKL790s& device, const tCompensationItems& items)
{
    const cTreeEdit edit(device);
    signed char* stored = device.config.injector.timeCompensation.items();
    for (std::size_t box = 0; box < items.size(); ++box) {
        if (items[box]) stored[box] = static_cast<signed char>(compensationOfItem(*items[box]));
    }
}

}  // namespace fulmora
