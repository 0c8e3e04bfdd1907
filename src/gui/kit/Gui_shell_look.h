#pragma once

#include <QStyle>

class QLabel;
class QWidget;

namespace fulmora {

// A full-screen screen of the program: frameless, drawn at the 1024 x 768 design size (rescaled
// later), on the screens' navy. The caller adds its own palette roles after this.
void styleScreenForm(QWidget* form);

// The look the shell's small windows share: a bevelled frame over a dark gradient, a top band
// with an icon, white message text.
void styleShellForm(QWidget* form);
// Adds the icon `Image1` at the left of the top band.
void addTopBandIcon(QWidget* form, QStyle::StandardPixmap icon);
void styleMessageLabel(QLabel* label, int pixelSize);

}  // namespace fulmora
