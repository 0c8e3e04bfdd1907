#include "gui/kit/Gui_meters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTime>
#include <QTimer>

#include "gui/kit/Gui_i18n.h"

namespace fulmora {

namespace {

// Ticks and labels are counted from settings a window computes; this keeps a wild setting from
// turning one paint into millions of lines.
constexpr int kMaxScaleMarks = 200;

// The dial runs clockwise from lower left to lower right over this many degrees.
constexpr double kDialStartDegrees = 210;
constexpr double kDialSweepDegrees = 240;

double dialDegrees(double fraction)
{
    return kDialStartDegrees - kDialSweepDegrees * fraction;
}

QPointF onCircle(QPointF centre, double radius, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180;
    return {centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians)};
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

}  // namespace

double scaleLabelLeft(double centre, double width, double length)
{
    return std::max(0.0, std::min(centre - width / 2, length - width));
}

int scaleLabelStride(std::span<const double> centres, std::span<const double> widths, double length, double gap)
{
    const int count = int(std::min(centres.size(), widths.size()));
    for (int stride = 1; stride < count; ++stride) {
        bool fits = true;
        for (int i = stride; i < count && fits; i += stride) {
            const double previousRight = scaleLabelLeft(centres[i - stride], widths[i - stride], length) + widths[i - stride];
            fits = scaleLabelLeft(centres[i], widths[i], length) - previousRight >= gap;
        }
        if (fits) return stride;
    }
    return std::max(count, 1);
}

double scaleFraction(double value, double minimum, double maximum)
{
    if (!(maximum > minimum)) return 0;
    const double fraction = (value - minimum) / (maximum - minimum);
    if (!(fraction > 0)) return 0;
    return std::min(fraction, 1.0);
}

// ---- cAngularMeter ----

cAngularMeter::cAngularMeter(QWidget* parent) : QWidget(parent), captionLabel(new QLabel(this))
{
    captionLabel->setAlignment(Qt::AlignCenter);
    captionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColor(captionLabel, Qt::yellow);
}

void cAngularMeter::setMaximum(double maximum)
{
    scaleMaximum = maximum;
    update();
}

void cAngularMeter::setScale(int labelDecimals, int labels, int ticks)
{
    decimals = std::clamp(labelDecimals, 0, 6);
    labelIntervals = std::clamp(labels, 1, kMaxScaleMarks);
    tickIntervals = std::clamp(ticks, 1, kMaxScaleMarks);
    update();
}

void cAngularMeter::setPosition(double position)
{
    needle = position;
    update();
}

void cAngularMeter::setPercent1(std::uint8_t value)
{
    zones.setPercent1(value);
    update();
}

void cAngularMeter::setPercent2(std::uint8_t value)
{
    zones.setPercent2(value);
    update();
}

void cAngularMeter::setZoneColor(int zone, const QColor& color)
{
    if (zone < 1 || zone > int(zoneShades.size())) return;
    zoneShades[std::size_t(zone - 1)] = color;
    update();
}

QColor cAngularMeter::zoneColor(int zone) const
{
    if (zone < 1 || zone > int(zoneShades.size())) return Qt::black;
    return zoneShades[std::size_t(zone - 1)];
}

void cAngularMeter::setNeedleColor(const QColor& color)
{
    needleShade = color;
    update();
}

void cAngularMeter::setCenterDotColor(const QColor& color)
{
    dotShade = color;
    update();
}

void cAngularMeter::setTicksColor(const QColor& color)
{
    tickShade = color;
    update();
}

void cAngularMeter::setLabelColor(const QColor& color)
{
    labelShade = color;
    update();
}

void cAngularMeter::setFaceColor(const QColor& color)
{
    faceShade = color;
    update();
}

void cAngularMeter::setCaption(const QString& text)
{
    captionLabel->setText(text);
}

QString cAngularMeter::caption() const
{
    return captionLabel->text();
}

void cAngularMeter::setCaptionFont(const QFont& font)
{
    captionLabel->setFont(font);
}

void cAngularMeter::setCaptionColor(const QColor& color)
{
    setTextColor(captionLabel, color);
}

void cAngularMeter::resizeEvent(QResizeEvent*)
{
    captionLabel->setGeometry(0, height() * 75 / 100, width(), height() * 20 / 100);
}

void cAngularMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), faceShade);

    // The dial's ends reach three quarters of the height, leaving the rest to the caption.
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = std::max(4.0, std::min(width(), height()) / 2.0 * 0.92);

    // Zones as a band just inside the rim, the third taking what the first two leave.
    const double band = radius * 0.1;
    const QRectF bandRect(centre.x() - radius + band / 2, centre.y() - radius + band / 2, 2 * radius - band,
                          2 * radius - band);
    const double bounds[] = {0, zones.percent1() / 100.0, (zones.percent1() + zones.percent2()) / 100.0, 1};
    for (std::size_t zone = 0; zone < zoneShades.size(); ++zone) {
        if (bounds[zone + 1] <= bounds[zone]) continue;
        painter.setPen(QPen(zoneShades[zone], band, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(bandRect, int(dialDegrees(bounds[zone]) * 16),
                        int(-kDialSweepDegrees * (bounds[zone + 1] - bounds[zone]) * 16));
    }

    painter.setPen(QPen(tickShade, 1));
    for (int i = 0; i <= tickIntervals; ++i) {
        const double degrees = dialDegrees(double(i) / tickIntervals);
        painter.drawLine(onCircle(centre, radius * 0.72, degrees), onCircle(centre, radius * 0.8, degrees));
    }
    painter.setPen(QPen(labelShade, 1));
    painter.setFont(font());
    for (int i = 0; i <= labelIntervals; ++i) {
        const double fraction = double(i) / labelIntervals;
        const QPointF at = onCircle(centre, radius * 0.58, dialDegrees(fraction));
        const QRectF box(at.x() - radius * 0.3, at.y() - radius * 0.12, radius * 0.6, radius * 0.24);
        painter.drawText(box, Qt::AlignCenter, formatNumber(scaleMaximum * fraction, decimals));
    }

    const double degrees = dialDegrees(scaleFraction(needle, 0, scaleMaximum));
    const double halfBase = std::max(2.0, radius * 0.05);
    const QPointF needlePoints[] = {onCircle(centre, radius * 0.86, degrees),
                                    onCircle(centre, halfBase, degrees + 90),
                                    onCircle(centre, halfBase, degrees - 90)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(needleShade);
    painter.drawPolygon(needlePoints, 3);
    painter.setBrush(dotShade);
    painter.drawEllipse(centre, halfBase * 0.6, halfBase * 0.6);
}

// ---- cLineMeter ----

cLineMeter::cLineMeter(QWidget* parent) : QWidget(parent) {}

void cLineMeter::setMinimum(double value)
{
    scaleMinimum = value;
    update();
}

void cLineMeter::setMaximum(double value)
{
    scaleMaximum = value;
    update();
}

void cLineMeter::setSteps(double newStep, double newSmallStep, int labelDecimals)
{
    step = newStep;
    smallStep = newSmallStep;
    decimals = std::clamp(labelDecimals, 0, 6);
    update();
}

sMeterRegion* cLineMeter::regionAt(int index)
{
    return index >= 0 && index < kRegionCount ? &regions[std::size_t(index)] : nullptr;
}

void cLineMeter::setRegion(int index, const sMeterRegion& region)
{
    if (sMeterRegion* target = regionAt(index)) *target = region;
    update();
}

void cLineMeter::setRegionFrom(int index, double from)
{
    if (sMeterRegion* target = regionAt(index)) target->from = from;
    update();
}

void cLineMeter::setRegionTo(int index, double to)
{
    if (sMeterRegion* target = regionAt(index)) target->to = to;
    update();
}

sMeterRegion cLineMeter::region(int index) const
{
    return index >= 0 && index < kRegionCount ? regions[std::size_t(index)] : sMeterRegion{};
}

void cLineMeter::setValue(double value)
{
    indicated = value;
    update();
}

void cLineMeter::setMarkerColor(const QColor& color)
{
    markerShade = color;
    update();
}

void cLineMeter::setScaleColor(const QColor& color)
{
    scaleShade = color;
    update();
}

void cLineMeter::setLabelColor(const QColor& color)
{
    labelShade = color;
    update();
}

void cLineMeter::setFaceColor(const QColor& color)
{
    faceShade = color;
    update();
}

void cLineMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), faceShade);

    const double left = width() * 0.08;
    const double length = width() * 0.84;
    const auto xOf = [&](double value) { return left + length * scaleFraction(value, scaleMinimum, scaleMaximum); };
    const double bandTop = height() * 0.2;
    const double scaleLine = height() * 0.4;

    for (const sMeterRegion& region : regions) {
        const double from = xOf(std::min(region.from, region.to));
        const double to = xOf(std::max(region.from, region.to));
        painter.fillRect(QRectF(from, bandTop, to - from, scaleLine - bandTop), region.color);
    }

    painter.setPen(QPen(scaleShade, 1));
    painter.drawLine(QPointF(left, scaleLine), QPointF(left + length, scaleLine));
    const double span = scaleMaximum - scaleMinimum;
    // The x of each tick `distance` apart, with its value.
    const auto ticksEvery = [&](double distance) {
        std::vector<std::pair<double, double>> ticks;
        if (!(distance > 0) || !(span > 0)) return ticks;
        const int count = int(std::min<double>(std::floor(span / distance + 1e-9), kMaxScaleMarks));
        for (int i = 0; i <= count; ++i) {
            const double value = scaleMinimum + i * distance;
            ticks.emplace_back(xOf(value), value);
        }
        return ticks;
    };
    const auto drawTicks = [&](const std::vector<std::pair<double, double>>& ticks, double tickLength) {
        for (const auto& tick : ticks) painter.drawLine(QPointF(tick.first, scaleLine), QPointF(tick.first, scaleLine + tickLength));
    };
    drawTicks(ticksEvery(smallStep), height() * 0.1);
    const double labelTickLength = height() * 0.18;
    const std::vector<std::pair<double, double>> labelled = ticksEvery(step);
    drawTicks(labelled, labelTickLength);

    // A narrow meter cannot hold every label of its scale side by side: it leaves some out
    // rather than run them into each other.
    painter.setFont(font());
    painter.setPen(labelShade);
    const QFontMetricsF metrics(font());
    std::vector<double> centres;
    std::vector<double> widths;
    std::vector<QString> texts;
    for (const auto& [x, value] : labelled) {
        texts.push_back(formatNumber(value, decimals));
        centres.push_back(x);
        widths.push_back(metrics.horizontalAdvance(texts.back()));
    }
    const int stride = scaleLabelStride(centres, widths, width(), metrics.horizontalAdvance(QLatin1Char(' ')));
    for (std::size_t i = 0; i < texts.size(); i += std::size_t(stride)) {
        const double labelTop = scaleLine + labelTickLength;
        const QRectF box(scaleLabelLeft(centres[i], widths[i], width()), labelTop, widths[i], height() - labelTop);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, texts[i]);
    }

    const double x = xOf(indicated);
    const double half = std::max(3.0, bandTop * 0.6);
    const QPointF marker[] = {{x, bandTop}, {x - half, 0}, {x + half, 0}};
    painter.setPen(Qt::NoPen);
    painter.setBrush(markerShade);
    painter.drawPolygon(marker, 3);
}

