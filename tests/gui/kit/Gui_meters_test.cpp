// The screens' widget kit: the angular meter's zone rule, the line meter's bounds kept as given,
// the phase gauge's range, the clock that ticks only on the screen, the design colours and Tags
// the windows read back, and that every widget paints offscreen. What each window sets on them is
// pinned with the window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTime>

#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_meters.h"

using namespace fulmora;

namespace {

struct sZoneStep {
    int zone;  // 1 or 2
    std::uint8_t value;
};

struct sZoneCase {
    const char* name;
    std::vector<sZoneStep> steps;
    int percent1;
    int percent2;
};

const sZoneCase kZoneCases[] = {
    {"plain pair", {{1, 20}, {2, 55}}, 20, 55},
    {"first cut by the second", {{2, 55}, {1, 60}}, 45, 55},
    {"255 with an empty second zone", {{2, 0}, {1, 255}}, 100, 0},
    {"sum of exactly 100 is kept", {{1, 40}, {2, 60}}, 40, 60},
    {"order decides: first set first", {{1, 70}, {2, 50}}, 70, 30},
    {"order decides: second set first", {{2, 50}, {1, 70}}, 50, 50},
    {"negative difference arrives as 256 plus it", {{1, 20}, {2, std::uint8_t(10 - 20)}}, 20, 80},
    {"second zone cleared, then the first fills the dial", {{1, 30}, {2, 70}, {2, 0}, {1, 100}}, 100, 0},
};

template <typename tMeter>
void applySteps(tMeter& meter, const std::vector<sZoneStep>& steps)
{
    for (const sZoneStep& step : steps) {
        if (step.zone == 1) meter.setPercent1(step.value);
        else meter.setPercent2(step.value);
    }
}

}  // namespace

TEST(ZonePercents, EachPercentageIsCutSoTheSumStaysAtMostHundred)
{
    for (const sZoneCase& c : kZoneCases) {
        SCOPED_TRACE(c.name);
        cZonePercents zones;
        applySteps(zones, c.steps);
        EXPECT_EQ(zones.percent1(), c.percent1);
        EXPECT_EQ(zones.percent2(), c.percent2);
        cAngularMeter meter;
        applySteps(meter, c.steps);
        EXPECT_EQ(meter.percent1(), c.percent1) << "the meter follows the same rule";
        EXPECT_EQ(meter.percent2(), c.percent2);
    }
}

TEST(ScaleFraction, StopsAtTheScaleEndsAndPutsEmptyScalesAtZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct sCase {
        double value, minimum, maximum, fraction;
    } cases[] = {
        {60, 0, 120, 0.5},  {0, 0, 120, 0},      {-5, 0, 120, 0},   {140, 0, 120, 1},
        {1.2, 0.8, 1.6, 0.5}, {1, 120, 0, 0},    {1, 5, 5, 0},      {nan, 0, 120, 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " on " << c.minimum << ".." << c.maximum);
        EXPECT_DOUBLE_EQ(scaleFraction(c.value, c.minimum, c.maximum), c.fraction);
    }
}

TEST(LineMeter, LabelsThatWouldRunIntoEachOtherAreLeftOut)
{
    // The gas-temperature meter, 84 wide with 0 to 120 in steps of 20: its labels' centres and
    // widths in a 13-pixel font, four pixels between neighbours.
    std::vector<double> centres;
    for (int i = 0; i <= 6; ++i) centres.push_back(6.72 + 11.76 * i);
    const std::vector<double> widths{8, 16, 16, 16, 16, 24, 24};
    struct sCase {
        const char* name;
        std::vector<double> centres, widths;
        double length;
        int stride;
    } cases[] = {
        {"room for all", {20, 60, 100, 140}, {16, 16, 24, 24}, 160, 1},
        // Every other one would still run "120", pulled inside the face, into "80".
        {"gas meter", centres, widths, 84, 3},
        {"too narrow for two", {10, 40}, {50, 50}, 60, 2},
        {"one label", {10}, {8}, 60, 1},
        {"none", {}, {}, 60, 1},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scaleLabelStride(c.centres, c.widths, c.length, 4), c.stride);
    }
    EXPECT_EQ(scaleLabelLeft(2, 20, 84), 0) << "pulled inside at the start";
    EXPECT_EQ(scaleLabelLeft(77.28, 24, 84), 60) << "and at the end";
    EXPECT_EQ(scaleLabelLeft(40, 16, 84), 32) << "centred between";
}

