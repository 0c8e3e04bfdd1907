// Fitting windows designed for 1024 x 768 at 96 pixels per inch to other screens: the arithmetic
// as a table, and what it does to a window's controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include "gui/kit/Gui_rescale.h"

using namespace fulmora;

TEST(Rescale, PlanForScreens)
{
    struct sCase {
        sScreenMetrics screen;
        int multiplier, divisor;
        float stretch;
        bool stretchesHeight;
    } cases[] = {
        {{1024, 768, 96}, 768 * 96, 96 * 768, 1.0f, false},   // equal ratios: the height limits
        {{1280, 1024, 96}, 1280 * 96, 96 * 1024, (1024.0f / 768) / 1.25f, true},
        {{1920, 1080, 96}, 1080 * 96, 96 * 768, 1.875f / 1.40625f, false},
        {{1024, 768, 120}, 768 * 96, 120 * 768, 1.0f, false},
        {{800, 800, 96}, 800 * 96, 96 * 1024, (800.0f / 768) / (800.0f / 1024), true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.width << "x" << c.screen.height << "@" << c.screen.pixelsPerInch);
        const sRescalePlan plan = planRescale(c.screen);
        EXPECT_EQ(plan.multiplier, c.multiplier);
        EXPECT_EQ(plan.divisor, c.divisor);
        EXPECT_EQ(plan.stretch, c.stretch);
        EXPECT_EQ(plan.stretchesHeight, c.stretchesHeight);
    }
}

TEST(Rescale, MulDivRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(mulDiv(5, 1, 2), 3);
    EXPECT_EQ(mulDiv(-5, 1, 2), -3);
    EXPECT_EQ(mulDiv(100, 1280 * 96, 96 * 1024), 125);
    EXPECT_EQ(mulDiv(7, 3, 0), -1);
}

namespace {

// A dialog designed at 400 x 300 with a button inside a panel, so stretching works on positions
// relative to each control's own parent.
struct sDialog {
    sDialog()
    {
        window.setGeometry(100, 90, 400, 300);
        panel = new QWidget(&window);
        panel->setGeometry(10, 20, 380, 200);
        button = new QPushButton("OK", panel);
        button->setGeometry(30, 40, 100, 45);
        label = new QLabel("Text", &window);
        QFont font = label->font();
        font.setPixelSize(20);
        label->setFont(font);
        label->setGeometry(0, 250, 400, 30);
    }
    QWidget window;
    QWidget* panel;
    QPushButton* button;
    QLabel* label;
};

}  // namespace

TEST(Rescale, DesignScreenLeavesEverythingAsDesigned)
{
    sDialog d;
    rescaleDialog(&d.window, {1024, 768, 96});
    EXPECT_EQ(d.window.geometry(), QRect(100, 90, 400, 300));
    EXPECT_EQ(d.button->geometry(), QRect(30, 40, 100, 45));
    EXPECT_EQ(d.label->font().pixelSize(), 20);
}

TEST(Rescale, TallScreenScalesByWidthThenStretchesHeightsAndTops)
{
    sDialog d;
    rescaleDialog(&d.window, {1280, 1024, 96});   // x1.25, then heights and tops x1.0666667
    EXPECT_EQ(d.panel->geometry(), QRect(13, 26, 475, 266));      // 12.5 -> 13; 25 * c = 26.67; 250 * c = 266.7
    EXPECT_EQ(d.button->geometry(), QRect(38, 53, 125, 59));      // 37.5 -> 38; 50 * c = 53.3; 56 * c = 59.7
    EXPECT_EQ(d.label->font().pixelSize(), 25);
    EXPECT_EQ(d.window.size(), QSize(500, 400));                   // 375 * c = 400.0000...
    EXPECT_EQ(d.window.y(), 96);                                   // 90 * c = 96.0000...
}

TEST(Rescale, WideScreenScalesByHeightThenStretchesWidthsAndLefts)
{
    sDialog d;
    rescaleDialog(&d.window, {1920, 1080, 96});   // x1.40625, then widths and lefts x1.3333334
    EXPECT_EQ(d.button->geometry(), QRect(56, 56, 188, 64));   // 42 * c = 56.0000017; 141 * c = 188.0000056
    EXPECT_EQ(d.window.geometry(), QRect(133, 90, 750, 422));  // 563 * c = 750.67; 100 * c = 133.3
}

TEST(Rescale, FullScreenSkipsTheWindowStretchAndCoversTheScreen)
{
    sDialog d;
    rescaleFullScreen(&d.window, {1280, 1024, 96});
    EXPECT_EQ(d.button->geometry(), QRect(38, 53, 125, 59));
    EXPECT_EQ(d.window.geometry(), QRect(0, 0, 1280, 1024));
    EXPECT_TRUE(d.window.windowState() & Qt::WindowMaximized);
}

// The designed toolkit scaled a form's fonts and its grids' cells with the form. A window that sets
// no font of its own follows too, and a control that set only bold takes its size from the window
// once, not scaled again on top of it.
TEST(Rescale, FontsAndGridCellsFollowTheWindowOnce)
{
    QWidget window;
    window.setGeometry(0, 0, 1024, 768);
    auto* plain = new QLabel("Plain", &window);
    auto* bold = new QLabel("Bold", &window);
    QFont boldFont = bold->font();
    boldFont.setBold(true);
    bold->setFont(boldFont);
    auto* panel = new QWidget(&window);
    auto* sized = new QLabel("Sized", panel);
    QFont sizedFont = sized->font();
    sizedFont.setPixelSize(20);
    sized->setFont(sizedFont);
    auto* grid = new QTableWidget(3, 2, &window);
    grid->setColumnWidth(0, 90);
    grid->setColumnWidth(1, 660);
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();

    rescaleFullScreen(&window, {800, 600, 96});   // x0.78125

    const double expected = QApplication::font().pointSizeF() * 0.78125;
    EXPECT_DOUBLE_EQ(window.font().pointSizeF(), expected);
    EXPECT_DOUBLE_EQ(plain->font().pointSizeF(), expected);
    EXPECT_DOUBLE_EQ(bold->font().pointSizeF(), expected);
    EXPECT_TRUE(bold->font().bold());
    EXPECT_EQ(sized->font().pixelSize(), 16);                  // 15.6
    EXPECT_EQ(grid->columnWidth(0), 70);                       // 70.3
    EXPECT_EQ(grid->columnWidth(1), 516);                      // 515.6
    EXPECT_EQ(grid->rowHeight(2), mulDiv(rowHeight, 600, 768));
}
