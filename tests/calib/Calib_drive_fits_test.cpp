// The drive procedures' fits and formulas as pure functions over injected bins and raw values: the
// current procedure's bin fit and offset sweep, the first-generation grid search and its driver,
// and the sampler's formulas. The procedures around them are pinned in their own files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "calib/Calib_drive_behemoth.h"
#include "calib/Calib_drive_form.h"
#include "calib/Calib_drive_obsolete.h"
#include "calib/Calib_drive_stretch.h"

using namespace fulmora;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct sBinFill {
    int bin;     // from 0
    float x;     // mean
    float y;     // mean
    float points;
};

// Bins holding `points` points each at the given means, with the first and last bin counted
// from 1 as the finish computes them.
struct sFilledBins {
    tBehemothBins bins{};
    tBinWeights weights{};
    float firstBin = 20.0f;
    float lastBin = 0.0f;
};

sFilledBins fill(const std::vector<sBinFill>& fills)
{
    sFilledBins made;
    for (const auto& f : fills) {
        const auto i = static_cast<std::size_t>(f.bin);
        made.bins[i].x = f.x * f.points;
        made.bins[i].y = f.y * f.points;
        made.weights[i] = f.points;
        made.firstBin = std::min(made.firstBin, static_cast<float>(f.bin + 1));
        made.lastBin = std::max(made.lastBin, static_cast<float>(f.bin + 1));
    }
    return made;
}

// y = x (1 + x / 32) on bins 4, 6 and 8, shifted by `shift`, with 17 + 17 + `lastPoints` points.
sFilledBins curvedBins(float shift = 0.0f, float lastPoints = 16.0f)
{
    return fill({{4, 4.0f, 4.5f + shift, 17.0f}, {6, 6.0f, 7.125f + shift, 17.0f}, {8, 8.0f, 10.0f + shift, lastPoints}});
}

sGasFit fitAt(const sFilledBins& b, float offset = 0.0f)
{
    return fitBins(b.bins, b.weights, offset, b.firstBin, b.lastBin);
}

}  // namespace

// ---- current procedure: bin fit ----

