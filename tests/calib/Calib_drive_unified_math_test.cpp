// The guided drive calibration's arithmetic: the snapshot's physics, stability and means, the
// injector table, the idle trim check, the idle result, the drive filters and the drive result.
// Expected values were worked out apart from this code (exact fractions, binary32 rounding).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "calib/Calib_drive_behemoth.h"
#include "calib/Calib_drive_stretch.h"
#include "calib/Calib_drive_unified_math.h"
#include "calib/Calib_sensor_tables.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"

using namespace fulmora;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

sGuidedPoint point(float load, float pet, float gas = 0, float gasStateFactor = 1)
{
    sGuidedPoint p;
    p.load = load;
    p.petInjTime = pet;
    p.gasInjTime = gas;
    p.gasStateFactor = gasStateFactor;
    return p;
}

tGuidedRing ringOf(const std::vector<float>& petTimes, float trim = 0)
{
    tGuidedRing ring(300);
    for (float pet : petTimes) {
        sGuidedSnapshot s;
        s.petInjTime = pet;
        s.shortTermTrim = trim;
        ring.push(s);
    }
    return ring;
}

}  // namespace

TEST(GuidedSnapshotMath, ManifoldEstimateTakesBMaxWithinEightToTwenty)
{
    // At 0 rpm without trim: 1.22 x pet / b + 0.07.
    struct sCase {
        unsigned bMaxRaw;
        double b;
    } cases[] = {{0, 15}, {5000, 8}, {25000, 20}, {12000, 12}};
    for (const auto& c : cases) {
        EXPECT_NEAR(manifoldEstimate(4.0f, 0, 0, manifoldBMax(c.bMaxRaw), false), 1.22 * 4 / c.b + 0.07, 1e-6) << c.bMaxRaw;
    }
    EXPECT_FLOAT_EQ(manifoldEstimate(40.0f, 0, 0, manifoldBMax(15000), false), 1.0f);
    EXPECT_FLOAT_EQ(manifoldEstimate(40.0f, 0, 0, manifoldBMax(15000), true), 1.5f);
    EXPECT_FLOAT_EQ(manifoldEstimate(0.1f, 0, 0, manifoldBMax(15000), false), 0.2f);
    // A trim of -100 % divides by 1 instead of 0; a NaN petrol time gives the floor, not NaN.
    EXPECT_NEAR(manifoldEstimate(4.0f, -1.0f, 0, manifoldBMax(15000), false), 1.22 * 4 / 15 + 0.07, 1e-6);
    EXPECT_FLOAT_EQ(manifoldEstimate(kNaN, 0, 0, manifoldBMax(15000), false), 0.2f);
}

