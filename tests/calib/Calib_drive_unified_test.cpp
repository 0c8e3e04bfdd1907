// The guided drive calibration stepped by the drive window's logic over the scripted controller:
// start and stop, the cylinder masks, the status panel, the tick schedule of a whole run, and the
// runs that end or fall back early.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Drive_harness.h"
#include "calib/Calib_drive_unified.h"
#include "calib/Calib_sensor_tables.h"
#include "device/Dev_kl790s_ds.h"
#include "obd/Obd_petrol_ecu.h"
#include "tree/Ds_tree_lock.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

constexpr unsigned kFirmware = 1220300;
constexpr unsigned char kGas = 2;
constexpr unsigned char kPetrol = 3;
constexpr int kMaxTicks = 2000;

// The engine as the fitter drives it: the frame depends on the procedure's state. Idle at
// 2500 rpm with the petrol time rippling about 3 ms; driving at three times that.
struct sEngine {
    bool loadSignal = true;
    unsigned idlePetUs = 3000;
    unsigned drivePetUs = 9000;
    float idleAirFlow = 8.0f;   // load 16 % at 2500 rpm and 2000 cm³
    float driveAirFlow = 24.0f;  // load 48 %
    unsigned driveGasUs = 10438;
    float shortTermTrim = 0.0f;
};

class GuidedDriveTest : public ::testing::Test {
protected:
    GuidedDriveTest()
    {
        setActiveClock(&clock);
        {
            const cTreeLock lock(tree);
            auto& config = tree.config;
            *tree.calib.autoCalib.k.value() = 1000;
            *tree.calib.autoCalib.kB.value() = 150;
            *tree.calib.autoCalib.tau.value() = -250;
            *tree.calib.autoCalib.bMax.value() = 15000;
            *config.engine.displacement.value() = 2000;
            *config.engine.pgNom.value() = 110;
            *config.engine.cylCount.value() = 4;
            *config.injector.type.value() = 4;
            *config.pressSensor.sensorType.value() = 3;
            *tree.controller.hardwareVer.value() = 3;
            *tree.display.currFuel.value() = kGas;
        }
        script = std::make_unique<cDriveScript>(tree, clock, ecu, kFirmware);
        script->frames = [this](long n) { return frame(n); };
        form = std::make_unique<cRecordingDriveForm>(sDriveFormLinks{
            tree, ecu, [] { return true; }, [this] { return script->visActive; }, {}, {},
            [this](cDriveForm& window) -> std::unique_ptr<cDriveCalib> {
                return std::make_unique<cUnifiedDriveCalib>(window, tables, phase);
            }});
        script->onVisTick = [this] {
            ++visTicks;
            form->onVisTick();
            const int now = state();
            if (now != lastState) {
                states.push_back(now);
                firstTick.emplace(now, visTicks);
                lastState = now;
            }
            if (phase != lastPhase) phaseTicks.push_back(visTicks);
            lastPhase = phase;
        };
        script->onFuelTimer = [this] { form->SwitchFuelTMTimer(); };
    }
    ~GuidedDriveTest() override
    {
        form.reset();
        setActiveClock(nullptr);
    }

    sDriveFrame frame(long n)
    {
        sDriveFrame f;
        const bool driving = state() >= 6;
        f.rpm = 2500;
        f.petInjUs = (driving ? engine.drivePetUs : engine.idlePetUs) + (n % 2 == 0 ? 0 : 10);
        f.gasInjUs = driving ? engine.driveGasUs : 3500;
        f.reducerTemp = driving ? 81 : 60;
        f.gasPress = 100;
        f.airFlow = driving ? engine.driveAirFlow : engine.idleAirFlow;
        f.airFlowValid = engine.loadSignal;
        f.shortTermTrim = engine.shortTermTrim;
        if (dropFuelAt && n == *dropFuelAt) f.currFuel = kPetrol;
        return f;
    }
    cUnifiedDriveCalib* guided() const { return dynamic_cast<cUnifiedDriveCalib*>(form->calib.get()); }
    int state() const { return guided() ? guided()->currentState() : -1; }
    void set(cVariable<unsigned char>& element, unsigned char value)
    {
        const cTreeLock lock(tree);
        *element.value() = value;
    }
    void start()
    {
        form->openMode(4);
        form->pressF7();
        ASSERT_NE(guided(), nullptr);
        lastPhase = phase;
        lastState = state();
        states = {lastState};
    }
    bool runUntil(const std::function<bool()>& done) { return script->runUntil(done, kMaxTicks); }
    bool runToState(int wanted) { return runUntil([&] { return state() == wanted; }); }
    std::vector<unsigned> written(const cElement& element) const
    {
        std::vector<unsigned> values;
        for (const auto& w : script->controller.writesOf(element)) values.push_back(w.value());
        return values;
    }
    unsigned read(cVariable<unsigned short>& element)
    {
        const cTreeLock lock(tree);
        return *element.value();
    }

