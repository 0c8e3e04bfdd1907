#pragma once

#include <array>
#include <cstdint>
#include <span>

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QLabel;
class QTimer;

namespace fulmora {

// The screens' own gauges, meters, lamps and shapes, painted with QPainter. Each answers back
// what it holds, so window tests read colours (through designFromColor), percentages and bounds
// from the widget instead of from pixels. The rules the windows rely on live in the widget-free
// parts below. UI thread only.

// Where `value` lies on a scale from `minimum` to `maximum`, as a fraction from 0 to 1. Values
// beyond the scale stop at its ends; an empty or reversed scale, or a value that is not a
// number, puts everything at 0.
double scaleFraction(double value, double minimum, double maximum);

// Where a line meter draws one scale label: its left edge on a face `length` wide, centred on its
// tick at `centre` but pulled inside the face where it would stand over an end.
double scaleLabelLeft(double centre, double width, double length);

// Which of a line meter's labels it draws: every stride-th from the first, the smallest stride
// whose labels (centred on their ticks, pulled inside the face) leave at least `gap` between
// neighbours. A face too narrow for two labels gets only the first. The spans are alike in size.
int scaleLabelStride(std::span<const double> centres, std::span<const double> widths, double length, double gap);

// The two coloured zones of an angular meter, in per cent of the dial. Each is handed over as
// an 8-bit value (0 to 255, so a negative computation arrives as 256 plus it) and the sum of the
// two never exceeds 100: a value that would push it past 100 is stored as 100 minus the other.
// The order in which the two are set therefore decides the result.
class cZonePercents {
public:
    void setPercent1(std::uint8_t value) { first = limited(value, second); }
    void setPercent2(std::uint8_t value) { second = limited(value, first); }
    int percent1() const { return first; }
    int percent2() const { return second; }

private:
    static int limited(int value, int other) { return value + other > 100 ? 100 - other : value; }

    int first = 0;
    int second = 0;
};

// A dial from 0 to its maximum with a needle, three coloured zones (the first two sized by
// cZonePercents, the third the rest of the dial), ticks, scale labels and a caption. The caption
// is a child label, so the window's translation reaches it.
class cAngularMeter : public QWidget {
    Q_OBJECT

public:
    explicit cAngularMeter(QWidget* parent = nullptr);

    void setMaximum(double maximum);
    double maximum() const { return scaleMaximum; }
    // Decimals of the scale labels; `labels` intervals between labels, `ticks` between ticks.
    void setScale(int decimals, int labels, int ticks);

    // The needle; a position beyond the dial rests at its end.
    void setPosition(double position);
    double position() const { return needle; }

    void setPercent1(std::uint8_t value);
    void setPercent2(std::uint8_t value);
    int percent1() const { return zones.percent1(); }
    int percent2() const { return zones.percent2(); }

    // Zone 1 to 3; other numbers are ignored (and answer black).
    void setZoneColor(int zone, const QColor& color);
    QColor zoneColor(int zone) const;
    void setNeedleColor(const QColor& color);
    QColor needleColor() const { return needleShade; }
    void setCenterDotColor(const QColor& color);
    QColor centerDotColor() const { return dotShade; }
    void setTicksColor(const QColor& color);
    QColor ticksColor() const { return tickShade; }
    void setLabelColor(const QColor& color);
    QColor labelColor() const { return labelShade; }
    // The dial's background.
    void setFaceColor(const QColor& color);
    QColor faceColor() const { return faceShade; }

    void setCaption(const QString& text);
    QString caption() const;
    void setCaptionFont(const QFont& font);
    void setCaptionColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double scaleMaximum = 100;
    int decimals = 0;
    int labelIntervals = 5;
    int tickIntervals = 10;
    double needle = 0;
    cZonePercents zones;
    std::array<QColor, 3> zoneShades{Qt::yellow, Qt::green, Qt::red};
    QColor needleShade{Qt::cyan};
    QColor dotShade{Qt::black};
    QColor tickShade{Qt::black};
    QColor labelShade{Qt::cyan};
    QColor faceShade{Qt::darkBlue};
    QLabel* captionLabel;
};

// One coloured stretch of a line meter's scale. Bounds are kept as given, even reversed or
// beyond the scale; only the painting stops at the scale's ends.
struct sMeterRegion {
    double from = 0;
    double to = 0;
    QColor color;
};

// A horizontal scale with three coloured regions and a triangular marker at the indicated value.
// The scale's minimum and maximum and every region bound are stored unchanged.
class cLineMeter : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRegionCount = 3;

    explicit cLineMeter(QWidget* parent = nullptr);

    void setMinimum(double value);
    void setMaximum(double value);
    double minimum() const { return scaleMinimum; }
    double maximum() const { return scaleMaximum; }
    // Distance between labelled ticks and between small ticks, and the labels' decimals.
    void setSteps(double step, double smallStep, int decimals);

    // Region 0 to 2; other indices are ignored (and answer an empty region).
    void setRegion(int index, const sMeterRegion& region);
    void setRegionFrom(int index, double from);
    void setRegionTo(int index, double to);
    sMeterRegion region(int index) const;

    void setValue(double value);
    double value() const { return indicated; }

