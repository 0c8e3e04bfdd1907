// The current drive procedure stepped by the drive window's logic on the scripted controller and
// the real tree: the gate, the stretches between turns of the short-term trim, the bins and bars,
// start's injector offset table, and the finish with its sweep or its hand-back of the start
// values. The fit's numbers are pinned by Calib_drive_fits_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "Drive_procedure_fixture.h"
#include "calib/Calib_drive_behemoth.h"
#include "calib/Calib_sensor_tables.h"
#include "tree/Ds_tree_lock.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

class BehemothDriveTest : public DriveProcedureTest {
protected:
    BehemothDriveTest() : DriveProcedureTest(1220300)
    {
        {
            const cTreeLock lock(tree);
            *tree.config.pressSensor.sensorType.value() = 2;  // to atmosphere: 1.00 bar reads 2.0 bar
        }
        make = [this](cDriveForm& window) { return std::make_unique<cBehemothDriveCalib>(window, tables); };
    }
    cBehemothDriveCalib* calib() { return &procedure<cBehemothDriveCalib>(); }

    sSensorTableSet tables = builtInSensorTables();
};

}  // namespace

TEST_F(BehemothDriveTest, SteadyStretchesFillTheirBinAndTheBars)
{
    start();
    EXPECT_EQ(form->stripResets, 1);
    EXPECT_EQ(form->pointCountText, "0");
    EXPECT_EQ(form->currentKText, "1.234");
    run(80);
    // Ten periods, twenty turns; the stretch ending at the first turn is never tested.
    EXPECT_EQ(accepted(), 19);
    EXPECT_EQ(form->stripScrolls, 80);
    EXPECT_EQ(calib()->weights()[5], 19.0f);
    float others = 0.0f;
    for (std::size_t i = 0; i < 15; ++i) others += i == 5 ? 0.0f : calib()->weights()[i];
    EXPECT_EQ(others, 0.0f);
    // At 60 °C and 2.0 bar with no injector offset and no psi correction, y is the gas time.
    EXPECT_EQ(calib()->bins()[5].y / 19.0f, 5500 * 0.001f);
    EXPECT_EQ(calib()->bins()[5].rpm, 19 * 2000);
    EXPECT_EQ(form->pointCountText, "19");
    EXPECT_EQ(form->currentKText, "1.23400");  // the start K until the finish
    EXPECT_EQ(form->bars[5], binBar(19.0f, form->frame));
    EXPECT_EQ(form->bars[4], (sBinBar{{255, 255, 255}, 208, 0}));
    run(8);
    EXPECT_EQ(form->bars[5], (sBinBar{{0, 255, 0}, 8, 200}));
}

TEST_F(BehemothDriveTest, TheGateSkipsTicksWholeWithoutBreakingAStretch)
{
    expectGateSkipsTicksWhole();
}

TEST_F(BehemothDriveTest, AStretchWithOneBadSnapshotYieldsNoPoint)
{
    expectOneSnapshotDecides({
        {"long-term trim 50 %", [](sDriveFrame& f) { f.longTermTrim = 50; }, false},
        {"long-term trim -50 %", [](sDriveFrame& f) { f.longTermTrim = -50; }, false},
        {"long-term trim 51 %", [](sDriveFrame& f) { f.longTermTrim = 51; }, true},
        {"long-term trim -51 %", [](sDriveFrame& f) { f.longTermTrim = -51; }, true},
        {"petrol time above 15 ms", [](sDriveFrame& f) { f.petInjUs = 15001; }, true},
        {"petrol time 0", [](sDriveFrame& f) { f.petInjUs = 0; }, true},
        {"no gas time", [](sDriveFrame& f) { f.gasInjUs = 0; }, true},
        {"petrol time 20 % off", [](sDriveFrame& f) { f.petInjUs = 6600; }, true},
    });
}

