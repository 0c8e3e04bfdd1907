#pragma once

#include <array>

#include "gui/kit/Gui_form.h"

class QLabel;

namespace fulmora {

// The injector picture dialog: the rail the fitter has just chosen on the configuration window, as
// a picture under its name, until OK. The rail handler places it, sets lbInjector, makes one
// picture visible and shows it modally; the dialog lays its pictures on one place when created,
// ends on OK only (Enter and Esc do nothing) and hides every picture whenever it ends. The
// pictures are decoded on the first showing, so start-up does not pay for them. UI thread only.
class TFormInjector : public TDialogForm {
    Q_OBJECT

public:
    explicit TFormInjector(QWidget* parent = nullptr);

    void FormCreate();
    void OkBtnClick();
    void FormClose();

    // The picture of the given object name ("imgPegas"...); nullptr for any other name.
    QLabel* picture(const char* name) const;

    QLabel* lbInjector;
    cShadowButton* OkBtn;
    QLabel* imgBluetech;
    QLabel* imgPegas;
    QLabel* imgTarno2;
    QLabel* imgTarno3;
    QLabel* imgValtec2;
    QLabel* imgValtec3;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void loadPictures();

    bool hasPictures = false;
};

extern TFormInjector* FormInjector;

}  // namespace fulmora
