// The lambda chart: the rolling 150-point trace, the left axis refusing a reversed range, its
// label step widening until no label is cut short wherever a window puts the chart, and the Qt
// chart built on first show from what was fed before. What the live display feeds it is pinned
// with the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QRegularExpression>
#include <QValueAxis>

#include "gui/display/Gui_display_setup.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_lambda_chart.h"
#include "gui/kit/Gui_rescale.h"

using namespace fulmora;

namespace {

void expectConsecutive(const QList<QPointF>& points, double firstX)
{
    ASSERT_EQ(points.size(), cRollingTrace::kPointCount);
    for (int i = 0; i < points.size(); ++i) ASSERT_EQ(points[i].x(), firstX + i) << "point " << i;
}

QValueAxis* axisAt(QChart* chart, Qt::Alignment alignment)
{
    for (QAbstractAxis* axis : chart->axes()) {
        if (axis->alignment() == alignment) return qobject_cast<QValueAxis*>(axis);
    }
    return nullptr;
}

// Where a window puts a chart designed at `designed` on a 1024 x 768 screen, once the program has
// fitted the window to `screen` (a full-screen window, or a dialog).
QSize chartSizeOn(const QRect& designed, bool isFullScreen, const sScreenMetrics& screen)
{
    QWidget window;
    window.resize(1024, 768);
    QWidget chart(&window);
    chart.setGeometry(designed);
    if (isFullScreen) rescaleFullScreen(&window, screen);
    else rescaleDialog(&window, screen);
    return chart.size();
}

// The texts of the labels the chart shows.
QStringList shownLabels(QChart* chart)
{
    QStringList texts;
    for (const QGraphicsItem* item : chart->scene()->items()) {
        const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
        if (text != nullptr && text->isVisible() && !text->toPlainText().isEmpty()) texts.append(text->toPlainText());
    }
    return texts;
}

}  // namespace

TEST(RollingTrace, StartsWith150ZerosAndShiftsOnePointPerSample)
{
    cRollingTrace trace;
    expectConsecutive(trace.points(), 0);
    for (const QPointF& point : trace.points()) EXPECT_EQ(point.y(), 0);

    for (int i = 1; i <= 200; ++i) trace.push(i * 0.001);
    expectConsecutive(trace.points(), 200);
    EXPECT_DOUBLE_EQ(trace.points().first().y(), 0.051) << "the oldest kept sample";
    EXPECT_DOUBLE_EQ(trace.points().last().y(), 0.2) << "the newest sample is last";
}

TEST(AxisRange, RefusesAReversedRangeAndKeepsTheOldOne)
{
    struct sCase {
        const char* name;
        bool isMaximum;
        double value;
        bool accepted;
        double minimum, maximum;  // the range afterwards
    } cases[] = {
        {"maximum below the minimum", true, 0.5, false, 0.8, 1.6},
        {"maximum equal to the minimum", true, 0.8, true, 0.8, 0.8},
        {"minimum above the maximum", false, 2, false, 0.8, 1.6},
        {"minimum equal to the maximum", false, 1.6, true, 1.6, 1.6},
        {"maximum raised", true, 5, true, 0.8, 5},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAxisRange range(0.8, 1.6);
        EXPECT_EQ(c.isMaximum ? range.setMaximum(c.value) : range.setMinimum(c.value), c.accepted);
        EXPECT_EQ(range.minimum(), c.minimum);
        EXPECT_EQ(range.maximum(), c.maximum);
    }
}

TEST(AxisRange, EveryProbeRangeFollowsEveryOtherWhenSetMaximumFirst)
{
    // The probe types' ranges as the window sets them; equal ends (5-0 V after 0-1 V) must pass.
    const std::pair<double, double> probes[] = {{0, 1.0}, {0, 5.0}, {1.0, 5.0}, {0.8, 1.6}};
    for (const auto& from : probes) {
        for (const auto& to : probes) {
            SCOPED_TRACE(::testing::Message() << from.first << ".." << from.second << " -> " << to.first << ".."
                                              << to.second);
            cAxisRange range(from.first, from.second);
            EXPECT_TRUE(range.setMaximum(to.second));
            EXPECT_TRUE(range.setMinimum(to.first));
        }
    }
}

TEST(LambdaTickStep, WidensFromTheDesignedStepUntilEveryLabelHasItsRoom)
{
    struct sCase {
        double minimum, maximum;
        double axisHeight, labelRoom;
        double step;
    } cases[] = {
        {0, 1, 150, 25, 0.2},   // six labels, just room for them
        {0, 1, 149, 25, 0.5},
        {0, 5, 275, 25, 0.5},   // 0.2 would give 26 labels
        {1, 5, 150, 25, 1},
        {0.8, 1.6, 125, 25, 0.2},
        {0.8, 1.6, 124, 25, 0.5},   // 1.0 and 1.5 only
        {0, 5, 10, 25, 5},      // no room at all: one step over the range
        {0, 5, 0, 25, 5},       // a chart not yet laid out
        {1, 1, 100, 25, 0.2},   // a range met at one point on its way to another
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minimum << ".." << c.maximum << " V in " << c.axisHeight << " px");
        EXPECT_DOUBLE_EQ(lambdaTickStep(c.minimum, c.maximum, c.axisHeight, c.labelRoom), c.step);
    }
}

