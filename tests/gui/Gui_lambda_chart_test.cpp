// The lambda chart: the rolling 150-point trace, the left axis refusing a reversed range, and
// the Qt chart built on first show from what was fed before. What the live display feeds it is
// pinned with the window.
#include <gtest/gtest.h>

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

#include "gui/Gui_form.h"
#include "gui/Gui_lambda_chart.h"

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
    EXPECT_EQ(left->tickInterval(), 0.2);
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
