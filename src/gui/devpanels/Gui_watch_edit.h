#pragma once

#include "gui/kit/Gui_form.h"

class QComboBox;
class QLineEdit;
class QListWidget;

namespace fulmora {

// The watch list's edit dialog: name, type, size and display form of one watch entry, laid out
// with no data behind it. The name field drops typed blanks, Enter and Esc (pasted text passes
// whole); neither key closes the dialog. OK ends it with kMrOk, Cancel and the close box with
// kMrCancel; what was typed stays for the next showing. UI thread only.
class TWatchEditForm : public TDialogForm {
    Q_OBJECT

public:
    explicit TWatchEditForm(QWidget* parent = nullptr);
    ~TWatchEditForm() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* NameED;
    QLineEdit* TypeED;
    QLineEdit* SizeED;
    QComboBox* ConversionCB;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    QListWidget* CompleteLB;
};

extern TWatchEditForm* WatchEditForm;

}  // namespace fulmora
