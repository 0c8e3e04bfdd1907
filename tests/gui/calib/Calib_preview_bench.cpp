// Cost of the calibration screen's two tree readers on the UI thread: one live preview (run on
// every live-data tick) and one whole-screen refresh, each with the time the shared tree stays
// locked for its copy (the same whole-tree copy in both), as fractions of the 100 ms live-data tick. The screen is
// built offscreen and shown on a tree filled for a current controller. A program, not a test: it prints figures.
//
//     calib_preview_bench [runs, default 200]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>

#include "app/App_globals.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib.h"
#include "obd/Obd_petrol_ecu.h"
#include "tree/Ds_tree_lock.h"

using namespace fulmora;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kTickMs = 100.0;

double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void fill(cDevKL790s& tree)
{
    *tree.controller.softwareVer.value() = 1220300;
    *tree.controller.hardwareVer.value() = 3;
    *tree.calib.autoCalib.k.value() = 1234;
    *tree.calib.changeOver.rpmCutOff.value() = 6500;
    *tree.calib.changeOver.petToGasDelay.value() = 2000;
    *tree.calib.advanced.mode.value() = 2;
    for (int cell = 0; cell < 90; ++cell) tree.calib.userMap.items()[cell] = static_cast<unsigned char>(80 + cell);
    *tree.display.rpm.value() = 2500;
    *tree.display.petInjTime.value() = 3200;
    *tree.display.gasInjTime.value() = 4100;
    *tree.display.currFuel.value() = 2;
    *tree.display.gasLevel.value() = 3;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    cDevKL790s device;
    cPetEcu petEcu;
    cFulmora capabilities;
    fill(device);
    capabilities.update(1220300, 0x04, 0, 3);
    gDevice = &device;
    gPetEcu = &petEcu;
    gCapabilities = &capabilities;

    auto form = std::make_unique<TCalibForm>();
    form->FormCreate();
    form->show();
    QApplication::processEvents();

    int rpm = 0;
    const double preview = medianMs(runs, [&] {
        // A new row every tick, so the line map repaints as it does while the engine moves.
        *device.display.petInjTime.value() = static_cast<unsigned short>(1000 * (1 + rpm++ % 14));
        form->updatePreview();
    });
    const double refresh = medianMs(runs, [&] { form->updateForm(); });
    // Both readers hold the tree's lock for exactly one whole-tree copy into a copy made beforehand:
    // that step, timed alone.
    std::vector<double> holds;
    for (int run = 0; run < runs; ++run) {
        auto copy = std::make_unique<cDevKL790s>();
        const Clock::time_point start = Clock::now();
        {
            const cTreeLock lock(device);
            copy->copyFrom(device);
        }
        holds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(holds.begin(), holds.end());
    const double lockHold = holds[holds.size() / 2];

    std::printf("calibration screen, medians of %d runs, as fractions of the %.0f ms live-data tick\n", runs, kTickMs);
    std::printf("  updatePreview  %8.3f ms  %.4f of a tick; tree lock held %.3f ms  %.4f\n", preview, preview / kTickMs,
                lockHold, lockHold / kTickMs);
    std::printf("  updateForm     %8.3f ms  %.4f of a tick; tree lock held %.3f ms  %.4f\n", refresh, refresh / kTickMs,
                lockHold, lockHold / kTickMs);
    form.reset();
    gDevice = nullptr;
    gPetEcu = nullptr;
    gCapabilities = nullptr;
    return 0;
}
