// The drive calibration window's logic with a recording view, the real tree, the petrol-ECU values
// and the scripted controller: which start creates which procedure, how a procedure is stepped,
// finished and handed back, the value accessors, the view's choices and the point chart's
// geometry. The widgets and the chart's pixels are pinned by the window's own tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "Drive_harness.h"
#include "calib/Calib_drive_form.h"
#include "device/Dev_kl790s_ds.h"
#include "obd/Obd_petrol_ecu.h"
#include "tree/Ds_tree_lock.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

constexpr unsigned kFirmware = 1220300;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr unsigned char kGas = 2;
constexpr unsigned char kPetrol = 3;

struct sProcedureLog {
    std::vector<std::string> made;
    int starts = 0;
    int stops = 0;
    int ticks = 0;
    int finishedAsks = 0;
    int deleted = 0;
};

// A procedure that records what the window does with it; a test scripts its tick and fuel state.
class cProbeProcedure : public cDriveCalib {
public:
    cProbeProcedure(cDriveForm& form, sProcedureLog& log) : cDriveCalib(form), log(log) {}
    ~cProbeProcedure() override { ++log.deleted; }

    void start() override { ++log.starts; }
    void stop() override { ++log.stops; }
    void tick() override
    {
        ++log.ticks;
        if (onTick) onTick(*this);
    }
    bool isFinished() const override
    {
        ++log.finishedAsks;
        return cDriveCalib::isFinished();
    }
    bool fuelStateReached() override { return fuelReached ? fuelReached() : cDriveCalib::fuelStateReached(); }
    void finish() { finished = true; }
    cDriveForm& window() { return form; }

    std::function<void(cProbeProcedure&)> onTick;
    std::function<bool()> fuelReached;

private:
    sProcedureLog& log;
};

class DriveFormTest : public ::testing::Test {
protected:
    DriveFormTest()
    {
        setActiveClock(&clock);
        {
            const cTreeLock lock(tree);
            *tree.calib.autoCalib.k.value() = 1234;
            *tree.calib.autoCalib.tau.value() = -250;
            *tree.calib.autoCalib.kB.value() = 122;
            *tree.calib.autoCalib.bMax.value() = 15000;
            *tree.calib.advanced.mode.value() = 2;
            *tree.display.currFuel.value() = kPetrol;
            short* curve = tree.config.injector.injCharacteristic.items();
            for (int i = 0; i < 41; ++i) curve[i] = static_cast<short>(i * 100 - 2000);
        }
        script = std::make_unique<cDriveScript>(tree, clock, ecu, kFirmware);
        form = std::make_unique<cRecordingDriveForm>(links());
        script->onVisTick = [this] { form->onVisTick(); };
        script->onFuelTimer = [this] { form->SwitchFuelTMTimer(); };
    }
    ~DriveFormTest() override
    {
        form.reset();
        setActiveClock(nullptr);
    }

    sDriveFormLinks links(bool withMakers = true)
    {
        sDriveFormLinks made{tree, ecu, [this] { return obdFeature; }, [this] { return script->visActive; }, {}, {}, {}};
        if (withMakers) {
            made.firstGeneration = maker("first");
            made.current = maker("current");
            made.guided = maker("guided");
        }
        return made;
    }
    sDriveFormLinks::tMaker maker(std::string generation)
    {
        return [this, generation](cDriveForm& window) {
            auto procedure = std::make_unique<cProbeProcedure>(window, log);
            procedure->onTick = onTick;
            procedure->fuelReached = fuelReached;
            probe = procedure.get();
            log.made.push_back(generation);
            return procedure;
        };
    }
    void setSoftwareVersion(unsigned version)
    {
        const cTreeLock lock(tree);
        *tree.controller.softwareVer.value() = version;
    }
    template <typename T>
    T read(cVariable<T>& element)
    {
        const cTreeLock lock(tree);
        return *element.value();
    }
    std::vector<unsigned> written(const cElement& element) const
    {
        std::vector<unsigned> values;
        for (const auto& w : script->controller.writesOf(element)) values.push_back(w.value());
        return values;
    }
    // Values changed by the test reach the controller's image as a load would, so only what the
    // window writes afterwards shows in the write log.
    void settle()
    {
        script->tick();
        script->controller.writes.clear();
    }
    // Starts a procedure from the guided page, then clears the view's log.
    void startGuided()
    {
        form->openMode(4);
        form->pressF7();
        ASSERT_TRUE(form->isRunning());
        form->events.clear();
    }

