// The first-generation drive procedure stepped by the drive window's logic on the scripted
// controller and the real tree: the gate, the stretch limits, the bins and bars, the fit written
// after every binned point once the bins spread, and start's settings. The grid search's numbers are
// pinned by Calib_drive_fits_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "Drive_procedure_fixture.h"
#include "calib/Calib_drive_obsolete.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

class ObsoleteDriveTest : public DriveProcedureTest {
protected:
    explicit ObsoleteDriveTest(unsigned firmware = 10901) : DriveProcedureTest(firmware)
    {
        make = [](cDriveForm& window) { return std::make_unique<cObsoleteDriveCalib>(window); };
    }
    cObsoleteDriveCalib& calib() { return procedure<cObsoleteDriveCalib>(); }
};

class ObsoleteDriveOldFirmwareTest : public ObsoleteDriveTest {
protected:
    ObsoleteDriveOldFirmwareTest() : ObsoleteDriveTest(10900) {}
};

}  // namespace

TEST_F(ObsoleteDriveTest, SteadyStretchesFillTheirBinAndTheBars)
{
    start();
    EXPECT_EQ(form->stripResets, 1);
    EXPECT_EQ(form->pointCountText, "0");
    EXPECT_EQ(form->currentKText, "1.234");
    run(80);
    EXPECT_EQ(accepted(), 19);
    EXPECT_EQ(form->stripScrolls, 80);
    EXPECT_EQ(form->lastTrim, triangleTrim(79) * 0.01f * 100.0f);
    const sObsoleteBins& bins = calib().bins();
    EXPECT_EQ(bins.count[5], 19);
    // At 60 °C the temperature ratio is exactly 1, so y is the mean gas time.
    EXPECT_FLOAT_EQ(bins.gasSum[5] / 19.0f, 5.5f);
    EXPECT_EQ(form->pointCountText, "19");
    EXPECT_EQ(form->bars[5], binBar(19.0f, form->frame));
    // One bin cannot be fitted: K stays the start K and nothing is written.
    EXPECT_EQ(form->currentKText, "1.23400");
    EXPECT_TRUE(script->controller.writesOf(tree.calib.autoCalib.k).empty());
}

TEST_F(ObsoleteDriveTest, EveryBinnedPointOverTwoMillisecondsOfSpreadRefitsKAndBMax)
{
    edit = [](long k, sDriveFrame& f) {
        static constexpr unsigned kPetrol[] = {3500, 6500, 9500};
        static constexpr unsigned kGas[] = {4000, 7000, 10500};
        const auto level = static_cast<std::size_t>(((k + 2) / 8) % 3);
        f.petInjUs = kPetrol[level];
        f.gasInjUs = kGas[level];
    };
    start();
    run(80);
    ASSERT_EQ(accepted(), 19);
    const float k = calib().currentK();
    const float bMax = calib().currentBMax();
    EXPECT_GE(k, 0.5f);
    EXPECT_LE(k, 2.0f);
    EXPECT_GE(bMax, 10.0f);
    EXPECT_LE(bMax, 65.0f);
    EXPECT_EQ(read(tree.calib.autoCalib.k), static_cast<unsigned short>(std::trunc(k * 1000.0)));
    EXPECT_EQ(read(tree.calib.autoCalib.bMax), static_cast<unsigned short>(std::trunc(bMax * 1000.0)));
    EXPECT_EQ(form->currentKText, fixed(k, 5));
    // The algorithm type went out with the first change marking, the fits as they came.
    EXPECT_EQ(script->controller.writesOf(tree.config.injector.typeOfAlgorithm).size(), 1u);
    EXPECT_EQ(read(tree.config.injector.typeOfAlgorithm), 3);
    EXPECT_FALSE(script->controller.writesOf(tree.calib.autoCalib.k).empty());
    form->pressF7();  // stop does nothing: the last fit stays
    EXPECT_EQ(read(tree.calib.autoCalib.k), static_cast<unsigned short>(std::trunc(k * 1000.0)));
}