    cFakeClock clock;
    cDevKL790s tree;
    cPetEcu ecu;
    sSensorTableSet tables = builtInSensorTables();
    int phase = 7;
    sEngine engine;
    std::optional<long> dropFuelAt;
    std::unique_ptr<cDriveScript> script;
    std::unique_ptr<cRecordingDriveForm> form;
    int visTicks = 0;
    int lastState = -1;
    int lastPhase = 7;
    std::vector<int> states;
    std::map<int, int> firstTick;
    std::vector<int> phaseTicks;
};

}  // namespace

// ---- start, stop and the masks ----

TEST_F(GuidedDriveTest, StartPreparesWithoutMasksOrTimer)
{
    {
        const cTreeLock lock(tree);
        *tree.config.injector.type.value() = 2;
        *tree.config.injector.rev.value() = 5;
        *tree.config.injector.fuelType.value() = 1;
    }
    tables.slot(3, 1, 0).values201.fill(0.0f);
    tables.slot(3, 1, 1).values201.fill(9.0f);
    tables.slot(3, 0, 0).values201.fill(9.0f);
    form->openMode(4);
    form->pressF7();
    ASSERT_NE(guided(), nullptr);
    EXPECT_EQ(phase, 0);
    EXPECT_EQ(read(tree.calib.autoCalib.kB), 0u);
    EXPECT_EQ(tree.calib.autoCalib.kB.writeRequest(), 1);
    EXPECT_EQ(tree.config.injector.enableMaskOnPet.writeRequest(), 0);
    EXPECT_EQ(form->multText, "1.00");
    EXPECT_EQ(form->offsetText, "-0.25");
    EXPECT_EQ(form->stripResets, 1);
    EXPECT_EQ(form->drivePetCount, 0);
    EXPECT_EQ(form->idleBackground, "blue");
    EXPECT_EQ(guided()->currentState(), 1);
    EXPECT_FALSE(guided()->isIdleOnly());
    // Rail 2 on pgNom 1.1 bar: slot 3, revision 5 read as 0, the CNG row, unshifted.
    for (float v : guided()->injectorTable()) ASSERT_EQ(v, 0.0f);
}

TEST_F(GuidedDriveTest, IdleOnlyWithoutGasPressureMeasurement)
{
    struct sCase {
        unsigned firmware;
        unsigned char emulation;
        bool idleOnly;
    } cases[] = {{1199999, 0, true}, {1200000, 0, false}, {1220300, 0x08, true}, {1220300, 0xF7, false}};
    for (const auto& c : cases) {
        {
            const cTreeLock lock(tree);
            *tree.controller.softwareVer.value() = c.firmware;
            *tree.config.engine.sensorEmulation.value() = c.emulation;
        }
        cUnifiedDriveCalib procedure(*form, tables, phase);
        procedure.start();
        EXPECT_EQ(procedure.isIdleOnly(), c.idleOnly) << c.firmware << " " << int(c.emulation);
    }
}

