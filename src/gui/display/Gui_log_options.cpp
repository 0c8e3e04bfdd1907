#include "gui/display/Gui_log_options.h"

#include <cmath>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include "gui/display/Gui_capture_format.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_shell_look.h"

namespace fulmora {

TLogOptionsForm* LogOptionsForm = nullptr;

sLogIntervalEntry parseLogInterval(const QString& text)
{
    using eKind = sLogIntervalEntry::eKind;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool isNumber = false;
    // Read as a double, so a number too large for a float is still a number, only out of range.
    const double entered = locale.toDouble(text, &isNumber);
    if (!isNumber || std::isnan(entered)) return {eKind::NotANumber, 0};
    const auto seconds = static_cast<float>(entered);
    if (!intervalMilliseconds(seconds)) return {eKind::OutOfRange, 0};
    return {eKind::Valid, seconds};
}

namespace {

// The dialog's texts take the shell's message look.
QLabel* messageLabel(QWidget* parent, const char* name, const char* text, const QRect& place)
{
    QLabel* label = layout::makeLabel(parent, name, text, place);
    styleMessageLabel(label, 19);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

}  // namespace

TLogOptionsForm::TLogOptionsForm(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("LogOptionsForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(621, 359);
    styleShellForm(this);

    TextLL = messageLabel(this, "TextLL", designText("Log interval:"), {24, 24, 200, 30});
    LogIntED = new QLineEdit(this);
    LogIntED->setObjectName(QStringLiteral("LogIntED"));
    LogIntED->setGeometry(232, 24, 120, 30);
    LogIntED->setStyleSheet(QStringLiteral("font: bold 19px;"));
    Label1 = messageLabel(this, "Label1", designText("sec"), {362, 24, 80, 30});
    Label2 = messageLabel(this, "Label2", designText("Comments:"), {24, 66, 300, 30});
    CommentsMM = new QPlainTextEdit(this);
    CommentsMM->setObjectName(QStringLiteral("CommentsMM"));
    CommentsMM->setGeometry(24, 100, 573, 120);
    CommentsMM->setTabChangesFocus(true);
    CommentsMM->setStyleSheet(QStringLiteral("font: 17px;"));
    Label4 = messageLabel(this, "Label4", designText("Hint: Use \"SPACE\" to mark events"), {24, 226, 573, 28});
    WarningLL = messageLabel(this, "WarningLL", designText("Warning: vehicle data is incomplete"), {24, 256, 573, 28});
    WarningLL->setStyleSheet(QStringLiteral("color: red; background: transparent; font: bold 19px;"));
    WarningLL->hide();

    OkBtn = new cShadowButton(designText("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(120, 294, 150, 45);
    CancelBtn = new cShadowButton(designText("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(350, 294, 150, 45);
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    centerOnScreen(this);
}

void TLogOptionsForm::FormCreate()
{
    translateComponent(this);
    rescaleDialog(this);
    centerOnScreen(this);
}

bool TLogOptionsForm::run()
{
    LogIntED->setText(formatNumber(intervalSeconds, 1));
    WarningLL->setVisible(showWarning);
    LogIntED->setFocus();
    for (;;) {
        if (showModal() != kMrOk) return false;
        const QString entry = LogIntED->text();
        const sLogIntervalEntry parsed = parseLogInterval(entry);
        if (parsed.kind == sLogIntervalEntry::eKind::Valid) {
            intervalSeconds = parsed.seconds;
            return true;
        }
        // The range goes on a line of its own, so the message box holds it on a small screen.
        const QString text = parsed.kind == sLogIntervalEntry::eKind::OutOfRange
                                 ? translate("%1 is out of range\n(%2 to %3 seconds)")
                                       .arg(entry, QStringLiteral("0"), QString::number(kLogIntervalMaxSeconds))
                                 : entry + QLatin1Char(' ') + translate("is not a valid floating point value");
        if (InfoForm != nullptr) InfoForm->showText(text);
    }
}

QString TLogOptionsForm::comment() const { return CommentsMM->toPlainText(); }

void TLogOptionsForm::OkBtnClick() { setModalResult(kMrOk); }

void TLogOptionsForm::CancelBtnClick() { setModalResult(kMrCancel); }

bool TLogOptionsForm::previewKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focusWidget() == CommentsMM) return false;
        OkBtnClick();
        return true;
    case Qt::Key_Escape: CancelBtnClick(); return true;
    default: return false;
    }
}

}  // namespace fulmora