// The live display and both calibration windows at 800 x 600 and 1024 x 768, with every probe
// type's range: the axis is labelled, and no label is cut short.
TEST(LambdaChart, NoLabelIsCutShortWhereverAWindowPutsItForAnyProbe)
{
    using eTrimAxis = cLambdaChart::eTrimAxis;
    const struct sPlace {
        const char* window;
        QRect designed;
        bool isFullScreen;
        eTrimAxis trimAxis;
    } places[] = {
        {"live display", {0, 572, 1024, 196}, true, eTrimAxis::Shown},
        {"drive calibration", {328, 36, 320, 260}, false, eTrimAxis::None},
        {"idle calibration", {512, 62, 496, 386}, false, eTrimAxis::None},
    };
    for (const sPlace& place : places) {
        for (const sScreenMetrics screen : {sScreenMetrics{800, 600, 96}, sScreenMetrics{1024, 768, 96}}) {
            for (std::uint8_t probe = 0; probe <= 6; ++probe) {
                SCOPED_TRACE(::testing::Message() << place.window << " at " << screen.width << " x " << screen.height
                                                  << ", probe type " << int(probe));
                cLambdaChart chart(nullptr, place.trimAxis);
                chart.resize(chartSizeOn(place.designed, place.isFullScreen, screen));
                const sLambdaRange range = lambdaRange(probe);
                chart.setLeftMaximum(range.maximum);
                chart.setLeftMinimum(range.minimum);
                chart.show();
                // The chart lays itself out in posted steps, the labels after the plot area.
                for (int pass = 0; pass < 5; ++pass) QApplication::processEvents();
                const QStringList labels = shownLabels(chart.chart());
                for (const QString& label : labels) {
                    const bool isCutShort = label.contains(QStringLiteral("...")) || label.contains(QChar(0x2026));
                    EXPECT_FALSE(isCutShort) << label.toStdString();
                }
                EXPECT_GE(labels.filter(QRegularExpression(QStringLiteral("^[0-9.,]+ V$"))).size(), 2)
                    << labels.join(QStringLiteral(" | ")).toStdString();
            }
        }
    }
}

TEST(LambdaChart, BuildsOnFirstShowFromTheSamplesFedBefore)
{
    cLambdaChart chart;
    chart.resize(400, 200);
    chart.pushSample(0.45);
    EXPECT_TRUE(chart.setLeftMaximum(5.0));
    EXPECT_TRUE(chart.setLeftMinimum(1.0));
    EXPECT_FALSE(chart.isBuilt()) << "a chart never shown stays cheap";

    chart.show();
    ASSERT_TRUE(chart.isBuilt());
    auto* series = qobject_cast<QLineSeries*>(chart.chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->points(), chart.points());
    EXPECT_EQ(series->points().last(), QPointF(150, 0.45));
    EXPECT_EQ(designFromColor(series->pen().color()), 0xFFFF80u);
    EXPECT_EQ(series->pen().width(), 2);

    QValueAxis* left = axisAt(chart.chart(), Qt::AlignLeft);
    QValueAxis* trim = axisAt(chart.chart(), Qt::AlignRight);
    QValueAxis* time = axisAt(chart.chart(), Qt::AlignBottom);
    ASSERT_TRUE(left && trim && time);
    EXPECT_EQ(left->min(), 1.0);
    EXPECT_EQ(left->max(), 5.0);
    EXPECT_EQ(trim->min(), -50);
    EXPECT_EQ(trim->max(), 50);
    EXPECT_EQ(trim->titleText(), "Trim");
    EXPECT_FALSE(series->attachedAxes().contains(trim)) << "no series is drawn against the trim axis";
    EXPECT_EQ(time->min(), 1);
    EXPECT_EQ(time->max(), 150);
    EXPECT_FALSE(chart.grab().isNull());
}

TEST(LambdaChart, ABuiltChartFollowsSamplesAndRefusesAReversedAxis)
{
    cLambdaChart chart;
    chart.resize(400, 200);
    QChart* qtChart = chart.chart();
    auto* series = qobject_cast<QLineSeries*>(qtChart->series().value(0));
    ASSERT_NE(series, nullptr);
    expectConsecutive(series->points(), 0);

    chart.pushSample(0.9);
    chart.pushSample(0.1);
    expectConsecutive(series->points(), 2);
    EXPECT_EQ(series->points().last(), QPointF(151, 0.1));
    EXPECT_EQ(axisAt(qtChart, Qt::AlignBottom)->max(), 151) << "the time axis moves with the trace";

    QValueAxis* left = axisAt(qtChart, Qt::AlignLeft);
    EXPECT_FALSE(chart.setLeftMinimum(1.6));
    EXPECT_EQ(left->min(), 0) << "a refused end leaves the drawn axis alone";
    EXPECT_EQ(left->max(), 1);
    EXPECT_TRUE(chart.setLeftMaximum(1.6));
    EXPECT_TRUE(chart.setLeftMinimum(0.8));
    EXPECT_EQ(left->min(), 0.8);
    EXPECT_EQ(left->max(), 1.6);
}
