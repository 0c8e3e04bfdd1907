// The current-generation idle procedure stepped by the scripted controller on a fake clock: the
// whole run with its post-calibration, the factor steps and cycle resets, the last slot of the phase
// row, the emulated gas-pressure sensor, and stop. The arithmetic alone is pinned in
// Calib_idle_snapshot_test.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Idle_harness.h"
#include "calib/Calib_idle_behemoth.h"
#include "device/Dev_console.h"
#include "obd/Obd_petrol_ecu.h"
#include "tree/Ds_tree_lock.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

constexpr unsigned kFirmware = 1220300;
constexpr int kPetrol = 3;
constexpr int kGas = 2;
// Generous bounds in 100 ms ticks: a whole calibration at idle takes about two minutes.
constexpr int kPhaseTicks = 600;
constexpr int kRunTicks = 6000;

class IdleCalibRun : public ::testing::Test {
protected:
    IdleCalibRun()
    {
        setActiveClock(&clock);
        *tree.controller.hardwareVer.value() = 3;
        *tree.config.engine.cylCount.value() = 4;
        *tree.config.pressSensor.sensorType.value() = 1;
        *tree.calib.autoCalib.k.value() = 1000;
        *tree.calib.autoCalib.bMax.value() = 15000;
        *tree.display.currFuel.value() = kPetrol;
    }
    ~IdleCalibRun() override { setActiveClock(nullptr); }

    // The controller's image is taken from the tree as the test set it up.
    cScriptedController& controller()
    {
        if (!scripted) {
            scripted = std::make_unique<cScriptedController>(tree, clock, kFirmware);
            scripted->plant.petrolUs = 4000;
            scripted->onRead = [this](const cElement* element) { onRead(element); };
            scripted->onFuelTimer = [this]() { onFuelTimer(); };
        }
        return *scripted;
    }

    void start()
    {
        controller();
        calib = std::make_unique<cBehemothIdleCalib>(view, tree, petEcu, std::ref(rail));
        procedure = calib.get();
        calib->start();
    }

    // As the window: step on every read, delete the procedure after the step that finished it.
    void onRead(const cElement* element)
    {
        if (!calib) return;
        calib->onElementUpdated(element);
        if (calib->isFinished()) calib.reset();
    }

    void onFuelTimer()
    {
        if (!calib || !view.fuelTimerEnabled || calib->fuelStateReached()) return;
        const cTreeEdit edit(tree);
        requestFuelSwitch(tree);
    }

    int state() const { return calib ? calib->state() : -1; }
    bool runUntilState(int wanted, int maxTicks = kPhaseTicks)
    {
        return controller().runUntil([&] { return state() == wanted; }, maxTicks);
    }
    bool runUntil(const std::function<bool()>& done, int maxTicks = kPhaseTicks)
    {
        return controller().runUntil(done, maxTicks);
    }
    std::vector<unsigned> writtenValues(const cElement& element)
    {
        std::vector<unsigned> values;
        for (const auto& w : controller().writesOf(element)) values.push_back(w.value());
        return values;
    }
    unsigned currFuel()
    {
        const cTreeLock lock(tree);
        return *tree.display.currFuel.value();
    }

    cFakeClock clock{1'000'000};
    cDevKL790s tree;
    cPetEcu petEcu;
    cRecordingIdleView view;
    cFakeRailHandler rail{tree};
    std::unique_ptr<cScriptedController> scripted;
    std::unique_ptr<cBehemothIdleCalib> calib;
    cBehemothIdleCalib* procedure = nullptr;  // for identity only once deleted
};

TEST_F(IdleCalibRun, StartShowsTheRunAndRewritesTheRail)
{
    controller().plant.rpm = 1000;
    controller().tick();
    start();
    EXPECT_EQ(view.startCaption, "F7 Stop");
    EXPECT_EQ(view.startFace, (sRgb{255, 255, 0}));
    EXPECT_EQ(view.infoText, "Do not move the throttle pedal");
    EXPECT_EQ(view.statusText, "Waiting for a point...");
    EXPECT_TRUE(view.fuelTimerEnabled);
    EXPECT_TRUE(view.currentPageShown);
    EXPECT_EQ(view.dotColor, (sRgb{255, 0, 0}));
    EXPECT_EQ(view.factorText, "1.00");
    EXPECT_EQ(view.petrolFactorText, "1.00");
    EXPECT_EQ(rail.calls, 1);
    EXPECT_FALSE(calib->isFinished());
    EXPECT_EQ(calib->measuringWindowMs(), 4416u);
    EXPECT_EQ(calib->factor(), 1.0f);

    // Only reads of the display container step the procedure.
    calib->onElementUpdated(&tree.config.gasLevelSensor.rawGasLevel);
    calib->onElementUpdated(nullptr);
    EXPECT_EQ(calib->state(), 1);
    calib->onElementUpdated(&tree.display);
    EXPECT_EQ(calib->state(), 2);
}