    cFakeClock clock;
    cDevKL790s tree;
    cPetEcu ecu;
    bool obdFeature = true;
    std::unique_ptr<cDriveScript> script;
    std::unique_ptr<cRecordingDriveForm> form;
    sProcedureLog log;
    cProbeProcedure* probe = nullptr;
    std::function<void(cProbeProcedure&)> onTick;
    std::function<bool()> fuelReached;
};

// ---- values ----

TEST_F(DriveFormTest, WritesTruncateTheDoubleProductAndKeepOutOfRangeValuesOffTheTree)
{
    struct sCase {
        const char* name;
        void (cDriveForm::*write)(float);
        float value;
        int expected;  // `unchanged`: left as it was, and the daemon not woken
    };
    const int unchanged = std::numeric_limits<int>::min();
    const sCase cases[] = {
        {"setK 1.5", &cDriveForm::setK, 1.5f, 1500},
        {"setK 0.9999", &cDriveForm::setK, 0.9999f, 999},
        {"setK 1.234", &cDriveForm::setK, 1.234f, 1233},
        {"setK -1 clamps", &cDriveForm::setK, -1.0f, 0},
        {"setK 100 clamps", &cDriveForm::setK, 100.0f, 65535},
        {"setK NaN", &cDriveForm::setK, kNaN, unchanged},
        {"setK inf", &cDriveForm::setK, kInf, unchanged},
        {"setKB 0.0123", &cDriveForm::setKB, 0.0123f, 122},
        {"setKB 0.06", &cDriveForm::setKB, 0.06f, 599},
        {"setKB -inf", &cDriveForm::setKB, -kInf, unchanged},
        {"setTau -0.25", &cDriveForm::setTau, -0.25f, -250},
        {"setTau -0.0015", &cDriveForm::setTau, -0.0015f, -1},
        {"setTau 40 clamps", &cDriveForm::setTau, 40.0f, 32767},
        {"setTau -40 clamps", &cDriveForm::setTau, -40.0f, -32768},
        {"setTau NaN", &cDriveForm::setTau, kNaN, unchanged},
        {"setBMax 2.5", &cDriveForm::setBMax, 2.5f, 2500},
        {"setBMax 12.3456", &cDriveForm::setBMax, 12.3456f, 12345},
        {"setBMax 0", &cDriveForm::setBMax, 0.0f, unchanged},
        {"setBMax -3", &cDriveForm::setBMax, -3.0f, unchanged},
        {"setBMax NaN", &cDriveForm::setBMax, kNaN, unchanged},
    };
    auto& ac = tree.calib.autoCalib;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const cTreeLock lock(tree);
            *ac.k.value() = 4321;
            *ac.kB.value() = 4321;
            *ac.tau.value() = 4321;
            *ac.bMax.value() = 4321;
        }
        tree.changedEvent()->reset();
        (form.get()->*c.write)(c.value);
        const int stored = c.write == &cDriveForm::setK    ? read(ac.k)
                           : c.write == &cDriveForm::setKB ? read(ac.kB)
                           : c.write == &cDriveForm::setTau ? read(ac.tau)
                                                            : read(ac.bMax);
        EXPECT_EQ(stored, c.expected == unchanged ? 4321 : c.expected);
        EXPECT_EQ(tree.changedEvent()->isSignalled(), c.expected != unchanged);
        EXPECT_EQ(ac.k.writeRequest() + ac.kB.writeRequest() + ac.tau.writeRequest() + ac.bMax.writeRequest(), 0);
    }
}

TEST_F(DriveFormTest, ReadsRoundToSinglePrecisionAndKBWakesTheDaemon)
{
    {
        const cTreeLock lock(tree);
        *tree.calib.autoCalib.kB.value() = 65535;
    }
    tree.changedEvent()->reset();
    EXPECT_EQ(form->k(), 1.23399997f);
    EXPECT_EQ(form->bMax(), 15.0f);
    EXPECT_FALSE(tree.changedEvent()->isSignalled());
    EXPECT_EQ(form->kB(), 6.55350018f);
    EXPECT_TRUE(tree.changedEvent()->isSignalled());
}

