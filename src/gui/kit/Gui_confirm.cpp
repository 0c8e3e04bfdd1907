#include "gui/kit/Gui_confirm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLocale>

#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_shell_look.h"

namespace fulmora {

TConfirmForm* ConfirmForm = nullptr;

eLetterAnswer answerForLetter(QChar typed, const QString& yesCaption, const QString& noCaption)
{
    if (yesCaption.isEmpty() || noCaption.isEmpty()) return eLetterAnswer::none;
    const QLocale locale;
    const QString yes = yesCaption.left(1);
    const QString no = noCaption.left(1);
    if (locale.toUpper(yes) == locale.toUpper(no)) return eLetterAnswer::none;
    const QString key(typed);
    if (key == locale.toUpper(yes) || key == locale.toLower(yes)) return eLetterAnswer::yes;
    if (key == locale.toUpper(no) || key == locale.toLower(no)) return eLetterAnswer::no;
    return eLetterAnswer::none;
}

TConfirmForm::TConfirmForm(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("ConfirmForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(546, 231);
    styleShellForm(this);
    addTopBandIcon(this, QStyle::SP_MessageBoxQuestion);

    TextLL = new QLabel(QStringLiteral("Text"), this);
    TextLL->setObjectName(QStringLiteral("TextLL"));
    TextLL->setGeometry(12, 56, 522, 100);
    TextLL->setAlignment(Qt::AlignCenter);
    styleMessageLabel(TextLL, 22);

    // TRANSLATORS: the first letters of YES and NO answer the question from the keyboard, so
    // they should differ.
    YesBtn = new cShadowButton(designText("YES"), this);
    YesBtn->setObjectName(QStringLiteral("YesBtn"));
    YesBtn->setGeometry(90, 170, 150, 45);
    NoBtn = new cShadowButton(designText("NO"), this);
    NoBtn->setObjectName(QStringLiteral("NoBtn"));
    NoBtn->setGeometry(306, 170, 150, 45);
    connect(YesBtn, &QPushButton::clicked, this, [this] { setModalResult(kMrYes); });
    connect(NoBtn, &QPushButton::clicked, this, [this] { setModalResult(kMrNo); });

    translateComponent(this);
    rescaleDialog(this);
    centerOnScreen(this);
}

bool TConfirmForm::ask(const QString& question)
{
    TextLL->setText(question);
    return showModal() == kMrYes;
}

bool TConfirmForm::previewKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: setModalResult(kMrNo); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: setModalResult(kMrYes); return true;
    default: break;
    }
    if (event->text().isEmpty()) return false;
    switch (answerForLetter(event->text().at(0), YesBtn->text(), NoBtn->text())) {
    case eLetterAnswer::yes: setModalResult(kMrYes); return true;
    case eLetterAnswer::no: setModalResult(kMrNo); return true;
    case eLetterAnswer::none: break;
    }
    return false;
}

}  // namespace fulmora
