#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>

#include "Drive_harness.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora::testing {

// The short-term trim in percent, k ticks into a run: a triangle of 8 ticks starting at its peak,
// so the first turn comes at k = 1 and every later one 4 ticks on: the stretch closing at k = 4j + 5
// holds the ticks 4j + 2 to 4j + 5.
inline float triangleTrim(long k)
{
    static constexpr float kWave[] = {0, 1, 2, 1, 0, -1, -2, -1};
    return kWave[(k + 2) % 8];
}

// A first-page procedure started by F7 on the drive window's logic, stepped by the scripted
// controller: steady driving at 2000 rpm and 60 °C, petrol and gas 5.5 ms, the short-term trim
// swinging by 2 % and "Don't use" chosen for the lambda probe. `edit` changes the frame of the run's
// k-th tick; `make` builds the procedure for both of the page's generations.
class DriveProcedureTest : public ::testing::Test {
protected:
    explicit DriveProcedureTest(unsigned firmware)
    {
        setActiveClock(&clock);
        {
            const cTreeLock lock(tree);
            *tree.calib.autoCalib.k.value() = 1234;
            *tree.calib.autoCalib.kB.value() = 900;
            *tree.calib.autoCalib.tau.value() = -250;
            *tree.calib.autoCalib.bMax.value() = 15000;
            *tree.config.engine.pdMax.value() = 1000;
            *tree.config.engine.pgNom.value() = 100;
        }
        script = std::make_unique<cDriveScript>(tree, clock, ecu, firmware);
        script->frames = [this](long n) { return frame(n - runStart); };
        const auto made = [this](cDriveForm& window) { return make(window); };
        form = std::make_unique<cRecordingDriveForm>(
            sDriveFormLinks{tree, ecu, [] { return true; }, [] { return true; }, made, made, {}});
        script->onVisTick = [this] { form->onVisTick(); };
        form->UseLambdaCBChange(1);
        script->tick();
        script->controller.writes.clear();
    }
    ~DriveProcedureTest() override
    {
        form.reset();
        setActiveClock(nullptr);
    }

    sDriveFrame frame(long k) const
    {
        sDriveFrame f;
        f.rpm = 2000;
        f.petInjUs = 5500;
        f.gasInjUs = 5500;
        f.reducerTemp = 60;
        f.gasPress = 100;
        f.shortTermTrim = triangleTrim(k);
        if (edit) edit(k, f);
        return f;
    }
    // Drops a running procedure without its finish and starts a new run with F7 on the first page.
    void start()
    {
        form->calib.reset();
        form->events.clear();
        form->stripScrolls = 0;
        runStart = script->controller.ticks();
        form->openMode(1);
        form->pressF7();
        ASSERT_TRUE(form->isRunning());
    }
    void run(int ticks)
    {
        for (int i = 0; i < ticks; ++i) script->tick();
    }
    // Stretches that yielded a point: each one redraws the bars and the K label.
    int accepted() const { return form->countEvents("fittedK("); }
    // Ticks 20 to 29 of a run are cut off by the gate, the trim going on where it stopped: the
    // charts stand still meanwhile and the stretch around the gap joins up, so 90 ticks give what
    // 80 give without a gap.
    void expectGateSkipsTicksWhole()
    {
        struct sCase {
            const char* name;
            std::function<void(sDriveFrame&)> cut;
        };
        const sCase cases[] = {
            {"disconnected", [](sDriveFrame& f) { f.connected = false; }},
            {"trims invalid", [](sDriveFrame& f) { f.trimsValid = false; }},
            {"short-term trim not a number", [](sDriveFrame& f) { f.shortTermTrim = std::nanf(""); }},
            {"long-term trim not a number", [](sDriveFrame& f) { f.longTermTrim = std::nanf(""); }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            edit = [&c](long k, sDriveFrame& f) {
                if (k >= 20 && k < 30) c.cut(f);
                if (k >= 30) f.shortTermTrim = triangleTrim(k - 10);
            };
            start();
            run(90);
            EXPECT_EQ(form->stripScrolls, 80);
            EXPECT_EQ(accepted(), 19);
        }
    }
    // One snapshot of the stretch of ticks 6 to 9 is changed; a rejected one costs that stretch's
    // point, so 40 ticks give 8 points instead of 9.
    struct sSnapshotCase {
        const char* name;
        std::function<void(sDriveFrame&)> change;
        bool rejects;
    };
    void expectOneSnapshotDecides(std::initializer_list<sSnapshotCase> cases)
    {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            edit = [&c](long k, sDriveFrame& f) {
                if (k == 9) c.change(f);
            };
            start();
            run(40);
            EXPECT_EQ(accepted(), c.rejects ? 8 : 9);
        }
    }
    template <typename T>
    T read(cVariable<T>& element)
    {
        const cTreeLock lock(tree);
        return *element.value();
    }
    template <typename P>
    P& procedure()
    {
        return dynamic_cast<P&>(*form->calib);
    }

    cFakeClock clock;
    cDevKL790s tree;
    cPetEcu ecu;
    std::function<std::unique_ptr<cDriveCalib>(cDriveForm&)> make;
    std::function<void(long, sDriveFrame&)> edit;
    std::unique_ptr<cDriveScript> script;
    std::unique_ptr<cRecordingDriveForm> form;
    long runStart = 0;
};

}  // namespace fulmora::testing
