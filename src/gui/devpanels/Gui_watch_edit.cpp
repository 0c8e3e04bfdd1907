#include "gui/devpanels/Gui_watch_edit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_layout_makers.h"

namespace fulmora {

TWatchEditForm* WatchEditForm = nullptr;

namespace {

// A caption as wide and high as its text, from its top left corner.
QLabel* label(QWidget* parent, const char* name, const char* text, QPoint at)
{
    QLabel* caption = layout::makeLabel(parent, name, text, QRect(at, QSize()));
    caption->adjustSize();
    return caption;
}

// The characters the name field refuses when typed: blank, Enter (CR) and Esc.
bool isDroppedFromName(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: return true;
    default: return event->text() == QStringLiteral(" ");
    }
}

}  // namespace

TWatchEditForm::TWatchEditForm(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("WatchEditForm"));
    setWindowTitle(designText("Edit Watch"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(352, 187);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    group->setGeometry(0, 0, 345, 137);
    label(group, "Label1", designText("Variable name:"), {8, 16});
    NameED = layout::makeEdit(group, "NameED", {8, 32, 321, 21});
    label(group, "Label2", designText("Type:"), {8, 76});
    TypeED = layout::makeEdit(group, "TypeED", {80, 72, 153, 21});
    TypeED->setEnabled(false);
    label(group, "Label3", designText("Size:"), {248, 76});
    SizeED = layout::makeEdit(group, "SizeED", {280, 72, 49, 21});
    SizeED->setEnabled(false);
    label(group, "Label5", designText("Display as:"), {8, 108});
    ConversionCB = new QComboBox(group);
    ConversionCB->setObjectName(QStringLiteral("ConversionCB"));
    ConversionCB->setGeometry(80, 104, 153, 21);
    for (const char* item : {designText("unsigned"), designText("signed"), designText("hex"), designText("binary"),
                             designText("string")})
        ConversionCB->addItem(QString::fromLatin1(item));
    ConversionCB->setCurrentIndex(-1);

    OkBtn = new QPushButton(designText("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setGeometry(176, 152, 75, 25);
    CancelBtn = new QPushButton(designText("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(264, 152, 75, 25);
    for (QPushButton* button : {OkBtn, CancelBtn}) button->setDefault(false);
    connect(OkBtn, &QPushButton::clicked, this, [this] { setModalResult(kMrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { setModalResult(kMrCancel); });

    // Lies over the group box right below the name; nothing fills or shows it yet.
    CompleteLB = new QListWidget(this);
    CompleteLB->setObjectName(QStringLiteral("CompleteLB"));
    CompleteLB->setGeometry(8, 52, 121, 125);
    CompleteLB->setFrameShape(QFrame::NoFrame);
    CompleteLB->hide();

    translateComponent(this);
    centerOnScreen(this);
}

TWatchEditForm::~TWatchEditForm()
{
    if (WatchEditForm == this) WatchEditForm = nullptr;
}

void TWatchEditForm::showEvent(QShowEvent* event)
{
    TDialogForm::showEvent(event);
    NameED->setFocus();
}

bool TWatchEditForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NameED) {
        if (event->type() == QEvent::KeyPress && isDroppedFromName(static_cast<QKeyEvent*>(event))) return true;
        if (event->type() == QEvent::FocusOut) CompleteLB->hide();
    }
    return TDialogForm::eventFilter(watched, event);
}

}  // namespace fulmora
