#include "gui/kit/Gui_rescale.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QWidget>

namespace fulmora {

namespace {

constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;
constexpr int kDesignPixelsPerInch = 96;

// A product of a single-precision factor and a whole number, truncated toward zero. The product
// is taken exactly (in double): a float product could round 319.99998 up to 320 and move a
// control by a pixel.
int stretched(float factor, int value)
{
    return static_cast<int>(static_cast<double>(factor) * value);
}

QFont scaledFont(QFont font, int m, int d)
{
    if (font.pixelSize() > 0) font.setPixelSize(std::max(1, mulDiv(font.pixelSize(), m, d)));
    else if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * m / d);
    return font;
}

// The window's font scales whether it is its own or the application's, so every control that
// inherits it follows the window's size, as the controls' places do. A control with a font of
// its own scales from the size it has before the window's changes: one that set only bold or a
// family takes its size from its parent, and scaling it after the parent would shrink it twice.
void scaleFonts(QWidget* window, int m, int d)
{
    std::vector<std::pair<QWidget*, QFont>> ownFonts;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->testAttribute(Qt::WA_SetFont)) ownFonts.emplace_back(control, control->font());
    }
    window->setFont(scaledFont(window->font(), m, d));
    for (const auto& [control, font] : ownFonts) control->setFont(scaledFont(font, m, d));
}

// A grid's columns and rows scale with it, as its font does, so its cells keep their share of it.
void scaleCells(QTableView* grid, int m, int d)
{
    QHeaderView* columns = grid->horizontalHeader();
    for (int i = 0; i < columns->count(); ++i) columns->resizeSection(i, mulDiv(columns->sectionSize(i), m, d));
    QHeaderView* rows = grid->verticalHeader();
    rows->setDefaultSectionSize(mulDiv(rows->defaultSectionSize(), m, d));
}

// Scales a control's position and size by m/d from its edges, so neighbouring controls stay
// flush; then its children.
void scaleControl(QWidget* widget, int m, int d)
{
    const QRect r = widget->geometry();
    const int left = mulDiv(r.left(), m, d);
    const int top = mulDiv(r.top(), m, d);
    widget->setGeometry(left, top, mulDiv(r.left() + r.width(), m, d) - left,
                        mulDiv(r.top() + r.height(), m, d) - top);
    if (auto* grid = qobject_cast<QTableView*>(widget)) scaleCells(grid, m, d);
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) scaleControl(child, m, d);
}

// The window keeps its place and scales its size; its controls scale whole.
void scaleBy(QWidget* window, int m, int d)
{
    if (m == d) return;
    scaleFonts(window, m, d);
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) scaleControl(child, m, d);
    window->resize(mulDiv(window->width(), m, d), mulDiv(window->height(), m, d));
}

void stretchOne(QWidget* widget, const sRescalePlan& plan)
{
    QRect r = widget->geometry();
    if (plan.stretchesHeight) {
        r.setHeight(stretched(plan.stretch, r.height()));
        r.moveTop(stretched(plan.stretch, r.top()));
    } else {
        r.setWidth(stretched(plan.stretch, r.width()));
        r.moveLeft(stretched(plan.stretch, r.left()));
    }
    widget->setGeometry(r);
}

// Every control the window holds, at any depth, each relative to its own parent.
void stretchControls(QWidget* window, const sRescalePlan& plan)
{
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->isWindow()) continue;   // menus and other pop-ups are not laid out by hand
        stretchOne(control, plan);
    }
}

void scaleAndStretch(QWidget* window, const sRescalePlan& plan)
{
    scaleBy(window, plan.multiplier, plan.divisor);
    stretchControls(window, plan);
}

}  // namespace

int mulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    const std::int64_t product = std::int64_t(a) * b;
    const std::int64_t half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

sRescalePlan planRescale(const sScreenMetrics& screen)
{
    const float hr = float(screen.height) / float(kDesignHeight);
    const float wr = float(screen.width) / float(kDesignWidth);
    if (hr > wr)
        return {screen.width * kDesignPixelsPerInch, screen.pixelsPerInch * kDesignWidth, hr / wr, true};
    return {screen.height * kDesignPixelsPerInch, screen.pixelsPerInch * kDesignHeight, wr / hr, false};
}

sScreenMetrics screenMetricsOf(const QWidget* window)
{
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    const QRect geometry = screen->geometry();
    return {geometry.width(), geometry.height(), int(std::lround(screen->logicalDotsPerInch()))};
}

void rescaleDialog(QWidget* window)
{
    rescaleDialog(window, screenMetricsOf(window));
}

void rescaleDialog(QWidget* window, const sScreenMetrics& screen)
{
    const sRescalePlan plan = planRescale(screen);
    scaleAndStretch(window, plan);
    stretchOne(window, plan);
}

void rescaleFullScreen(QWidget* window)
{
    rescaleFullScreen(window, screenMetricsOf(window));
}

void rescaleFullScreen(QWidget* window, const sScreenMetrics& screen)
{
    scaleAndStretch(window, planRescale(screen));
    // Qt drops the maximised state when a window is moved or resized, so the place comes first.
    window->setGeometry(0, 0, screen.width, screen.height);
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

}  // namespace fulmora