// ---- cLedRaster ----

cLedRaster::cLedRaster(QWidget* parent) : QWidget(parent) {}

void cLedRaster::setLit(int cell, bool lit)
{
    if (cell < 0 || cell >= kCellCount || cells[std::size_t(cell)] == lit) return;
    cells[std::size_t(cell)] = lit;
    update();
}

bool cLedRaster::isLit(int cell) const
{
    return cell >= 0 && cell < kCellCount && cells[std::size_t(cell)];
}

void cLedRaster::setLitColor(const QColor& color)
{
    litShade = color;
    update();
}

void cLedRaster::setUnlitColor(const QColor& color)
{
    unlitShade = color;
    update();
}

void cLedRaster::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double cellWidth = width() / double(kCellCount);
    painter.setPen(QPen(Qt::black, 1));
    for (int cell = 0; cell < kCellCount; ++cell) {
        painter.setBrush(cells[std::size_t(cell)] ? litShade : unlitShade);
        painter.drawRect(QRectF(cell * cellWidth + 1, 1, cellWidth - 2, height() - 2));
    }
}

// ---- cShapeWidget ----

cShapeWidget::cShapeWidget(eShape shape, QWidget* parent) : QWidget(parent), figure(shape) {}

void cShapeWidget::setShape(eShape shape)
{
    figure = shape;
    update();
}

