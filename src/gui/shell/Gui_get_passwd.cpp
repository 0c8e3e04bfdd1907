#include "gui/shell/Gui_get_passwd.h"

#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_shell_look.h"
#include "link/Dd_dev_daemon.h"

namespace fulmora {

TGetPasswdForm* GetPasswdForm = nullptr;

namespace {

constexpr int kWidth = 330;

bool isLatin1(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

}  // namespace

TGetPasswdForm::TGetPasswdForm(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("GetPasswdForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    resize(kWidth, kShortHeight);
    styleShellForm(this);
    setMouseTracking(true);

    Label1 = new QLabel(designText("Enter ECU password"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 12, 310, 24);
    Label1->setAlignment(Qt::AlignCenter);
    styleMessageLabel(Label1, 18);

    PasswdED = new QLineEdit(this);
    PasswdED->setObjectName(QStringLiteral("PasswdED"));
    PasswdED->setGeometry(10, 44, 310, 30);
    PasswdED->setEchoMode(QLineEdit::Password);

    OkBtn = new cShadowButton(designText("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(115, 86, 100, 40);

    ForgottenLL = new QLabel(designText("Forgot password"), this);
    ForgottenLL->setObjectName(QStringLiteral("ForgottenLL"));
    ForgottenLL->setGeometry(10, 150, 310, 24);
    ForgottenLL->setAlignment(Qt::AlignCenter);
    ForgottenLL->setCursor(Qt::PointingHandCursor);
    ForgottenLL->setStyleSheet(QStringLiteral("color: white;"));

    RndPasswdED = new QLineEdit(this);
    RndPasswdED->setObjectName(QStringLiteral("RndPasswdED"));
    RndPasswdED->setGeometry(10, 196, 310, 30);
    RndPasswdED->setReadOnly(true);
    RndPasswdED->setEnabled(false);

    GenKeyBtn = new cShadowButton(designText("Generate key"), this);
    GenKeyBtn->setObjectName(QStringLiteral("GenKeyBtn"));
    GenKeyBtn->setGeometry(90, 240, 150, 40);

    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(PasswdED),
                       static_cast<QWidget*>(OkBtn), static_cast<QWidget*>(ForgottenLL),
                       static_cast<QWidget*>(GenKeyBtn)})
        w->setMouseTracking(true);

    connect(OkBtn, &QPushButton::clicked, this, &TGetPasswdForm::confirm);
    connect(GenKeyBtn, &QPushButton::clicked, this, &TGetPasswdForm::requestRandomPassword);

    translateComponent(this);
    centerOnScreen(this);
}

bool TGetPasswdForm::execute()
{
    resize(width(), kShortHeight);
    PasswdED->clear();
    RndPasswdED->clear();
    PasswdED->setFocus();
    return showModal() == kMrOk;
}

std::string TGetPasswdForm::password() const
{
    return PasswdED->text().toLatin1().toStdString();
}

cPasswordDaemon* TGetPasswdForm::daemon() const
{
    return daemonAccess ? daemonAccess() : nullptr;
}

void TGetPasswdForm::onDeviceMessage(int code, std::intptr_t value)
{
    if (code != ddRandomPassword || value != 0) return;
    std::string random;
    cPasswordDaemon* d = daemon();
    if (d == nullptr || !d->randomPassword(random)) random.clear();
    RndPasswdED->setText(QString::fromLatin1(random.data(), qsizetype(random.size())));
}

// The controller stores 8-bit characters; a character outside Latin-1 would reach it as '?',
// so the password could never be typed in again. Refuse it here instead.
void TGetPasswdForm::confirm()
{
    if (!isLatin1(PasswdED->text())) {
        showErrorBox(translate("The password may contain only Western European (Latin-1) characters."));
        return;
    }
    setModalResult(kMrOk);
}

void TGetPasswdForm::toggleForgotten()
{
    resize(width(), height() == kTallHeight ? kShortHeight : kTallHeight);
}

void TGetPasswdForm::requestRandomPassword()
{
    if (cPasswordDaemon* d = daemon()) d->requestRandomPassword();
}

bool TGetPasswdForm::previewKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: confirm(); return true;
    case Qt::Key_Escape: setModalResult(kMrNo); return true;
    default: return false;
    }
}

bool TGetPasswdForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
        hoverOver(watched);
        return true;   // else it would bubble up to the form and count as the background
    }
    if (watched == ForgottenLL && event->type() == QEvent::MouseButtonRelease
        && ForgottenLL->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        toggleForgotten();
    return TDialogForm::eventFilter(watched, event);
}

void TGetPasswdForm::mouseMoveEvent(QMouseEvent* event)
{
    hoverOver(this);
    TDialogForm::mouseMoveEvent(event);
}

// The pointer lights what it is over: "Forgot password" bold and underlined, a button's face
// dark red; everything else back to plain and black.
void TGetPasswdForm::hoverOver(QObject* watched)
{
    const bool overLink = watched == ForgottenLL;
    if (ForgottenLL->font().bold() != overLink) {
        QFont font = ForgottenLL->font();
        font.setBold(overLink);
        font.setUnderline(overLink);
        ForgottenLL->setFont(font);
    }
    OkBtn->setHovered(watched == OkBtn);
    GenKeyBtn->setHovered(watched == GenKeyBtn);
}

}  // namespace fulmora
