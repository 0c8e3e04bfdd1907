#pragma once

#include <QString>

#include "gui/kit/Gui_form.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace fulmora {

// The longest log interval offered, in whole seconds: its milliseconds still fit the 32-bit tick
// arithmetic of the capture.
constexpr int kLogIntervalMaxSeconds = 4294967;

// What an entry of the options dialog gives as the log interval, read with the locale's decimal
// separator and no grouping. A number that is negative, infinite or whose milliseconds do not fit
// in 32 bits is out of range; zero stays valid (a line on every tick).
struct sLogIntervalEntry {
    enum class eKind { Valid, NotANumber, OutOfRange };
    eKind kind = eKind::NotANumber;
    float seconds = 0;  // the entry rounded to single precision, when valid
};
sLogIntervalEntry parseLogInterval(const QString& text);

// The capture options asked before a capture starts: the log interval in seconds and a comment for
// the file's header, with a warning when the vehicle data is incomplete. One instance for the run;
// the comment is kept between runs. UI thread only.
class TLogOptionsForm : public TDialogForm {
    Q_OBJECT

public:
    explicit TLogOptionsForm(QWidget* parent = nullptr);

    void FormCreate();
    // Shows the dialog until OK with a valid interval (true) or Cancel (false, interval unchanged).
    // An entry that is no number, or a number out of range, is reported and the dialog shown again
    // with the entry as typed.
    bool run();
    float interval() const { return intervalSeconds; }
    void setInterval(float seconds) { intervalSeconds = seconds; }
    void setWarning(bool isShown) { showWarning = isShown; }
    QString comment() const;

    void OkBtnClick();
    void CancelBtnClick();

    QLabel* TextLL;
    QLineEdit* LogIntED;
    QLabel* Label1;
    QLabel* Label2;
    QPlainTextEdit* CommentsMM;
    QLabel* Label4;
    QLabel* WarningLL;
    cShadowButton* OkBtn;
    cShadowButton* CancelBtn;

protected:
    // Enter is OK unless the comment has the focus (a new line there); Esc is Cancel anywhere.
    bool previewKey(QKeyEvent* event) override;

private:
    float intervalSeconds = 0;
    bool showWarning = false;
};

extern TLogOptionsForm* LogOptionsForm;

}  // namespace fulmora
