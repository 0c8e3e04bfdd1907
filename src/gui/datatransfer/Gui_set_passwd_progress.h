#pragma once

#include <cstdint>

#include "gui/kit/Gui_form.h"

class QLabel;
class QProgressBar;

namespace fulmora {

class cDevKL790s;
class cTimer;

// Follows a store in the controller by its two write requests (this window hears no worker): half
// way once the password's request is served, full and closed once the store command's is too.
// Gives up after 5 s. Modal. UI thread only.
class TSetPasswdProgressForm : public TDialogForm {
    Q_OBJECT

public:
    static constexpr int kTickMs = 100;
    static constexpr std::int64_t kGiveUpMs = 5000;

    explicit TSetPasswdProgressForm(QWidget* parent = nullptr);

    void FormCreate();
    // True when the controller took both writes within the time.
    virtual bool execute(cDevKL790s& device);

    QLabel* Label1;
    QProgressBar* ProgressCG;
    cTimer* ProgressTM;

private:
    void step();

    cDevKL790s* device = nullptr;
    std::int64_t startedAt = 0;
};

extern TSetPasswdProgressForm* SetPasswdProgressForm;

}  // namespace fulmora