TEST(DriveBinFit, SolvesBothCoefficientsAndHoldsKBWithinItsRange)
{
    struct sCase {
        const char* name;
        float y4, y6, y8;
        float k;
        float kB;
    };
    const sCase cases[] = {
        {"exact curve", 4.5f, 7.125f, 10.0f, 1.0f, 0.03125f},
        {"too curved: kB held at 0.06", 5.0f, 8.25f, 12.0f, 1.01210856f, 0.06f},
        {"bending down: kB 0, K through the origin", 3.5f, 4.875f, 6.0f, 0.786637902f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sGasFit fit = fitAt(fill({{4, 4, c.y4, 1}, {6, 6, c.y6, 1}, {8, 8, c.y8, 1}}));
        EXPECT_EQ(fit.k, c.k);
        EXPECT_EQ(fit.kB, c.kB);
    }
}

TEST(DriveBinFit, BendsOnlyWhenTheBinsSpanEnoughAndFillMoreThanHalf)
{
    struct sCase {
        const char* name;
        std::vector<int> bins;
        bool bends;
    };
    const sCase cases[] = {
        {"bins 2 and 3", {2, 3}, false},
        {"highest bin 2", {0, 1, 2}, false},
        {"2, 5, 8: a third of the span", {2, 5, 8}, false},
        {"2 and 4", {2, 4}, true},
        {"2, 3 and 4", {2, 3, 4}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<sBinFill> fills;
        for (int b : c.bins) {
            const float x = static_cast<float>(b) + 0.5f;
            fills.push_back({b, x, x * (1.0f + x / 32.0f), 3.0f});
        }
        const sGasFit fit = fitAt(fill(fills));
        EXPECT_EQ(fit.kB > 0.0f, c.bends) << fit.kB;
        EXPECT_TRUE(std::isfinite(fit.k));
    }
}

TEST(DriveBinFit, DegenerateSumsGiveKOne)
{
    const sFilledBins none = fill({});
    EXPECT_EQ(fitBins(none.bins, none.weights, 0.0f, 20.0f, 0.0f).k, 1.0f);
    // A mean petrol time of 0 in the only bin leaves no slope to fit.
    const sGasFit zero = fitAt(fill({{2, 0.0f, 3.0f, 1}}));
    EXPECT_EQ(zero.k, 1.0f);
    EXPECT_EQ(zero.kB, 0.0f);
}

// ---- current procedure: offset sweep ----

TEST(DriveOffsetSweep, FindsTheOffsetOfTheCurve)
{
    struct sCase {
        const char* name;
        float shift;
        int best;
        float tau;
    };
    const sCase cases[] = {
        {"no offset", 0.0f, 100, 0.0f},
        {"0.25 ms above", 0.25f, 125, 0.125f},
        {"1 ms below: the lowest offset", -1.0f, 0, -0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sFilledBins b = curvedBins(c.shift);
        const auto sweep = sweepOffsets(b.bins, b.weights);
        ASSERT_TRUE(sweep.has_value());
        EXPECT_EQ(sweep->best, c.best);
        EXPECT_EQ(sweep->tau, c.tau);
    }
    const sFilledBins exact = curvedBins();
    const auto sweep = sweepOffsets(exact.bins, exact.weights);
    ASSERT_TRUE(sweep.has_value());
    EXPECT_EQ(sweep->fit.k, 1.0f);
    EXPECT_EQ(sweep->fit.kB, 0.03125f);
}

TEST(DriveOffsetSweep, NeedsFiftyPoints)
{
    const sFilledBins fifty = curvedBins(0.0f, 16.0f);
    const sFilledBins fortyNine = curvedBins(0.0f, 15.0f);
    EXPECT_TRUE(sweepOffsets(fifty.bins, fifty.weights).has_value());
    EXPECT_FALSE(sweepOffsets(fortyNine.bins, fortyNine.weights).has_value());
}

TEST(DriveOffsetSweep, GivesNoKThatCannotBeStored)
{
    // Gas times below the injector's offset at every trial offset: K is negative throughout.
    const sFilledBins negative = fill({{4, 4.0f, -3.0f, 25.0f}, {6, 6.0f, -4.0f, 25.0f}});
    EXPECT_FALSE(sweepOffsets(negative.bins, negative.weights).has_value());
    sFilledBins broken = curvedBins();
    broken.bins[6].x = kNaN;
    EXPECT_FALSE(sweepOffsets(broken.bins, broken.weights).has_value());
}

TEST(DriveOffsetSweep, TauIsFormedStepByStepInFloat)
{
    // The other ways of forming best x 0.005 - 0.5 give 0.099 at 120 or 0.499 at 200.
    struct sCase {
        int index;
        float tau;
    };
    const sCase cases[] = {{0, -0.5f}, {100, 0.0f}, {120, 0.0999999642f}, {125, 0.125f}, {150, 0.25f}, {200, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(tauForIndex(c.index), c.tau);
    }
}

// ---- current procedure: the sampler's formulas ----

TEST(DriveSampler, HoldsImplausibleValuesWithinTheirBounds)
{
    EXPECT_EQ(manifoldBMax(0), 15.0f);
    EXPECT_EQ(manifoldBMax(5000), 8.0f);
    EXPECT_EQ(manifoldBMax(25000), 20.0f);

    EXPECT_EQ(manifoldEstimate(30.0f, 0.0f, 800, 8.0f, false), 1.0f);
    EXPECT_EQ(manifoldEstimate(30.0f, 0.0f, 800, 8.0f, true), 1.5f);
    EXPECT_EQ(manifoldEstimate(0.1f, 0.0f, 800, 20.0f, false), 0.2f);
    EXPECT_EQ(manifoldEstimate(kNaN, 0.0f, 800, 15.0f, false), 0.2f);
    // A trim of exactly -100 % leaves the petrol time uncorrected instead of dividing by zero.
    EXPECT_EQ(manifoldEstimate(3.0f, -1.0f, 0, 15.0f, false), manifoldEstimate(3.0f, 0.0f, 0, 15.0f, false));
}

TEST(DriveSampler, MakesTheGasPressureAbsoluteBySensorType)
{
    struct sCase {
        unsigned type;
        float bar;
    };
    const sCase cases[] = {{0, 1.5f}, {1, 1.5f}, {2, 2.0f}, {3, 2.0f}, {4, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(absoluteGasPressure(100, c.type, 0.5f), c.bar);
    }
}

TEST(DriveSampler, ReadsThePsiFactorFromItsCell)
{
    unsigned short map[14][11] = {};
    // 0.5 bar manifold, 2.0 bar absolute: row 3 (50 kPa), column 10 (150 kPa difference).
    struct sCase {
        unsigned short cell;
        float factor;
    };
    const sCase cases[] = {{0, 1.0f}, {999, 1.0f}, {1000, 1.0f}, {1250, 1.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        map[3][10] = c.cell;
        EXPECT_EQ(psiFactorAt(map, 0.5f, 2.0f), c.factor);
    }
    map[0][0] = 2000;  // a difference below 50 kPa is column 0; the lowest estimate row 0
    EXPECT_EQ(psiFactorAt(map, 0.2f, 0.3f), 2.0f);
    map[13][10] = 1100;
    EXPECT_EQ(psiFactorAt(map, 1.5f, 40.0f), 1.1f);
}

TEST(DriveSampler, InterpolatesTheInjectorOffset)
{
    tGasOffsetTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(i) * 0.01f;
    EXPECT_EQ(gasOffsetAt(table, 5000), table[50]);
    EXPECT_FLOAT_EQ(gasOffsetAt(table, 5050), (table[50] + table[51]) / 2.0f);
    EXPECT_EQ(gasOffsetAt(table, 20000), table[200]);
    EXPECT_EQ(gasOffsetAt(table, 65535), table[200]);
    EXPECT_EQ(gasOffsetAt(table, 0), table[0]);
}

TEST(DriveSampler, AddsTheBatteryTermBelowFourteenVolts)
{
    EXPECT_FLOAT_EQ(voltageTerm(120, 0.2f), 0.04f);
    EXPECT_EQ(voltageTerm(140, 0.2f), 0.0f);
    EXPECT_EQ(voltageTerm(255, 0.2f), 0.0f);
}

TEST(DriveSampler, OffsetsTheRailByTheNominalGasPressure)
{
    struct sCase {
        const char* name;
        float nominal;
        float limit;
        float offset;
    };
    const sCase cases[] = {
        {"rail 3, 1.5 bar", 1.5f, 0.3f, 0.171428561f},
        {"rail 3, 1.0 bar", 1.0f, 0.3f, -0.0428571552f},
        {"rail 3, 2.0 bar: held at the limit", 2.0f, 0.3f, 0.3f},
        {"rail 2, 0.6 bar: held below", 0.6f, 0.5f, -0.214285731f},
        {"0.5 bar is not above 0.5", 0.5f, 0.3f, 0.0f},
        {"3.0 bar is not below 3", 3.0f, 0.3f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pressureOffset(c.nominal, c.limit), c.offset);
    }
}

// ---- both procedures: bins, lambda, turns ----

TEST(DriveStretch, BinsByWholeMillisecondsWithFifteenInTheLastBin)
{
    struct sCase {
        float x;
        int bin;
    };
    const sCase cases[] = {{0.5f, 0}, {1.0f, 1}, {2.0001f, 2}, {14.99f, 14}, {15.0f, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(driveBinOf(c.x), c.bin);
    }
}

TEST(DriveStretch, ReadsTheProbeByItsType)
{
    struct sCase {
        unsigned raw;
        unsigned type;
        bool use;
        int state;
        float volts;
    };
    const sCase cases[] = {
        {51, 0, true, 1, 1.0f},    // 1 V on a 0-1 V probe: rich
        {20, 0, true, -1, 20 / 51.0f},
        {153, 1, true, 1, 3.0f},   // 3 V of 5: rich
        {51, 2, true, -1, 1.0f},   // 1-0 V: 1 V is lean
        {51, 3, true, 1, 1.0f},    // 5-0 V: 1 V is rich
        {62, 4, true, 1, 62 / 51.0f},  // 1.22 V on 0.8-1.6 V: rich
        {61, 4, true, -1, 61 / 51.0f},
        {51, 0, false, 0, 1.0f},   // "Don't use": the voltage still shows
        {51, 5, true, 0, 0.0f},
        {51, 6, true, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.raw));
        const sProbeReading r = probeReading(c.raw, c.type, c.use);
        EXPECT_EQ(r.state, c.state);
        EXPECT_EQ(r.voltage, c.volts);
    }
}

TEST(DriveStretch, TurnsOnAChangeOfDirectionOnly)
{
    cTrimTurns turns;
    turns.restart();
    EXPECT_FALSE(turns.advance(std::nullopt, 0.05f));     // the first tick has nothing to compare
    EXPECT_TRUE(turns.advance(0.05f, 0.06f));              // the first change is a turn
    EXPECT_FALSE(turns.isTestable());                      // ... whose stretch began at the start
    turns.closeStretch();
    EXPECT_FALSE(turns.advance(0.06f, 0.07f));             // still rising
    EXPECT_FALSE(turns.advance(0.07f, 0.07f));             // level
    EXPECT_TRUE(turns.advance(0.07f, 0.03f));
    EXPECT_EQ(turns.trimDirection(), -1);
    EXPECT_EQ(turns.ticks(), 3);
    EXPECT_TRUE(turns.isTestable());
    turns.closeStretch();
    for (int i = 0; i < 299; ++i) EXPECT_FALSE(turns.advance(0.03f, 0.03f));
    EXPECT_TRUE(turns.advance(0.03f, 0.04f));
    EXPECT_FALSE(turns.isTestable());                      // 300 ticks are too long
}

// ---- first-generation grid search ----

namespace {

// Shares of 1.0 bar maximum manifold pressure and 1.0 bar nominal gas pressure.
const sObsoleteModel kNominal{1.0f, 1.0f, 0.4f};

float modelled(float k, float bMax, float x)
{
    return k * x / (x * kNominal.maxShare / bMax + 0.6f);
}

// Points at 1.0 bar whose gas times the model gives for (k, bMax), one point per bin.
sObsoleteBins plantedBins(float k, float bMax, std::vector<int> bins = {2, 5, 9, 13})
{
    sObsoleteBins planted;
    for (int b : bins) {
        const auto i = static_cast<std::size_t>(b);
        const float x = static_cast<float>(b) + 0.5f;
        planted.petSum[i] = x;
        planted.gasSum[i] = modelled(k, bMax, x - 0.3f) + 0.3f;
        planted.pressSum[i] = 1.0f;
        planted.count[i] = 1;
    }
    return planted;
}

}  // namespace

TEST(DriveGridFit, ReturnsThePlantedGridPointExactly)
{
    const float k = 0.836363673f;
    const float bMax = 26.818182f;
    const auto fit = fitGrid(plantedBins(k, bMax), kNominal, 0.4f, 2.0f, 5.0f, 65.0f);
    ASSERT_TRUE(fit.has_value());
    EXPECT_EQ(*fit, (sKBMax{k, bMax}));
}

TEST(DriveGridFit, TiesGoToTheFirstPointAndHugeOrNaNErrorsToNone)
{
    const auto empty = fitGrid(sObsoleteBins{}, kNominal, 0.4f, 2.0f, 5.0f, 65.0f);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, (sKBMax{0.4f, 5.0f}));

    sObsoleteBins huge = plantedBins(1.0f, 20.0f);
    huge.gasSum[5] = 5000.0f;
    EXPECT_FALSE(fitGrid(huge, kNominal, 0.4f, 2.0f, 5.0f, 65.0f).has_value());
    sObsoleteBins nan = plantedBins(1.0f, 20.0f);
    nan.gasSum[5] = kNaN;
    EXPECT_FALSE(fitGrid(nan, kNominal, 0.4f, 2.0f, 5.0f, 65.0f).has_value());
    // The driver keeps what it had.
    EXPECT_EQ(fitObsoleteModel(nan, kNominal, {1.234f, 15.5f}), (sKBMax{1.234f, 15.5f}));
}

TEST(DriveGridFit, FitsOnlyOverTwoMillisecondsOfSpread)
{
    sObsoleteBins bins;
    bins.petSum[3] = 3.0f * 4;
    bins.count[3] = 4;
    EXPECT_FALSE(hasFitSpread(bins));  // one bin never fits
    bins.petSum[4] = 4.9f;
    bins.count[4] = 1;
    EXPECT_FALSE(hasFitSpread(bins));
    bins.petSum[5] = 5.0f;
    bins.count[5] = 1;
    EXPECT_TRUE(hasFitSpread(bins));
}

TEST(DriveGridFit, ClampsTheDriversResult)
{
    // Gas times far below the petrol times pull K to the grid's floor of 0.4; it is written as 0.5.
    const sKBMax low = fitObsoleteModel(plantedBins(0.2f, 30.0f), kNominal, {1.0f, 20.0f});
    EXPECT_EQ(low.k, 0.5f);
    EXPECT_GE(low.bMax, 10.0f);
    EXPECT_LE(low.bMax, 65.0f);
    const sKBMax fitted = fitObsoleteModel(plantedBins(1.2f, 30.0f), kNominal, {1.0f, 20.0f});
    EXPECT_GT(fitted.k, 0.5f);
    EXPECT_LE(fitted.k, 2.0f);
}

TEST(DriveBars, GrowGreenerWithEachPointUpToTwenty)
{
    const sBarFrame frame{100, 108, 100};
    struct sCase {
        float points;
        sBinBar bar;
    };
    const sCase cases[] = {
        {0.0f, {{255, 255, 255}, 208, 0}},
        {10.0f, {{127, 255, 127}, 108, 100}},
        {20.0f, {{0, 255, 0}, 8, 200}},
        {35.0f, {{0, 255, 0}, 8, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(binBar(c.points, frame), c.bar);
    }
}
