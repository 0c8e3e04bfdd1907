// The first-generation idle procedure stepped by the scripted controller: the choice of run at
// start, the stop branches, the PC-run counted in calibration-record reads, the controller-run
// progress tables and the drive record from its arrival to the fitted K and tau.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Idle_harness.h"
#include "calib/Calib_idle_obsolete.h"
#include "device/Dev_console.h"
#include "obd/Obd_petrol_ecu.h"
#include "tree/Ds_tree_lock.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

constexpr int kPetrol = 3;
constexpr int kGas = 2;
constexpr sRgb kRed{255, 0, 0};
constexpr sRgb kLime{0, 255, 0};
constexpr sRgb kYellow{255, 255, 0};
constexpr sRgb kBlack{0, 0, 0};

// The procedure's surroundings: the shared tree, the petrol ECU, the window and the controller.
class ObsRig {
public:
    ObsRig()
    {
        setActiveClock(&clock);
        *tree.config.engine.pdMax.value() = 1000;
        *tree.config.engine.pgNom.value() = 100;
        *tree.config.pressSensor.sensorType.value() = 1;
        *tree.calib.autoCalib.k.value() = 1000;
        *tree.display.currFuel.value() = kPetrol;
    }
    ~ObsRig() { setActiveClock(nullptr); }

    void setTrims(bool connected, bool shortValid, bool longValid)
    {
        petEcu.setConnected(connected);
        petEcu.setShortTermTrimValid(shortValid);
        petEcu.setLongTermTrimValid(longValid);
    }

    // The worked idle: 800 rpm, 3.3 ms of petrol on either fuel, 3.05 ms of gas, 1.64 bar at 60 °C.
    cScriptedController& controller(unsigned firmware)
    {
        if (!scripted) {
            scripted = std::make_unique<cScriptedController>(tree, clock, firmware);
            auto& plant = scripted->plant;
            plant.rpm = 800;
            plant.petrolUs = 3300;
            plant.onGasUs = [](double, int) { return 3300.0; };
            plant.gasInjUs = 3050;
            plant.gasPress = 164;
            plant.reducerTemp = 60;
            scripted->onRead = [this](const cElement* element) { onRead(element); };
            scripted->onFuelTimer = [this]() { onFuelTimer(); };
        }
        return *scripted;
    }

    void start(unsigned firmware, int pointSamples = 300, int maxPointSamples = 300)
    {
        controller(firmware);
        calib = std::make_unique<cObsoleteIdleCalib>(view, view, tree, petEcu, pointSamples, maxPointSamples);
        calib->start();
    }

    // As the window: hand over every read, delete the procedure after the read that finished it.
    void onRead(const cElement* element)
    {
        if (!calib) return;
        if (element == &tree.calib.autoCalib) ++recordReads;
        calib->onElementUpdated(element);
        if (calib->isFinished()) calib.reset();
    }

    void onFuelTimer()
    {
        if (!calib || !view.fuelTimerEnabled || calib->fuelStateReached()) return;
        const cTreeEdit edit(tree);
        requestFuelSwitch(tree);
    }

    bool runToRecordRead(int n) { return scripted->runUntil([&] { return recordReads >= n; }, n + 50); }

    void setDriveRecord(std::vector<unsigned short> petrol, std::vector<unsigned short> gas,
                        std::vector<unsigned short> rpm)
    {
        const cTreeEdit edit(tree);
        for (std::size_t i = 0; i < petrol.size(); ++i) {
            tree.drivePetrol.items()[i] = petrol[i];
            tree.driveGas.items()[i] = gas[i];
            tree.driveRpm.items()[i] = rpm[i];
        }
    }

    void recordRead()
    {
        calib->onElementUpdated(&tree.calib.autoCalib);
    }

    cDevKL790s tree;
    cFakeClock clock;
    cPetEcu petEcu;
    cRecordingObsView view;
    std::unique_ptr<cScriptedController> scripted;
    std::unique_ptr<cObsoleteIdleCalib> calib;
    int recordReads = 0;
};

