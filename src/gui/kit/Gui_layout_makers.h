#pragma once

#include <cstdint>
#include <initializer_list>

#include <QPalette>
#include <QRect>
#include <QString>
#include <QStringList>

#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_meters.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;

// What every screen's layout uses to make its controls: each control is placed in design units of
// a 1024 x 768 screen (creation rescales them to the real one), carries its design name so tests
// and the translation layer find it, takes its font in pixels and its colours as $00BBGGRR design
// values. A text parameter takes a design text as it stands: a plain char string is UTF-8.
// UI thread only; every control belongs to its parent.
namespace fulmora::layout {

// A text's pixel size, weight and $00BBGGRR colour.
struct sFont {
    int pixels;
    bool bold;
    std::uint32_t colour;
};

template <class tWidget>
tWidget* named(tWidget* widget, const QString& name, const QRect& place)
{
    widget->setObjectName(name);
    widget->setGeometry(place);
    return widget;
}

void setPixelFont(QWidget* widget, int pixels, bool bold);
void setColour(QWidget* widget, QPalette::ColorRole role, std::uint32_t bbggrr);
// The colour of a label's or a group's text.
void setTextColour(QWidget* widget, std::uint32_t bbggrr);

// A label in the window's own font and colours.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place);
// A label in its own font and colour, centred vertically whatever the alignment says.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place, const sFont& look,
                  Qt::Alignment alignment = Qt::AlignLeft);
// The same in bold, the usual weight of a screen's captions.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place, int pixels,
                  std::uint32_t colour, Qt::Alignment alignment = Qt::AlignLeft);

// A web or mail address: underlined, under the pointing hand; the window opens it on a click.
QLabel* makeLink(QWidget* parent, const QString& name, const QString& text, const QRect& place);

// A picture from the program's resources, stretched to its place (and with it when the screen rescales).
QLabel* makePicture(QWidget* parent, const QString& name, const char* file, const QRect& place);

cShapeWidget* makeShape(QWidget* parent, const QString& name, const QRect& place, std::uint32_t fill,
                        cShapeWidget::eShape figure = cShapeWidget::eShape::Rectangle);

// A shadow button in its class's own face and the window's font.
cShadowButton* makeShadowButton(QWidget* parent, const QString& name, const QString& text, const QRect& place);
// The screens' header and page button: navy face, bold text of `pixels`, the pointing hand over it.
cShadowButton* makeShadowButton(QWidget* parent, const QString& name, const QString& text, const QRect& place,
                                int pixels);

// A drop-down list with nothing chosen: a list the refresh fills keeps no design item a language
// change could bring back.
QComboBox* makeList(QWidget* parent, const QString& name, const QStringList& items, const QRect& place);
QLineEdit* makeEdit(QWidget* parent, const QString& name, const QRect& place);
QGroupBox* makeGroup(QWidget* parent, const QString& name, const QString& title, const QRect& place);
// A read-only grid without row headers, its columns as wide as `widths` says.
QTableWidget* makeGrid(QWidget* parent, const QString& name, const QRect& place, int rows,
                       std::initializer_list<int> widths);

}  // namespace fulmora::layout