void cShapeWidget::setBrushColor(const QColor& color)
{
    if (color == brushShade) return;
    brushShade = color;
    update();
}

void cShapeWidget::setBrushStyle(Qt::BrushStyle style)
{
    brushPattern = style;
    update();
}

void cShapeWidget::setPenColor(const QColor& color)
{
    if (color == penShade) return;
    penShade = color;
    update();
}

void cShapeWidget::setPenWidth(int width)
{
    penThickness = std::max(0, width);
    update();
}

void cShapeWidget::setPenStyle(Qt::PenStyle style)
{
    penPattern = style;
    update();
}

void cShapeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(penShade, std::max(1, penThickness), penPattern);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(QBrush(brushShade, brushPattern));
    // The outline lies inside the widget, so a thick pen is not cut off at its edges.
    const double inset = penPattern == Qt::NoPen ? 0 : pen.widthF() / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (figure == eShape::RoundRect) {
        // The designs' rounded boxes round each corner on an ellipse a quarter of the shorter side
        // across: a radius of an eighth. Rounder corners would eat into the captions inside.
        const double corner = std::min(box.width(), box.height()) / 8;
        painter.drawRoundedRect(box, corner, corner);
    } else if (figure == eShape::Circle) {
        // A circle, not an ellipse: the largest one the widget holds, centred.
        const double diameter = std::min(box.width(), box.height());
        painter.drawEllipse(QRectF(0, 0, diameter, diameter).translated(box.center() - QPointF(diameter / 2, diameter / 2)));
    } else {
        painter.drawRect(box);
    }
}

