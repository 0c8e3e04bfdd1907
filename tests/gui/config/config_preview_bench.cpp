// Times the configuration window's live preview and the gas-injector window's refresh on a filled
// tree, offscreen, and compares them with their periods (the 100 ms live-data tick, the 200 ms poll)
// and the preview's tree-lock hold with one bare copy of the tree (the floor). Run by
// scripts/bench-config-preview; not a test.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>

#include "app/App_globals.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/config/Gui_config.h"
#include "gui/config/Gui_gas_inj_config.h"
#include "obd/Obd_petrol_ecu.h"
#include "tree/Ds_tree_lock.h"

using namespace fulmora;

namespace {

constexpr int kRuns = 1000;
constexpr double kPreviewPeriodUs = 100000;
constexpr double kPollPeriodUs = 200000;

template <typename tAction>
double medianUs(tAction&& action)
{
    std::vector<double> times;
    times.reserve(kRuns);
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        action();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    return times[kRuns / 2];
}

void fillTree(cDevKL790s& device)
{
    *device.controller.softwareVer.value() = 1220300;
    auto& display = device.display;
    *display.rpm.value() = 2450;
    *display.petInjTime.value() = 4200;
    *display.gasInjTime.value() = 5100;
    *display.lambda.value() = 120;
    *display.gasPress.value() = 110;
    *display.map.value() = 40;
    *display.tps.value() = 60;
    *display.reducerTemp.value() = 55;
    *display.status1.value() = 1;
    *display.gasLevel.value() = 4;
    *display.currFuel.value() = 1;
    *device.config.pressSensor.sensorType.value() = 1;
    *device.config.gasLevelSensor.rawGasLevel.value() = 140;
    *device.config.injector.enableMaskOnGas.value() = 0x0F;
    *device.config.injector.enableMaskOnPet.value() = 0x0F;
    for (int channel = 0; channel < 8; ++channel) device.config.injector.timeCompensation.items()[channel] = channel * 3;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cDevKL790s device;
    cFulmora capabilities;
    cPetEcu ecu;
    fillTree(device);
    ecu.setShortTermTrim(2.5f);
    ecu.setShortTermTrimValid(true);
    ecu.setO2Voltage2(0.7f);
    ecu.setO2Voltage2Valid(true);
    gDevice = &device;
    gCapabilities = &capabilities;
    gPetEcu = &ecu;

    auto* config = new TConfigForm;
    config->show();
    auto* gasInj = new TGasInjConfigForm;
    gasInj->FormCreate();

    const double preview = medianUs([&] { config->refreshPreview(); });
    // The preview's snapshot (snapshotOf) holds the lock for the copy alone: that section against
    // the bare copy.
    cDevKL790s snapshot;
    const double lockHold = medianUs([&] {
        const cTreeLock lock(device);
        snapshot.copyFrom(device);
    });
    const double floor = medianUs([&] { snapshot.copyFrom(device); });
    const double gasInjRefresh = medianUs([&] { gasInj->FormShow(); });

    std::printf("preview refresh    %8.1f us  %.4f of the 100 ms tick (target < 0.1)\n", preview,
                preview / kPreviewPeriodUs);
    std::printf("tree lock hold     %8.1f us  %.2f x the floor (target <= 1.5)\n", lockHold, lockHold / floor);
    std::printf("bare tree copy     %8.1f us  (the floor)\n", floor);
    std::printf("gas-injector refresh %6.1f us  %.4f of the 200 ms poll (target < 0.1)\n", gasInjRefresh,
                gasInjRefresh / kPollPeriodUs);

    delete gasInj;
    delete config;
    gDevice = nullptr;
    gCapabilities = nullptr;
    gPetEcu = nullptr;
    return 0;
}
