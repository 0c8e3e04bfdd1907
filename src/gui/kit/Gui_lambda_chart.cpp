#include "gui/kit/Gui_lambda_chart.h"

#include <cmath>

#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QLinearGradient>
#include <QLocale>
#include <QValueAxis>
#include <QVBoxLayout>

#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"

namespace fulmora {

namespace {

constexpr std::uint32_t kTraceColor = 0xFFFF80;
constexpr std::uint32_t kGridColor = 0x804000;
// The designed step of the lambda axis: the finest it is ever labelled.
constexpr double kLeftStep = 0.2;
constexpr double kTrimLimit = 50;
// Qt keeps this much room above and below each axis label; two pixels more allow for rounding.
constexpr double kLabelPadding = 4;
constexpr double kLabelRounding = 2;
// More steps than any axis range of volts needs: 0.2 V to 10^9 V.
constexpr int kMaxStepTries = 30;

// The step after `step` in 0.2, 0.5, 1, 2, 5, 10, 20 ...
double nextTickStep(double step)
{
    const double decade = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double leading = step / decade;
    return leading < 1.5 ? 2 * decade : leading < 3.5 ? 5 * decade : 10 * decade;
}

// Labels at the whole multiples of `step` from minimum to maximum, both ends included.
int labelCount(double minimum, double maximum, double step)
{
    constexpr double kSlack = 1e-9;   // quotients of decimal volts land a hair either side of a whole number
    return int(std::floor(maximum / step + kSlack) - std::ceil(minimum / step - kSlack)) + 1;
}

QFont pixelFont(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

// Labels, title and grid of one axis; a colour of 0 for the grid hides it.
void styleAxis(QValueAxis* axis, std::uint32_t color, const char* title, std::uint32_t grid)
{
    axis->setLabelsColor(colorFromDesign(color));
    axis->setLabelsFont(pixelFont(11));
    axis->setLineVisible(false);
    if (title != nullptr) {
        axis->setTitleText(translate(title));
        axis->setTitleBrush(colorFromDesign(color));
        axis->setTitleFont(pixelFont(16));
    }
    axis->setGridLineVisible(grid != 0);
    axis->setGridLineColor(colorFromDesign(grid));
}

// The chart both strip charts stand on: navy fading to black, no legend, numbers in the locale.
QChart* newStripChart()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(1, 10, 5, 10));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale());
    QLinearGradient background(0, 1, 0, 0);
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0, colorFromDesign(kNavy));
    background.setColorAt(1, Qt::black);
    chart->setBackgroundBrush(background);
    return chart;
}

QValueAxis* newTimeAxis(QChart* chart)
{
    auto* axis = new QValueAxis;
    axis->setLabelsVisible(false);
    styleAxis(axis, kAqua, nullptr, kGridColor);
    chart->addAxis(axis, Qt::AlignBottom);
    return axis;
}

QChartView* newChartView(QChart* chart, QWidget* owner)
{
    auto* view = new QChartView(chart, owner);
    view->setFrameShape(QFrame::NoFrame);
    owner->layout()->addWidget(view);
    // The view is made while its owner is being shown: laid out now, it is in the first picture.
    owner->layout()->activate();
    return view;
}

void showRolling(QLineSeries* series, QValueAxis* timeAxis, const QList<QPointF>& points)
{
    series->replace(points);
    timeAxis->setRange(points.first().x(), points.last().x());
}

}  // namespace

double lambdaTickStep(double minimum, double maximum, double axisHeight, double labelRoom)
{
    double step = kLeftStep;
    for (int tries = 0; tries < kMaxStepTries; ++tries) {
        if (step >= maximum - minimum || labelCount(minimum, maximum, step) * labelRoom <= axisHeight) break;
        step = nextTickStep(step);
    }
    return step;
}

cRollingTrace::cRollingTrace()
{
    reset();
}

void cRollingTrace::reset()
{
    trace.clear();
    trace.reserve(kPointCount);
    for (int x = 0; x < kPointCount; ++x) trace.append(QPointF(x, 0));
}

void cRollingTrace::push(double y)
{
    const double x = trace.last().x() + 1;
    trace.removeFirst();
    trace.append(QPointF(x, y));
}

bool cAxisRange::setMaximum(double value)
{
    if (value < low) return false;
    high = value;
    return true;
}

bool cAxisRange::setMinimum(double value)
{
    if (value > high) return false;
    low = value;
    return true;
}

cLambdaChart::cLambdaChart(QWidget* parent, eTrimAxis trimAxis) : QWidget(parent), trimAxis(trimAxis)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

