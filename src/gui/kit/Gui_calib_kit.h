#pragma once

#include <cstdint>

#include <QLabel>
#include <QRect>
#include <QString>

#include "gui/kit/Gui_form.h"

// What the calibration windows' layouts share: controls placed in design units under their
// design names, with pixel fonts and $00BBGGRR colours.
namespace fulmora::calib_kit {

template <class tWidget>
tWidget* named(tWidget* widget, const char* name, const QRect& place)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    return widget;
}

inline void setPixelFont(QWidget* widget, int pixels, bool bold)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    widget->setFont(font);
}

inline void setTextColour(QWidget* widget, std::uint32_t bbggrr)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colorFromDesign(bbggrr));
    widget->setPalette(palette);
}

// A bold label in a colour, its text centred vertically.
inline QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place, int pixels,
                         std::uint32_t colour, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* label = named(new QLabel(text, parent), name, place);
    label->setAlignment(alignment | Qt::AlignVCenter);
    setPixelFont(label, pixels, true);
    setTextColour(label, colour);
    return label;
}

}  // namespace fulmora::calib_kit
