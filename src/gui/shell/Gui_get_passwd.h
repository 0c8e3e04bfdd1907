#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_listener.h"

class QLabel;
class QLineEdit;

namespace fulmora {

// What the password prompt needs of the device daemon of the current connection. The daemon's
// hand-over fields sit behind its own mutex, so each call may fail to get it in time.
class cPasswordDaemon {
public:
    virtual ~cPasswordDaemon() = default;
    // Hands the typed password (Latin-1 bytes) to the login step, which sends at most 8 of them.
    virtual void supplyPassword(const std::string& password) = 0;
    // Asks the login loop to fetch the controller's random password; it posts ddRandomPassword
    // with 0 once the password is there.
    virtual void requestRandomPassword() = 0;
    // The last fetched random password; false when it could not be copied.
    virtual bool randomPassword(std::string& password) = 0;
};

// The controller-password prompt, shown when the controller refuses access until it gets its
// password. It also fetches and shows the controller's random password for a user who forgot
// his, to pass on to the maker's service. The typed password is never logged or shown; the random
// one is shown in clear on purpose. UI thread only; its window handle listens to the device daemon.
class TGetPasswdForm : public TDialogForm, public cWorkerListener {
    Q_OBJECT

public:
    static constexpr int kShortHeight = 190;
    static constexpr int kTallHeight = 320;

    explicit TGetPasswdForm(QWidget* parent = nullptr);

    // Gives the dialog the daemon of the current connection, or none (nullptr) between
    // connections; asked at each use.
    void setDaemonAccess(std::function<cPasswordDaemon*()> access) { daemonAccess = std::move(access); }

    // Starts short with both fields empty and answers true only for OK (the button or Enter,
    // even with an empty field); Esc answers false.
    bool execute();
    // The typed password as the controller's 8-bit characters (Latin-1); OK refuses any other.
    std::string password() const;

    // Only ddRandomPassword with 0 is handled: it shows the daemon's random password (an empty
    // field when there is no daemon or the copy failed).
    void onDeviceMessage(int code, std::intptr_t value) override;

protected:
    bool previewKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    cPasswordDaemon* daemon() const;
    void confirm();
    void toggleForgotten();
    void requestRandomPassword();
    void hoverOver(QObject* watched);

    QLabel* Label1;
    QLineEdit* PasswdED;
    cShadowButton* OkBtn;
    QLabel* ForgottenLL;
    QLineEdit* RndPasswdED;
    cShadowButton* GenKeyBtn;
    std::function<cPasswordDaemon*()> daemonAccess;
};

extern TGetPasswdForm* GetPasswdForm;

}  // namespace fulmora
