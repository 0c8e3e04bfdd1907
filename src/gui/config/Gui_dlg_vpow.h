#pragma once

#include <vector>

#include "gui/kit/Gui_form.h"

class QComboBox;
class QLabel;

namespace fulmora {

// The nozzle-diameter dialog: a modal choice of an injector nozzle diameter in millimetres, or
// "None", ended with OK (kMrOk) or Cancel (kMrCancel). Each diameter has a paired number the dialog
// keeps beside it without showing it. Start-up makes it hidden and nothing in the program shows it
// or reads its choice. The items are built once, at creation; a language change retranslates the
// texts and leaves the items. UI thread only.
class TVpowForm : public TDialogForm {
    Q_OBJECT

public:
    explicit TVpowForm(QWidget* parent = nullptr);

    void FormCreate();
    void OkBtnClick();
    void CancelBtnClick();

    const std::vector<float>& diameters() const { return nozzleDiameters; }
    const std::vector<float>& paired() const { return pairedValues; }

    QLabel* Label1;
    QComboBox* VpowCB;
    cShadowButton* CancelBtn;
    cShadowButton* OkBtn;

protected:
    // Enter and Esc end the dialog whichever control has the focus, and that control still gets
    // the key.
    bool previewKey(QKeyEvent* event) override;

private:
    std::vector<float> nozzleDiameters;
    std::vector<float> pairedValues;
};

extern TVpowForm* VpowForm;

}  // namespace fulmora