// The run of the notes: g 4.0 ms at 800 rpm, factor 1.000 against a true 1.1, sensor type 1.
TEST_F(IdleCalibRun, FullRunFindsTheFactorAndPostCalibrates)
{
    controller().plant.kTrue = 1.1;
    start();

    ASSERT_TRUE(runUntilState(5, kRunTicks));
    EXPECT_EQ(view.gasLabels(), (std::vector<std::string>{"10%", "0%", "0%", "0%", "0%"}));
    EXPECT_EQ(view.slots[0].label, "4.00");
    EXPECT_EQ(view.slots[0].labelTop, 40 + 136 - 8);
    EXPECT_EQ(view.slots[1].labelTop, 100);  // 4.4 ms a quarter from the top of 3.2..4.8
    EXPECT_EQ(view.slots[5].color, (sRgb{0, 255, 0}));
    // The step of +10 % goes out as a changed value (1.099 or 1.100 by the float means), the
    // final factor from the four newest pairs with its own request.
    controller().tick();
    const auto kWrites = writtenValues(tree.calib.autoCalib.k);
    ASSERT_GE(kWrites.size(), 2u);
    EXPECT_NEAR(kWrites.front(), 1100, 1);
    EXPECT_EQ(kWrites.back(), 1100u);
    EXPECT_EQ(controller().writes.back().element, &tree.calib.autoCalib.k);
    EXPECT_EQ(view.factorText, "1.10");
    EXPECT_EQ(view.infoText, "Calibration accomplished");
    EXPECT_EQ(view.stage, eIdleStage::postCalibration);
    EXPECT_TRUE(view.okShown);
    EXPECT_EQ(currFuel(), static_cast<unsigned>(kGas));

    // Waiting for the fitter's OK takes no measurement.
    controller().runUntil([] { return false; }, 50);
    EXPECT_EQ(state(), 5);
    calib->confirm();
    EXPECT_FALSE(view.okShown);
    ASSERT_TRUE(runUntil([&] { return !calib; }, kPhaseTicks));

    EXPECT_EQ(view.idleInfoText, "Please wait...");
    EXPECT_EQ(view.postProgressShown, true);
    EXPECT_EQ(view.stage, eIdleStage::calibration);
    controller().tick();  // the last write pass
    EXPECT_EQ(writtenValues(tree.calib.autoCalib.bMax), (std::vector<unsigned>{15500}));
    EXPECT_EQ(writtenValues(tree.config.engine.pgNom), (std::vector<unsigned>{123}));
    const auto tables = controller().writesOf(tree.calib.changeOver.pressOffTab);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].bytes,
              (std::vector<std::uint8_t>{0, 0, 0, 0, 10, 10, 10, 10, 10, 15, 21, 28, 34, 41, 47}));
    EXPECT_EQ(rail.calls, 2);
    EXPECT_EQ(currFuel(), static_cast<unsigned>(kPetrol));
    EXPECT_EQ(view.startCaption, "F7 Start");
    EXPECT_FALSE(view.fuelTimerEnabled);

    // The masks went out for each fuel and are left on petrol's, not restored.
    const auto petMasks = writtenValues(tree.config.injector.enableMaskOnPet);
    const auto gasMasks = writtenValues(tree.config.injector.enableMaskOnGas);
    ASSERT_FALSE(petMasks.empty());
    EXPECT_NE(std::find(petMasks.begin(), petMasks.end(), 0x00u), petMasks.end());
    EXPECT_EQ(petMasks.back(), 0xFFu);
    EXPECT_EQ(gasMasks.back(), 0x00u);
}

