#include "gui/kit/Gui_info.h"

#include <QKeyEvent>
#include <QLabel>

#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_shell_look.h"

namespace fulmora {

TInfoForm* InfoForm = nullptr;

TInfoForm::TInfoForm(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("InfoForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(426, 206);
    styleShellForm(this);
    addTopBandIcon(this, QStyle::SP_MessageBoxInformation);

    TextLL = new QLabel(designText("Connection is already set"), this);
    TextLL->setObjectName(QStringLiteral("TextLL"));
    TextLL->setGeometry(12, 52, 402, 90);
    TextLL->setAlignment(Qt::AlignCenter);
    styleMessageLabel(TextLL, 24);

    OkBtn = new cShadowButton(designText("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(138, 150, 150, 45);
    connect(OkBtn, &QPushButton::clicked, this, [this] { setModalResult(kMrOk); });

    translateComponent(this);
    rescaleDialog(this);
    centerOnScreen(this);
}

void TInfoForm::showText(const QString& text)
{
    TextLL->setText(text);
    showModal();
}

bool TInfoForm::previewKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: setModalResult(kMrOk); return true;
    case Qt::Key_Escape: setModalResult(kMrCancel); return true;
    default: return false;
    }
}

}  // namespace fulmora