TEST_F(GuidedDriveTest, MasksFollowFirmwareHardwareAndCylinders)
{
    struct sCase {
        unsigned firmware;
        unsigned char hardware;
        unsigned char cylinders;
        unsigned char fuel;
        std::uint8_t set;
        std::optional<std::pair<unsigned, unsigned>> masks;
    } cases[] = {
        {1099999, 3, 4, kGas, 0, std::nullopt},
        {1100000, 3, 4, kGas, 0, std::pair{0xFFu, 0x00u}},
        {1100000, 3, 4, kGas, 1, std::pair{0x00u, 0xFFu}},
        {1220300, 3, 1, kGas, 1, std::nullopt},
        {1220300, 3, 9, kGas, 1, std::nullopt},
        {1220300, 3, 2, kGas, 1, std::pair{0x00u, 0xFFu}},
        {1220300, 3, 8, kGas, 1, std::pair{0x00u, 0xFFu}},
        {1220300, 2, 0, kGas, 1, std::pair{0x00u, 0xFFu}},
        {1220300, 3, 4, kPetrol, 1, std::nullopt},
        {1220300, 3, 4, 1, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.firmware) + " hw " + std::to_string(c.hardware) + " cyl " +
                     std::to_string(c.cylinders) + " fuel " + std::to_string(c.fuel));
        {
            const cTreeLock lock(tree);
            *tree.controller.softwareVer.value() = c.firmware;
            *tree.controller.hardwareVer.value() = c.hardware;
            *tree.config.engine.cylCount.value() = c.cylinders;
            *tree.display.currFuel.value() = c.fuel;
            *tree.config.injector.enableMaskOnPet.value() = 0x55;
            tree.config.injector.enableMaskOnPet.setWriteRequest(0);
            tree.config.injector.enableMaskOnGas.setWriteRequest(0);
        }
        cUnifiedDriveCalib procedure(*form, tables, phase);
        procedure.setWantedFuel(kGas, c.set);
        procedure.applyCylinderMasks();
        const cTreeLock lock(tree);
        if (c.masks) {
            EXPECT_EQ(*tree.config.injector.enableMaskOnPet.value(), c.masks->first);
            EXPECT_EQ(*tree.config.injector.enableMaskOnGas.value(), c.masks->second);
            EXPECT_EQ(tree.config.injector.enableMaskOnPet.writeRequest(), 1);
            EXPECT_EQ(tree.config.injector.enableMaskOnGas.writeRequest(), 1);
        } else {
            EXPECT_EQ(*tree.config.injector.enableMaskOnPet.value(), 0x55);
            EXPECT_EQ(tree.config.injector.enableMaskOnPet.writeRequest(), 0);
        }
    }
}

TEST_F(GuidedDriveTest, StopHandsAllCylindersToTheCurrentFuel)
{
    for (unsigned char fuel : {kGas, kPetrol, static_cast<unsigned char>(1)}) {
        set(tree.display.currFuel, fuel);
        set(tree.controller.hardwareVer, 3);
        cUnifiedDriveCalib procedure(*form, tables, phase);
        procedure.start();
        phase = 4;
        procedure.stop();
        const cTreeLock lock(tree);
        EXPECT_EQ(*tree.config.injector.enableMaskOnPet.value(), fuel == kGas ? 0x00 : 0xFF);
        EXPECT_EQ(*tree.config.injector.enableMaskOnGas.value(), fuel == kGas ? 0xFF : 0x00);
        EXPECT_EQ(tree.config.injector.enableMaskOnGas.writeRequest(), 1);
        EXPECT_TRUE(procedure.isFinished());
        EXPECT_EQ(procedure.currentState(), 0);
        EXPECT_EQ(phase, 0);
        EXPECT_EQ(procedure.factor(), 1.0f);
    }
}

TEST_F(GuidedDriveTest, TheWindowAsksForGasUntilTheControllerAnswers)
{
    set(tree.display.currFuel, kPetrol);
    script->controller.unansweredSwitches = 2;
    start();
    ASSERT_TRUE(runToState(2));
    // Three requests, one every 20 ticks; the masks come only once gas is reached.
    EXPECT_EQ(written(tree.controller.control).size(), 3u);
    EXPECT_GE(visTicks, 60);
    script->tick();
    const auto masks = written(tree.config.injector.enableMaskOnPet);
    ASSERT_FALSE(masks.empty());
    EXPECT_EQ(masks.front(), 0xFFu);
}

// ---- the status panel ----

TEST_F(GuidedDriveTest, StatusPanelAppearsAfterTenSnapshots)
{
    start();
    ASSERT_TRUE(runUntil([&] { return visTicks == 10; }));
    EXPECT_EQ(form->rpmStatus, "");
    EXPECT_FALSE(form->statsShown);
    EXPECT_EQ(form->idleBackground, "blue");
    ASSERT_TRUE(runUntil([&] { return visTicks == 11; }));
    EXPECT_TRUE(form->statsShown);
    EXPECT_EQ(form->idleBackground, "teal");
    EXPECT_EQ(form->driveBackground, "blue");
    EXPECT_EQ(form->rpmStatus, "OK");  // 2500 inside 2000..3000, bounds included
    EXPECT_EQ(form->loadStatus, "");   // state 2 leaves the load label alone
    ASSERT_TRUE(runToState(3));
    script->tick();
    EXPECT_EQ(form->loadStatus, "OK");
}