TEST_F(BehemothDriveTest, AcceptsOnlyPointsInsideTheCalibratedRange)
{
    struct sCase {
        const char* name;
        unsigned petInjUs;
        unsigned gasInjUs;
        unsigned rpm;
        float longTermTrim;
        bool accepted;
    };
    const sCase cases[] = {
        // A long-term trim of -20 % moves 2.0 ms of petrol time to x = 2.5 ms.
        {"petrol 2.0 ms", 2000, 5500, 2000, -20.0f, false},
        {"petrol 2.1 ms, x above 2", 2100, 5500, 2000, -20.0f, true},
        {"gas 1.0 ms", 5500, 1000, 2000, 0.0f, false},
        {"gas 1.1 ms", 5500, 1100, 2000, 0.0f, true},
        {"399 rpm", 5500, 5500, 399, 0.0f, false},
        {"400 rpm", 5500, 5500, 400, 0.0f, true},
        {"petrol 15.0 ms reads above 15", 15000, 5500, 2000, 0.0f, false},
        {"petrol 14.99 ms: the last bin", 14990, 5500, 2000, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The long-term trim mirrors the short-term swing: x is the petrol time over 1 + the case's
        // trim. Without one the swing reaches the full 50 % in quarters, which add up exactly.
        edit = [&c](long, sDriveFrame& f) {
            f.petInjUs = c.petInjUs;
            f.gasInjUs = c.gasInjUs;
            f.rpm = c.rpm;
            if (c.longTermTrim == 0.0f) f.shortTermTrim *= 25.0f;
            f.longTermTrim = c.longTermTrim - f.shortTermTrim;
        };
        start();
        run(40);
        EXPECT_EQ(accepted() > 0, c.accepted) << accepted();
        if (c.petInjUs == 14990) {
            EXPECT_GT(calib()->weights()[14], 0.0f);
        }
    }
}

TEST_F(BehemothDriveTest, StartBuildsTheOffsetTableOfTheRail)
{
    tables.slot(3, 1, 2).values201.fill(-1.0f);    // rail 2, CNG, revision 2
    tables.slot(4, 0, 0).values201.fill(-2.5f);    // rail 3, LPG, revision 0
    tables.slot(2, 0).values201.fill(0.25f);
    struct sCase {
        const char* name;
        unsigned rail, revision, fuel, pgNom;
        float entry;
    };
    const sCase cases[] = {
        {"rail 2, CNG revision 2, 1.0 bar", 2, 2, 1, 100, -1.0f + -0.0714285746f},
        {"fuel type 5 counts as CNG", 2, 2, 5, 40, -1.0f},
        {"rail 3, revision 7 counts as 0, 1.5 bar", 3, 7, 0, 150, -2.5f + 0.171428561f},
        {"rail 3 at 3.0 bar: no pressure offset", 3, 0, 0, 300, -2.5f},
        {"rail 7 uses slot 2 without offset", 7, 0, 0, 150, 0.25f},
        {"rail 200 uses slot 2", 200, 0, 0, 150, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const cTreeLock lock(tree);
            *tree.config.injector.type.value() = static_cast<unsigned char>(c.rail);
            *tree.config.injector.rev.value() = static_cast<unsigned char>(c.revision);
            *tree.config.injector.fuelType.value() = static_cast<unsigned char>(c.fuel);
            *tree.config.engine.pgNom.value() = static_cast<unsigned short>(c.pgNom);
        }
        script->tick();
        script->controller.writes.clear();
        start();
        EXPECT_EQ(calib()->offsetTable()[0], c.entry);
        EXPECT_EQ(calib()->offsetTable()[200], c.entry);
    }
    // start writes nothing: the daemon finds nothing to send.
    script->tick();
    EXPECT_TRUE(script->controller.writes.empty());
}

TEST_F(BehemothDriveTest, FewerThanFiftyPointsHandTheStartValuesBackExactly)
{
    start();
    run(80);
    ASSERT_EQ(accepted(), 19);
    form->pressF7();
    EXPECT_FALSE(form->isRunning());
    EXPECT_EQ(read(tree.calib.autoCalib.k), 1234);
    EXPECT_EQ(read(tree.calib.autoCalib.kB), 900);
    EXPECT_EQ(read(tree.calib.autoCalib.tau), 0);
    script->tick();
    EXPECT_TRUE(script->controller.writesOf(tree.calib.autoCalib.k).empty());
    EXPECT_TRUE(script->controller.writesOf(tree.calib.autoCalib.kB).empty());
    ASSERT_EQ(script->controller.writesOf(tree.calib.autoCalib.tau).size(), 1u);
    const auto map = script->controller.writesOf(tree.calib.userMap);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[0].bytes, std::vector<std::uint8_t>(90, 100));
}

TEST_F(BehemothDriveTest, FiftyPointsWriteTheSweepsResult)
{
    // Three petrol-time levels, changed every full period, so the stretches fill three bins.
    edit = [](long k, sDriveFrame& f) {
        static constexpr unsigned kPetrol[] = {4500, 7500, 10500};
        static constexpr unsigned kGas[] = {5000, 9000, 13500};
        const auto level = static_cast<std::size_t>(((k + 2) / 8) % 3);
        f.petInjUs = kPetrol[level];
        f.gasInjUs = kGas[level];
    };
    start();
    ASSERT_TRUE(script->runUntil([this] { return accepted() >= 50; }, 400));
    const auto expected = sweepOffsets(calib()->bins(), calib()->weights());
    ASSERT_TRUE(expected.has_value());
    form->pressF7();
    EXPECT_EQ(read(tree.calib.autoCalib.k), static_cast<unsigned short>(std::trunc(expected->fit.k * 1000.0)));
    EXPECT_EQ(read(tree.calib.autoCalib.kB), static_cast<unsigned short>(std::trunc(expected->fit.kB * 10000.0)));
    EXPECT_EQ(read(tree.calib.autoCalib.tau), static_cast<short>(std::trunc(expected->tau * 1000.0)));
    EXPECT_NE(read(tree.calib.autoCalib.k), 1234);
    script->tick();
    EXPECT_EQ(script->controller.writesOf(tree.calib.autoCalib.k).size(), 1u);
    EXPECT_EQ(script->controller.writesOf(tree.calib.userMap).size(), 1u);
}