TEST(GuidedSnapshotMath, PressuresLoadAndGasState)
{
    EXPECT_FLOAT_EQ(absoluteGasPressure(100, 2, 0.4f), 2.0f);
    EXPECT_FLOAT_EQ(absoluteGasPressure(100, 3, 0.4f), 2.0f);
    EXPECT_FLOAT_EQ(absoluteGasPressure(100, 1, 0.4f), 1.4f);
    EXPECT_FLOAT_EQ(absoluteGasPressure(100, 7, 0.4f), 1.0f);

    EXPECT_NEAR(loadFromManifold(0.325f), 15.5907459, 1e-4);
    EXPECT_FLOAT_EQ(loadFromManifold(1.0f), 74.0f);
    EXPECT_FLOAT_EQ(loadFromManifold(-0.3f), 4.0f);
    EXPECT_FLOAT_EQ(loadFromManifold(kNaN), 4.0f);
    EXPECT_FLOAT_EQ(loadFromAirFlow(10.0f, 2000.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(loadFromAirFlow(10.0f, 2000.0f, 2500.0f), 20.0f);

    EXPECT_EQ(gasStateFactor(60.0f, 2.0f), 1.0f);
    EXPECT_EQ(gasStateFactor(60.0f, 0.0f), 1.0f);  // a pressure not above 0 counts as 2 bar
    EXPECT_NEAR(gasStateFactor(60.0f, 1.0f), 2.0, 1e-6);
}

TEST(GuidedSnapshotMath, PsiFactorCellAndBounds)
{
    unsigned short map[14][11] = {};
    // Manifold 0.5 bar, gas 1.2 bar above it: row 3, column 7.
    map[3][7] = 999;
    EXPECT_FLOAT_EQ(psiFactorAt(map, 0.5f, 1.7f), 1.0f);
    map[3][7] = 1250;
    EXPECT_FLOAT_EQ(psiFactorAt(map, 0.5f, 1.7f), 1.25f);
    // Far outside the map: the last row and column, no read beyond it.
    map[13][10] = 2000;
    EXPECT_FLOAT_EQ(psiFactorAt(map, 9.0f, 90.0f), 2.0f);
    map[0][0] = 1100;
    EXPECT_FLOAT_EQ(psiFactorAt(map, kNaN, kNaN), 1.1f);
}

TEST(GuidedSnapshotMath, InjectorTableTimeCountsTauAsTenthsOfMs)
{
    tInjectorTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(i) * 0.01f;
    table[200] = 7.0f;
    // 1000 µs is 10 tenths; tau 2 ms takes 2 of them, not 20.
    EXPECT_FLOAT_EQ(injTableTime(table, 1000, 2.0f), 0.08f);
    EXPECT_FLOAT_EQ(injTableTime(table, 1050, 0.0f), 0.105f);
    EXPECT_FLOAT_EQ(injTableTime(table, 20000, 0.0f), 7.0f);
    EXPECT_FLOAT_EQ(injTableTime(table, 65535, 0.0f), 7.0f);
    EXPECT_FLOAT_EQ(injTableTime(table, 0, 0.5f), -0.005f);  // the first segment extended
}

TEST(GuidedSnapshotMath, LambdaBySensorType)
{
    const sProbeReading inverted = probeReading(51, 2, true);
    EXPECT_FLOAT_EQ(inverted.voltage, 1.0f);
    EXPECT_EQ(inverted.state, -1);
    EXPECT_EQ(probeReading(51, 0, true).state, 1);
    EXPECT_EQ(probeReading(51, 0, false).state, 0);
    EXPECT_EQ(probeReading(51, 5, true).voltage, 0.0f);
    EXPECT_EQ(probeReading(51, 5, true).state, 0);
}

TEST(GuidedSnapshotMath, SnapshotFromTreeCopy)
{
    cDevKL790s tree;
    tree.setVersion(1220300);
    *tree.display.petInjTime.value() = 3000;
    *tree.display.gasInjTime.value() = 4000;
    *tree.display.rpm.value() = 2500;
    *tree.display.reducerTemp.value() = 60;
    *tree.display.gasPress.value() = 100;
    *tree.config.pressSensor.sensorType.value() = 2;
    tInjectorTable table{};
    sGuidedEcuValues ecu;
    ecu.shortTermTrim = 12.0f;  // not valid: counts as 0
    ecu.longTermTrim = -5.0f;
    ecu.longTermTrimValid = true;
    sSnapshotContext context{1, false, 1.0f, 2000.0f, 0.0f, true, &table};

    const sGuidedSnapshot idle = guidedSnapshot(tree, ecu, context);
    EXPECT_FLOAT_EQ(idle.shortTermTrim, 0.0f);
    EXPECT_FLOAT_EQ(idle.totalTrim, -0.05f);
    EXPECT_FLOAT_EQ(idle.gasTemp, 60.0f);
    EXPECT_FLOAT_EQ(idle.gasPressAbs, 2.0f);
    EXPECT_FLOAT_EQ(idle.manifoldPressEst, 0.325f);  // no load signal below state 6
    EXPECT_NEAR(idle.load, 15.5907459, 1e-4);
    EXPECT_FLOAT_EQ(idle.gasStateFactor, 1.0f);
    EXPECT_FLOAT_EQ(idle.gasInjTimeNorm, 4.0f);

    // Driving: the reducer reads 21 °C high; the load falls back to the gas pressure's excess,
    // which below gasPressRel counts as 0 bar.
    context.state = 6;
    context.gasPressRel = 2.5f;
    const sGuidedSnapshot driving = guidedSnapshot(tree, ecu, context);
    EXPECT_FLOAT_EQ(driving.gasTemp, 39.0f);
    EXPECT_FLOAT_EQ(driving.load, 4.0f);

    context.idleOnly = true;
    context.gasPressRel = 1.2f;
    const sGuidedSnapshot assumed = guidedSnapshot(tree, ecu, context);
    EXPECT_FLOAT_EQ(assumed.manifoldPressEst, 0.325f);
    EXPECT_FLOAT_EQ(assumed.gasPressAbs, 1.525f);

    ecu.airFlowValid = true;
    ecu.airFlow = 10.0f;
    EXPECT_FLOAT_EQ(guidedSnapshot(tree, ecu, context).load, 20.0f);
}

TEST(GuidedSampling, StabilityNeedsElevenPushesAndSpreadBelowFifteenPercent)
{
    const auto stable = [](float d) {
        std::vector<float> values{1.0f};
        for (int i = 0; i < 10; ++i) values.push_back(i % 2 == 0 ? 1.0f : 1.0f + d);
        return isPetrolTimeStable(ringOf(values));
    };
    // Five at 1 and five at 1 + d: spread / mean = d / (1 + d / 2).
    EXPECT_TRUE(stable(0.16099f));   // 14.9 %
    EXPECT_FALSE(stable(0.16333f));  // 15.1 %
    EXPECT_FALSE(stable(0.0f));      // flat
    EXPECT_FALSE(isPetrolTimeStable(ringOf({3.0f, 3.01f, 3.0f, 3.01f, 3.0f, 3.01f, 3.0f, 3.01f, 3.0f, 3.01f})));
}

TEST(GuidedSampling, MeansOfSnapshotsAndPoints)
{
    const tGuidedRing ring = ringOf({9.0f, 1.0f, 2.0f, 3.0f});
    EXPECT_FLOAT_EQ(averageOfNewest(ring, 3).petInjTime, 2.0f);
    EXPECT_FLOAT_EQ(averageOfNewest(ring, 1).petInjTime, 3.0f);

    sGuidedPoint out;
    out.shortTermTrim = 0.7f;
    out.rpm = 99.0f;
    meanPoint({point(10, 2), point(20, 4)}, out);
    EXPECT_FLOAT_EQ(out.load, 15.0f);
    EXPECT_FLOAT_EQ(out.petInjTime, 3.0f);
    EXPECT_FLOAT_EQ(out.rpm, 0.0f);
    EXPECT_FLOAT_EQ(out.shortTermTrim, 0.7f);
    meanPoint({}, out);
    EXPECT_FLOAT_EQ(out.load, 0.0f);
    EXPECT_FLOAT_EQ(out.shortTermTrim, 0.7f);
}

TEST(GuidedInjectorTable, ShiftByNominalPressureOnRailsTwoAndThree)
{
    sSensorTable source;
    source.values201.fill(-1.2f);
    struct sCase {
        unsigned rail;
        float pgNom;
        float shift;
    } cases[] = {
        {2, 0.6f, -0.3f * (5.0f / 7.0f)}, {3, 0.3f, -0.3f * (5.0f / 7.0f)}, {2, 1.1f, 0.0f},
        {3, 2.0f, 0.5f},                   {4, 2.0f, 0.0f},                   {4, 0.3f, 0.0f},
    };
    EXPECT_FLOAT_EQ(-0.3f * (5.0f / 7.0f), -0.214285731f);
    for (const auto& c : cases) {
        const tInjectorTable table = guidedInjectorTable(source, c.rail, c.pgNom);
        EXPECT_EQ(table[0], -1.2f - c.shift) << c.rail << " " << c.pgNom;
        EXPECT_EQ(table[200], -1.2f - c.shift);
    }
}

TEST(GuidedIdleResult, TrimCheckNeedsAllFiftyBeyondTwentyPercent)
{
    const std::vector<float> fifty(50, 3.0f);
    auto low = trimCorrectedK(ringOf(fifty, -0.25f), 0.12f);
    ASSERT_TRUE(low);
    EXPECT_EQ(thousandths(*low), 100);
    auto high = trimCorrectedK(ringOf(fifty, 0.3f), 3.0f);
    ASSERT_TRUE(high);
    EXPECT_EQ(thousandths(*high), 3500);
    EXPECT_FLOAT_EQ(*trimCorrectedK(ringOf(fifty, 0.3f), 1.0f), 1.25f);

    tGuidedRing fortyNine = ringOf(std::vector<float>(49, 3.0f), 0.3f);
    fortyNine.push(sGuidedSnapshot{});
    EXPECT_FALSE(trimCorrectedK(fortyNine, 1.0f));
    EXPECT_FALSE(trimCorrectedK(ringOf(fifty, 0.2f), 1.0f));
    EXPECT_FALSE(trimCorrectedK(ringOf(std::vector<float>(49, 3.0f), 0.3f), 1.0f));
}

TEST(GuidedIdleResult, BMaxByAirFlowWithinEightToEighteen)
{
    sIdleInputs in;
    in.displacement = 2000;
    in.kRaw = 1000;
    in.airFlowValid = true;
    in.pgNomRaw = 100;
    sGuidedPoint petrol = point(16, 3.0f);
    petrol.rpm = 2500;
    const sGuidedPoint gas = point(16, 3.0f);
    struct sCase {
        float airFlow;
        unsigned stored;
    } cases[] = {{10, 15000}, {6, 18000}, {30, 8000}};
    for (const auto& c : cases) {
        petrol.airFlow = c.airFlow;
        EXPECT_EQ(thousandths(idleResult(petrol, gas, in).bMax), c.stored) << c.airFlow;
    }
    // Without a positive air flow the stored bMax stays.
    petrol.airFlow = 0;
    in.bMaxRaw = 12000;
    EXPECT_FLOAT_EQ(idleResult(petrol, gas, in).bMax, 12.0f);
}

TEST(GuidedIdleResult, BMaxByGasPressureKeepsStoredOnNegativeBase)
{
    sIdleInputs in;
    in.bMaxRaw = 11000;
    in.kRaw = 1000;
    in.manifoldPressureValid = true;
    sGuidedPoint gas = point(16, 3.0f);
    gas.gasPressAbs = 1.5f;
    gas.obdManifoldPress = 60.0f;  // r = 0.9
    // m = 0.7 x 0.6^1.6 + 0.04.
    const double m = 0.7 * std::pow(0.6, 1.6) + 0.04;
    EXPECT_NEAR(idleResult(point(16, 3.0f), gas, in).bMax, 3.0 / m, 1e-4);
    gas.gasPressAbs = 0.5f;  // r raised to 0.9 lies above it
    EXPECT_FLOAT_EQ(idleResult(point(16, 3.0f), gas, in).bMax, 11.0f);
}

TEST(GuidedIdleResult, GasPressureAboveManifold)
{
    sIdleInputs in;
    in.kRaw = 1000;
    in.sensorEmulated = true;
    in.firmware = 1200000;
    in.pgNomRaw = 110;
    const sGuidedPoint gas = point(16, 3.0f);
    EXPECT_FLOAT_EQ(idleResult(point(16, 3.0f), gas, in).gasPressRel, 1.1f);
    in.pgNomRaw = 60;
    EXPECT_FLOAT_EQ(idleResult(point(16, 3.0f), gas, in).gasPressRel, 0.9f);

    in.sensorEmulated = false;
    sGuidedPoint measured = point(16, 3.0f);
    measured.gasPressAbs = 1.5f;
    const sIdleResult assumed = idleResult(point(16, 3.0f), measured, in);
    EXPECT_TRUE(assumed.assumedManifold);
    EXPECT_FLOAT_EQ(assumed.gasPressRel, 1.175f);
}

TEST(GuidedIdleResult, KFromThePetrolTimeOnGas)
{
    sIdleInputs in;
    in.kRaw = 1000;
    EXPECT_EQ(thousandths(idleResult(point(16, 3.0f), point(16, 3.75f), in).k), 1250);
    // Clamped to 0.2..3.0.
    EXPECT_FLOAT_EQ(idleResult(point(16, 3.0f), point(16, 30.0f), in).k, 3.0f);
    // No petrol load, or no number: K as read.
    EXPECT_FLOAT_EQ(idleResult(point(0, 3.0f), point(16, 3.75f), in).k, 1.0f);
    EXPECT_FLOAT_EQ(idleResult(point(16, 3.0f), point(16, kNaN), in).k, 1.0f);
}

TEST(GuidedIdleResult, PressOffTable)
{
    const std::array<std::uint8_t, 15> expected{10, 10, 10, 16, 22, 28, 34, 40, 40, 40, 40, 40, 40, 40, 40};
    EXPECT_EQ(pressOffTable(10.0f, 2.4f), expected);
    // Idle time beyond 0.74 bMax: the slope over bMax alone.
    const auto steep = pressOffTable(8.0f, 7.0f);
    EXPECT_EQ(steep[0], 10);
    EXPECT_EQ(steep[14], 40);
}

TEST(GuidedDriveResult, FilterKeepsPointsWithinTenPercentOfTheLine)
{
    EXPECT_FALSE(isNearLine(point(10, 11.0f), 1.0f));   // exactly 10 % above
    EXPECT_TRUE(isNearLine(point(10, 10.99f), 1.0f));   // 9.9 %
    EXPECT_TRUE(isNearLine(point(10, 9.01f), 1.0f));
    EXPECT_FALSE(isNearLine(point(0, 0.0f), 1.0f));
    EXPECT_FALSE(isNearLine(point(10, 10.0f), -1.0f));

    const sGuidedPoint idle = point(10, 1.0f);
    std::vector<sGuidedPoint> drive{point(20, 2), point(30, 3), point(40, 4), point(50, 6.5f)};
    EXPECT_TRUE(pointsNearLine(idle, drive).empty());
    drive.push_back(point(60, 6));
    const auto good = pointsNearLine(idle, drive);
    ASSERT_EQ(good.size(), 4u);
    EXPECT_FLOAT_EQ(good.back().load, 60.0f);
}

TEST(GuidedDriveResult, SlopeThroughTheIdlePoint)
{
    const float rail4 = cFulmora::railOffset(4, 0);
    ASSERT_FLOAT_EQ(rail4, -1.0f);
    // One good petrol point (single-point mode).
    const sDriveFit single =
        driveFit(point(16, 2), {point(48, 6)}, {point(48, 0, 6.125f), point(80, 0, 12.125f)}, 1.0f, rail4);
    EXPECT_FLOAT_EQ(single.slope, 0.125f);
    EXPECT_EQ(tenThousandths(single.kB), 312);
    // Two: the line through the idle point, not through the origin (which would give 238).
    const sDriveFit two = driveFit(point(16, 3), {point(48, 7), point(80, 11)},
                                   {point(48, 0, 7.53125f), point(80, 0, 13.78125f)}, 1.0f, rail4);
    EXPECT_FLOAT_EQ(two.slope, 0.125f);
    EXPECT_FLOAT_EQ(two.kB, 0.03125f);
    EXPECT_EQ(tenThousandths(two.kB), 312);
    // The gas state divides the gas time.
    const sDriveFit halved = driveFit(point(16, 2), {point(48, 6)},
                                      {point(48, 0, 14.25f, 2.0f), point(80, 0, 26.25f, 2.0f)}, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(halved.kB, 0.03125f);
}

TEST(GuidedDriveResult, AcceptanceCorrectionAndFinalK)
{
    EXPECT_TRUE(isKBAccepted(0.05f));
    EXPECT_EQ(tenThousandths(0.05f), 500);
    EXPECT_FALSE(isKBAccepted(0.0f));
    EXPECT_FALSE(isKBAccepted(0.06f));
    EXPECT_FALSE(isKBAccepted(kNaN));
    EXPECT_FLOAT_EQ(correctedK(1.0f, -0.01f), 0.95f);
    EXPECT_FLOAT_EQ(correctedK(1.0f, 0.08f), 1.05f);
    EXPECT_FLOAT_EQ(correctedK(1.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(correctedK(3.4f, 0.08f), 3.5f);
    EXPECT_FLOAT_EQ(correctedK(0.2f, -0.5f), 0.2f);

    EXPECT_NEAR(finalK(1.25f, 312, 2.0f), 1.2121799, 1e-6);
    EXPECT_EQ(thousandths(finalK(1.25f, 312, 2.0f)), 1212);
    EXPECT_EQ(thousandths(1.2345f), 1234);
    EXPECT_FLOAT_EQ(finalK(5.0f, 0, 2.0f), 3.5f);
    EXPECT_EQ(thousandths(kNaN), 0);
}