// ---- whole runs ----

// With a load signal: the golden schedule (idle points 11 ticks apart after the settle time, the
// drive gas points 19 apart), the writes, and the end.
TEST_F(GuidedDriveTest, FullRunWithLoadSignal)
{
    form->answers = {true};
    start();
    ASSERT_TRUE(runUntil([&] { return !form->isRunning(); }));
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 10, 11, 10, 11, 0, -1}));
    const std::map<int, int> expectedFirst{{2, 1}, {3, 50}, {4, 105}, {5, 106}, {6, 210}, {7, 211}, {10, 315}, {11, 316}};
    for (const auto& [s, tick] : expectedFirst) EXPECT_EQ(firstTick.at(s), tick) << "state " << s;
    ASSERT_GE(phaseTicks.size(), 10u);
    EXPECT_EQ(std::vector<int>(phaseTicks.begin(), phaseTicks.begin() + 10),
              (std::vector<int>{61, 72, 83, 94, 105, 166, 177, 188, 199, 210}));

    EXPECT_EQ(form->countEvents("ask("), 1);
    EXPECT_EQ(written(tree.calib.autoCalib.bMax), (std::vector<unsigned>{18000}));
    const std::vector<unsigned> kWrites = written(tree.calib.autoCalib.k);
    ASSERT_EQ(kWrites.size(), 2u);
    EXPECT_EQ(kWrites[0], 1000u);
    const std::vector<unsigned> kBWrites = written(tree.calib.autoCalib.kB);
    ASSERT_EQ(kBWrites.size(), 3u);  // 0 at start, then the two evaluations
    EXPECT_EQ(kBWrites[0], 0u);
    EXPECT_NEAR(kBWrites[2], 300, 3);
    EXPECT_EQ(written(tree.calib.autoCalib.tau), (std::vector<unsigned>{0, 0}));
    EXPECT_EQ(written(tree.calib.changeOver.pressOffTab).size(), 1u);
    // The final K: the idle K over 1 + kB T / 2.
    const double expectedK = 1.0 / (0.5 * kBWrites[2] * 0.0001 * 3.005 + 1);
    EXPECT_NEAR(kWrites[1], expectedK * 1000, 1.0);
    EXPECT_EQ(form->commandText, "Calibration accomplished successfully!");
    EXPECT_EQ(phase, 0);
    EXPECT_EQ(form->calibK, form->multText);
    EXPECT_EQ(form->buttonCaption, "  F7  Start");
    // The masks handed back for gas, where the controller is.
    EXPECT_EQ(written(tree.config.injector.enableMaskOnPet).back(), 0x00u);
    EXPECT_EQ(written(tree.config.injector.enableMaskOnGas).back(), 0xFFu);
    // Red petrol dots at (16 %, 3 ms) and green gas dots at the same place were drawn.
    EXPECT_GT(form->countEvents("dot(25,210,red)"), 0);
    EXPECT_GT(form->countEvents("dot(25,210,lime)"), 0);
}

TEST_F(GuidedDriveTest, SinglePointModeWithoutLoadSignal)
{
    engine.loadSignal = false;
    engine.drivePetUs = 13000;
    form->answers = {true};
    start();
    ASSERT_TRUE(runToState(11));
    EXPECT_EQ(std::vector<int>(states.begin() + 6, states.end()), (std::vector<int>{7, 8, 9, 10, 11}));
    ASSERT_EQ(guided()->goodPetrolPoints().size(), 1u);
    const sGuidedPoint& held = guided()->goodPetrolPoints().front();
    EXPECT_FLOAT_EQ(held.load, 74.0f);
    EXPECT_FLOAT_EQ(held.gasPressAbs, 2.0f);
    EXPECT_NEAR(held.petInjTime, 13.005 * 0.95, 1e-3);
    // The idle petrol point took the gas point's load, the assumed 0.325 bar's.
    EXPECT_NEAR(guided()->idlePetrolPoint().load, 15.5907, 1e-3);
}

