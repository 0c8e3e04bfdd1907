#include "gui/kit/Gui_layout_makers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTableWidget>

#include "gui/kit/Gui_design_colours.h"

namespace fulmora::layout {

void setPixelFont(QWidget* widget, int pixels, bool bold)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    widget->setFont(font);
}

void setColour(QWidget* widget, QPalette::ColorRole role, std::uint32_t bbggrr)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colorFromDesign(bbggrr));
    widget->setPalette(palette);
}

void setTextColour(QWidget* widget, std::uint32_t bbggrr)
{
    setColour(widget, QPalette::WindowText, bbggrr);
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place)
{
    return named(new QLabel(text, parent), name, place);
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place, const sFont& look,
                  Qt::Alignment alignment)
{
    QLabel* label = makeLabel(parent, name, text, place);
    label->setAlignment(alignment | Qt::AlignVCenter);
    setPixelFont(label, look.pixels, look.bold);
    setTextColour(label, look.colour);
    return label;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place, int pixels,
                  std::uint32_t colour, Qt::Alignment alignment)
{
    return makeLabel(parent, name, text, place, sFont{pixels, true, colour}, alignment);
}

QLabel* makeLink(QWidget* parent, const QString& name, const QString& text, const QRect& place)
{
    QLabel* link = makeLabel(parent, name, text, place);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    link->setCursor(Qt::PointingHandCursor);
    return link;
}

QLabel* makePicture(QWidget* parent, const QString& name, const char* file, const QRect& place)
{
    QLabel* picture = makeLabel(parent, name, QString(), place);
    picture->setPixmap(QPixmap(QStringLiteral(":/pictures/") + QLatin1String(file)));
    picture->setScaledContents(true);
    return picture;
}

cShapeWidget* makeShape(QWidget* parent, const QString& name, const QRect& place, std::uint32_t fill,
                        cShapeWidget::eShape figure)
{
    auto* shape = named(new cShapeWidget(figure, parent), name, place);
    shape->setBrushColor(colorFromDesign(fill));
    return shape;
}

cShadowButton* makeShadowButton(QWidget* parent, const QString& name, const QString& text, const QRect& place)
{
    return named(new cShadowButton(text, parent), name, place);
}

cShadowButton* makeShadowButton(QWidget* parent, const QString& name, const QString& text, const QRect& place,
                                int pixels)
{
    cShadowButton* button = makeShadowButton(parent, name, text, place);
    button->setFaceColor(colorFromDesign(kNavy));
    button->setCursor(Qt::PointingHandCursor);
    setPixelFont(button, pixels, true);
    return button;
}

QComboBox* makeList(QWidget* parent, const QString& name, const QStringList& items, const QRect& place)
{
    auto* list = named(new QComboBox(parent), name, place);
    list->addItems(items);
    list->setCurrentIndex(-1);
    return list;
}

QLineEdit* makeEdit(QWidget* parent, const QString& name, const QRect& place)
{
    return named(new QLineEdit(parent), name, place);
}

QGroupBox* makeGroup(QWidget* parent, const QString& name, const QString& title, const QRect& place)
{
    return named(new QGroupBox(title, parent), name, place);
}

QTableWidget* makeGrid(QWidget* parent, const QString& name, const QRect& place, int rows,
                       std::initializer_list<int> widths)
{
    auto* grid = named(new QTableWidget(rows, int(widths.size()), parent), name, place);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    int column = 0;
    for (const int width : widths) grid->setColumnWidth(column++, width);
    return grid;
}

}  // namespace fulmora::layout