TEST(LineMeter, ScaleAndRegionBoundsAreStoredAsGiven)
{
    // The gas-temperature meter's layout: the third region runs past the scale, and a threshold
    // may put the end of region 1 below its start; neither is corrected or refused.
    cLineMeter meter;
    meter.setMinimum(50);
    meter.setMaximum(120);
    meter.setRegion(0, {50, 30, colorFromDesign(0x00FFFF)});
    meter.setRegion(1, {30, 120, colorFromDesign(0x00FF00)});
    meter.setRegion(2, {120, 140, colorFromDesign(0x00FF00)});
    meter.setMinimum(0);
    meter.setRegionFrom(0, 0);
    meter.setRegionTo(0, -5);
    meter.setRegionFrom(1, -5);
    meter.setRegion(3, {1, 2, Qt::red});
    meter.setValue(170);

    struct sExpected {
        double from, to;
        std::uint32_t color;
    } expected[] = {{0, -5, 0x00FFFF}, {-5, 120, 0x00FF00}, {120, 140, 0x00FF00}};
    for (int i = 0; i < cLineMeter::kRegionCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(meter.region(i).from, expected[i].from);
        EXPECT_EQ(meter.region(i).to, expected[i].to);
        EXPECT_EQ(designFromColor(meter.region(i).color), expected[i].color);
    }
    EXPECT_EQ(meter.minimum(), 0);
    EXPECT_EQ(meter.maximum(), 120);
    EXPECT_EQ(meter.value(), 170) << "the marker stops at the scale's end, the value does not";

    meter.setMinimum(200);
    EXPECT_EQ(meter.minimum(), 200) << "a minimum above the maximum is stored too";
}

TEST(PhaseGauge, ProgressStopsAtTheEndsOfZeroToSeven)
{
    struct sCase {
        int progress, shown;
        const char* text;
    } cases[] = {{3, 3, "42%"}, {7, 7, "100%"}, {8, 7, "100%"}, {255, 7, "100%"}, {-1, 0, "0%"}, {0, 0, "0%"}};
    cPhaseGauge gauge;
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.progress);
        gauge.setProgress(c.progress);
        EXPECT_EQ(gauge.progress(), c.shown);
        EXPECT_EQ(gauge.text(), c.text);
    }
}

TEST(DigitalClock, ShowsTheTimeAndTicksOnlyOnTheScreen)
{
    QWidget panel;
    cDigitalClock clock(&panel);
    clock.resize(100, 24);
    EXPECT_TRUE(QTime::fromString(clock.text(), QStringLiteral("hh:mm:ss")).isValid()) << clock.text().toStdString();
    panel.show();
    EXPECT_TRUE(clock.isRunning());
    panel.hide();
    EXPECT_FALSE(clock.isRunning()) << "its panel hidden, the clock no longer wakes the program";
    clock.hide();
    panel.show();
    EXPECT_FALSE(clock.isRunning());
    EXPECT_FALSE(clock.grab().isNull());
}

TEST(DesignColours, ConvertBothWaysWithRedInTheLowByte)
{
    for (std::uint32_t design : {0xABE8E9u, 0x0000FFu, 0xA74001u, 0xFFFF80u, 0u}) {
        SCOPED_TRACE(design);
        EXPECT_EQ(designFromColor(colorFromDesign(design)), design);
    }
    EXPECT_EQ(colorFromDesign(0x0000FF), QColor(Qt::red));
}

