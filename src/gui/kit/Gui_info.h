#pragma once

#include <QString>

#include "gui/kit/Gui_form.h"

class QLabel;

namespace fulmora {

// The shared message dialog. One instance for the whole run, hidden between uses and
// retranslated with the other windows; its creation scales it to the screen.
class TInfoForm : public TDialogForm {
    Q_OBJECT

public:
    explicit TInfoForm(QWidget* parent = nullptr);

    // Shows `text` (already translated by the caller) in place of the previous one, modally,
    // until OK, Enter or Esc closes it. Posted worker messages reach their windows meanwhile.
    void showText(const QString& text);

protected:
    bool previewKey(QKeyEvent* event) override;

private:
    QLabel* TextLL;
    cShadowButton* OkBtn;
};

extern TInfoForm* InfoForm;

}  // namespace fulmora