// ---- cDemoButton ----

cDemoButton::cDemoButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void cDemoButton::setFlat(bool isFlat)
{
    if (isFlat == flat) return;
    flat = isFlat;
    update();
}

void cDemoButton::setFaceColor(const QColor& color)
{
    faceShade = color;
    update();
}

void cDemoButton::setTextColors(const QColor& normal, const QColor& hoveredColor)
{
    textShade = normal;
    hoverShade = hoveredColor;
    update();
}

void cDemoButton::enterEvent(QEnterEvent* event)
{
    hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void cDemoButton::leaveEvent(QEvent* event)
{
    hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void cDemoButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect face = rect();
    painter.fillRect(face, faceShade);
    if (!flat) {
        // A one-pixel bevel: lit from the top left while up, from the bottom right while pressed.
        const QColor light = faceShade.lighter(160);
        const QColor dark = faceShade.darker(200);
        const bool sunken = isDown();
        painter.setPen(sunken ? dark : light);
        painter.drawLine(face.topLeft(), face.topRight());
        painter.drawLine(face.topLeft(), face.bottomLeft());
        painter.setPen(sunken ? light : dark);
        painter.drawLine(face.bottomLeft(), face.bottomRight());
        painter.drawLine(face.topRight(), face.bottomRight());
    }
    painter.setPen(hovered ? hoverShade : textShade);
    painter.setFont(font());
    painter.drawText(face, Qt::AlignCenter, text());
}

// ---- cPhaseGauge ----

cPhaseGauge::cPhaseGauge(QWidget* parent) : QWidget(parent) {}

void cPhaseGauge::setProgress(int progress)
{
    const int clamped = std::clamp(progress, 0, kMaximum);
    if (clamped == done) return;
    done = clamped;
    update();
}

QString cPhaseGauge::text() const
{
    return QString::number(done * 100 / kMaximum) + QLatin1Char('%');
}

void cPhaseGauge::setForeColor(const QColor& color)
{
    foreShade = color;
    update();
}

void cPhaseGauge::setBackColor(const QColor& color)
{
    backShade = color;
    update();
}

void cPhaseGauge::setTextColor(const QColor& color)
{
    textShade = color;
    update();
}

void cPhaseGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backShade);
    painter.fillRect(QRect(0, 0, width() * done / kMaximum, height()), foreShade);
    painter.setPen(textShade);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// ---- cDigitalClock ----

cDigitalClock::cDigitalClock(QWidget* parent) : QWidget(parent), ticker(new QTimer(this))
{
    ticker->setInterval(1000);
    connect(ticker, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QString cDigitalClock::text() const
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

bool cDigitalClock::isRunning() const
{
    return ticker->isActive();
}

void cDigitalClock::setDigitColors(const QColor& lit, const QColor& unlit)
{
    litShade = lit;
    unlitShade = unlit;
    update();
}

void cDigitalClock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(unlitShade);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("88:88:88"));
    painter.setPen(litShade);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void cDigitalClock::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ticker->start();
}

void cDigitalClock::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    ticker->stop();
}

}  // namespace fulmora