TEST(Tag, IsZeroUntilSetAndTravelsWithTheControl)
{
    QLabel label;
    EXPECT_EQ(tagOf(&label), 0);
    setTag(&label, 8);
    EXPECT_EQ(tagOf(&label), 8);
    EXPECT_EQ(label.property("Tag").toInt(), 8);
}

TEST(DemoButton, ClickedByTheMouseOnlyAndNeverFocused)
{
    cDemoButton button("F12");
    button.resize(60, 30);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    button.setFlat(true);
    button.setFlat(false);
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
}

// Offscreen paint of every widget, with the settings that stress the drawing: reversed and
// out-of-scale bounds, a needle past the dial, a value that is not a number, huge tick counts.
TEST(MeterPainting, EveryWidgetPaintsAndShowsItsColours)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();

    cAngularMeter angular;
    angular.resize(240, 240);
    angular.setScale(1, 6, 1000000);
    angular.setPercent1(50);
    angular.setPercent2(16);
    angular.setPosition(99);
    angular.setCaption("Pressure [bar]");
    EXPECT_FALSE(angular.grab().isNull());
    angular.setMaximum(0);
    angular.setPosition(nan);
    EXPECT_FALSE(angular.grab().isNull());

    cLineMeter line;
    line.resize(300, 60);
    line.setMaximum(3);
    line.setSteps(1e-9, 0.25, 1);
    line.setRegion(0, {2, -1, Qt::yellow});
    line.setValue(nan);
    EXPECT_FALSE(line.grab().isNull());

    cDemoButton button("F12");
    button.resize(60, 30);
    EXPECT_FALSE(button.grab().isNull());
    cPhaseGauge gauge;
    gauge.resize(100, 20);
    gauge.setProgress(4);
    EXPECT_FALSE(gauge.grab().isNull());

    for (cShapeWidget::eShape figure : {cShapeWidget::eShape::Rectangle, cShapeWidget::eShape::RoundRect}) {
        cShapeWidget shape(figure);
        shape.resize(80, 40);
        shape.setBrushColor(colorFromDesign(0xABE8E9));
        shape.setPenWidth(3);
        const QImage image = shape.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(designFromColor(image.pixelColor(40, 20)), 0xABE8E9u) << "the brush fills the shape";
        EXPECT_EQ(designFromColor(image.pixelColor(40, 1)), 0u) << "a black outline, 3 pixels wide";
    }

    // The live display's box of the ECU temperature and battery voltage: its captions start 4
    // pixels in, 10 pixels down. Corners rounded on an eighth of the side leave that point inside.
    cShapeWidget box(cShapeWidget::eShape::RoundRect);
    box.resize(180, 180);
    box.setBrushColor(colorFromDesign(0xABE8E9));
    box.setPenStyle(Qt::NoPen);
    const QImage boxImage = box.grab().toImage();
    ASSERT_FALSE(boxImage.isNull());
    EXPECT_EQ(designFromColor(boxImage.pixelColor(4, 10)), 0xABE8E9u) << "the corner leaves the caption's room";
    EXPECT_NE(designFromColor(boxImage.pixelColor(1, 1)), 0xABE8E9u) << "the corner itself is rounded";

    cLedRaster raster;
    raster.resize(160, 20);
    raster.setLitColor(colorFromDesign(0x0000FF));
    raster.setUnlitColor(colorFromDesign(0x808080));
    raster.setLit(0, true);
    raster.setLit(8, true);
    EXPECT_FALSE(raster.isLit(8));
    const QImage image = raster.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(designFromColor(image.pixelColor(10, 10)), 0x0000FFu) << "cell 0 is the leftmost";
    EXPECT_EQ(designFromColor(image.pixelColor(150, 10)), 0x808080u);
}
