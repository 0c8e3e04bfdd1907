#pragma once

#include <optional>

#include <QString>

#include "gui/kit/Gui_ok_cancel.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace fulmora {

enum class eFileChoice { save, open };

// The settings-file chooser: the data folder's files of one extension, sorted by name, above a
// name field that has the focus. The folder is read each time it is shown ([Config] DataDir);
// the folder button lets the user pick another one (ChooseDirForm) and reads it again. Enter is
// OK, Esc Cancel. Saving adds the extension to a name without it, refuses a name holding "/" and
// asks before overwriting; opening selects the first file and wants one that is there. Shown
// modally and maximised. UI thread only; needs gIniFile.
class TChooseFileForm : public TOkCancelForm {
    Q_OBJECT

public:
    explicit TChooseFileForm(QWidget* parent = nullptr);

    void FormCreate() override;
    // The chosen file's path, or nothing when the user cancelled. `extension` with its dot.
    virtual std::optional<QString> execute(eFileChoice choice, const QString& extension);

    QLabel* TitleLL;
    QLabel* FolderLL;
    QListWidget* FileLB;
    QLineEdit* FileNameED;
    cShadowButton* FolderBtn;

protected:
    void confirm() override;

private:
    void readFolder();
    void chooseFolder();

    eFileChoice choice = eFileChoice::open;
    QString extension;
    QString folder;
    QString chosen;
};

extern TChooseFileForm* ChooseFileForm;

}  // namespace fulmora
