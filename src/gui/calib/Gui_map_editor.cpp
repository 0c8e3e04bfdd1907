#include "gui/calib/Gui_map_editor.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>

#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_shell_look.h"

namespace fulmora {

using layout::named;
using layout::setPixelFont;

namespace {

// Four digits: typed absolute values stay below 10000.
constexpr int kFieldLength = 4;

}  // namespace

TFormMapEditor* FormMapEditor = nullptr;

TFormMapEditor::TFormMapEditor(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("FormMapEditor"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(308, 182);
    styleShellForm(this);
    PercentRB = named(new cRadioButton(QString::fromUtf8(designText("percentage")), this), "PercentRB",
                      {16, 32, 150, 24});
    AbsRB = named(new cRadioButton(QString::fromUtf8(designText("absolut")), this), "AbsRB", {16, 72, 150, 24});
    AbsRB->setChecked(true);
    // White, as every caption on the shell's dark face: the style's black cannot be read there.
    for (QRadioButton* choice : {PercentRB, AbsRB}) {
        QPalette look = choice->palette();
        look.setColor(QPalette::WindowText, Qt::white);
        choice->setPalette(look);
    }
    ValED = named(new QLineEdit(this), "ValED", {176, 48, 81, 37});
    ValED->setMaxLength(kFieldLength);
    setPixelFont(ValED, 22, true);
    CancelBtn = named(new cShadowButton(QString::fromUtf8(designText("Cancel")), this), "CancelBtn",
                      {16, 112, 120, 49});
    OkBtn = named(new cShadowButton(QString::fromUtf8(designText("OK")), this), "OkBtn", {168, 112, 120, 49});
    connect(OkBtn, &QPushButton::clicked, this, [this] { setModalResult(kMrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { setModalResult(kMrCancel); });
}

void TFormMapEditor::FormCreate()
{
    translateComponent(this);
    rescaleDialog(this);
}

sMapEditorAnswer TFormMapEditor::ask(const QPoint& at, const QString& text, bool isForLineMap)
{
    move(at);
    ValED->setText(text);
    PercentRB->setVisible(!isForLineMap);
    AbsRB->setVisible(!isForLineMap);
    const int result = showModal();
    return {result, ValED->text(), AbsRB->isChecked()};
}

void TFormMapEditor::showEvent(QShowEvent* event)
{
    TDialogForm::showEvent(event);
    ValED->setFocus();
    ValED->selectAll();
}

bool TFormMapEditor::previewKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: setModalResult(kMrOk); return true;
    case Qt::Key_Escape: setModalResult(kMrCancel); return true;
    default: return false;
    }
}

// The window sees every key first; what it leaves the field only passes when it is a map key.
bool TFormMapEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (TDialogForm::eventFilter(watched, event)) return true;
    if (watched != ValED || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return !isDigitOrCaretKey(key->key(), key->modifiers());
}

}  // namespace fulmora
