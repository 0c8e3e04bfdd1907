#include "gui/datatransfer/Gui_choose_file.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "app/App_globals.h"
#include "app/App_settings.h"
#include "gui/datatransfer/Gui_choose_dir.h"
#include "gui/kit/Gui_confirm.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_shell_look.h"

namespace fulmora {

TChooseFileForm* ChooseFileForm = nullptr;

using namespace layout;

TChooseFileForm::TChooseFileForm(QWidget* parent) : TOkCancelForm(parent)
{
    setObjectName(QStringLiteral("ChooseFileForm"));
    resize(1024, 768);
    styleShellForm(this);

    TitleLL = makeLabel(this, "TitleLL", designText("Settings files"), {20, 12, 984, 40});
    styleMessageLabel(TitleLL, 28);

    FolderLL = makeLabel(this, "FolderLL", QString(), {20, 60, 800, 30});
    styleMessageLabel(FolderLL, 16);
    FolderBtn = makeShadowButton(this, "FolderBtn", designText("Folder..."), {834, 56, 170, 40});
    setPixelFont(FolderBtn, 20, true);

    FileLB = named(new QListWidget(this), "FileLB", {20, 104, 984, 520});
    setPixelFont(FileLB, 18, false);

    FileNameED = makeEdit(this, "FileNameED", {20, 640, 984, 36});
    setPixelFont(FileNameED, 20, false);

    placeButtons({644, 700, 170, 48}, {834, 700, 170, 48});
    for (QWidget* button : {OkBtn, CancelBtn}) setPixelFont(button, 20, true);

    connect(FileLB, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        if (!name.isEmpty()) FileNameED->setText(name);
    });
    connect(FileLB, &QListWidget::itemActivated, this, [this] { confirm(); });
    connect(FolderBtn, &QPushButton::clicked, this, [this] { chooseFolder(); });
}

void TChooseFileForm::FormCreate()
{
    translateComponent(this);
    rescaleFullScreen(this);
}

std::optional<QString> TChooseFileForm::execute(eFileChoice wanted, const QString& fileExtension)
{
    if (gIniFile == nullptr) return std::nullopt;
    choice = wanted;
    extension = fileExtension;
    chosen.clear();
    FileNameED->clear();
    readFolder();
    FileNameED->setFocus();
    if (showModal() != kMrOk) return std::nullopt;
    return chosen;
}

void TChooseFileForm::readFolder()
{
    folder = QString::fromStdString(readDataDir(*gIniFile, readDefaultDataDir(*gIniFile)));
    FolderLL->setText(folder);
    const QStringList names = QDir(folder).entryList({QLatin1Char('*') + extension}, QDir::Files, QDir::Name);
    {
        const QSignalBlocker blocker(FileLB);
        FileLB->clear();
        FileLB->addItems(names);
    }
    if (choice == eFileChoice::open && !names.isEmpty()) FileLB->setCurrentRow(0);
}

void TChooseFileForm::confirm()
{
    QString name = FileNameED->text().trimmed();
    if (name.isEmpty()) return;
    if (name.contains(QLatin1Char('/'))) {
        if (InfoForm != nullptr) InfoForm->showText(translate("A file name may not contain \"/\"."));
        return;
    }
    if (choice == eFileChoice::save && !name.endsWith(extension)) name += extension;
    const QString path = QDir(folder).filePath(name);
    const bool exists = QFileInfo::exists(path);
    if (choice == eFileChoice::open && !exists) {
        if (InfoForm != nullptr) InfoForm->showText(translate("File not found."));
        return;
    }
    if (choice == eFileChoice::save && exists &&
        (ConfirmForm == nullptr || !ConfirmForm->ask(translate("File exists. Overwrite?"))))
        return;
    chosen = path;
    setModalResult(kMrOk);
}

void TChooseFileForm::chooseFolder()
{
    if (ChooseDirForm != nullptr) ChooseDirForm->execute();
    readFolder();
}

}  // namespace fulmora
