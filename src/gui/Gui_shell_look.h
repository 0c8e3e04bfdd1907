#pragma once

#include <QStyle>

class QLabel;
class QWidget;

namespace fulmora {

// The look the shell's small windows share: a bevelled frame over a dark gradient, a top band
// with an icon, white message text.
void styleShellForm(QWidget* form);
// Adds the icon `Image1` at the left of the top band.
void addTopBandIcon(QWidget* form, QStyle::StandardPixmap icon);
void styleMessageLabel(QLabel* label, int pixelSize);

}  // namespace fulmora