TEST_F(GuidedDriveTest, RunsThatEndAfterTheIdlePhase)
{
    struct sCase {
        const char* name;
        unsigned firmware;
        unsigned char fuelType;
        bool answer;
        int asks;
    } cases[] = {
        {"CNG", kFirmware, 1, true, 0},
        {"the fitter declines", kFirmware, 0, false, 1},
        {"no gas pressure sensor", 1199999, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const cTreeLock lock(tree);
            *tree.controller.softwareVer.value() = c.firmware;
            *tree.config.injector.fuelType.value() = c.fuelType;
        }
        form->answers = {c.answer};
        form->events.clear();
        script->controller.writes.clear();
        start();
        ASSERT_TRUE(runUntil([&] { return guided() && guided()->isFinished(); }));
        EXPECT_EQ(form->countEvents("ask("), c.asks);
        EXPECT_EQ(form->commandText, "Calibration accomplished successfully!");
        EXPECT_EQ(phase, 10);  // no stop: the counter keeps the ten idle points
        script->tick();
        EXPECT_FALSE(form->isRunning());
        EXPECT_EQ(written(tree.config.injector.enableMaskOnGas).back(), 0xFFu);
        EXPECT_EQ(written(tree.calib.autoCalib.bMax).size(), 1u);
    }
}

TEST_F(GuidedDriveTest, LosingGasFallsBack)
{
    form->answers = {true};
    start();
    ASSERT_TRUE(runUntil([&] { return phase == 2; }));
    EXPECT_EQ(form->lamps[0][1], "red");
    dropFuelAt = script->controller.ticks();
    ASSERT_TRUE(runToState(1));
    ASSERT_TRUE(runToState(2));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(form->lamps[0][static_cast<std::size_t>(i)], "white");
    // The idle lists were emptied: the next point lights one lamp.
    ASSERT_TRUE(runUntil([&] { return phase == 3; }));
    EXPECT_EQ(form->lamps[0][0], "red");
    EXPECT_EQ(form->lamps[0][1], "white");
    ASSERT_TRUE(runToState(7));
    dropFuelAt = script->controller.ticks();
    ASSERT_TRUE(runToState(6));
    ASSERT_TRUE(runToState(7));
}

TEST_F(GuidedDriveTest, TrimsBeyondTwentyPercentOnGasScaleKAndRestartTheIdlePhase)
{
    engine.shortTermTrim = -25.0f;
    start();
    ASSERT_TRUE(runToState(5));
    ASSERT_TRUE(runToState(1));
    EXPECT_EQ(form->infoTexts, (std::vector<std::string>{"You have to calibrate the car\non idle drive again."}));
    EXPECT_EQ(read(tree.calib.autoCalib.k), 750u);
    EXPECT_EQ(form->multText, "0.75");
}

TEST_F(GuidedDriveTest, GasPointsWithoutAGoodOneStartAgain)
{
    engine.driveAirFlow = 24.0f;
    form->answers = {true};
    start();
    ASSERT_TRUE(runToState(11));
    engine.driveAirFlow = 0.0f;  // load 0: never on the line
    int most = 0;
    ASSERT_TRUE(runUntil([&] {
        most = std::max(most, form->driveGasCount);
        return most == 10 && form->driveGasCount == 1;
    }));
    EXPECT_EQ(state(), 11);
}

TEST_F(GuidedDriveTest, RejectedFitsCorrectKAndTheThirdRoundEnds)
{
    engine.driveGasUs = 17010;  // kB about 0.1
    form->answers = {true};
    start();
    ASSERT_TRUE(runUntil([&] { return !form->isRunning(); }));
    // The third correction (1157) and the final K fall in one tick: the controller gets the latter.
    EXPECT_EQ(written(tree.calib.autoCalib.k), (std::vector<unsigned>{1000, 1050, 1102, 1000}));
    EXPECT_EQ(written(tree.calib.autoCalib.tau), (std::vector<unsigned>{0, 0, 0}));
    EXPECT_EQ(written(tree.calib.autoCalib.kB), (std::vector<unsigned>{0}));
    EXPECT_EQ(std::count(states.begin(), states.end(), 11), 3);
    EXPECT_EQ(form->commandText, "Calibration accomplished successfully!");
}

TEST_F(GuidedDriveTest, WithNoDeltaAllowedTheThirdRoundEnds)
{
    form->maxDelta = 0;
    form->answers = {true};
    start();
    ASSERT_TRUE(runUntil([&] { return !form->isRunning(); }));
    EXPECT_EQ(std::count(states.begin(), states.end(), 11), 3);
    EXPECT_EQ(written(tree.calib.autoCalib.kB).size(), 4u);
}

