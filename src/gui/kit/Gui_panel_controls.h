#pragma once

#include <functional>

#include <QCheckBox>
#include <QObject>
#include <QRadioButton>
#include <QScrollBar>

class QKeyEvent;

namespace fulmora {

// Whether a number field takes the key: main-keyboard digits and the keys that move the caret or
// delete. Keypad digits, signs, separators and letters are refused; a pasted text may still hold
// them, and the field's reader decides.
bool isDigitOrCaretKey(int key, Qt::KeyboardModifiers modifiers);

// Key preview for a top-level window that is not a TDialogForm: the handler sees every key
// pressed in the window once, before the focused control does, and answers true to consume it.
// It watches the window's platform window, where each key arrives exactly once; a key that is
// not consumed then goes on to the focused control as usual. UI thread only.
class cKeyPreview : public QObject {
    Q_OBJECT

public:
    using tHandler = std::function<bool(QKeyEvent*)>;
    cKeyPreview(QWidget* window, tHandler handler);
    // Also sees every key released in the window (auto-repeat releases included); a release the
    // handler answers true to reaches no control of the window.
    void setOnKeyRelease(std::function<bool(QKeyEvent*)> handler) { onRelease = std::move(handler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window;
    tHandler handler;
    std::function<bool(QKeyEvent*)> onRelease;
};

// A check box or radio button that a click anywhere on its rectangle toggles. The windows lay
// many of them out wider than their captions, and the fitter clicks the whole control; Qt alone
// would take only the box and the caption's text. Every window builds its check boxes and radio
// buttons as these.
template <typename tButton>
class cWholeAreaButton : public tButton {
public:
    using tButton::tButton;

protected:
    bool hitButton(const QPoint& position) const override { return this->rect().contains(position); }
};

using cCheckBox = cWholeAreaButton<QCheckBox>;
using cRadioButton = cWholeAreaButton<QRadioButton>;

// A check box whose handler runs when a mouse button is released over it, after the left
// button's release has toggled it. Toggling with the space bar, or from code, runs nothing.
class cMouseUpCheckBox : public cCheckBox {
    Q_OBJECT

public:
    cMouseUpCheckBox(const QString& text, QWidget* parent);
    void setOnMouseUp(std::function<void()> handler) { onMouseUp = std::move(handler); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onMouseUp;
};

// A horizontal scroll bar whose change handler runs on every change of the position,
// by the user or by code; a position set by code is clamped into the range first, and a bar
// whose position changes becomes enabled. Setting the position it already has runs nothing.
// Of the arrow keys, Up steps towards the minimum and Down towards the maximum, as Left and
// Right do; the key handler sees each key before the bar's own step.
class cScrollBar : public QScrollBar {
    Q_OBJECT

public:
    cScrollBar(int minimum, int maximum, int smallStep, int position, QWidget* parent);
    void setOnChange(std::function<void()> handler) { onChange = std::move(handler); }
    void setOnKeyDown(std::function<void(int key)> handler) { onKeyDown = std::move(handler); }
    // The program's assignment of a position.
    void setPosition(int position);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onChange;
    std::function<void(int key)> onKeyDown;
};

}  // namespace fulmora