    void setMarkerColor(const QColor& color);
    QColor markerColor() const { return markerShade; }
    // The scale line and its ticks.
    void setScaleColor(const QColor& color);
    QColor scaleColor() const { return scaleShade; }
    void setLabelColor(const QColor& color);
    QColor labelColor() const { return labelShade; }
    void setFaceColor(const QColor& color);
    QColor faceColor() const { return faceShade; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    sMeterRegion* regionAt(int index);

    double scaleMinimum = 0;
    double scaleMaximum = 100;
    double step = 20;
    double smallStep = 10;
    int decimals = 0;
    std::array<sMeterRegion, kRegionCount> regions;
    double indicated = 0;
    QColor markerShade{Qt::cyan};
    QColor scaleShade{Qt::black};
    QColor labelShade{Qt::cyan};
    QColor faceShade{Qt::darkBlue};
};

// A row of eight lamps, each lit or unlit; cell 0 is the leftmost.
class cLedRaster : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCellCount = 8;

    explicit cLedRaster(QWidget* parent = nullptr);

    // Cells outside 0 to 7 are ignored (and answer unlit).
    void setLit(int cell, bool lit);
    bool isLit(int cell) const;
    void setLitColor(const QColor& color);
    QColor litColor() const { return litShade; }
    void setUnlitColor(const QColor& color);
    QColor unlitColor() const { return unlitShade; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<bool, kCellCount> cells{};
    QColor litShade{Qt::red};
    QColor unlitShade{Qt::gray};
};

// A filled figure with an outline: the windows' boxes, bands and console lamps. A window changes
// its brush colour to show a state (a lamp lit, a capture running), so that colour is the one
// tests read back.
class cShapeWidget : public QWidget {
    Q_OBJECT

public:
    enum class eShape { Rectangle, RoundRect, Circle };

    explicit cShapeWidget(eShape shape = eShape::Rectangle, QWidget* parent = nullptr);

    void setShape(eShape shape);
    eShape shape() const { return figure; }
    void setBrushColor(const QColor& color);
    QColor brushColor() const { return brushShade; }
    // Qt::SolidPattern by default; Qt::HorPattern hatches, Qt::NoBrush leaves it unfilled.
    void setBrushStyle(Qt::BrushStyle style);
    Qt::BrushStyle brushStyle() const { return brushPattern; }
    void setPenColor(const QColor& color);
    QColor penColor() const { return penShade; }
    void setPenWidth(int width);
    int penWidth() const { return penThickness; }
    // Qt::SolidLine by default; Qt::NoPen draws no outline.
    void setPenStyle(Qt::PenStyle style);
    Qt::PenStyle penStyle() const { return penPattern; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    eShape figure;
    QColor brushShade{Qt::white};
    Qt::BrushStyle brushPattern = Qt::SolidPattern;
    QColor penShade{Qt::black};
    int penThickness = 1;
    Qt::PenStyle penPattern = Qt::SolidLine;
};

// A push button drawn raised or flat, with a caption that lights up while the mouse is over it.
// Like the shadow buttons it never takes the keyboard focus, so keys reach the window. `clicked`
// comes from the user only.
class cDemoButton : public QAbstractButton {
    Q_OBJECT

public:
    cDemoButton(const QString& text, QWidget* parent = nullptr);

    void setFlat(bool flat);
    bool isFlat() const { return flat; }
    void setFaceColor(const QColor& color);
    QColor faceColor() const { return faceShade; }
    void setTextColors(const QColor& normal, const QColor& hovered);
    QColor textColor() const { return textShade; }
    QColor hoverTextColor() const { return hoverShade; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool flat = false;
    bool hovered = false;
    QColor faceShade{Qt::gray};
    QColor textShade{Qt::lightGray};
    QColor hoverShade{Qt::white};
};

// A bar from 0 to 7 for the warm-up phase, with the share done written on it ("43%"). A
// progress beyond the range stops at its ends.
class cPhaseGauge : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaximum = 7;

    explicit cPhaseGauge(QWidget* parent = nullptr);

    void setProgress(int progress);
    int progress() const { return done; }
    QString text() const;
    void setForeColor(const QColor& color);
    QColor foreColor() const { return foreShade; }
    void setBackColor(const QColor& color);
    QColor backColor() const { return backShade; }
    void setTextColor(const QColor& color);
    QColor textColor() const { return textShade; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int done = 0;
    QColor foreShade{Qt::green};
    QColor backShade{Qt::gray};
    QColor textShade{Qt::yellow};
};

// A running clock with seconds, "hh:mm:ss" in lit digits over the unlit segments of "88:88:88".
// It reads the time and repaints once a second only while it is on the screen, so a clock on a
// panel that is never shown costs nothing.
class cDigitalClock : public QWidget {
    Q_OBJECT

public:
    explicit cDigitalClock(QWidget* parent = nullptr);

    QString text() const;
    bool isRunning() const;
    void setDigitColors(const QColor& lit, const QColor& unlit);
    QColor litColor() const { return litShade; }
    QColor unlitColor() const { return unlitShade; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* ticker;
    QColor litShade{0xFF, 0x80, 0x00};
    QColor unlitShade{0x00, 0x00, 0x80};
};

}  // namespace fulmora
