#include "gui/config/Gui_dlg_vpow.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_shell_look.h"

namespace fulmora {

TVpowForm* VpowForm = nullptr;

namespace {

QString buttonStyle()
{
    // White face, orange bold text and a black outline standing in for the shadow.
    return QStringLiteral("QPushButton { background-color: white; color: #ff8000; border: 2px solid black;"
                          " border-right-width: 6px; border-bottom-width: 6px; font: bold 21px; }");
}

}  // namespace

TVpowForm::TVpowForm(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("VpowForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Podaj Vpow"));
    setFixedSize(375, 191);
    styleShellForm(this);

    Label1 = new QLabel(QStringLiteral("Nozzle diameter [mm]"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(4, 28, 367, 22);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: yellow; background: transparent; font: bold 19px;"));

    VpowCB = new QComboBox(this);
    VpowCB->setObjectName(QStringLiteral("VpowCB"));
    VpowCB->setGeometry(112, 72, 153, 30);
    VpowCB->setStyleSheet(QStringLiteral("QComboBox { background-color: aqua; font: bold 19px; }"));

    CancelBtn = new cShadowButton(designText("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(56, 128, 120, 49);
    OkBtn = new cShadowButton(designText("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(208, 128, 120, 49);
    for (cShadowButton* button : {CancelBtn, OkBtn}) {
        button->setStyleSheet(buttonStyle());
        button->setCursor(Qt::PointingHandCursor);
    }
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    centerOnScreen(this);
}

// Builds the lists and the items once; the first diameter stands twice, as the controller's table has it.
void TVpowForm::FormCreate()
{
    translateComponent(this);
    pairedValues = {19, 19, 17, 15, 13, 11};
    nozzleDiameters = {2.2f, 2.2f, 2.0f, 1.8f, 1.6f, 1.4f};
    QStringList items{QString::fromUtf8(designText("None"))};
    for (float diameter : nozzleDiameters) items.append(formatNumber(diameter, 1));
    setTranslatedItems(VpowCB, items);
    VpowCB->setCurrentIndex(0);
}

void TVpowForm::OkBtnClick()
{
    setModalResult(kMrOk);
}

void TVpowForm::CancelBtnClick()
{
    setModalResult(kMrCancel);
}

bool TVpowForm::previewKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: OkBtnClick(); break;
    case Qt::Key_Escape: CancelBtnClick(); break;
    default: return false;
    }
    passKeyOn(event);
    return true;
}

}  // namespace fulmora
