#pragma once

#include <cstdint>
#include <functional>

#include <QColor>
#include <QDialog>
#include <QPushButton>

class QKeyEvent;

namespace fulmora {

struct sRgb;

// The help file, looked for in the working folder: windows show their "F1 - Help" hint only when it
// is there (nothing on Linux shows it).
inline constexpr const char* kHelpFileName = "Fulmora.hlp";
bool hasHelpFile();

// The program's modal results. Callers and tests compare with these and never with
// QDialog::Accepted/Rejected, whose numbers differ.
constexpr int kMrNone = 0;
constexpr int kMrOk = 1;
constexpr int kMrCancel = 2;
constexpr int kMrYes = 6;
constexpr int kMrNo = 7;

// A colour written in the designs as $00BBGGRR: the low byte is red. "$0000FF" is red and 128 is
// dark red, so such a value must never be pasted into QColor(0x...).
QColor colorFromDesign(std::uint32_t bbggrr);
// The $00BBGGRR number of a colour, so tests compare what a control shows with the design value.
std::uint32_t designFromColor(const QColor& color);
// A colour a calibration procedure hands its window: core code speaks plain red, green and blue.
QColor colorFromRgb(sRgb rgb);

// A control's integer Tag: handlers shared by several controls read it to tell them apart.
// It travels as the dynamic property "Tag"; a control without one has Tag 0.
void setTag(QObject* control, int tag);
int tagOf(const QObject* control);

// Places a window at the centre of its screen.
void centerOnScreen(QWidget* window);

// The shell's dialog: it ends with one of the modal results above and sees every key before the
// focused control (key preview), so the form, not a focused edit or scroll area, decides what
// Enter, Esc and the arrows do. QDialog's own Esc-rejects and Enter-presses-default rules are
// switched off: a form without a handler for those keys ignores them, as the designs expect.
// Closing the window by other means ends it with kMrCancel. UI thread only.
class TDialogForm : public QDialog {
    Q_OBJECT

public:
    explicit TDialogForm(QWidget* parent = nullptr);

    // Shows the form modally and answers its modal result.
    int showModal();
    // Ends the form with `result` (hides it and leaves a running modal loop).
    void setModalResult(int result);

protected:
    // Key preview: called for every key pressed anywhere in the form. Answer true when the form
    // consumed the key; the focused control does not see it then. A key nobody consumes may come
    // by again on its way up through the parents, so only a consumed key may have an effect.
    virtual bool previewKey(QKeyEvent* event);
    // For a form that acts on a key and still lets the focused control have it: called from
    // previewKey, which then answers true, it gives the focused control a copy of the key. The
    // form thus acts once and the control sees the key once.
    void passKeyOn(const QKeyEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void childEvent(QChildEvent* event) override;

private:
    void watchKeys(QObject* object);

    bool isPassingKeyOn = false;
};

// The face of a shadow button under the pointer: dark red. Elsewhere the face is black.
inline constexpr std::uint32_t kHoverFace = 128;

// A shadow button: a flat face in a colour the form changes on hover. It never takes the keyboard
// focus, so keys always reach the form. Its caption is white on a dark face and black on a light
// one (the yellow of a running procedure), so it can be read on every face.
class cShadowButton : public QPushButton {
    Q_OBJECT

public:
    cShadowButton(const QString& text, QWidget* parent);
    void setFaceColor(const QColor& color);
    QColor faceColor() const { return face; }
    // kHoverFace while the pointer is over it, black otherwise.
    void setHovered(bool isHovered);

private:
    QColor captionColor() const;

    QColor face;
};

// Tells a window what the pointer is over. Every widget the window holds when the filter is made
// tracks the mouse; a move over one of them with no button pressed is reported to onHover with
// that widget and goes no further, since bubbling up it would count as the window's background.
// Any move that reaches the window itself is reported with the window. A mouse button released
// over a widget is reported to onRelease (link labels open on it). The window owns the filter;
// UI thread only.
class cHoverFilter : public QObject {
public:
    cHoverFilter(QWidget* window, std::function<void(QObject*)> onHover,
                 std::function<void(QObject*)> onRelease = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window;
    std::function<void(QObject*)> onHover;
    std::function<void(QObject*)> onRelease;
};

}  // namespace fulmora