TEST_F(ObsoleteDriveOldFirmwareTest, LeavesTheAlgorithmTypeAloneUpTo10900)
{
    start();
    run(3);
    EXPECT_EQ(read(tree.config.injector.typeOfAlgorithm), 0);
    EXPECT_TRUE(script->controller.writesOf(tree.config.injector.typeOfAlgorithm).empty());
}

TEST_F(ObsoleteDriveTest, TheGateSkipsTicksWholeWithoutBreakingAStretch)
{
    expectGateSkipsTicksWhole();
}

TEST_F(ObsoleteDriveTest, AStretchOutsideTheLimitsYieldsNoPoint)
{
    expectOneSnapshotDecides({
        {"long-term trim 50 %", [](sDriveFrame& f) { f.longTermTrim = 50; }, false},
        {"long-term trim -51 %", [](sDriveFrame& f) { f.longTermTrim = -51; }, true},
        {"gas pressure 1.40 bar", [](sDriveFrame& f) { f.gasPress = 140; }, false},
        {"gas pressure 1.41 bar", [](sDriveFrame& f) { f.gasPress = 141; }, true},
        {"gas pressure 0.75 bar", [](sDriveFrame& f) { f.gasPress = 75; }, false},
        {"gas pressure 0.74 bar", [](sDriveFrame& f) { f.gasPress = 74; }, true},
        {"petrol time above 15 ms", [](sDriveFrame& f) { f.petInjUs = 15001; }, true},
        {"petrol time 20 % off", [](sDriveFrame& f) { f.petInjUs = 6600; }, true},
        {"no gas time", [](sDriveFrame& f) { f.gasInjUs = 0; }, true},
    });
}

TEST_F(ObsoleteDriveTest, TheShortTermTrimMayReachAQuarter)
{
    // Of the nine tested stretches, four rise to the swing's top and five fall to its bottom.
    struct sCase {
        float centre;  // the swing of 2 % around it
        int accepted;
    };
    const sCase cases[] = {{23.0f, 9}, {24.0f, 5}, {-23.0f, 9}, {-24.0f, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centre);
        edit = [&c](long, sDriveFrame& f) { f.shortTermTrim += c.centre; };
        start();
        run(40);
        EXPECT_EQ(accepted(), c.accepted);
    }
}

TEST_F(ObsoleteDriveTest, SlowOrShortPointsAreAcceptedWithoutABin)
{
    struct sCase {
        const char* name;
        unsigned rpm;
        unsigned petInjUs;
        bool accepted;
        int binned;
    };
    const sCase cases[] = {
        {"399 rpm", 399, 5500, false, 0},
        {"400 rpm, not binned", 400, 5500, true, 0},
        {"1000 rpm, not binned", 1000, 5500, true, 0},
        {"1001 rpm", 1001, 5500, true, 9},
        {"petrol 0.25 ms, not binned", 2000, 250, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The long-term trim mirrors the swing, so x is the petrol time itself.
        edit = [&c](long, sDriveFrame& f) {
            f.rpm = c.rpm;
            f.petInjUs = c.petInjUs;
            f.longTermTrim = -f.shortTermTrim;
        };
        start();
        run(40);
        EXPECT_EQ(accepted(), c.accepted ? 9 : 0);
        int binned = 0;
        for (int n : calib().bins().count) binned += n;
        EXPECT_EQ(binned, c.binned);
        EXPECT_EQ(form->pointCountText, c.accepted ? std::to_string(c.binned) : "0");
    }
}

TEST_F(ObsoleteDriveTest, AUsedProbeMustAgreeWithTheTurn)
{
    {
        const cTreeLock lock(tree);
        *tree.config.lambdaSensor.type.value() = 0;
    }
    form->UseLambdaCBChange(0);
    // Lean throughout: only the stretches of a rising trim, closed by a turn downwards, agree.
    edit = [](long, sDriveFrame& f) { f.lambda = 10; };
    start();
    run(40);
    EXPECT_EQ(accepted(), 4);
    form->UseLambdaCBChange(1);
    start();
    run(40);
    EXPECT_EQ(accepted(), 9);
}