cLambdaChart::~cLambdaChart() = default;

void cLambdaChart::pushSample(double lambda)
{
    trace.push(lambda);
    if (isBuilt()) showTrace();
}

void cLambdaChart::resetTrace()
{
    trace.reset();
    if (isBuilt()) showTrace();
}

bool cLambdaChart::setLeftMaximum(double value)
{
    if (!leftRange.setMaximum(value)) return false;
    if (isBuilt()) showLeftRange();
    return true;
}

bool cLambdaChart::setLeftMinimum(double value)
{
    if (!leftRange.setMinimum(value)) return false;
    if (isBuilt()) showLeftRange();
    return true;
}

QChart* cLambdaChart::chart()
{
    if (!isBuilt()) build();
    return view->chart();
}

void cLambdaChart::showEvent(QShowEvent* event)
{
    if (!isBuilt()) build();
    QWidget::showEvent(event);
}

void cLambdaChart::build()
{
    QChart* lambdaChart = newStripChart();

    // Qt formats the labels with the chart's locale: "%.4g" is "#,##0.###" for the probe ranges.
    leftAxis = new QValueAxis;
    leftAxis->setTickType(QValueAxis::TicksDynamic);
    leftAxis->setTickAnchor(0);
    leftAxis->setLabelFormat(QStringLiteral("%.4g V"));
    styleAxis(leftAxis, kAqua, designText("Lambda"), kGridColor);
    lambdaChart->addAxis(leftAxis, Qt::AlignLeft);

    if (trimAxis == eTrimAxis::Shown) {
        auto* trim = new QValueAxis;
        trim->setRange(-kTrimLimit, kTrimLimit);
        trim->setLabelFormat(QStringLiteral("%.4g %"));
        styleAxis(trim, kTeal, designText("Trim"), 0);
        lambdaChart->addAxis(trim, Qt::AlignRight);
    }

    timeAxis = newTimeAxis(lambdaChart);

    series = new QLineSeries;
    series->setPen(QPen(colorFromDesign(kTraceColor), 2));
    lambdaChart->addSeries(series);
    series->attachAxis(leftAxis);
    series->attachAxis(timeAxis);

    view = newChartView(lambdaChart, this);
    connect(lambdaChart, &QChart::plotAreaChanged, this, [this] { fitLeftLabels(); });
    showLeftRange();
    showTrace();
}

void cLambdaChart::showTrace()
{
    showRolling(series, timeAxis, trace.points());
}

void cLambdaChart::showLeftRange()
{
    // Both at once: QValueAxis would move the other end itself when one end passes it.
    leftAxis->setRange(leftRange.minimum(), leftRange.maximum());
    fitLeftLabels();
}

void cLambdaChart::fitLeftLabels()
{
    // Qt cuts a label short ("...") once its share of the axis height, less the padding, is
    // lower than the text: the step widens until every label has its line.
    const double labelRoom =
        QFontMetricsF(leftAxis->labelsFont()).lineSpacing() + 2 * kLabelPadding + kLabelRounding;
    leftAxis->setTickInterval(lambdaTickStep(leftRange.minimum(), leftRange.maximum(),
                                             view->chart()->plotArea().height(), labelRoom));
}

// ---- trim chart ----

cTrimChart::cTrimChart(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

cTrimChart::~cTrimChart() = default;

void cTrimChart::pushSample(double percent)
{
    trace.push(percent);
    if (isBuilt()) showTrace();
}

void cTrimChart::resetTrace()
{
    trace.reset();
    if (isBuilt()) showTrace();
}

void cTrimChart::showEvent(QShowEvent* event)
{
    if (!isBuilt()) build();
    QWidget::showEvent(event);
}

void cTrimChart::build()
{
    QChart* trimChart = newStripChart();
    auto* trimAxis = new QValueAxis;
    trimAxis->setRange(-kTrimLimit, kTrimLimit);
    trimAxis->setLabelFormat(QStringLiteral("%.4g %"));
    styleAxis(trimAxis, kAqua, designText("Trim"), kGridColor);
    trimChart->addAxis(trimAxis, Qt::AlignLeft);
    timeAxis = newTimeAxis(trimChart);
    series = new QLineSeries;
    series->setPen(QPen(colorFromDesign(kTraceColor), 2));
    trimChart->addSeries(series);
    series->attachAxis(trimAxis);
    series->attachAxis(timeAxis);
    view = newChartView(trimChart, this);
    showTrace();
}

void cTrimChart::showTrace()
{
    showRolling(series, timeAxis, trace.points());
}

}  // namespace fulmora
