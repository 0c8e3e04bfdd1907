#include "gui/kit/Gui_shell_look.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_form.h"

namespace fulmora {

void styleScreenForm(QWidget* form)
{
    form->setWindowTitle(QStringLiteral("Fulmora"));
    form->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    form->resize(1024, 768);
    form->setAutoFillBackground(true);
    QPalette navy = form->palette();
    navy.setColor(QPalette::Window, colorFromDesign(kNavy));
    form->setPalette(navy);
}

void styleShellForm(QWidget* form)
{
    form->setStyleSheet(QStringLiteral(
        "#%1 { border: 2px outset #6c7a96;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1c2c5c, stop:1 #04081c); }")
                            .arg(form->objectName()));
}

void addTopBandIcon(QWidget* form, QStyle::StandardPixmap icon)
{
    auto* image = new QLabel(form);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(10, 6, 40, 40);
    image->setPixmap(QApplication::style()->standardIcon(icon).pixmap(36, 36));
}

void styleMessageLabel(QLabel* label, int pixelSize)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setWordWrap(false);
}

}  // namespace fulmora
