#pragma once

#include <array>
#include <cstdint>

#include "gui/kit/Gui_ok_cancel.h"

class QLabel;
class QLineEdit;

namespace fulmora {

// Asks for the new controller password: exactly 8 of the controller's 8-bit (Latin-1) characters,
// shown as dots. OK with any other entry shows a message and the dialog stays; Cancel and Esc
// store nothing. The password is never logged or shown. UI thread only.
class TSetPasswdForm : public TOkCancelForm {
    Q_OBJECT

public:
    static constexpr int kPasswordLength = 8;

    explicit TSetPasswdForm(QWidget* parent = nullptr);

    // Starts with an empty field; true only when OK accepted a password.
    virtual bool execute();
    std::array<std::uint8_t, kPasswordLength> password() const;

    QLabel* Label1;
    QLineEdit* PasswdED;

protected:
    void confirm() override;
};

extern TSetPasswdForm* SetPasswdForm;

}  // namespace fulmora
