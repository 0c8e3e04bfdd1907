// The calibration screen's plain rules: the live preview's values for one tree copy (pressure,
// marker cell, the speed mean), the line map's selection keys and shift, the
// slide's positions and the pre-calibration window's Vpow filter. The window's use of them is
// pinned in Gui_calib_test.cpp.
#include <gtest/gtest.h>

#include <QLocale>

#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib.h"
#include "gui/calib/Gui_calib_line_map.h"
#include "gui/calib/Gui_calib_precalib.h"
#include "gui/calib/Gui_calib_preview.h"
#include "gui/kit/Gui_calib_factors.h"

namespace fulmora {
namespace {

TEST(CalibPreview, PressureBySensorTypeAndGeneration)
{
    struct sCase {
        std::uint32_t version;
        std::uint8_t type;
        double bar;
    } cases[] = {
        {1099999, 1, 1.20}, {1099999, 2, 1.20}, {1099999, 3, 2.40}, {1099999, 0, 1.20},
        {1100000, 1, 1.40}, {1100000, 2, 2.00}, {1100000, 3, 2.00}, {1100000, 0, 0.00},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " type " << int(c.type));
        const std::uint8_t gas = c.version < 1100000 ? 120 : 100;
        EXPECT_NEAR(previewPressure(c.version, c.type, gas, 40), c.bar, 1e-6);
    }
}

TEST(CalibPreview, MarkerCellStopsAtTheGridsLastColumnAndRow)
{
    struct sCase {
        unsigned rpm, pet;
        sMapCell cell;
    } cases[] = {
        {0, 0, {0, 0}},         {999, 999, {0, 0}},      {1000, 1000, {1, 1}},
        {7000, 14000, {5, 14}}, {65535, 20000, {5, 14}}, {3500, 7900, {3, 7}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rpm << " rpm, " << c.pet << " us");
        EXPECT_EQ(markerCell(c.rpm, c.pet), c.cell);
    }
}

TEST(CalibPreview, SpeedIsTheMeanOfThreeTicksStartingFromZeros)
{
    sPreviewCounters counters;
    EXPECT_EQ(meanRpm(counters, 900), 300);
    EXPECT_EQ(meanRpm(counters, 900), 600);
    EXPECT_EQ(meanRpm(counters, 900), 900);
    EXPECT_EQ(meanRpm(counters, 901), 900);
}

class CalibPreviewTexts : public ::testing::Test {
protected:
    ~CalibPreviewTexts() override { QLocale::setDefault(QLocale::c()); }

    sPreviewTexts texts(double factor = 1.0) { return previewTexts(tree, ecu, factor, counters); }

