#include "gui/datatransfer/Gui_set_passwd.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>

#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_shell_look.h"

namespace fulmora {

TSetPasswdForm* SetPasswdForm = nullptr;

TSetPasswdForm::TSetPasswdForm(QWidget* parent) : TOkCancelForm(parent)
{
    setObjectName(QStringLiteral("SetPasswdForm"));
    resize(330, 150);
    styleShellForm(this);

    Label1 = new QLabel(designText("New ECU password (8 characters)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The dialog's whole inner width: in our font the caption is wider than the edit below it.
    Label1->setGeometry(4, 12, 322, 24);
    Label1->setAlignment(Qt::AlignCenter);
    styleMessageLabel(Label1, 16);

    PasswdED = new QLineEdit(this);
    PasswdED->setObjectName(QStringLiteral("PasswdED"));
    PasswdED->setGeometry(10, 44, 310, 30);
    PasswdED->setEchoMode(QLineEdit::Password);
    PasswdED->setMaxLength(kPasswordLength);

    placeButtons({50, 90, 100, 40}, {180, 90, 100, 40});
}

bool TSetPasswdForm::execute()
{
    PasswdED->clear();
    PasswdED->setFocus();
    return showModal() == kMrOk;
}

std::array<std::uint8_t, TSetPasswdForm::kPasswordLength> TSetPasswdForm::password() const
{
    std::array<std::uint8_t, kPasswordLength> bytes{};
    const QByteArray latin1 = PasswdED->text().toLatin1();
    std::copy_n(latin1.constData(), std::min<qsizetype>(latin1.size(), kPasswordLength), bytes.begin());
    return bytes;
}

// The controller stores 8-bit characters; a character outside Latin-1 would reach it as '?', so
// the password could never be typed in again.
void TSetPasswdForm::confirm()
{
    const QString text = PasswdED->text();
    const bool isLatin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    QString problem;
    if (!isLatin1) problem = translate("The password may contain only Western European (Latin-1) characters.");
    else if (text.size() != kPasswordLength) problem = translate("The password must have exactly 8 characters.");
    if (problem.isEmpty()) {
        setModalResult(kMrOk);
        return;
    }
    if (InfoForm != nullptr) InfoForm->showText(problem);
}

}  // namespace fulmora
