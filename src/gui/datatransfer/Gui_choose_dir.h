#pragma once

#include "gui/kit/Gui_ok_cancel.h"

class QFileSystemModel;
class QLabel;
class QTreeView;

namespace fulmora {

// The data-folder chooser: the folder tree (folders only) opened at the current data folder.
// OK stores the chosen folder as [Config] DataDir (written and flushed, failures ignored) and
// ends with kMrOk; a folder that cannot be listed is refused with a message and the dialog stays.
// Cancel and Esc end with kMrCancel. UI thread only; needs gIniFile.
class TChooseDirForm : public TOkCancelForm {
    Q_OBJECT

public:
    explicit TChooseDirForm(QWidget* parent = nullptr);

    int execute();
    // The folder the tree has selected, with a trailing "/"; empty when none.
    QString selectedFolder() const;
    // Opens the tree at `folder`.
    void openAt(const QString& folder);

    QLabel* TitleLL;
    QTreeView* DirTV;

protected:
    void confirm() override;

private:
    void makeModel();

    QFileSystemModel* model = nullptr;
};

extern TChooseDirForm* ChooseDirForm;

}  // namespace fulmora
