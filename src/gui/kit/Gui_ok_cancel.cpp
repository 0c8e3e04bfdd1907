#include "gui/kit/Gui_ok_cancel.h"

#include <QKeyEvent>

#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_rescale.h"

namespace fulmora {

TOkCancelForm::TOkCancelForm(QWidget* parent) : TDialogForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    OkBtn = new cShadowButton(designText("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    CancelBtn = new cShadowButton(designText("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OkBtn, &QPushButton::clicked, this, [this] { confirm(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { setModalResult(kMrCancel); });
}

void TOkCancelForm::FormCreate()
{
    translateComponent(this);
    rescaleDialog(this);
    centerOnScreen(this);
}

void TOkCancelForm::placeButtons(const QRect& ok, const QRect& cancel)
{
    OkBtn->setGeometry(ok);
    CancelBtn->setGeometry(cancel);
}

bool TOkCancelForm::previewKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: confirm(); return true;
    case Qt::Key_Escape: setModalResult(kMrCancel); return true;
    default: return false;
    }
}

}  // namespace fulmora