// ---- point chart ----

TEST(DriveChartGeometry, DotCentresFollowTheAxesAndStayDefined)
{
    struct sCase {
        float load;
        float ms;
        std::optional<sChartDot> centre;
    };
    const sCase cases[] = {
        {100.0f, 12.0f, sChartDot{160, 120}},
        {75.0f, 6.0f, sChartDot{120, 180}},
        {0.0f, 0.0f, sChartDot{0, 241}},
        {150.0f, 24.0f, sChartDot{241, 0}},
        {-0.5f, 12.0f, sChartDot{0, 120}},
        {1e30f, -1e30f, sChartDot{249, 249}},
        {-1e30f, 1e30f, sChartDot{-8, -8}},
        {kNaN, 12.0f, std::nullopt},
        {100.0f, kInf, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.load) + " % " + std::to_string(c.ms) + " ms");
        EXPECT_EQ(chartDotCentre(c.load, c.ms, 241, 241), c.centre);
    }
    EXPECT_EQ(chartGridLines(241), (std::array<int, 5>{40, 80, 120, 160, 200}));
}

TEST_F(DriveFormTest, PlotPointDrawsPetrolRedAndGasGreenButNoUndrawablePoint)
{
    form->plotPoint(100.0f, 12.0f, true);
    form->plotPoint(100.0f, 12.0f, false);
    form->plotPoint(kNaN, 12.0f, true);
    EXPECT_EQ(form->events, (std::vector<std::string>{"dot(160,120,red)", "dot(160,120,lime)"}));
}

// ---- view ----

TEST_F(DriveFormTest, LambdaAxisFollowsTheSensorType)
{
    const sLambdaAxis expected[] = {{1, 0}, {5, 0}, {1, 0}, {5, 1}, {1.6f, 0.8f}, {5, 0}, {5, 0}, {5, 0}, {5, 0}};
    for (unsigned type = 0; type < std::size(expected); ++type) {
        SCOPED_TRACE(type);
        {
            const cTreeLock lock(tree);
            *tree.config.lambdaSensor.type.value() = static_cast<unsigned char>(type);
        }
        form->prepareView();
        EXPECT_EQ(form->lambdaMax, expected[type].maximum);
        EXPECT_EQ(form->lambdaMin, expected[type].minimum);
    }
}

TEST_F(DriveFormTest, PrepareViewResetsTheIdleViewAndTheLambdaChoice)
{
    form->prepareView();
    EXPECT_EQ(form->events, (std::vector<std::string>{"place", "lambdaAxis(1.0..0.0)", "startCD(  F7  Start)",
                                                      "points(0)", "currentK(1.234)", "lambda(0,on)"}));

    // A wide-band sensor takes the choice away and keeps it off once the sensor changes back.
    form->UseLambdaCBChange(0);
    {
        const cTreeLock lock(tree);
        *tree.config.lambdaSensor.type.value() = 5;
    }
    form->prepareView();
    EXPECT_FALSE(form->useLambda);
    EXPECT_EQ(form->lambdaIndex, 1);
    EXPECT_FALSE(form->lambdaEnabled);
    {
        const cTreeLock lock(tree);
        *tree.config.lambdaSensor.type.value() = 0;
    }
    form->prepareView();
    EXPECT_EQ(form->lambdaIndex, 1);
    EXPECT_TRUE(form->lambdaEnabled);

    // While a procedure runs only the place and the axis change.
    startGuided();
    form->prepareView();
    EXPECT_EQ(form->events, (std::vector<std::string>{"place", "lambdaAxis(1.0..0.0)"}));
}

TEST_F(DriveFormTest, OpenModeChoosesThePageAndTheChart)
{
    form->openMode(1);
    EXPECT_EQ(form->events, (std::vector<std::string>{"page(obd)", "chart(off)", "show"}));
    form->events.clear();
    form->openMode(4, 7);
    EXPECT_EQ(form->events,
              (std::vector<std::string>{"page(tbmax)", "chart(on)", "clearChart", "paintChart", "show"}));
    EXPECT_EQ(form->mode(), 4);
}

