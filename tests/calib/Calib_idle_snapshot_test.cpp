// The current generation's idle arithmetic without a procedure: one sample from a tree copy and the
// petrol ECU, the stability test over the ring, the measuring window, and the post-calibration's
// bMax, press-off table and nominal pressure. The procedure's use of them is pinned in
// Calib_idle_behemoth_test.cpp.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "calib/Calib_idle_behemoth.h"
#include "device/Dev_kl790s_ds.h"
#include "obd/Obd_petrol_ecu.h"

using namespace fulmora;
using sSnapshot = cBehemothIdleCalib::sSnapshot;

namespace {

struct sSampleCase {
    const char* what;
    unsigned petUs = 3000;
    unsigned rpm = 750;
    unsigned bMax = 10000;
    unsigned char engineType = 0;
    unsigned char sensorType = 1;
    unsigned char gasPress = 100;
    float manifold = 0;
    float gasPressure = 0;
};

sSnapshot sample(const sSampleCase& c, const sIdleTrims& trims = {})
{
    cDevKL790s copy;
    *copy.display.petInjTime.value() = static_cast<unsigned short>(c.petUs);
    *copy.display.rpm.value() = static_cast<unsigned short>(c.rpm);
    *copy.calib.autoCalib.bMax.value() = static_cast<unsigned short>(c.bMax);
    *copy.config.engine.engineType.value() = c.engineType;
    *copy.config.pressSensor.sensorType.value() = c.sensorType;
    *copy.display.gasPress.value() = c.gasPress;
    *copy.display.reducerTemp.value() = 60;
    return buildIdleSnapshot(copy, trims);
}

TEST(IdleSnapshot, ManifoldEstimateAndGasPressureBySensorType)
{
    const sSampleCase cases[] = {
        {"aspirated, sensor against the manifold", 3000, 750, 10000, 0, 1, 100, 0.4195f, 1.4195f},
        {"type 0 measures against the manifold too", 3000, 750, 10000, 0, 0, 100, 0.4195f, 1.4195f},
        {"turbocharged", 3000, 750, 10000, 1, 1, 100, 0.62425f, 1.62425f},
        {"sensor against the atmosphere", 3000, 750, 10000, 0, 2, 100, 0.4195f, 2.0f},
        {"type 3 doubles", 3000, 750, 10000, 0, 3, 100, 0.4195f, 2.0f},
        {"other types as read", 3000, 750, 10000, 0, 4, 100, 0.4195f, 1.0f},
        {"tiny petrol time meets the lower limit", 100, 750, 10000, 0, 4, 100, 0.2f, 1.0f},
        {"no bMax uses 15 ms", 3000, 750, 0, 0, 4, 0, sample({"", 3000, 750, 15000}).manifoldEstimate, 0},
        {"5 ms is raised to 8 ms", 3000, 750, 5000, 0, 4, 0, sample({"", 3000, 750, 8000}).manifoldEstimate, 0},
        {"25 ms is lowered to 20 ms", 3000, 750, 25000, 0, 4, 0, sample({"", 3000, 750, 20000}).manifoldEstimate, 0},
        {"aspirated estimate tops out at 1.0", 20000, 0, 8000, 0, 4, 0, 1.0f, 0},
        {"turbocharged estimate tops out at 1.5", 20000, 0, 8000, 1, 4, 0, 1.5f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const sSnapshot s = sample(c);
        EXPECT_FLOAT_EQ(s.manifoldEstimate, c.manifold);
        EXPECT_FLOAT_EQ(s.gasPressure, c.gasPressure);
        EXPECT_FLOAT_EQ(s.tempFactor, 1.0f);  // the reducer at 60 °C
    }
}

TEST(IdleSnapshot, TrimsCountOnlyFromAConnectedEcuWithBothValid)
{
    cPetEcu ecu;
    ecu.setShortTermTrim(10.0f);
    ecu.setLongTermTrim(10.0f);
    const std::array<std::array<bool, 3>, 4> flags{{{true, true, true}, {false, true, true}, {true, false, true},
                                                   {true, true, false}}};
    for (const auto& [connected, shortValid, longValid] : flags) {
        SCOPED_TRACE(::testing::Message() << connected << shortValid << longValid);
        ecu.setConnected(connected);
        ecu.setShortTermTrimValid(shortValid);
        ecu.setLongTermTrimValid(longValid);
        const bool usable = connected && shortValid && longValid;
        const sSnapshot s = sample({"", 3600, 750, 10000}, readIdleTrims(ecu));
        EXPECT_FLOAT_EQ(s.totalTrim, usable ? 0.2f : 0.0f);
        // 3.6 ms with +20 % of trims is the 3.0 ms of the known answer.
        EXPECT_FLOAT_EQ(s.manifoldEstimate, usable ? 0.4195f : sample({"", 3600, 750, 10000}).manifoldEstimate);
    }
}

TEST(IdleSnapshot, LambdaByProbeType)
{
    struct {
        unsigned char type;
        unsigned char raw;
        float value;
    } const cases[] = {
        {0, 51, 1.0f}, {1, 255, 1.0f}, {2, 51, 0.0f}, {3, 51, 0.8f},
        {4, 51, 0.25f}, {5, 200, 0.0f}, {6, 51, 1.0f}, {9, 255, 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        cDevKL790s copy;
        *copy.config.lambdaSensor.type.value() = c.type;
        *copy.display.lambda.value() = c.raw;
        EXPECT_NEAR(buildIdleSnapshot(copy, {}).lambdaValue, c.value, 1e-6f);
    }
}

TEST(IdleSnapshot, StableOnlyAfterTwentySamplesWithoutAStoppedEngine)
{
    cWndBuf<sSnapshot> ring(cBehemothIdleCalib::kRingSize);
    sSnapshot running{};
    running.engineRpm = 800;
    for (int i = 0; i < 19; ++i) ring.push(running);
    EXPECT_FALSE(isIdleStable(ring));
    ring.push(running);
    EXPECT_TRUE(isIdleStable(ring));

    sSnapshot stalled{};
    ring.push(stalled);
    for (int i = 0; i < 19; ++i) {
        ring.push(running);
        EXPECT_FALSE(isIdleStable(ring)) << "after " << i + 1 << " newer samples";
    }
    ring.push(running);
    EXPECT_TRUE(isIdleStable(ring));
}

TEST(IdleSnapshot, MeasuringWindowFollowsTheIdleSpeed)
{
    const std::array<std::array<unsigned, 2>, 7> cases{{
        {0, 5000}, {800, 5000}, {1000, 4416}, {1100, 4125}, {1999, 1502}, {2000, 1500}, {3000, 1500},
    }};
    for (const auto& [rpm, ms] : cases) EXPECT_EQ(idleWindowMs(rpm), ms) << rpm << " rpm";
}

TEST(IdlePostCalibration, KnownAnswers)
{
    using Table = std::array<std::uint8_t, 15>;
    struct {
        const char* what;
        float petTime, rpm, gasPressure;
        bool turbo;
        std::uint16_t bMax;
        Table pressOff;
        std::optional<std::uint16_t> pgNom;
    } const cases[] = {
        {"aspirated", 2.5f, 800, 1.425f, false, 12125,
         {0, 0, 10, 10, 10, 10, 10, 10, 12, 20, 29, 37, 45, 53, 62}, 112},
        {"no engine speed counts as 750 rpm", 2.5f, 0, 1.425f, false, 12600,
         {0, 0, 10, 10, 10, 10, 10, 10, 10, 17, 25, 33, 41, 49, 57}, 112},
        {"turbocharged", 2.5f, 800, 1.425f, true, 15078,
         {0, 0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 16, 26, 36}, 112},
        {"short petrol time: bMax at its floor, no entry 0", 0.5f, 800, 1.425f, false, 8000,
         {10, 10, 10, 10, 10, 11, 23, 36, 48, 61, 73, 86, 98, 111, 123}, 112},
        {"the idle run of the harness", 4.0f, 800, 1.5396888f, false, 15500,
         {0, 0, 0, 0, 10, 10, 10, 10, 10, 15, 21, 28, 34, 41, 47}, 123},
        {"entries of 2.56 bar and more hold 2.55", 2.5f, 800, 4.0f, false, 12125,
         {204, 212, 220, 228, 237, 245, 253, 255, 255, 255, 255, 255, 255, 255, 255}, 370},
        {"below 0.3 bar no nominal pressure", 2.5f, 800, 0.25f, false, 12125,
         {0, 0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const sPostCalibration out = idlePostCalibration(c.petTime, c.rpm, c.gasPressure, c.turbo);
        EXPECT_EQ(out.bMax, c.bMax);
        EXPECT_EQ(out.pressOff, c.pressOff);
        EXPECT_EQ(out.pgNom, c.pgNom);
    }
}

}  // namespace