class ObsIdleRun : public ::testing::Test, public ObsRig {};

// ---- start and stop ----

TEST(ObsIdleTable, StartChoosesTheRunByFirmwareAndTrims)
{
    struct Case {
        unsigned firmware;
        bool longValid;
        int algorithm;  // 7: not written
        bool pcRun;
        bool controlsShown;
    };
    const Case cases[] = {{10900, true, 7, false, true}, {10901, true, 3, true, true}, {10901, false, 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        ObsRig r;
        *r.tree.config.injector.typeOfAlgorithm.value() = 7;
        *r.tree.calib.autoCalib.step.value() = 9;
        *r.tree.calib.coeffs.items() = 55;
        *r.tree.display.currFuel.value() = 1;
        r.view.points.push_back({700.0f, 2.0f});
        r.setTrims(true, true, c.longValid);
        r.start(c.firmware);

        EXPECT_TRUE(r.view.obsoletePageShown);
        EXPECT_FALSE(r.calib->isFinished());
        EXPECT_EQ(*r.tree.config.injector.typeOfAlgorithm.value(), c.algorithm);
        EXPECT_EQ(r.view.startCaption, "F7 Stop");
        EXPECT_EQ(r.view.startFace, kYellow);
        EXPECT_EQ(r.view.statusText, "Waiting for a point...");
        EXPECT_EQ(r.view.factorVisible, c.controlsShown);
        EXPECT_EQ(r.view.startVisible, c.controlsShown);
        EXPECT_EQ(r.view.fuelTimerEnabled, c.pcRun);
        EXPECT_EQ(r.calib->fuelStateReached(), !c.pcRun);  // the engine reports fuel 1; no wish is reached
        if (c.pcRun) {
            EXPECT_EQ(*r.tree.calib.autoCalib.step.value(), 9);
            EXPECT_EQ(*r.tree.calib.coeffs.items(), 55);
            EXPECT_EQ(r.view.points.size(), 1u);
            EXPECT_EQ(r.view.progressMax, 300);
            EXPECT_EQ(*r.tree.calib.autoCalib.bMax.value(), 15000);
        } else {
            EXPECT_EQ(*r.tree.calib.autoCalib.step.value(), 1);
            const auto* coeffs = r.tree.calib.coeffs.items();
            EXPECT_EQ(std::count(coeffs, coeffs + 90, 100), 90);
            EXPECT_TRUE(r.view.points.empty());
            EXPECT_EQ(r.view.progressMax, 100);
        }
    }
}

TEST(ObsIdleTable, StopBranchesByFirmwareAndTrims)
{
    struct Case {
        unsigned firmware;
        bool trims;
        bool finished;
        bool recordAsked;
    };
    const Case cases[] = {{10901, true, true, false},  {10904, false, false, true}, {10900, true, false, true},
                          {10800, false, false, true}, {10799, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        ObsRig r;
        r.setTrims(c.trims, true, true);
        r.start(c.firmware);
        r.view.fuelTimerEnabled = true;  // a timer left on by an earlier run goes off as well
        {
            const cTreeEdit edit(r.tree);
            *r.tree.calib.autoCalib.step.value() = 5;
        }
        r.calib->stop();

        EXPECT_FALSE(r.view.fuelTimerEnabled);
        EXPECT_EQ(r.calib->isFinished(), c.finished);
        EXPECT_EQ(r.tree.drivePetrol.readRequest() == 1 && r.tree.driveGas.readRequest() == 1 &&
                      r.tree.driveRpm.readRequest() == 1,
                  c.recordAsked);
        EXPECT_EQ(*r.tree.calib.autoCalib.step.value(), c.recordAsked ? 0 : 5);
        EXPECT_EQ(r.view.startCaption, c.finished ? "F7 Start" : "F7 Stop");
        if (c.finished) {
            EXPECT_EQ(r.view.startFace, kBlack);
            EXPECT_EQ(r.view.statusText, "Press Start to begin.");
        }
    }
}

TEST_F(ObsIdleRun, DriveRecordIsEvaluatedOnceAllThreeArraysArrived)
{
    setTrims(false, false, false);
    setDriveRecord({3000, 6000, 0}, {0, 0, 4200}, {800, 2000, 1400});
    start(10901);
    calib->stop();
    calib->onElementUpdated(&tree.driveRpm);
    calib->onElementUpdated(&tree.driveRpm);  // twice counts once
    calib->onElementUpdated(&tree.drivePetrol);
    EXPECT_FALSE(calib->isFinished());
    // Display reads go on asking for the calibration record meanwhile.
    calib->onElementUpdated(&tree.display);
    EXPECT_EQ(tree.calib.autoCalib.readRequest(), 1);
    calib->onElementUpdated(&tree.driveGas);
    EXPECT_TRUE(calib->isFinished());
    EXPECT_EQ(*tree.calib.autoCalib.k.value(), 733);
    EXPECT_EQ(*tree.calib.autoCalib.tau.value(), 899);
    EXPECT_EQ(view.factorText, "0.73");
    EXPECT_TRUE(view.factorVisible);
    EXPECT_EQ(view.startCaption, "F7 Start");
    EXPECT_EQ(view.statusText, "Press Start to begin.");
}

TEST_F(ObsIdleRun, ArraysArrivingUnaskedAreForgotten)
{
    setTrims(false, false, false);
    start(10901);
    calib->onElementUpdated(&tree.drivePetrol);
    calib->onElementUpdated(&tree.driveGas);
    calib->stop();
    calib->onElementUpdated(&tree.driveRpm);
    EXPECT_FALSE(calib->isFinished());
}

TEST(ObsIdleTable, UnusableDriveRecordsWriteNothingAndStillFinish)
{
    struct Case {
        const char* name;
        std::vector<unsigned short> petrol, gas, rpm;
    };
    const Case cases[] = {
        {"no gas point", {3000, 6000}, {0, 0}, {800, 2000}},
        {"one petrol point", {3000, 0}, {0, 4200}, {800, 1400}},
        {"no pair above 1000 rpm", {3000, 6000, 0}, {0, 0, 4200}, {800, 2000, 1000}},
        {"empty", {0}, {0}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObsRig r;
        *r.tree.calib.autoCalib.k.value() = 1111;
        *r.tree.calib.autoCalib.tau.value() = 22;
        r.setTrims(false, false, false);
        r.setDriveRecord(c.petrol, c.gas, c.rpm);
        r.start(10901);
        r.calib->stop();
        for (const cElement* e : {static_cast<const cElement*>(&r.tree.drivePetrol),
                                  static_cast<const cElement*>(&r.tree.driveGas),
                                  static_cast<const cElement*>(&r.tree.driveRpm)})
            r.calib->onElementUpdated(e);
        EXPECT_TRUE(r.calib->isFinished());
        EXPECT_EQ(*r.tree.calib.autoCalib.k.value(), 1111);
        EXPECT_EQ(*r.tree.calib.autoCalib.tau.value(), 22);
        EXPECT_FALSE(r.view.factorVisible);
        EXPECT_EQ(r.view.startCaption, "F7 Start");
    }
}

TEST_F(ObsIdleRun, FirmwareWithoutFittedValuesKeepsTheControls)
{
    setTrims(false, false, false);
    setDriveRecord({3000, 6000, 0}, {0, 0, 4200}, {800, 2000, 1400});
    start(10850);
    view.factorText = "1.11";
    calib->stop();
    for (const cElement* e : {static_cast<const cElement*>(&tree.drivePetrol),
                              static_cast<const cElement*>(&tree.driveGas),
                              static_cast<const cElement*>(&tree.driveRpm)})
        calib->onElementUpdated(e);
    EXPECT_TRUE(calib->isFinished());
    EXPECT_EQ(*tree.calib.autoCalib.k.value(), 1000);
    EXPECT_EQ(view.factorText, "1.11");
}

TEST_F(ObsIdleRun, MarkerIsCentredOnThePoint)
{
    start(10607);
    calib->moveMarker(1000.0f, 5.0f);  // x 100, y 150
    EXPECT_EQ(view.markerLeft, 90);
    EXPECT_EQ(view.markerTop, 140);
    view.markerSize = 21;
    calib->moveMarker(1000.0f, 5.0f);
    EXPECT_EQ(view.markerLeft, 89);
}

// ---- the PC-run ----

TEST_F(ObsIdleRun, PcRunMeasuresPetrolThenGasAndWritesK)
{
    setTrims(true, true, true);
    start(10901);
    auto& run = controller(10901);

    ASSERT_TRUE(runToRecordRead(29));
    EXPECT_EQ(calib->stable(), 0);
    ASSERT_TRUE(runToRecordRead(30));
    EXPECT_EQ(calib->stable(), 1);
    EXPECT_NEAR(calib->filtered(), 754.15f, 0.01f);
    EXPECT_EQ(view.statusText, "Analyzing...");
    EXPECT_EQ(view.countEvents("band("), 0);
    ASSERT_TRUE(runToRecordRead(31));
    EXPECT_EQ(view.countEvents("band(554,954)"), 1);

    ASSERT_TRUE(runToRecordRead(328));
    EXPECT_EQ(calib->wanted(), kPetrol);
    EXPECT_EQ(view.progress, 299);
    ASSERT_TRUE(runToRecordRead(329));
    EXPECT_EQ(calib->wanted(), kGas);
    EXPECT_EQ(view.petrolTimeText, "3.30 ms");
    EXPECT_EQ(view.rpmText, "800 rpm");
    EXPECT_TRUE(view.petrolTimeVisible);
    EXPECT_TRUE(view.rpmVisible);
    EXPECT_EQ(view.statusText, "Petrol inj. time:");
    EXPECT_EQ(view.progressColor, kLime);
    EXPECT_EQ(view.progress, 0);

    ASSERT_TRUE(runToRecordRead(628));
    EXPECT_EQ(*tree.calib.autoCalib.k.value(), 1000);
    ASSERT_TRUE(runToRecordRead(629));
    EXPECT_EQ(*tree.calib.autoCalib.k.value(), 916);
    EXPECT_EQ(calib->candidates(), 1);
    ASSERT_EQ(view.points.size(), 1u);
    EXPECT_EQ(view.points[0].rpm, 800.0f);
    EXPECT_EQ(calib->wanted(), kPetrol);
    EXPECT_EQ(view.statusText, "Waiting for a point...");
    EXPECT_FALSE(view.petrolTimeVisible);
    EXPECT_EQ(view.progressColor, kRed);
    // The band stayed where the first stable step put it, through the gas phase.
    EXPECT_EQ(view.countEvents("band("), 1);
    ASSERT_TRUE(run.runUntil([&] { return !run.writesOf(tree.calib.autoCalib.k).empty(); }, 5));
    EXPECT_EQ(run.writesOf(tree.calib.autoCalib.k).back().value(), 916u);

    // The trims went away: the stop asks for the drive record and keeps the mean.
    petEcu.setLongTermTrimValid(false);
    calib->stop();
    EXPECT_FALSE(view.fuelTimerEnabled);
    EXPECT_FALSE(calib->isFinished());
    EXPECT_EQ(calib->candidates(), 1);
    EXPECT_FLOAT_EQ(calib->meanK(), 0.9166666f);
}

TEST_F(ObsIdleRun, GasPhaseRestartsOnPetrolWhenTheSpeedDrifts)
{
    setTrims(true, true, true);
    start(10901);
    auto& run = controller(10901);
    ASSERT_TRUE(runToRecordRead(329));
    ASSERT_EQ(calib->wanted(), kGas);
    run.plant.rpm = 1100;
    float lastGap = 0.0f;
    ASSERT_TRUE(run.runUntil(
        [&] {
            if (calib->wanted() == kPetrol) return true;
            lastGap = calib->filtered() - 800.0f;
            return false;
        },
        40));
    EXPECT_LE(lastGap, 200.0f);
    EXPECT_GT(calib->filtered() - 800.0f, 200.0f);
    EXPECT_EQ(calib->stable(), 0);
    EXPECT_EQ(view.statusText, "Waiting for a point...");
    EXPECT_FALSE(view.petrolTimeVisible);
    EXPECT_FALSE(view.rpmVisible);
    EXPECT_FALSE(view.atVisible);
    EXPECT_EQ(view.progressColor, kRed);
}

TEST_F(ObsIdleRun, ProlongedPointEndsWhenTheLambdaCrossesSides)
{
    setTrims(true, true, true);
    start(10901, 300, 600);
    auto& run = controller(10901);
    ASSERT_TRUE(runToRecordRead(329));
    EXPECT_EQ(calib->wanted(), kPetrol);
    EXPECT_EQ(view.progressMax, 600);
    ASSERT_TRUE(runToRecordRead(340));
    EXPECT_EQ(calib->wanted(), kPetrol);
    run.plant.lambda = 10;
    ASSERT_TRUE(runToRecordRead(341));
    EXPECT_EQ(calib->wanted(), kGas);
}

TEST_F(ObsIdleRun, IdleBelow400RpmNeverCounts)
{
    setTrims(true, true, true);
    start(10901);
    auto& run = controller(10901);
    run.plant.rpm = 399;
    ASSERT_TRUE(runToRecordRead(60));
    EXPECT_EQ(calib->stable(), 0);
    run.plant.rpm = 400;
    ASSERT_TRUE(runToRecordRead(160));
    EXPECT_GT(calib->stable(), 0);
}

// ---- the calibration record ----

TEST(ObsIdleTable, FactorTextFollowsTheFirmwareScale)
{
    struct Case {
        unsigned firmware;
        unsigned short k;
        const char* shown;
    };
    const Case cases[] = {{10899, 1024, "1.00"}, {10899, 1000, "0.98"}, {10900, 1000, "1.00"}, {10900, 1024, "1.02"}};
    for (const Case& c : cases) {
        ObsRig r;
        r.start(c.firmware);
        *r.tree.calib.autoCalib.k.value() = c.k;
        r.recordRead();
        EXPECT_EQ(r.view.factorText, c.shown) << c.firmware << " " << c.k;
    }
}

TEST(ObsIdleTable, RecordHandlerChoosesPcRunStepOrControllerDisplay)
{
    struct Case {
        unsigned firmware;
        std::uint8_t algorithm;
        bool pcRun;
    };
    // The start ran without trims; only 10901 to 10903 follow typeOfAlgorithm afterwards.
    const Case cases[] = {{10900, 3, false}, {10903, 2, false}, {10903, 3, true}, {10904, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        ObsRig r;
        r.setTrims(false, false, false);
        r.start(c.firmware);
        *r.tree.config.injector.typeOfAlgorithm.value() = c.algorithm;
        *r.tree.display.rpm.value() = 1000;
        r.recordRead();
        EXPECT_EQ(r.calib->ring().count(), c.pcRun ? 1 : 0);
        EXPECT_EQ(r.view.markerLeft, 90);
    }
    // With trims the start begins the PC-run and 10904 steps it.
    ObsRig r;
    r.setTrims(true, true, true);
    r.start(10904);
    r.recordRead();
    EXPECT_EQ(r.calib->ring().count(), 1);
}

TEST_F(ObsIdleRun, StepZeroShowsIdleOnly)
{
    start(10608);
    *tree.calib.autoCalib.step.value() = 0;
    *tree.calib.autoCalib.phase.value() = 1;
    view.statusText = "unchanged";
    recordRead();
    EXPECT_EQ(view.progress, 0);
    EXPECT_EQ(view.dotColor, kYellow);
    EXPECT_EQ(view.events.back(), "repaint");
    EXPECT_EQ(view.statusText, "unchanged");
    EXPECT_EQ(view.countEvents("band("), 0);
}

TEST_F(ObsIdleRun, ControllerProgressTableA)
{
    start(10607);
    *tree.display.rpm.value() = 800;
    *tree.display.petInjTime.value() = 3000;
    *tree.calib.autoCalib.petAvg1.value() = 1500;
    struct Row {
        int phase;
        int position;
        const char* status;
    };
    const Row rows[] = {{0, 0, "Waiting for a point..."}, {1, 15, "Waiting for a point..."}, {2, 30, "Waiting for a point..."},
                        {3, 45, "Petrol inj. time:"},     {5, 75, "Petrol inj. time:"},     {5, 75, "Petrol inj. time:"},
                        {6, 90, "Petrol inj. time:"},     {7, 100, "Petrol inj. time:"},    {7, 100, "Petrol inj. time:"},
                        {8, 100, "Petrol inj. time:"}};
    for (const Row& r : rows) {
        *tree.calib.autoCalib.phase.value() = static_cast<unsigned char>(r.phase);
        recordRead();
        EXPECT_EQ(view.progress, r.position) << r.phase;
        EXPECT_EQ(view.statusText, r.status) << r.phase;
        if (r.phase == 3) {
            EXPECT_EQ(view.petrolTimeText, "1.50 ms");
            EXPECT_EQ(view.rpmText, "800 rpm");
            EXPECT_TRUE(view.atVisible);
            EXPECT_EQ(view.dotColor, kRed);
        }
    }
    EXPECT_EQ(view.countEvents("band("), 1);
    EXPECT_EQ(view.countEvents("band(680,920)"), 1);
    ASSERT_EQ(view.points.size(), 1u);
    EXPECT_FLOAT_EQ(view.points[0].ms, 3.0f);
    EXPECT_EQ(view.dotColor, kLime);
    EXPECT_EQ(view.progressColor, kLime);
}

TEST_F(ObsIdleRun, ControllerProgressTableB)
{
    setTrims(false, false, false);
    start(10901);
    *tree.config.injector.typeOfAlgorithm.value() = 2;
    ASSERT_FALSE(view.startVisible);
    *tree.calib.autoCalib.petAvg1.value() = 1500;
    const auto phase = [&](int p, unsigned short rpm) {
        *tree.calib.autoCalib.phase.value() = static_cast<unsigned char>(p);
        *tree.display.rpm.value() = rpm;
        recordRead();
    };
    phase(0, 800);
    phase(1, 800);
    EXPECT_EQ(view.countEvents("band(500,1300)"), 1);
    EXPECT_EQ(view.rpmText, "800 rpm");
    EXPECT_EQ(view.progress, 33);
    EXPECT_FALSE(view.petrolTimeVisible);
    phase(1, 900);
    EXPECT_EQ(view.countEvents("band("), 1);
    phase(2, 900);
    EXPECT_EQ(view.petrolTimeText, "1.50 ms");
    phase(4, 900);
    EXPECT_EQ(view.progress, 66);
    phase(7, 900);
    phase(7, 900);
    EXPECT_EQ(view.points.size(), 1u);
    EXPECT_FALSE(view.startVisible);
    EXPECT_EQ(view.statusText, "Waiting for a point...");
    EXPECT_EQ(view.dotColor, kLime);

    // Straight from 7 to 1: no new band, the old speed stays on the label.
    phase(1, 1200);
    EXPECT_EQ(view.countEvents("band("), 1);
    EXPECT_EQ(view.rpmText, "800 rpm");
    phase(0, 1200);
    phase(1, 1200);
    EXPECT_EQ(view.countEvents("band(700,1700)"), 1);
    phase(7, 1200);
    EXPECT_EQ(view.points.size(), 2u);
    EXPECT_TRUE(view.startVisible);

    phase(0, 0);
    phase(1, 0);
    EXPECT_EQ(view.countEvents("band(500,500)"), 1);
}

}  // namespace
