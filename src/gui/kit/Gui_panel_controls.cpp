#include "gui/kit/Gui_panel_controls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWindow>

namespace fulmora {

bool isDigitOrCaretKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return !(modifiers & Qt::KeypadModifier);
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
    }
}

cKeyPreview::cKeyPreview(QWidget* window, tHandler handler)
    : QObject(window), window(window), handler(std::move(handler))
{
    window->installEventFilter(this);
}

// The platform window exists from the first show on and is made anew when the window's flags
// change, so the filter goes onto it at every show (installing twice keeps one filter).
bool cKeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window) {
        if (event->type() == QEvent::Show && window->windowHandle() != nullptr)
            window->windowHandle()->installEventFilter(this);
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched == window->windowHandle())
        return handler(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyRelease && watched == window->windowHandle() && onRelease)
        return onRelease(static_cast<QKeyEvent*>(event));
    return false;
}

cMouseUpCheckBox::cMouseUpCheckBox(const QString& text, QWidget* parent) : cCheckBox(text, parent) {}

void cMouseUpCheckBox::mouseReleaseEvent(QMouseEvent* event)
{
    cCheckBox::mouseReleaseEvent(event);
    if (onMouseUp) onMouseUp();
}

cScrollBar::cScrollBar(int minimum, int maximum, int smallStep, int position, QWidget* parent)
    : QScrollBar(Qt::Horizontal, parent)
{
    setRange(minimum, maximum);
    setSingleStep(smallStep);
    setPageStep(1);
    setValue(position);
    connect(this, &QScrollBar::valueChanged, this, [this] {
        setEnabled(true);
        if (onChange) onChange();
    });
}

void cScrollBar::setPosition(int position)
{
    setValue(position);   // clamps, and signals only a change
}

void cScrollBar::keyPressEvent(QKeyEvent* event)
{
    if (onKeyDown) onKeyDown(event->key());
    switch (event->key()) {
    case Qt::Key_Up: setValue(value() - singleStep()); break;
    case Qt::Key_Down: setValue(value() + singleStep()); break;
    default: QScrollBar::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace fulmora
