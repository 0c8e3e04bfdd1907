#pragma once

#include <QWidget>

#include "gui/kit/Gui_listener.h"

class QFrame;
class QPushButton;
class QTableWidget;

namespace fulmora {

class cMouseUpCheckBox;
class cTimer;

// The middle column's width that fills the watch grid: the grid's width less the two outer
// columns and 6 pixels of lines, never below 0 (a narrower grid hides the column).
int watchMiddleColumnWidth(int gridWidth, int firstColumnWidth, int lastColumnWidth);

// The developers' watch list: a three-column grid with "Add", "Remove" and "Always on top", laid
// out for watching controller variables, with no watch data behind it. What it does: the middle
// column fills the grid on every resize, the box switches the window's stay-on-top style on a
// mouse release over it, and its window handle takes the notifications of all three workers
// (and does nothing with them). No control of the shipped windows shows it. UI thread only.
class TWatchForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    explicit TWatchForm(QWidget* parent = nullptr);
    ~TWatchForm() override;

    bool isStayOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormResize();
    void AlwaysOnTopCBMouseUp();

    QTableWidget* WatchSG;
    QFrame* Panel1;
    QPushButton* AddBtn;
    QPushButton* RemoveBtn;
    cMouseUpCheckBox* AlwaysOnTopCB;
    cTimer* Timer1;
};

extern TWatchForm* WatchForm;

}  // namespace fulmora
