#include "gui/kit/Gui_form.h"

#include <filesystem>
#include <system_error>

#include <QChildEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QScreen>
#include <QKeyEvent>
#include <QMouseEvent>

#include "calib/Calib_idle.h"

namespace fulmora {

bool hasHelpFile()
{
    std::error_code error;
    return std::filesystem::exists(kHelpFileName, error);
}

namespace {
constexpr const char* kTagProperty = "Tag";
}  // namespace

QColor colorFromDesign(std::uint32_t bbggrr)
{
    return QColor(int(bbggrr & 0xFF), int((bbggrr >> 8) & 0xFF), int((bbggrr >> 16) & 0xFF));
}

QColor colorFromRgb(sRgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

std::uint32_t designFromColor(const QColor& color)
{
    return std::uint32_t(color.red()) | std::uint32_t(color.green()) << 8 | std::uint32_t(color.blue()) << 16;
}

void setTag(QObject* control, int tag)
{
    control->setProperty(kTagProperty, tag);
}

int tagOf(const QObject* control)
{
    return control->property(kTagProperty).toInt();
}

void centerOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->geometry().center());
    window->move(frame.topLeft());
}

TDialogForm::TDialogForm(QWidget* parent) : QDialog(parent)
{
    setModal(true);
}

int TDialogForm::showModal()
{
    setResult(kMrNone);
    return exec();
}

void TDialogForm::setModalResult(int result)
{
    done(result);
}

bool TDialogForm::previewKey(QKeyEvent*)
{
    return false;
}

void TDialogForm::childEvent(QChildEvent* event)
{
    QDialog::childEvent(event);
    if (event->added()) watchKeys(event->child());
}

// Children built before they reach this form (a panel filled first, then parented) are watched
// with all their descendants; later additions arrive through childEvent of their own parent,
// which is watched too.
void TDialogForm::watchKeys(QObject* object)
{
    // Pop-up menus are windows of their own: their keys are theirs.
    if (!object->isWidgetType() || static_cast<QWidget*>(object)->isWindow()) return;
    object->installEventFilter(this);
    for (QObject* child : object->children()) watchKeys(child);
}

bool TDialogForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        watchKeys(static_cast<QChildEvent*>(event)->child());
    } else if (event->type() == QEvent::KeyPress && watched != this && !isPassingKeyOn) {
        if (previewKey(static_cast<QKeyEvent*>(event))) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TDialogForm::keyPressEvent(QKeyEvent* event)
{
    if (!isPassingKeyOn && previewKey(event)) return;
    // Deliberately not QDialog::keyPressEvent: that would reject on Esc and press a default
    // button on Enter, which these forms decide for themselves.
    event->ignore();
}

void TDialogForm::passKeyOn(const QKeyEvent* event)
{
    QWidget* control = focusWidget();
    if (control == nullptr || control == this || isPassingKeyOn) return;
    // A copy, so that the control ignoring it leaves the form's consumed key consumed; a key the
    // control ignores climbs back to this form, which lets it pass.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   event->count());
    const QScopedValueRollback<bool> passing(isPassingKeyOn, true);
    QCoreApplication::sendEvent(control, &copy);
}

void TDialogForm::reject()
{
    done(kMrCancel);
}

cShadowButton::cShadowButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    setFlat(true);
    setFaceColor(Qt::black);
}

void cShadowButton::setFaceColor(const QColor& color)
{
    if (color == face && !styleSheet().isEmpty()) return;
    face = color;
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid gray; }")
                      .arg(color.name(), captionColor().name()));
}

QColor cShadowButton::captionColor() const
{
    // The face's brightness as the eye weighs red, green and blue.
    const int brightness = (299 * face.red() + 587 * face.green() + 114 * face.blue()) / 1000;
    return brightness < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

void cShadowButton::setHovered(bool isHovered)
{
    setFaceColor(isHovered ? colorFromDesign(kHoverFace) : QColor(Qt::black));
}

cHoverFilter::cHoverFilter(QWidget* window, std::function<void(QObject*)> onHover,
                           std::function<void(QObject*)> onRelease)
    : QObject(window), window(window), onHover(std::move(onHover)), onRelease(std::move(onRelease))
{
    window->setMouseTracking(true);
    window->installEventFilter(this);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
}

bool cHoverFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        if (watched == window) {
            onHover(window);
        } else if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
            onHover(watched);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease && watched != window && onRelease) {
        onRelease(watched);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace fulmora