TEST_F(GuidedDriveTest, TicksDuringTheQuestion)
{
    // Through the window they are dropped.
    form->answers = {true};
    form->duringAsk = [this] {
        for (int i = 0; i < 30; ++i) form->onVisTick();
    };
    start();
    ASSERT_TRUE(runToState(6));
    EXPECT_EQ(form->countEvents("ask("), 1);
    EXPECT_EQ(visTicks, 210);
}

// Straight on the procedure, they find the guard up: no second idle result, no second question.
TEST_F(GuidedDriveTest, NestedTicksOnTheProcedureWriteTheIdleResultOnce)
{
    form->answers = {false};
    form->duringAsk = [this] {
        for (int i = 0; i < 30; ++i) guided()->tick();
    };
    start();
    ASSERT_TRUE(runUntil([&] { return guided() && guided()->isFinished(); }));
    EXPECT_EQ(form->countEvents("ask("), 1);
    script->tick();
    EXPECT_EQ(written(tree.calib.autoCalib.bMax).size(), 1u);
    EXPECT_EQ(written(tree.calib.changeOver.pressOffTab).size(), 1u);
}

// The settle timer counts across the wrap of the 32-bit millisecond tick.
TEST_F(GuidedDriveTest, TheScheduleHoldsAcrossTheTickWrap)
{
    clock.advance(0xFFFFFF00LL - 1000);
    form->answers = {true};
    start();
    ASSERT_TRUE(runToState(7));
    const std::map<int, int> expectedFirst{{2, 1}, {3, 50}, {4, 105}, {5, 106}, {6, 210}, {7, 211}};
    for (const auto& [s, tick] : expectedFirst) EXPECT_EQ(firstTick.at(s), tick) << "state " << s;
}

// An engine speed on the window's edge is outside it: state 2 starts counting again, and in
// state 3 a point there is dropped but still costs its run of stable ticks.
TEST_F(GuidedDriveTest, EdgesOfTheRpmWindowAreOutside)
{
    std::optional<unsigned> rpmOverride;
    script->frames = [&](long n) {
        sDriveFrame f = frame(n);
        if (rpmOverride) f.rpm = *rpmOverride;
        return f;
    };
    start();
    ASSERT_TRUE(runUntil([&] { return visTicks == 30; }));
    rpmOverride = 3000;
    script->tick();
    rpmOverride.reset();
    ASSERT_TRUE(runToState(3));
    EXPECT_EQ(firstTick.at(3), 31 + 41);

    // Settled and stable: the 11th stable tick gives a point, which at 2000 rpm is dropped.
    rpmOverride = 2000;
    ASSERT_TRUE(runUntil([&] { return visTicks == firstTick.at(3) + 11; }));
    rpmOverride.reset();
    EXPECT_EQ(phase, 0);
    ASSERT_TRUE(runUntil([&] { return phase == 1; }));
    EXPECT_EQ(phaseTicks.front(), firstTick.at(3) + 22);
}

// Entering the drive phase the load window is still 0..0, so any petrol time shows "too high";
// the "Drive" prompt comes once, on the first tick with both speed and load inside.
TEST_F(GuidedDriveTest, DriveStatusAndPrompt)
{
    form->answers = {true};
    start();
    ASSERT_TRUE(runToState(6));
    EXPECT_EQ(form->commandText, "Start calibration drive");
    EXPECT_EQ(form->statusText, "START CALIBRATION DRIVE");
    EXPECT_TRUE(form->highlightShown);
    script->tick();
    ASSERT_EQ(state(), 7);
    EXPECT_EQ(form->loadStatus, "too high");
    EXPECT_EQ(form->loadColor, "red");
    script->tick();  // state 7 sets the window after its status
    EXPECT_EQ(form->loadStatus, "too high");
    script->tick();
    EXPECT_EQ(form->loadStatus, "OK");
    EXPECT_EQ(form->commandText, "Drive");
    EXPECT_EQ(form->statusText, "Drive");
    EXPECT_FALSE(form->highlightShown);
    const int prompts = form->countEvents("command(Drive)");
    ASSERT_TRUE(runToState(10));
    EXPECT_EQ(form->countEvents("command(Drive)"), prompts);
}
