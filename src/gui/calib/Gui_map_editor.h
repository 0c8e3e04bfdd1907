#pragma once

#include <QPoint>
#include <QString>

#include "gui/kit/Gui_form.h"

class QLineEdit;
class QRadioButton;

namespace fulmora {

// What the map value editor was closed with: its modal result (kMrOk, kMrCancel), the edit's
// text and whether the value replaces the cells ("absolut") rather than being added to them.
struct sMapEditorAnswer {
    int result;
    QString text;
    bool isAbsolute;
};

// The map value editor: a small borderless modal window beside the correction map or the line map
// that asks for one number and, for the map, whether it replaces the selected cells or is added to
// them. Its field takes digits and the caret keys only. Enter closes it as OK, Esc as Cancel; the
// mode choice stays from one opening to the next.
// One instance lives from start-up to shut-down. UI thread only.
class TFormMapEditor : public TDialogForm {
    Q_OBJECT

public:
    explicit TFormMapEditor(QWidget* parent = nullptr);

    void FormCreate();
    // Shows the editor modally with its top left corner at `at` (screen coordinates) and `text`
    // selected in the field, so that typing replaces it; the line map has no mode choice.
    virtual sMapEditorAnswer ask(const QPoint& at, const QString& text, bool isForLineMap);

    QRadioButton* PercentRB;
    QRadioButton* AbsRB;
    QLineEdit* ValED;
    cShadowButton* CancelBtn;
    cShadowButton* OkBtn;

protected:
    bool previewKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

extern TFormMapEditor* FormMapEditor;

}  // namespace fulmora
