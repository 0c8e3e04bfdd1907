#pragma once

#include <functional>

#include "gui/kit/Gui_form.h"

namespace fulmora {

// The service alert that recommends a firmware update. It exists, is translated and
// retranslated, and no operation of the program shows it.
class TServiceAlertForm : public TDialogForm {
    Q_OBJECT

public:
    explicit TServiceAlertForm(QWidget* parent = nullptr);

    // Shows the alert modally; true only for the OK result. Esc ends it with no, Enter and Space
    // with yes, " X " closes it (cancel) - so as designed no key or button answers true.
    bool execute();
    // What "ECU Programming" opens (the data-transfer window); the alert stays open.
    void setProgrammingOpener(std::function<void()> opener) { openProgramming = std::move(opener); }

protected:
    bool previewKey(QKeyEvent* event) override;

private:
    std::function<void()> openProgramming;
};

extern TServiceAlertForm* ServiceAlertForm;

}  // namespace fulmora