    cDevKL790s tree;
    sPetrolEcuReading ecu;
    sPreviewCounters counters;
};

TEST_F(CalibPreviewTexts, ValuesAreFormattedWithTheProgramsSeparator)
{
    *tree.display.rpm.value() = 50;
    *tree.display.petInjTime.value() = 3215;
    *tree.display.gasInjTime.value() = 4000;
    *tree.display.lambda.value() = 51;
    *tree.display.ezPhase.value() = 7;
    ecu.shortTermTrim = -3.125f;
    ecu.longTermTrim = 4.0f;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    texts();
    texts();
    const sPreviewTexts shown = texts(0.5);
    EXPECT_EQ(shown.rpm, "050");
    EXPECT_EQ(shown.petrolTime, "3,22");
    EXPECT_EQ(shown.gasTime, "2,00");
    EXPECT_EQ(shown.lambda, "1,00");
    EXPECT_EQ(shown.lambda2, "0.00");  // fixed text, with a point
    EXPECT_EQ(shown.shortTermTrim, "-3,1%");
    EXPECT_EQ(shown.longTermTrim, "4,0%");
    EXPECT_EQ(shown.phaseNumber, "7");
    EXPECT_EQ(shown.pressure, "0,00");
}

TEST_F(CalibPreviewTexts, InvalidPetrolEcuValuesShowAQuestionMark)
{
    *tree.display.lambda.value() = 255;
    EXPECT_EQ(texts().lambda, "5.00");
    *tree.config.lambdaSensor.type.value() = 6;
    EXPECT_EQ(texts().lambda, "?");
    ecu.o2Voltage1 = {0.456f, true};
    ecu.o2Voltage2 = {0.8f, true};
    EXPECT_EQ(texts().lambda, "0.46");
    EXPECT_EQ(texts().lambda2, "0.80");

    ecu.shortTermTrim = 0.0f;
    EXPECT_EQ(texts().shortTermTrim, "0.0%");
    EXPECT_EQ(texts().longTermTrim, "?");
}

TEST(CalibFactors, IdleFactorComesBeforeTheDriveFactor)
{
    const auto none = [] { return std::optional<double>(); };
    const auto half = [] { return std::optional<double>(0.5); };
    const auto more = [] { return std::optional<double>(1.1); };
    EXPECT_EQ(gasInjectionFactor({}), 1.0);
    EXPECT_EQ(gasInjectionFactor({none, none}), 1.0);
    EXPECT_EQ(gasInjectionFactor({half, more}), 0.5);
    EXPECT_EQ(gasInjectionFactor({none, more}), 1.1);
    EXPECT_EQ(gasInjectionFactor({{}, more}), 1.1);
}

std::vector<int> selection(const cLineMapModel& model)
{
    std::vector<int> points;
    for (int point = 0; point < cLineMapModel::kPoints; ++point)
        if (model.isSelected(point)) points.push_back(point);
    return points;
}

TEST(CalibLineMap, SelectionKeysMoveGrowAndShrinkTheSelection)
{
    enum eKey { kLeft, kRight, kComma, kStop };
    struct sCase {
        std::vector<int> before;
        eKey key;
        std::vector<int> after;
    } cases[] = {
        {{3, 4, 5}, kComma, {2, 3, 4}},
        {{3, 4, 5}, kStop, {4, 5, 6}},
        {{0, 1}, kComma, {0}},
        {{13, 14}, kStop, {14}},
        {{5}, kLeft, {5}},
        {{2, 7, 9}, kLeft, {2, 7}},
        {{}, kRight, {0}},
        {{4, 6}, kRight, {4, 6, 7}},
        {{14}, kRight, {0, 14}},
        {{}, kComma, {}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key << " on " << c.before.size() << " points");
        cLineMapModel model;
        for (int point : c.before) model.setSelected(point, true);
        switch (c.key) {
        case kLeft: model.shrinkSelection(); break;
        case kRight: model.growSelection(); break;
        case kComma: model.moveSelectionLeft(); break;
        case kStop: model.moveSelectionRight(); break;
        }
        EXPECT_EQ(selection(model), c.after);
        for (int point = 0; point < cLineMapModel::kPoints; ++point)
            EXPECT_EQ(model.colours()[point], model.isSelected(point) ? cLineMapModel::kYellow : cLineMapModel::kBlue);
    }
}

TEST(CalibLineMap, ShiftClampsEverySelectedPointAndLeavesTheOthers)
{
    cLineMapModel model;
    EXPECT_FALSE(model.shiftSelection(0.1));
    std::array<double, cLineMapModel::kPoints> values;
    values.fill(1.0);
    values[2] = 2.50;
    values[3] = 0.15;
    model.setValues(values);
    for (int point : {1, 2, 3}) model.setSelected(point, true);
    EXPECT_TRUE(model.shiftSelection(0.1));
    EXPECT_TRUE(model.shiftSelection(0.1));
    EXPECT_NEAR(model.values()[2], 2.55, 1e-9);
    EXPECT_NEAR(model.values()[1], 1.20, 1e-9);
    for (int step = 0; step < 10; ++step) model.shiftSelection(-0.1);
    EXPECT_NEAR(model.values()[3], 0.10, 1e-9);
    EXPECT_EQ(model.values()[0], 1.0);
}

TEST(CalibLineMap, PresentPointIsRedAndGivesItsColourBackWhenItMoves)
{
    cLineMapModel model;
    model.setSelected(2, true);
    EXPECT_TRUE(model.markCurrent(2));
    EXPECT_EQ(model.colours()[2], cLineMapModel::kRed);
    EXPECT_FALSE(model.markCurrent(2));
    EXPECT_TRUE(model.markCurrent(7));
    EXPECT_EQ(model.colours()[2], cLineMapModel::kYellow);
    EXPECT_EQ(model.colours()[7], cLineMapModel::kRed);
    EXPECT_TRUE(model.markCurrent(3));
    EXPECT_EQ(model.colours()[7], cLineMapModel::kBlue);
}

TEST(CalibSlide, TwelveStepsLandExactlyOnTheOtherPage)
{
    const std::vector<int> out = slidePositions(1024, true);
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(out.front(), -74);
    EXPECT_EQ(out[10], -874);
    EXPECT_EQ(out.back(), -962);
    const std::vector<int> back = slidePositions(1024, false);
    EXPECT_EQ(back.front(), -882);
    EXPECT_EQ(back[10], -82);
    EXPECT_EQ(back.back(), 6);
    // A screen whose step does not divide the way: the last step still lands exactly.
    EXPECT_EQ(slidePositions(1366, true).back(), -1284);
    EXPECT_EQ(slidePositions(1366, false).back(), 8);
}

TEST(PrecalibVpow, FilterKeepsDigitsAndTheCommaAndMovesTheCaretBack)
{
    struct sCase {
        QString text;
        int caret;
        QString kept;
        int keptCaret;
    } cases[] = {
        {"12a5", 4, "125", 3},
        {"1.5", 3, "15", 2},
        {"2,5", 3, "2,5", 3},
        {"x1y2z34", 5, "1234", 2},
        {QString::fromUtf8("9\u00B0"), 0, "9", 0},
        {"ab", 1, "", 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const sFilteredEntry entry = filterVpowEntry(c.text, c.caret);
        EXPECT_EQ(entry.text, c.kept);
        EXPECT_EQ(entry.caret, c.keptCaret);
    }
}

}  // namespace
}  // namespace fulmora
