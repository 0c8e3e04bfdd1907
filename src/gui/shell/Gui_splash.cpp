#include "gui/shell/Gui_splash.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>

#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_rescale.h"

namespace fulmora {

TSplashForm::TSplashForm(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    resize(392, 273);

    auto* picturePanel = new QFrame(this);
    picturePanel->setObjectName(QStringLiteral("Panel1"));
    picturePanel->setGeometry(0, 0, 392, 273);
    picturePanel->setStyleSheet(QStringLiteral("background-color: %1;").arg(colorFromDesign(0x800000).name()));

    auto* extra = new QLabel(QStringLiteral("EXTRA"), picturePanel);
    extra->setObjectName(QStringLiteral("ExtraLL"));
    extra->hide();

    auto* foot = new QFrame(picturePanel);
    foot->setObjectName(QStringLiteral("Panel2"));
    foot->setFrameShape(QFrame::Panel);
    foot->setFrameShadow(QFrame::Raised);
    foot->setGeometry(8, 213, 376, 52);
    foot->setStyleSheet(QStringLiteral("background-color: #d4d0c8; color: black;"));

    auto* label = new QLabel(designText("Initializing...."), foot);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(8, 4, 360, 18);

    Bar = new QProgressBar(foot);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setGeometry(8, 24, 360, 20);
    Bar->setRange(0, kSteps);
    Bar->setValue(0);
    Bar->setTextVisible(false);

    translateComponent(this);
    rescaleDialog(this);
    QCoreApplication::processEvents();
    centerOnScreen(this);
    QCoreApplication::processEvents();
}

void TSplashForm::setProgress(int position)
{
    // QProgressBar ignores a value outside its range, which would leave the bar where it was.
    Bar->setValue(std::clamp(position, Bar->minimum(), Bar->maximum()));
}

int TSplashForm::progress() const
{
    return Bar->value();
}

}  // namespace fulmora
