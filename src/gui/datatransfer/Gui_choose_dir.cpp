#include "gui/datatransfer/Gui_choose_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QTreeView>

#include "app/App_globals.h"
#include "app/App_settings.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_shell_look.h"

namespace fulmora {

TChooseDirForm* ChooseDirForm = nullptr;

namespace {

// A folder counts as accessible when its entries can be listed.
bool isListable(const QString& folder)
{
    const QDir dir(folder);
    return dir.exists() && dir.isReadable() && QFileInfo(folder).isExecutable();
}

}  // namespace

TChooseDirForm::TChooseDirForm(QWidget* parent) : TOkCancelForm(parent)
{
    setObjectName(QStringLiteral("ChooseDirForm"));
    resize(480, 520);
    styleShellForm(this);

    TitleLL = new QLabel(designText("Data folder"), this);
    TitleLL->setObjectName(QStringLiteral("TitleLL"));
    TitleLL->setGeometry(12, 10, 456, 32);
    styleMessageLabel(TitleLL, 22);

    DirTV = new QTreeView(this);
    DirTV->setObjectName(QStringLiteral("DirTV"));
    DirTV->setGeometry(12, 50, 456, 392);
    DirTV->setHeaderHidden(true);

    placeButtons({100, 456, 130, 48}, {250, 456, 130, 48});
}

int TChooseDirForm::execute()
{
    if (gIniFile == nullptr) return kMrCancel;
    openAt(QString::fromStdString(readDataDir(*gIniFile, readDefaultDataDir(*gIniFile))));
    DirTV->setFocus();
    return showModal();
}

// The folder tree watches the file system from a thread of its own: it is made on first use,
// not at start-up.
void TChooseDirForm::makeModel()
{
    if (model != nullptr) return;
    model = new QFileSystemModel(this);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model->setRootPath(QStringLiteral("/"));
    DirTV->setModel(model);
    for (int column = 1; column < model->columnCount(); ++column) DirTV->hideColumn(column);
}

void TChooseDirForm::openAt(const QString& folder)
{
    makeModel();
    const QModelIndex index = model->index(QDir::cleanPath(folder));
    DirTV->setCurrentIndex(index);
    DirTV->scrollTo(index);
}

QString TChooseDirForm::selectedFolder() const
{
    const QModelIndex index = DirTV->currentIndex();
    if (model == nullptr || !index.isValid()) return {};
    QString folder = model->filePath(index);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

void TChooseDirForm::confirm()
{
    const QString folder = selectedFolder();
    if (folder.isEmpty()) return;
    if (!isListable(folder)) {
        if (InfoForm != nullptr) InfoForm->showText(translate("The folder is not accessible."));
        return;
    }
    if (gIniFile != nullptr) storeDataDir(*gIniFile, folder.toStdString());
    setModalResult(kMrOk);
}

}  // namespace fulmora
