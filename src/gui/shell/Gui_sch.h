#pragma once

#include <QPoint>

#include "gui/kit/Gui_form.h"

class QLabel;
class QMenuBar;
class QScrollArea;

namespace fulmora {

// The wiring-diagram viewer: a full-screen window that shows the picture "schKL790.jpg" from
// the program's folder and scrolls it by dragging and by keys. A missing picture leaves it empty
// without a word; a picture that cannot be decoded ends in the error box and the window still
// exists. Loaded once, when created; not retranslated. UI thread only.
class TSchForm : public TDialogForm {
    Q_OBJECT

public:
    static constexpr const char* kPictureName = "schKL790.jpg";

    explicit TSchForm(QWidget* parent = nullptr);

    // An axis scrolls, and gets the picture's size as its range, only when the picture is larger
    // than the visible area along it.
    void updateScrollRanges();

protected:
    bool previewKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formCreate();
    void onPictureMouse(QEvent* event);
    void scrollBy(bool vertical, int delta);

    QMenuBar* MainMN;
    QScrollArea* SchSB;
    QLabel* SchIM;

    int horizontalRange = 0;
    int verticalRange = 0;
    bool scrollsHorizontally = false;
    bool scrollsVertically = false;
    bool dragging = false;
    QPoint dragOrigin;        // the pointer's screen position when the drag began
    int originHorizontal = 0; // both scroll positions at that moment
    int originVertical = 0;
};

extern TSchForm* SchForm;

}  // namespace fulmora
