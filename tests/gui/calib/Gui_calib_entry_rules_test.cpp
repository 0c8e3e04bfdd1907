// The calibration screen's entry arithmetic without widgets: typing filter, scaled commits,
// item conversions, overlap packing, temperature gaps, map edits, the line map's mouse model and
// store, the press-off table and the smooth change-over presets.
#include <gtest/gtest.h>

#include <algorithm>

#include <QLocale>

#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib_entry_rules.h"
#include "gui/calib/Gui_calib_line_map.h"
#include "gui/kit/Gui_str_to_int.h"
#include "platform/Pf_str_to_int.h"

namespace fulmora {
namespace {

// The separator the examples are written with; Debian images may carry only C locales, so the
// test chooses a locale whose separator is the comma.
class CalibEntryRules : public ::testing::Test {
protected:
    CalibEntryRules() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    ~CalibEntryRules() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(CalibEntryRules, TypingFilterKeepsNumberCharactersAndMovesTheCaret)
{
    struct sCase {
        const char* text;
        int caret;
        bool allowMinus;
        sFilteredText expected;
    } cases[] = {
        // Typed 1, a, separator, 5: the 'a' went away and took one caret step with it.
        {"1a,5", 4, false, {"1,5", 3}},
        {"1,,5", 4, false, {"1,,5", 4}},
        {"-1,5", 1, false, {"1,5", 0}},
        {"-1,5", 1, true, {"-1,5", 1}},
        {"1-", 2, true, {"1-", 2}},
        {"ab", 0, false, {"", 0}},
        {"1.5", 3, false, {"15", 2}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(filterDecimalText(QString::fromUtf8(c.text), c.caret, QLatin1Char(','), c.allowMinus), c.expected);
    }
}

TEST_F(CalibEntryRules, ScaledCommitLimitsInSinglePrecisionAndTruncates)
{
    struct sCase {
        const char* text;
        float low, high;
        int scale;
        std::int32_t stored;
        float shown;
    } cases[] = {
        {"3,5", 0.1f, 3.0f, 1000, 3000, 3.0f},
        {"3,5", 0.1f, 3.0f, 1024, 3072, 3.0f},
        {"0", 0.1f, 3.0f, 1000, 100, 0.1f},
        {"0", 0.1f, 3.0f, 1024, 102, 0.1f},
        {"1,00", 0.1f, 3.0f, 1024, 1024, 1.0f},
        {"1,15", 0.1f, 3.0f, 1000, 1149, 1.15f},
        {"1,30", 0.1f, 3.0f, 1000, 1299, 1.3f},
        {"1,23", 0.1f, 3.0f, 1000, 1230, 1.23f},
        {"-0,5", -5.0f, 5.0f, 1000, -500, -0.5f},
        {"-1,51", -5.0f, 5.0f, 1000, -1509, -1.51f},
        {"-7", -5.0f, 5.0f, 1000, -5000, -5.0f},
        {"12", 0.1f, 9.0f, 1000, 9000, 9.0f},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " x" << c.scale);
        const sScaledCommit commit = commitScaled(QString::fromUtf8(c.text), c.low, c.high, c.scale);
        EXPECT_EQ(commit.stored, c.stored);
        EXPECT_EQ(commit.value, c.shown);
    }
    EXPECT_EQ(kScale(10899), 1024);
    EXPECT_EQ(kScale(10900), 1000);
    for (const char* bad : {"-", "1-", "", ",", "1,,5", "1.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(commitScaled(QString::fromUtf8(bad), -5.0f, 5.0f, 1000), cFloatConvertError);
    }
}

TEST_F(CalibEntryRules, IntegerFieldsStoreTheLow16Bits)
{
    EXPECT_EQ(low16(QStringLiteral("70000")), 4464);
    EXPECT_EQ(low16(QStringLiteral("-1")), 65535);
    EXPECT_EQ(low16(QStringLiteral("65536")), 0);
    EXPECT_EQ(low16(QStringLiteral("45")), 45);
    try {
        low16(QString());
        FAIL() << "an empty text converted";
    } catch (const cConvertError& error) {
        EXPECT_EQ(exceptionMessage(error), QStringLiteral("'' is not a valid integer value"));
    }
}

TEST_F(CalibEntryRules, ScaledItemsGiveTheExactProductForEveryListedItem)
{
    struct sCase {
        const char* text;
        int factor;
        std::int32_t stored;
    } cases[] = {
        {"0,05", 100, 5}, {"1,10", 100, 110}, {"0,5", 1000, 500}, {"60,0", 1000, 60000},
        {"0,7", 1000, 700}, {"10,0", 1000, 10000}, {"30", 1000, 30000},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scaledItem(QString::fromUtf8(c.text), c.factor), c.stored);
    }
    // Every item of the pressure lists and of the phase period's list.
    for (int hundredths = 5; hundredths <= 110; hundredths += hundredths == 5 ? 5 : 10) {
        const QString text = QLocale().toString(hundredths / 100.0, 'f', 2);
        EXPECT_EQ(scaledItem(text, 100), hundredths) << text.toStdString();
    }
    for (int tenths = 0; tenths <= 100; tenths += tenths < 10 ? 1 : 5) {
        const QString text = QLocale().toString(tenths / 10.0, 'f', 1);
        EXPECT_EQ(scaledItem(text, 1000), tenths * 100) << text.toStdString();
    }
}

TEST_F(CalibEntryRules, OverlapsPackIntoNibblesAndBack)
{
    struct sCase {
        int on, off;
        std::uint8_t packed;
    } cases[] = {{3, -2, 90}, {-5, -5, 34}, {5, 5, 204}, {0, 0, 119}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << "/" << c.off);
        EXPECT_EQ(packOverlap(c.on, c.off), c.packed);
        EXPECT_EQ(unpackOverlap(c.packed), (sOverlaps{c.on, c.off}));
    }
}

TEST_F(CalibEntryRules, TemperaturePairsKeepTheirGap)
{
    const QString degrees = QStringLiteral("\u00B0C");
    EXPECT_EQ(temperatureRefusal(true, 10, 10), QStringLiteral("Value must be less than 10") + degrees);
    EXPECT_EQ(temperatureRefusal(true, 5, 10), QString());
    EXPECT_EQ(temperatureRefusal(true, -3, 2), QString());
    EXPECT_EQ(temperatureRefusal(true, 0, 2), QStringLiteral("Value must be less than 2") + degrees);
    EXPECT_EQ(temperatureRefusal(false, 15, 15), QStringLiteral("Value must be greater than 15") + degrees);
    EXPECT_EQ(temperatureRefusal(false, 20, 15), QString());
    EXPECT_EQ(temperatureRefusal(false, 2, -3), QString());
    EXPECT_EQ(temperatureRefusal(false, 0, -3), QStringLiteral("Value must be greater than -3") + degrees);
}

TEST_F(CalibEntryRules, PressOffTableIsConvertedAndCheckedWhole)
{
    std::array<QString, 15> texts;
    for (std::size_t entry = 0; entry < texts.size(); ++entry) texts[entry] = QString::number(entry * 10);
    const auto table = pressOffTable(texts);
    EXPECT_EQ(table[14], 140);
    EXPECT_EQ(table[0], 0);
    for (const char* bad : {"256", "-1"}) {
        texts[6] = QString::fromUtf8(bad);
        EXPECT_THROW(pressOffTable(texts), cRangeError) << bad;
    }
    texts[6] = QStringLiteral("40");
    texts[14] = QStringLiteral("x");
    EXPECT_THROW(pressOffTable(texts), cConvertError);
    EXPECT_EQ(byteRangeMessage(), QStringLiteral("Value out of range [0, 255]"));
}

TEST_F(CalibEntryRules, SmoothPresetsPerMode)
{
    EXPECT_EQ(smoothPreset(0), (sSmoothPreset{5000, 30, 20, 2500}));
    EXPECT_EQ(smoothPreset(1), (sSmoothPreset{5000, 30, 20, 2500}));
    EXPECT_EQ(smoothPreset(2), (sSmoothPreset{4000, 20, 20, 3500}));
    EXPECT_EQ(smoothPreset(3), (sSmoothPreset{3000, 20, 20, 5000}));
}

// ---- the correction map ----

class CalibMapEdit : public ::testing::Test {
protected:
    cDevKL790s tree;
};

TEST_F(CalibMapEdit, GridCellsMapRowByRow)
{
    EXPECT_EQ(mapIndex(15, 6), 89);
    EXPECT_EQ(mapIndex(1, 1), 0);
    EXPECT_EQ(mapIndex(2, 1), 6);
}

TEST_F(CalibMapEdit, AbsoluteAndPercentageEditsFloorAtZeroAndStopAtTheCellMaximum)
{
    struct sCase {
        bool isPlus;
        int before;
        int n;
        bool isAbsolute;
        int after;
    } cases[] = {
        {true, 7, 0, true, 0},        {true, 7, -4, true, 0},     {true, 7, 120, true, 120},
        {true, 7, 300, true, 255},    {true, 95, 10, false, 105}, {true, 100, 10, false, 110},
        {true, 20, -30, false, 0},    {true, 50, -30, false, 20}, {true, 250, 10, false, 255},
        {false, 65530, 10, false, 65535}, {false, 7, 9999, true, 9999},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << (c.isAbsolute ? " = " : " + ") << c.n);
        unsigned char* userMap = tree.calib.userMap.items();
        unsigned short* coeffs = tree.calib.coeffs.items();
        for (int i = 0; i < 90; ++i) userMap[i] = 1, coeffs[i] = 1;
        if (c.isPlus) userMap[mapIndex(2, 3)] = userMap[mapIndex(3, 4)] = static_cast<unsigned char>(c.before);
        else coeffs[mapIndex(2, 3)] = coeffs[mapIndex(3, 4)] = static_cast<unsigned short>(c.before);
        // Rows 2..3, columns 3..4.
        applyMapEdit(tree, c.isPlus ? 1100000 : 11000, QRect(3, 2, 2, 2), c.n, c.isAbsolute);
        const int first = c.isPlus ? userMap[mapIndex(2, 3)] : coeffs[mapIndex(2, 3)];
        const int last = c.isPlus ? userMap[mapIndex(3, 4)] : coeffs[mapIndex(3, 4)];
        EXPECT_EQ(first, c.after);
        EXPECT_EQ(last, c.after);
        // Outside the rectangle nothing moves, and the other generation's map is left alone.
        EXPECT_EQ(c.isPlus ? userMap[mapIndex(2, 5)] : coeffs[mapIndex(2, 5)], 1);
        EXPECT_EQ(c.isPlus ? userMap[mapIndex(4, 3)] : coeffs[mapIndex(4, 3)], 1);
        EXPECT_EQ(c.isPlus ? coeffs[mapIndex(2, 3)] : userMap[mapIndex(2, 3)], 1);
    }
}

TEST_F(CalibMapEdit, ASelectionReachingIntoTheHeadersEditsOnlyTheMap)
{
    unsigned char* userMap = tree.calib.userMap.items();
    unsigned short* psiMap = tree.calib.psiMap.items();
    std::fill(userMap, userMap + 90, 1);
    std::fill(psiMap, psiMap + 154, 7);
    // Rows 0..16 and columns 0..7 of the grid: the headers, the map and one beyond each edge.
    applyMapEdit(tree, 1100000, QRect(0, 0, 8, 17), 9, true);
    for (int i = 0; i < 90; ++i) ASSERT_EQ(userMap[i], 9) << i;
    for (int i = 0; i < 154; ++i) ASSERT_EQ(psiMap[i], 7) << i;
}

TEST_F(CalibMapEdit, PlusGenerationMarksOnlyItsMapOlderFirmwareTheWholeCalibration)
{
    *tree.controller.softwareVer.value() = 1100000;
    applyMapEdit(tree, 1100000, QRect(1, 1, 1, 1), 5, true);
    EXPECT_EQ(tree.calib.userMap.writeRequest(), 1);
    EXPECT_EQ(tree.calib.autoCalib.k.writeRequest(), 0);
    EXPECT_EQ(tree.calib.injOffset.writeRequest(), 0);

    cDevKL790s older;
    *older.controller.softwareVer.value() = 11000;
    applyMapEdit(older, 11000, QRect(1, 1, 1, 1), 5, true);
    EXPECT_EQ(older.calib.coeffs.writeRequest(), 1);
    EXPECT_EQ(older.calib.autoCalib.k.writeRequest(), 1);
    EXPECT_EQ(older.calib.injOffset.writeRequest(), 1);
}

// ---- the line map ----

TEST_F(CalibEntryRules, LineMapValuesRoundAndClamp)
{
    struct sCase {
        double value;
        double drag;
    } drags[] = {{1.004, 1.00}, {1.006, 1.01}, {0.05, 0.10}, {3.0, 2.55}, {-1.0, 0.10}, {1.234, 1.23}};
    for (const sCase& c : drags) EXPECT_NEAR(lineMapDragValue(c.value), c.drag, 1e-9) << c.value;

    struct sByte {
        double value;
        int stored;
    } bytes[] = {{0.29, 29}, {0.57, 57}, {1.15, 115}, {2.55, 255}, {0.10, 10}};
    for (const sByte& c : bytes) EXPECT_EQ(lineMapByte(c.value), c.stored) << c.value;

    EXPECT_NEAR(lineMapEntry(QStringLiteral("0,05")), 0.10, 1e-9);
    EXPECT_NEAR(lineMapEntry(QStringLiteral("3")), 2.55, 1e-9);
    EXPECT_NEAR(lineMapEntry(QStringLiteral("1,25")), 1.25, 1e-9);
    EXPECT_THROW(lineMapEntry(QString()), cFloatConvertError);
}

class CalibLineMapMouse : public ::testing::Test {
protected:
    cLineMapModel model;
};

TEST_F(CalibLineMapMouse, PlainClickSelectsOnlyThePointAndStoresAtTheReleaseHeight)
{
    model.press(2, false);
    model.press(4, false);
    EXPECT_FALSE(model.isSelected(2));
    EXPECT_TRUE(model.isSelected(4));
    EXPECT_EQ(model.colours()[4], cLineMapModel::kYellow);
    EXPECT_EQ(model.colours()[2], cLineMapModel::kBlue);
    EXPECT_TRUE(model.release(1.006));
    EXPECT_NEAR(model.values()[4], 1.01, 1e-9);
    EXPECT_FALSE(model.isDragging);
    EXPECT_EQ(model.dragIndex, -1);
}

TEST_F(CalibLineMapMouse, ClickBesideThePointsClearsTheSelectionAndStoresNothing)
{
    model.press(2, false);
    model.release(1.0);
    model.press(-1, false);
    EXPECT_EQ(model.lowestSelected(), -1);
    EXPECT_EQ(model.colours()[2], cLineMapModel::kBlue);
    EXPECT_FALSE(model.release(2.0));
    EXPECT_DOUBLE_EQ(model.values()[2], 1.0);
}

TEST_F(CalibLineMapMouse, CtrlClickTogglesAndADeselectedPointDoesNotDrag)
{
    model.press(1, false);
    model.release(1.0);
    model.press(3, true);
    EXPECT_TRUE(model.isSelected(1));
    EXPECT_TRUE(model.isSelected(3));
    model.release(1.0);
    model.press(3, true);
    EXPECT_FALSE(model.isSelected(3));
    EXPECT_EQ(model.colours()[3], cLineMapModel::kBlue);
    EXPECT_FALSE(model.release(2.0));
}

TEST_F(CalibLineMapMouse, TheCurrentPointStaysRedAndItsReleaseStores)
{
    model.markCurrent(5);
    model.press(5, true);
    EXPECT_TRUE(model.isSelected(5));
    EXPECT_EQ(model.colours()[5], cLineMapModel::kRed);
    model.release(1.0);
    model.press(5, true);
    EXPECT_FALSE(model.isSelected(5));
    EXPECT_EQ(model.colours()[5], cLineMapModel::kRed);
    EXPECT_TRUE(model.release(1.0));
    // Clearing the selection beside the points leaves it red too.
    model.press(-1, false);
    EXPECT_EQ(model.colours()[5], cLineMapModel::kRed);
}

TEST_F(CalibLineMapMouse, DraggingMovesTheSelectionAndStopsPointsAtTheLimit)
{
    model.setValues({0.50, 1.00, 2.40, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    model.press(0, false);
    model.press(1, true);
    model.press(2, true);
    model.press(1, false);
    EXPECT_TRUE(model.dragTo(1.10));
    EXPECT_FALSE(model.dragTo(1.1001));
    EXPECT_TRUE(model.release(1.20));
    EXPECT_NEAR(model.values()[0], 0.70, 1e-9);
    EXPECT_NEAR(model.values()[1], 1.20, 1e-9);
    EXPECT_NEAR(model.values()[2], 2.55, 1e-9);
    EXPECT_DOUBLE_EQ(model.values()[3], 1.0);
}

TEST_F(CalibLineMapMouse, StoreWritesTheSelectedPointsIntoTheChosenColumns)
{
    cDevKL790s tree;
    unsigned char* map = tree.calib.userMap.items();
    for (int i = 0; i < 90; ++i) map[i] = 7;
    model.setValues({0.29, 0.57, 1.15, 2.55, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    for (int point : {0, 1, 2, 3}) model.setSelected(point, true);

    storeLineMapPoints(tree, model, true);
    EXPECT_EQ(map[0], 29);
    EXPECT_EQ(map[6], 57);
    EXPECT_EQ(map[12], 115);
    EXPECT_EQ(map[18], 255);
    EXPECT_EQ(map[1], 7);
    EXPECT_EQ(map[24], 7);
    EXPECT_EQ(tree.calib.autoCalib.k.writeRequest(), 1);

    model.setSelected(0, false);
    storeLineMapPoints(tree, model, false);
    for (int column = 1; column < 6; ++column) {
        EXPECT_EQ(map[6 + column], 57);
        EXPECT_EQ(map[18 + column], 255);
        EXPECT_EQ(map[column], 7);
    }
    EXPECT_EQ(map[6], 57);
}

}  // namespace
}  // namespace fulmora