TEST_F(DriveFormTest, ExitHidesAndLeavesARunningProcedureAlone)
{
    form->ExitBtnClick();
    EXPECT_EQ(form->events, (std::vector<std::string>{"hide", "stats(off)", "highlight(off)", "updateForm"}));

    startGuided();
    form->ExitBtnClick();
    EXPECT_EQ(form->events, (std::vector<std::string>{"hide", "updateForm"}));
    EXPECT_TRUE(form->isRunning());
    script->tick();
    EXPECT_EQ(log.ticks, 1) << "a hidden window keeps stepping its procedure";
}

// ---- starting ----

TEST_F(DriveFormTest, FirstPageStartChoosesTheGenerationByFirmwareAndObdLink)
{
    struct sCase {
        unsigned firmware;
        bool connected;
        bool feature;
        const char* generation;  // nullptr: refused
    };
    const sCase cases[] = {
        {1099999, false, false, "first"}, {1100000, true, true, "current"},  {1100000, false, true, nullptr},
        {1100000, true, false, nullptr},   {1220300, true, true, "current"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        log = {};
        form->events.clear();
        setSoftwareVersion(c.firmware);
        ecu.setConnected(c.connected);
        obdFeature = c.feature;
        form->StartCDBtnClick();
        if (!c.generation) {
            EXPECT_FALSE(form->isRunning());
            EXPECT_TRUE(form->events.empty()) << "a refused start shows nothing";
            continue;
        }
        ASSERT_EQ(log.made, std::vector<std::string>{c.generation});
        EXPECT_EQ(form->events, (std::vector<std::string>{"buttons(  F7  Finish,yellow)", "highlight(off)",
                                                          "bars(reset)"}));
        EXPECT_EQ(log.starts, 1);
        form->StartCDBtnClick();
        EXPECT_EQ(log.stops, 1);
        EXPECT_EQ(log.deleted, 1);
        EXPECT_EQ(form->buttonCaption, "  F7  Start");
        EXPECT_EQ(form->buttonFace, "black");
        EXPECT_EQ(form->calibK, "1.23");
    }
}

TEST_F(DriveFormTest, StartWithoutAMakerChangesNothing)
{
    form = std::make_unique<cRecordingDriveForm>(links(false));
    form->openMode(4);
    form->events.clear();
    for (unsigned firmware : {1099999u, 1220300u}) {
        setSoftwareVersion(firmware);
        form->StartCDBtnClick();
        form->TBmaxCalibStartBtnClick();
    }
    EXPECT_FALSE(form->isRunning());
    EXPECT_TRUE(form->events.empty());
    script->tick();
    EXPECT_TRUE(script->controller.writes.empty());
}

TEST_F(DriveFormTest, GuidedStartTurnsSmoothChangeOverOff)
{
    form->openMode(4);
    form->events.clear();
    form->TBmaxCalibStartBtnClick();
    EXPECT_EQ(form->events,
              (std::vector<std::string>{"modeCB(off)", "modeCB(0)", "stats(off)", "chart(on)",
                                        "buttons(  F7  Finish,yellow)", "clearChart", "bars(reset)"}));
    EXPECT_EQ(log.starts, 1);
    script->tick();
    EXPECT_EQ(written(tree.calib.advanced.mode), std::vector<unsigned>{0});
}

// ---- finishing ----

TEST_F(DriveFormTest, StopQuestionNoRestoresTheExactSavedIntegers)
{
    onTick = [](cProbeProcedure& p) {
        p.window().setK(2.0f);
        p.window().setTau(-1.0f);
    };
    startGuided();
    script->tick();
    ASSERT_EQ(read(tree.calib.autoCalib.k), 2000);

    form->answers = {true};
    form->pressF7();
    EXPECT_TRUE(form->isRunning()) << "Yes: the calibration goes on";
    EXPECT_EQ(log.stops, 0);

    form->answers = {false};
    form->pressF7();
    EXPECT_FALSE(form->isRunning());
    EXPECT_EQ(log.stops, 1);
    EXPECT_EQ(form->events.back(), "modeCB(2)");
    EXPECT_TRUE(form->modeEnabled);
    EXPECT_EQ(form->countEvents("updateForm"), 1);
    EXPECT_EQ(form->commandText, "Press 'Start' to begin");
    EXPECT_EQ(form->statusText, "CALIBRATION DRIVE");
    EXPECT_EQ(form->modeIndex, 2);
    script->controller.writes.clear();
    script->tick();
    EXPECT_EQ(written(tree.calib.autoCalib.k), std::vector<unsigned>{1234});
    EXPECT_EQ(written(tree.calib.autoCalib.tau), std::vector<unsigned>{static_cast<unsigned short>(-250)});
    EXPECT_EQ(written(tree.calib.autoCalib.kB), std::vector<unsigned>{122});
    EXPECT_EQ(written(tree.calib.advanced.mode), std::vector<unsigned>{2});
    const auto curve = script->controller.writesOf(tree.config.injector.injCharacteristic);
    ASSERT_EQ(curve.size(), 1u);
    short first = 0;
    std::memcpy(&first, curve[0].bytes.data(), sizeof first);
    EXPECT_EQ(first, -2000);

    // The saved set stays: a second restore repeats the mode.
    form->restoreSmoothMode();
    script->tick();
    EXPECT_EQ(written(tree.calib.advanced.mode), (std::vector<unsigned>{2, 2}));
}

TEST_F(DriveFormTest, SmoothModeOffAndComboDisabledAtStartStayThatWay)
{
    {
        const cTreeLock lock(tree);
        *tree.calib.advanced.mode.value() = 0;
    }
    settle();
    form->modeEnabled = false;
    startGuided();
    form->answers = {false};
    form->pressF7();
    EXPECT_EQ(form->countEvents("modeCB"), 0);
    EXPECT_FALSE(form->modeEnabled);
    script->tick();
    EXPECT_TRUE(written(tree.calib.advanced.mode).empty());
}

TEST_F(DriveFormTest, F7FinishesAProcedureTheWayItsOwnPageDoes)
{
    // Started on the first page, finished on the guided page: plain stop, nothing handed back.
    onTick = [](cProbeProcedure& p) { p.window().setK(2.0f); };
    setSoftwareVersion(1099999);
    form->openMode(1);
    form->pressF7();
    script->tick();
    script->tick();
    form->openMode(4);
    form->events.clear();
    script->controller.writes.clear();
    form->pressF7();
    EXPECT_FALSE(form->isRunning());
    EXPECT_EQ(form->countEvents("ask"), 0);
    EXPECT_EQ(form->calibK, "2.00");
    script->tick();
    EXPECT_TRUE(written(tree.calib.autoCalib.k).empty()) << "nothing saved for this run is written back";

    // Started on the guided page, finished on the first page: asked, and restored.
    onTick = [](cProbeProcedure& p) { p.window().setK(3.0f); };
    startGuided();
    script->tick();
    form->openMode(1);
    form->answers = {false};
    form->pressF7();
    EXPECT_EQ(form->countEvents("ask"), 1);
    EXPECT_FALSE(form->isRunning());
    EXPECT_TRUE(form->modeEnabled) << "smooth change-over handed back";
    EXPECT_EQ(read(tree.calib.autoCalib.k), 2000) << "the guided run saved the K it found";
}

TEST_F(DriveFormTest, ANoForAProcedureThatVanishedStopsAndRestoresNothing)
{
    onTick = [](cProbeProcedure& p) { p.window().setK(2.0f); };
    startGuided();
    script->tick();
    form->duringAsk = [this] { form->calib.reset(); };
    form->answers = {false};
    form->pressF7();
    EXPECT_EQ(log.stops, 0);
    EXPECT_EQ(form->countEvents("updateForm"), 0);
    EXPECT_EQ(read(tree.calib.autoCalib.k), 2000);
    EXPECT_FALSE(form->modeEnabled) << "the smooth mode is the procedure's to hand back";
}

// ---- stepping ----

TEST_F(DriveFormTest, TicksDuringAStepOrTheStopQuestionAreDropped)
{
    int nested = 0;
    onTick = [&](cProbeProcedure& p) {
        // A dialog inside the step: its event loop delivers three more ticks, one of them the
        // procedure's last.
        if (nested++ > 0) return;
        p.finish();
        for (int i = 0; i < 3; ++i) script->tick();
    };
    startGuided();
    script->tick();
    EXPECT_EQ(log.ticks, 1);
    EXPECT_EQ(log.finishedAsks, 1);
    EXPECT_TRUE(form->isRunning()) << "the step still on the stack keeps its procedure";
    script->tick();
    EXPECT_FALSE(form->isRunning());
    EXPECT_EQ(log.stops, 0) << "a procedure that finished itself is not stopped";

    onTick = {};
    startGuided();
    form->duringAsk = [this] {
        for (int i = 0; i < 5; ++i) script->tick();
    };
    const int asked = log.finishedAsks;
    form->answers = {true};
    form->pressF7();
    EXPECT_EQ(log.finishedAsks, asked);
    EXPECT_TRUE(form->isRunning());
}

TEST_F(DriveFormTest, StepsOnlyWhileLiveDataFlowsAndDeletesAFinishedProcedure)
{
    onTick = [](cProbeProcedure& p) { p.finish(); };
    startGuided();
    script->visActive = false;
    for (int i = 0; i < 5; ++i) script->tick();
    EXPECT_EQ(log.finishedAsks, 0) << "a lost link asks the procedure nothing";

    script->visActive = true;
    script->tick();
    script->tick();
    script->tick();
    EXPECT_EQ(log.ticks, 1) << "no tick after finished";
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(log.stops, 0);
    EXPECT_EQ(form->buttonCaption, "  F7  Start");
    EXPECT_EQ(form->buttonFace, "black");
    EXPECT_EQ(form->calibK, "1.23");
}

TEST_F(DriveFormTest, FuelSwitchRequestsRepeatUntilTheControllerReachesGas)
{
    {
        const cTreeLock lock(tree);
        *tree.controller.control.value() = 0x86;
    }
    settle();
    fuelReached = [this] { return read(tree.display.currFuel) == kGas; };
    script->controller.unansweredSwitches = 2;
    startGuided();
    ASSERT_TRUE(script->runUntil([this] { return read(tree.display.currFuel) == kGas; }, 200));
    const auto requests = written(tree.controller.control);
    EXPECT_EQ(requests, (std::vector<unsigned>{0x81, 0x81, 0x81})) << "gas only after the third request";
    EXPECT_EQ(script->controller.writesOf(tree.controller.control)[1].tick -
                  script->controller.writesOf(tree.controller.control)[0].tick,
              20);

    // The controller drops back to petrol: the requests resume.
    const long dropAt = script->controller.ticks() + 1;
    script->frames = [dropAt](long n) {
        sDriveFrame frame;
        if (n == dropAt) frame.currFuel = kPetrol;
        return frame;
    };
    for (int i = 0; i < 60; ++i) script->tick();
    EXPECT_EQ(read(tree.display.currFuel), kGas);
    EXPECT_EQ(written(tree.controller.control).size(), 4u);
}

TEST_F(DriveFormTest, ProceduresThatReachTheirFuelAtOnceGetNoRequest)
{
    setSoftwareVersion(1099999);
    form->openMode(1);
    form->pressF7();
    for (int i = 0; i < 100; ++i) script->tick();
    EXPECT_TRUE(written(tree.controller.control).empty());
    ASSERT_NE(form->calib, nullptr);
    EXPECT_EQ(form->calib->factor(), 1.0f);
}

TEST_F(DriveFormTest, ClosingTheProgramFreesAProcedureWithoutStopOrWrite)
{
    startGuided();
    script->tick();
    script->controller.writes.clear();
    form.reset();
    script->onVisTick = {};
    script->onFuelTimer = {};
    script->tick();
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(log.stops, 0);
    EXPECT_TRUE(script->controller.writes.empty());
}

TEST_F(DriveFormTest, PetrolEcuValuesFollowTheFrames)
{
    script->frames = [](long n) {
        sDriveFrame frame;
        frame.airFlow = 2.5f + static_cast<float>(n);
        frame.airFlowValid = true;
        frame.shortTermTrim = -3.0f;
        frame.connected = n < 2;
        return frame;
    };
    script->tick();
    EXPECT_EQ(ecu.airFlow(), 2.5f);
    EXPECT_TRUE(ecu.isAirFlowValid());
    EXPECT_EQ(ecu.shortTermTrim(), -3.0f);
    script->tick();
    script->tick();
    EXPECT_EQ(ecu.airFlow(), 4.5f);
    EXPECT_FALSE(ecu.isConnected());
    EXPECT_EQ(read(tree.display.petInjTime), 3000);
}

}  // namespace
