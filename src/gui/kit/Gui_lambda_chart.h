#pragma once

#include <QList>
#include <QPointF>
#include <QWidget>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace fulmora {

// The rolling lambda trace: always kPointCount points at consecutive x values, all 0 at the
// start (x 0 to 149). A new sample drops the oldest point and is appended one x step after the
// last, so the trace moves left by one step per sample.
class cRollingTrace {
public:
    static constexpr int kPointCount = 150;

    cRollingTrace();
    void push(double y);
    // Back to kPointCount zeros at x 0 to 149.
    void reset();
    const QList<QPointF>& points() const { return trace; }

private:
    QList<QPointF> trace;
};

// A chart axis's fixed range. It refuses a maximum below its current minimum and a minimum
// above its current maximum (and answers false, leaving the range as it was), so a new range
// is set maximum first when it moves up and minimum first when it moves down.
class cAxisRange {
public:
    cAxisRange(double minimum, double maximum) : low(minimum), high(maximum) {}
    bool setMaximum(double value);
    bool setMinimum(double value);
    double minimum() const { return low; }
    double maximum() const { return high; }

private:
    double low;
    double high;
};

// The step between the labels of a lambda axis from minimum to maximum volts that is
// axisHeight pixels high, when each label needs labelRoom pixels: the designed 0.2 V where every
// label fits, else the first of 0.5, 1, 2, 5, 10 ... V whose labels fit, so that none is cut
// short. An axis too short for any leaves one step over the whole range.
double lambdaTickStep(double minimum, double maximum, double axisHeight, double labelRoom);

// The lambda chart of the live display and the calibration windows: the rolling trace against
// the left axis (lambda probe volts, 0 to 1 until the window sets the probe's range, labelled at
// the step lambdaTickStep gives for the room the axis has) and a time axis without labels. The
// live display's chart also has a right "Trim" axis from -50 to 50 per cent with no series.
//
// The Qt chart behind it is costly to build, so it is built when the widget is first shown (or
// when chart() is first asked for). Until then samples and axis limits go to the trace and the
// range alone and the chart starts from them, so a window may feed a chart it has never shown.
// UI thread only.
class cLambdaChart : public QWidget {
    Q_OBJECT

public:
    enum class eTrimAxis { Shown, None };
    explicit cLambdaChart(QWidget* parent = nullptr, eTrimAxis trimAxis = eTrimAxis::Shown);
    ~cLambdaChart() override;

    void pushSample(double lambda);
    void resetTrace();
    const QList<QPointF>& points() const { return trace.points(); }

    // The left axis under cAxisRange's rule.
    bool setLeftMaximum(double value);
    bool setLeftMinimum(double value);
    double leftMinimum() const { return leftRange.minimum(); }
    double leftMaximum() const { return leftRange.maximum(); }

    bool isBuilt() const { return view != nullptr; }
    // The Qt chart, built on first use.
    QChart* chart();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void showTrace();
    void showLeftRange();
    void fitLeftLabels();

    cRollingTrace trace;
    cAxisRange leftRange{0, 1};
    eTrimAxis trimAxis;
    QChartView* view = nullptr;
    QLineSeries* series = nullptr;
    QValueAxis* leftAxis = nullptr;
    QValueAxis* timeAxis = nullptr;
};

// The drive calibration window's rolling short-term trim: the trace against a left "Trim" axis from
// -50 to 50 per cent and a time axis without labels. Built when first shown, like cLambdaChart.
// UI thread only.
class cTrimChart : public QWidget {
    Q_OBJECT

public:
    explicit cTrimChart(QWidget* parent = nullptr);
    ~cTrimChart() override;

    void pushSample(double percent);
    void resetTrace();
    const QList<QPointF>& points() const { return trace.points(); }
    bool isBuilt() const { return view != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void showTrace();

    cRollingTrace trace;
    QChartView* view = nullptr;
    QLineSeries* series = nullptr;
    QValueAxis* timeAxis = nullptr;
};

}  // namespace fulmora
