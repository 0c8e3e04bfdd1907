// The first-generation idle calibration's arithmetic on its own, in single precision as the
// controller's figures need: the snapshot, the K candidate, and the drive-record split, pairing and
// fit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "calib/Calib_idle_obsolete.h"
#include "device/Dev_kl790s_ds.h"
#include "obd/Obd_petrol_ecu.h"

using namespace fulmora;

namespace {

using Snapshot = cObsoleteIdleCalib::sICSnapshot;
using Point = cObsoleteIdleCalib::sCIPoint;
using Pair = cObsoleteIdleCalib::sCIPair;

TEST(ObsSnapshot, RingStartsZeroFilledAndKeepsTheNewest300)
{
    cWndBuf<Snapshot> ring(cObsoleteIdleCalib::kRingSize);
    const auto capture = [&ring](int n) {
        Snapshot s{};
        s.rpm = static_cast<float>(n);
        s.lambdaSign = 1;
        ring.push(s);
    };
    capture(1);
    EXPECT_EQ(ring.get(0).rpm, 1.0f);
    for (int i = 1; i < 300; ++i) {
        ASSERT_EQ(ring.get(i).rpm, 0.0f) << i;
        ASSERT_EQ(ring.get(i).lambdaSign, 0) << i;
    }
    for (int n = 2; n <= 20; ++n) capture(n);
    EXPECT_EQ(ring.get(19).rpm, 1.0f);
    for (int n = 21; n <= 301; ++n) capture(n);
    EXPECT_EQ(ring.get(0).rpm, 301.0f);
    EXPECT_EQ(ring.get(299).rpm, 2.0f);
    EXPECT_EQ(ring.count(), 301);
}

TEST(ObsSnapshot, LambdaSignFlipsAtHalfScaleOfEachProbe)
{
    struct Case {
        std::uint8_t type;
        std::uint8_t lastLow;  // highest raw value on the first side
        int lowSign;
    };
    const Case cases[] = {{0, 25, -1}, {1, 127, -1}, {2, 25, +1}, {3, 127, +1}, {4, 61, -1}};
    for (const Case& c : cases) {
        for (int raw = 0; raw <= 255; ++raw) {
            const int expected = raw <= c.lastLow ? c.lowSign : -c.lowSign;
            ASSERT_EQ(obsLambdaSign(static_cast<std::uint8_t>(raw), c.type), expected)
                << "type " << int(c.type) << " raw " << raw;
        }
    }
    for (int type : {5, 6, 7, 255}) {
        EXPECT_EQ(obsLambdaSign(0, static_cast<std::uint8_t>(type)), 0);
        EXPECT_EQ(obsLambdaSign(255, static_cast<std::uint8_t>(type)), 0);
    }
}

TEST(ObsSnapshot, TemperatureFactorIsOneAt60C)
{
    EXPECT_EQ(obsTempFactor(60.0f), 1.0f);
    EXPECT_FLOAT_EQ(obsTempFactor(-128.0f), 1.514996f);
    EXPECT_FLOAT_EQ(obsTempFactor(0.0f), 1.104382f);
    EXPECT_FLOAT_EQ(obsTempFactor(127.0f), 0.9124488f);
}

class ObsCapture : public ::testing::Test {
protected:
    Snapshot capture() { return buildObsSnapshot(tree, petEcu); }
    cDevKL790s tree;
    cPetEcu petEcu;
};

TEST_F(ObsCapture, TrimsCountOnlyWhenBothAreValid)
{
    petEcu.setConnected(true);
    petEcu.setShortTermTrim(5.0f);
    petEcu.setLongTermTrim(-3.0f);
    petEcu.setShortTermTrimValid(true);
    petEcu.setLongTermTrimValid(true);
    Snapshot s = capture();
    EXPECT_FLOAT_EQ(s.shortTermTrim, 0.05f);
    EXPECT_FLOAT_EQ(s.longTermTrim, -0.03f);
    EXPECT_FLOAT_EQ(s.totalTrim, 0.02f);

    petEcu.setLongTermTrimValid(false);
    s = capture();
    EXPECT_EQ(s.shortTermTrim, 0.0f);
    EXPECT_EQ(s.longTermTrim, 0.0f);
    EXPECT_EQ(s.totalTrim, 0.0f);
}

TEST_F(ObsCapture, ScalesTheDisplayValues)
{
    *tree.display.gasPress.value() = 255;
    *tree.display.petInjTime.value() = 65535;
    *tree.display.rpm.value() = 812;
    *tree.display.reducerTemp.value() = 60;
    *tree.config.pressSensor.sensorType.value() = 3;
    Snapshot s = capture();
    EXPECT_FLOAT_EQ(s.gasPress1, 5.1f);
    EXPECT_EQ(s.gasPress2, s.gasPress1);
    EXPECT_FLOAT_EQ(s.petInjTime, 65.535f);
    EXPECT_EQ(s.rpm, 812.0f);
    EXPECT_EQ(s.tempFactor, 1.0f);
    EXPECT_EQ(s.spare, 0.0f);

    *tree.config.pressSensor.sensorType.value() = 1;
    s = capture();
    EXPECT_FLOAT_EQ(s.gasPress1, 2.55f);
    EXPECT_EQ(s.gasPress2, s.gasPress1);
}

// ---- the K candidate ----

struct Phases {
    sObsPetrolMeans petrol;
    sObsGasMeans gas;
};

// 20 identical snapshots per phase, as the scenario's idle gives them.
Phases phases(float petrolMs, float onGasPetrolMs, float gasMs, float gasPressBar, float trim = 0.0f)
{
    cWndBuf<Snapshot> ring(cObsoleteIdleCalib::kRingSize);
    Snapshot s{};
    s.rpm = 800.0f;
    s.petInjTime = petrolMs;
    s.tempFactor = 1.0f;
    s.gasPress1 = s.gasPress2 = gasPressBar;
    for (int i = 0; i < 20; ++i) ring.push(s);
    Phases p;
    p.petrol = obsPetrolMeans(ring, 20);
    s.petInjTime = onGasPetrolMs;
    s.gasInjTime = gasMs;
    s.shortTermTrim = trim;
    for (int i = 0; i < 20; ++i) ring.push(s);
    p.gas = obsGasMeans(ring, 20, p.petrol.petInjTime, 1.0f, 1.0f);
    return p;
}

TEST(ObsCandidate, WorkedScenarioGivesK916)
{
    struct Case {
        float gasMs;
        float pressBar;
        int stored;
    };
    const Case cases[] = {{3.05f, 1.64f, 916}, {2.8f, 1.64f, 833}, {3.05f, 1.5f, 852}};
    for (const Case& c : cases) {
        const Phases p = phases(3.3f, 3.3f, c.gasMs, c.pressBar);
        const sObsCandidate k = obsKCandidate(p.petrol, p.gas, true);
        ASSERT_TRUE(k.k.has_value());
        EXPECT_TRUE(obsKAccepted(*k.k));
        EXPECT_EQ(static_cast<int>(1000.0 * *k.k), c.stored) << c.gasMs << " " << c.pressBar;
    }
    const Phases p = phases(3.3f, 3.3f, 3.05f, 1.5f);
    EXPECT_FLOAT_EQ(p.gas.pressRatio, 1.0752690f);
}

TEST(ObsCandidate, SpeedWindowTrimsAndDenominator)
{
    Phases p = phases(3.3f, 3.3f, 3.05f, 1.64f);
    p.gas.rpm = p.petrol.rpm + 200.0f;
    EXPECT_FALSE(obsKCandidate(p.petrol, p.gas, true).speedMatched);
    p.gas.rpm = p.petrol.rpm + 199.9f;
    EXPECT_TRUE(obsKCandidate(p.petrol, p.gas, true).k.has_value());

    // The gas trims moved too far: the running mean restarts, only when the trims are read.
    p = phases(3.3f, 3.3f, 3.05f, 1.64f, 0.26f);
    EXPECT_TRUE(obsKCandidate(p.petrol, p.gas, true).restartMean);
    EXPECT_FALSE(obsKCandidate(p.petrol, p.gas, false).restartMean);
    p = phases(3.3f, 3.3f, 3.05f, 1.64f, 0.25f);
    EXPECT_FALSE(obsKCandidate(p.petrol, p.gas, true).restartMean);

    // Both gas trims at -0.9 leave the trim ratio a negative divisor: no K.
    p = phases(3.3f, 3.3f, 3.05f, 1.64f);
    p.gas.shortTermTrim = -0.9f;
    p.gas.longTermTrim = -0.9f;
    const sObsCandidate none = obsKCandidate(p.petrol, p.gas, true);
    EXPECT_TRUE(none.speedMatched);
    EXPECT_FALSE(none.k.has_value());

    // Without trims the petrol phase's time counts; at or below the opening delay there is no K.
    p = phases(0.25f, 3.3f, 3.05f, 1.64f);
    EXPECT_FALSE(obsKCandidate(p.petrol, p.gas, false).k.has_value());
}

TEST(ObsCandidate, AcceptanceWindowIsOpenInSinglePrecision)
{
    EXPECT_TRUE(obsKAccepted(0.4f));
    EXPECT_TRUE(obsKAccepted(1.8f));
    EXPECT_FALSE(obsKAccepted(std::nextafter(0.4f, 0.0f)));
    EXPECT_FALSE(obsKAccepted(std::nextafter(1.8f, 2.0f)));
}

TEST(ObsCandidate, TrimMeansBeyondNineTenthsCountAsZero)
{
    cWndBuf<Snapshot> ring(cObsoleteIdleCalib::kRingSize);
    Snapshot s{};
    s.longTermTrim = 0.9f;
    s.shortTermTrim = 0.91f;
    for (int i = 0; i < 20; ++i) ring.push(s);
    const sObsPetrolMeans m = obsPetrolMeans(ring, 20);
    EXPECT_FLOAT_EQ(m.longTermTrim, 0.9f);
    EXPECT_EQ(m.shortTermTrim, 0.0f);
}

// ---- the drive record ----

struct Record {
    std::array<std::uint16_t, 75> petrol{};
    std::array<std::uint16_t, 75> gas{};
    std::array<std::uint16_t, 75> rpm{};
    void set(int i, std::uint16_t p, std::uint16_t g, std::uint16_t r)
    {
        petrol[static_cast<std::size_t>(i)] = p;
        gas[static_cast<std::size_t>(i)] = g;
        rpm[static_cast<std::size_t>(i)] = r;
    }
    sObsDriveLists split() const { return splitDriveRecord(petrol, gas, rpm); }
};

TEST(ObsDriveRecord, SplitStopsAtTheFirstEmptyEntryAndSortsStably)
{
    Record r;
    r.set(0, 3000, 0, 2000);
    r.set(1, 5000, 4200, 1400);  // a gas time makes a gas point, whatever the petrol time
    r.set(2, 1000, 0, 800);
    r.set(3, 0, 0, 900);  // a petrol point of 0 ms
    r.set(4, 2000, 0, 800);
    r.set(5, 1500, 0, 0);
    r.set(7, 9999, 0, 700);  // after the empty entry 6: ignored
    const sObsDriveLists lists = r.split();
    ASSERT_EQ(lists.gas.size(), 1u);
    EXPECT_FLOAT_EQ(lists.gas[0].time, 4.2f);
    ASSERT_EQ(lists.petrol.size(), 5u);
    const std::vector<std::pair<int, float>> expected = {{0, 1.5f}, {800, 1.0f}, {800, 2.0f}, {900, 0.0f},
                                                         {2000, 3.0f}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lists.petrol[i].rpm, expected[i].first) << i;
        EXPECT_FLOAT_EQ(lists.petrol[i].time, expected[i].second) << i;
    }

