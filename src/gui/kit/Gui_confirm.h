#pragma once

#include <QChar>
#include <QString>

#include "gui/kit/Gui_form.h"

class QLabel;

namespace fulmora {

enum class eLetterAnswer { none, yes, no };

// The first-letter rule of the yes/no question: a typed character answers yes when it is the
// first letter of the yes caption (in upper or lower case), else no when it is the no caption's;
// when either caption is empty or both begin with the same letter (locale-aware upper case),
// letters answer nothing and only the buttons, Enter, Space and Esc remain.
eLetterAnswer answerForLetter(QChar typed, const QString& yesCaption, const QString& noCaption);

// The shared yes/no question. One instance for the whole run, hidden between uses and
// retranslated with the other windows; its creation scales it to the screen.
class TConfirmForm : public TDialogForm {
    Q_OBJECT

public:
    explicit TConfirmForm(QWidget* parent = nullptr);

    // Shows `question` (already translated by the caller) modally; true only for the yes result.
    // Esc and the NO button answer no, Enter, Space and the YES button yes.
    bool ask(const QString& question);

protected:
    bool previewKey(QKeyEvent* event) override;

private:
    QLabel* TextLL;
    cShadowButton* YesBtn;
    cShadowButton* NoBtn;
};

extern TConfirmForm* ConfirmForm;

}  // namespace fulmora
