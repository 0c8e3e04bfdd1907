#pragma once

#include "gui/kit/Gui_form.h"

namespace fulmora {

// A shell dialog with an OK and a Cancel button: Enter and OK run confirm(), which ends the dialog
// with kMrOk or keeps it open; Esc and Cancel end it with kMrCancel. FormCreate translates it and
// scales it as a dialog. UI thread only.
class TOkCancelForm : public TDialogForm {
    Q_OBJECT

public:
    explicit TOkCancelForm(QWidget* parent = nullptr);

    virtual void FormCreate();

    cShadowButton* OkBtn;
    cShadowButton* CancelBtn;

protected:
    // Places the two buttons.
    void placeButtons(const QRect& ok, const QRect& cancel);
    virtual void confirm() = 0;
    bool previewKey(QKeyEvent* event) override;
};

}  // namespace fulmora