    Record full;
    for (int i = 0; i < 75; ++i) full.set(i, 65535, i % 2 == 0 ? 0 : 1, 65535);
    const sObsDriveLists all = full.split();
    EXPECT_EQ(all.petrol.size() + all.gas.size(), 75u);
    EXPECT_FLOAT_EQ(all.petrol[0].time, 65.535f);
}

TEST(ObsDriveRecord, PairsInterpolateAndExtrapolate)
{
    const std::vector<Point> petrol = {{3.0f, 800}, {6.0f, 2000}, {8.0f, 3000}};
    const std::vector<Point> gas = {{1.0f, 700}, {4.2f, 1400}, {2.0f, 3500}, {3.0f, 2000}};
    const auto pairs = pairDriveRecord(petrol, gas);
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_FLOAT_EQ(pairs[0].petTime, 2.75f);
    EXPECT_FLOAT_EQ(pairs[1].petTime, 4.5f);
    EXPECT_FLOAT_EQ(pairs[2].petTime, 9.0f);
    EXPECT_FLOAT_EQ(pairs[3].petTime, 6.0f);
    EXPECT_EQ(pairs[1].gasTime, 4.2f);
    EXPECT_EQ(pairs[1].rpm, 1400);

    // Neighbours at one speed give the mean of their times.
    const auto same = pairDriveRecord({{3.0f, 800}, {5.0f, 800}}, {{1.0f, 600}, {1.0f, 900}});
    EXPECT_FLOAT_EQ(same[0].petTime, 4.0f);
    EXPECT_FLOAT_EQ(same[1].petTime, 4.0f);
}

