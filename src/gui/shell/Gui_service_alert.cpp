#include "gui/shell/Gui_service_alert.h"

#include <QKeyEvent>
#include <QLabel>

#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_shell_look.h"

namespace fulmora {

TServiceAlertForm* ServiceAlertForm = nullptr;

TServiceAlertForm::TServiceAlertForm(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("ServiceAlertForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    resize(778, 162);
    styleShellForm(this);
    addTopBandIcon(this, QStyle::SP_MessageBoxWarning);

    auto* title = new QLabel(designText("Service Alert:"), this);
    title->setObjectName(QStringLiteral("Label1"));
    title->setGeometry(60, 10, 600, 34);
    styleMessageLabel(title, 24);

    auto* text = new QLabel(designText("We strongly recommend to change firmware to new one.!"), this);
    text->setObjectName(QStringLiteral("Label2"));
    text->setGeometry(20, 56, 738, 40);
    styleMessageLabel(text, 20);

    auto* flash = new cShadowButton(designText("ECU Programming"), this);
    flash->setObjectName(QStringLiteral("FlashBtn"));
    flash->setGeometry(264, 106, 250, 45);
    connect(flash, &QPushButton::clicked, this, [this] {
        if (openProgramming) openProgramming();
    });

    auto* exit = new cShadowButton(QStringLiteral(" X "), this);
    exit->setObjectName(QStringLiteral("ExitBtn"));
    exit->setGeometry(734, 8, 36, 32);
    connect(exit, &QPushButton::clicked, this, [this] { close(); });

    translateComponent(this);
    rescaleDialog(this);
    centerOnScreen(this);
}

bool TServiceAlertForm::execute()
{
    return showModal() == kMrOk;
}

bool TServiceAlertForm::previewKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: setModalResult(kMrNo); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: setModalResult(kMrYes); return true;
    default: return false;
    }
}

}  // namespace fulmora
