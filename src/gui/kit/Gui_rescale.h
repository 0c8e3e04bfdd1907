#pragma once

class QWidget;

namespace fulmora {

// Every window is designed for 1024 x 768 at 96 pixels per inch and fitted to the screen once,
// when it is created. The layout takes the smaller of the two screen ratios (corrected for the
// screen's pixels per inch); positions and sizes along the other axis are then stretched by the
// quotient of the ratios, so the window fills the screen's proportions.

struct sScreenMetrics {
    int width;           // pixels
    int height;          // pixels
    int pixelsPerInch;
};

struct sRescalePlan {
    int multiplier;      // proportional scaling by multiplier / divisor
    int divisor;
    float stretch;       // then heights and tops (stretchesHeight) or widths and lefts times this
    bool stretchesHeight;
};

// The arithmetic, in single precision at the steps whose rounding decides where a control lands.
sRescalePlan planRescale(const sScreenMetrics& screen);

// The screen the window is on (its primary screen before it is shown).
sScreenMetrics screenMetricsOf(const QWidget* window);

// Rounded a * b / c, halves away from zero: the proportional step that scales fonts and controls.
int mulDiv(int a, int b, int c);

// Scales a dialog: its controls and fonts proportionally, then every control's and the dialog's
// own height and top (or width and left) by the stretch.
void rescaleDialog(QWidget* window);
void rescaleDialog(QWidget* window, const sScreenMetrics& screen);
// The same without the window's own stretch; then the window is maximised and covers the screen.
void rescaleFullScreen(QWidget* window);
void rescaleFullScreen(QWidget* window, const sScreenMetrics& screen);

}  // namespace fulmora