TEST(ObsDriveRecord, FitByFirmware)
{
    const std::vector<Pair> pairs = {{4.5f, 4.2f, 1400}};
    struct Case {
        unsigned version;
        bool stored;
        int k;
        int tau;
    };
    const Case cases[] = {{10901, true, 733, 899}, {10904, true, 733, 899}, {10800, true, 750, 921},
                          {10801, false, 0, 0},    {10850, false, 0, 0},    {10900, false, 0, 0}};
    for (const Case& c : cases) {
        const auto fit = fitDriveRecord(pairs, c.version);
        ASSERT_EQ(fit.has_value(), c.stored) << c.version;
        if (!fit) continue;
        EXPECT_EQ(fit->kStored, c.k) << c.version;
        EXPECT_EQ(fit->tauStored, c.tau) << c.version;
        EXPECT_FLOAT_EQ(fit->k, 0.7333333f);
    }
}

TEST(ObsDriveRecord, FitUsesPairsAbove1000AndClamps)
{
    EXPECT_FALSE(fitDriveRecord({{4.5f, 4.2f, 1000}}, 10901).has_value());
    EXPECT_FALSE(fitDriveRecord({}, 10901).has_value());
    const auto only1001 = fitDriveRecord({{4.5f, 4.2f, 1000}, {2.0f, 2.0f, 1001}}, 10901);
    ASSERT_TRUE(only1001.has_value());
    EXPECT_FLOAT_EQ(only1001->tau, 0.4f);

    // Above 5 ms of petrol tau stops at 1.
    auto fit = fitDriveRecord({{6.0f, 6.0f, 2000}}, 10901);
    EXPECT_EQ(fit->tauStored, 1000);
    fit = fitDriveRecord({{6.0f, 6.0f, 2000}}, 10800);
    EXPECT_EQ(fit->tauStored, 1024);

    // K clamped to [0.5, 2].
    fit = fitDriveRecord({{1.0f, 5.0f, 2000}}, 10901);
    EXPECT_EQ(fit->kStored, 2000);
    EXPECT_EQ(fit->k, 2.0f);
    EXPECT_EQ(fitDriveRecord({{1.0f, 5.0f, 2000}}, 10800)->kStored, 2048);
    fit = fitDriveRecord({{4.0f, 0.5f, 2000}}, 10901);
    EXPECT_EQ(fit->kStored, 500);
    EXPECT_EQ(fitDriveRecord({{4.0f, 0.5f, 2000}}, 10800)->kStored, 512);

    // A negative petrol mean (extrapolated): negative tau, K at its floor; an extreme one saturates.
    fit = fitDriveRecord({{-2.0f, 1.0f, 2000}}, 10901);
    EXPECT_EQ(fit->tauStored, -400);
    EXPECT_EQ(fit->kStored, 500);
    fit = fitDriveRecord({{-1000.0f, 1.0f, 2000}}, 10901);
    EXPECT_EQ(fit->tauStored, -32768);
}

}  // namespace