TEST_F(IdleCalibRun, EmulatedGasPressureSensorSkipsThePostCalibration)
{
    *tree.config.engine.sensorEmulation.value() = 0x08;
    controller().plant.kTrue = 1.1;
    start();
    ASSERT_TRUE(runUntil([&] { return !calib; }, kRunTicks));
    controller().tick();
    EXPECT_EQ(view.countEvents("stage(post)"), 0);
    EXPECT_EQ(view.infoText, "Press Start to begin.");
    EXPECT_EQ(writtenValues(tree.calib.autoCalib.k).back(), 1100u);
    EXPECT_TRUE(controller().writesOf(tree.calib.autoCalib.bMax).empty());
    EXPECT_TRUE(controller().writesOf(tree.config.engine.pgNom).empty());
    EXPECT_EQ(rail.calls, 1);
    EXPECT_EQ(currFuel(), static_cast<unsigned>(kPetrol));
}

// The first gas phase against g 5.0 ms: outside ±20 % the factor moves by a fifth and the cycle
// begins again; inside it the phase is accepted and the factor moves by d.
TEST_F(IdleCalibRun, FirstGasPhaseStepsTheFactor)
{
    struct {
        const char* what;
        unsigned kStart;
        double onGasUs;
        std::vector<unsigned> kWrites;
        std::string label;  // empty: the cycle was reset
        std::string shownK;
    } const cases[] = {
        {"exactly +20 % raises by 20 %", 1000, 6000, {1200}, "", "1.20"},
        {"exactly -20 % lowers by 20 %", 1000, 4000, {800}, "", "0.80"},
        {"+19 % is accepted", 1000, 5953, {1190}, "19%", "1.19"},
        {"a step to 2.0 or more is not written", 1900, 5750, {}, "15%", "1.90"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view = cRecordingIdleView{};
        {
            const cTreeLock lock(tree);
            *tree.calib.autoCalib.k.value() = static_cast<unsigned short>(c.kStart);
            *tree.display.currFuel.value() = kPetrol;
        }
        scripted.reset();
        controller().plant.petrolUs = 5000;
        controller().plant.onGasUs = [&](double, int) { return c.onGasUs; };
        start();
        ASSERT_TRUE(runUntilState(4));
        const auto labelsBefore = view.countEvents("label(");
        ASSERT_TRUE(runUntil([&] { return view.countEvents("label(") > labelsBefore || state() != 4; }));
        controller().tick();  // the write pass after the step
        EXPECT_EQ(writtenValues(tree.calib.autoCalib.k), c.kWrites);
        EXPECT_EQ(view.factorText, c.shownK);
        if (c.label.empty()) {
            EXPECT_EQ(state(), 1);
            EXPECT_TRUE(view.gasLabels().empty());
            EXPECT_EQ(view.petrolFactorText, c.shownK);
        } else {
            EXPECT_EQ(view.gasLabels(), std::vector<std::string>{c.label});
            EXPECT_EQ(state(), 4);
        }
        calib->stop();
        calib.reset();
    }
}

TEST_F(IdleCalibRun, FourPhasesWithinEightPercentFinish)
{
    struct {
        const char* what;
        std::vector<double> deviations;
        bool finishedAfterFour;
    } const cases[] = {
        {"sum 0.079", {0.02, -0.02, 0.02, 0.019, 0.0}, true},
        {"sum 0.081", {0.02, -0.02, 0.02, 0.021, 0.0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view = cRecordingIdleView{};
        scripted.reset();
        controller().plant.onGasUs = [&](double, int) {
            const std::size_t accepted = view.gasLabels().size();
            return 4000 * (1 + c.deviations.at(std::min(accepted, c.deviations.size() - 1)));
        };
        start();
        ASSERT_TRUE(runUntil([&] { return view.gasLabels().size() == 4; }, kRunTicks));
        EXPECT_EQ(state() == 5, c.finishedAfterFour);
        if (!c.finishedAfterFour) {
            ASSERT_TRUE(runUntilState(5));
            EXPECT_EQ(view.gasLabels().size(), 5u);
        }
        calib->stop();
        calib.reset();
    }
}

TEST_F(IdleCalibRun, AcceptedPhaseInTheLastSlotFinishes)
{
    // ±5 % in turn never converges; the phase row has ten gas slots.
    controller().plant.onGasUs = [](double k, int) { return 4000 * (k > 1.0 ? 0.95 : 1.05); };
    start();
    ASSERT_TRUE(runUntilState(5, kRunTicks));
    EXPECT_EQ(view.gasLabels(), std::vector<std::string>(10, "5%"));
    EXPECT_EQ(view.infoText, "Calibration accomplished");
    // The final factor comes from the four newest pairs, written with its own request.
    controller().tick();
    EXPECT_EQ(controller().writes.back().element, &tree.calib.autoCalib.k);
    EXPECT_NEAR(controller().writes.back().value(), 1000, 30);
}

TEST_F(IdleCalibRun, LosingGasResetsTheCycle)
{
    controller().plant.kTrue = 1.1;
    start();
    ASSERT_TRUE(runUntil([&] { return view.gasLabels().size() == 1; }, kRunTicks));
    {
        const cTreeLock lock(tree);
        *tree.display.currFuel.value() = kPetrol;  // the controller changed over by itself
    }
    controller().tick();
    EXPECT_EQ(state(), 1);
    EXPECT_TRUE(view.gasLabels().empty());
    EXPECT_FALSE(view.slots[0].labelShown);
    EXPECT_EQ(view.slots[1].height, 0);
    ASSERT_TRUE(runUntil([&] { return view.slots[0].labelShown; }));  // petrol again, in slot 0
}

TEST_F(IdleCalibRun, UnstableGasPhaseMeasuresPetrolAgainInItsSlot)
{
    controller().plant.kTrue = 1.1;
    start();
    ASSERT_TRUE(runUntil([&] { return view.gasLabels().size() == 1; }, kRunTicks));
    controller().plant.rpm = 0;  // one stalled sample
    controller().tick();
    controller().plant.rpm = 800;
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(view.gasLabels(), std::vector<std::string>{"10%"});
    const int labelTop = view.slots[0].labelTop;
    ASSERT_TRUE(runUntil([&] { return view.countEvents("label(0,") == 2; }));
    EXPECT_EQ(view.slots[0].labelTop, labelTop);
    EXPECT_FALSE(view.slots[2].labelShown);
    EXPECT_EQ(view.slots[2].height, view.area.height);
    EXPECT_EQ(view.slots[2].color, (sRgb{255, 0, 0}));
    ASSERT_TRUE(runUntil([&] { return view.countEvents("label(3,") == 1; }));
    EXPECT_EQ(view.slots[3].label, "0%");
}

TEST_F(IdleCalibRun, PetrolPhaseInTheLastSlotWithoutPairsBeginsAgain)
{
    start();
    // Every gas phase stalls at once, so each petrol phase takes the next slot with no pair held.
    int stalls = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            controller().plant.rpm = 800;
            if (state() == 4) {
                controller().plant.rpm = 0;
                ++stalls;
            }
            return view.countEvents("label(0,") == 11;
        },
        kRunTicks * 2));
    // The reset came in the same step: the row is cleared, and no twelfth slot was asked for.
    EXPECT_EQ(stalls, 10);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(view.countEvents("petK("), 2);
    EXPECT_FALSE(view.slots[0].labelShown);
    EXPECT_EQ(view.slots[10].height, 0);
    EXPECT_EQ(view.infoText, "Do not move the throttle pedal");
}

TEST_F(IdleCalibRun, StopAsksForPetrolOnlyWhileOnGas)
{
    for (const int fuel : {kPetrol, kGas}) {
        SCOPED_TRACE(fuel);
        scripted.reset();
        {
            const cTreeLock lock(tree);
            *tree.display.currFuel.value() = static_cast<unsigned char>(fuel);
            *tree.controller.control.value() = 0x82;
        }
        start();
        calib->stop();
        EXPECT_TRUE(calib->isFinished());
        EXPECT_EQ(view.startCaption, "F7 Start");
        EXPECT_EQ(view.startFace, (sRgb{0, 0, 0}));
        EXPECT_EQ(view.infoText, "Press Start to begin.");
        EXPECT_FALSE(view.fuelTimerEnabled);
        calib.reset();
        controller().tick();
        const auto control = writtenValues(tree.controller.control);
        EXPECT_EQ(control, fuel == kGas ? std::vector<unsigned>{0x81} : std::vector<unsigned>{});
    }
}

}  // namespace
