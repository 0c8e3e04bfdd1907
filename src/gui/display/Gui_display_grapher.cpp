#include "gui/display/Gui_display_grapher.h"

#include <cerrno>
#include <string>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

#include "app/App_globals.h"
#include "app/App_settings.h"
#include "gui/display/Gui_capture_format.h"
#include "gui/display/Gui_display.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_meters.h"

namespace fulmora {

namespace {

constexpr std::uint32_t kFeedOpen = 0x00FFFF;   // yellow
constexpr std::uint32_t kFeedClosed = 0x000000;

QString grapherProgram()
{
    return QString::fromStdString(gIniFile != nullptr ? readGrapherPath(*gIniFile) : std::string(kDefaultGrapherPath));
}

// Names the program by its file name, which fits the message where a whole path would not; for
// the default program that is the designed text.
QString missingGrapherText(const QString& program)
{
    const QString name = QFileInfo(program).fileName();
    if (name == QFileInfo(QString::fromLatin1(kDefaultGrapherPath)).fileName())
        return translate("KXGrapher.exe not found.");
    return translate("%1 not found.").arg(name);
}

std::string captionOf(const QWidget* form, const char* name)
{
    const auto* label = form->findChild<QLabel*>(QString::fromLatin1(name));
    return label != nullptr ? label->text().toStdString() : std::string();
}

}  // namespace

std::optional<QString> grapherFeedFolder(const QString& runtimeFolder)
{
    if (runtimeFolder.isEmpty()) return std::nullopt;
    const QString folder = runtimeFolder + QStringLiteral("/fulmora");
    const std::string native = QFile::encodeName(folder).toStdString();
    if (::mkdir(native.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat status {};
    if (::lstat(native.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return std::nullopt;
    // A folder left more open by hand is closed again before the feed goes into it.
    if ((status.st_mode & 07777) != 0700 && ::chmod(native.c_str(), 0700) != 0) return std::nullopt;
    return folder;
}

std::string TDisplayForm::feedHeader() const
{
    return feedHeaderLine({status1LL->text().toStdString(), status2LL->text().toStdString(),
                           LabelTPS->text().toStdString(), angmPress->caption().toStdString(),
                           LabelTgas->text().toStdString(), angmReducerTemp->caption().toStdString(),
                           captionOf(this, "LabelTECU"), captionOf(this, "LabelAccu"),
                           LabelLambda1->text().toStdString(), RpmAM->caption().toStdString(),
                           captionOf(this, "LabelPetrol"), captionOf(this, "LabelGas"),
                           captionOf(this, "LabelShTrim"), captionOf(this, "LabelLnTrim")});
}

void TDisplayForm::showGrapherButton() { GrapherBtn->setVisible(QFileInfo(grapherProgram()).isFile()); }

void TDisplayForm::GrapherBtnClick(QObject*)
{
    if (grapherStream.isOpen()) {
        closeFeed();
        return;
    }
    const auto folder = grapherFeedFolder(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    if (!folder) return;
    const QString feedPath = *folder + QLatin1Char('/') + QLatin1String(kGrapherFeedName);
    // The header is complete in the file before the grapher can look at it; a feed that cannot be
    // written ends the press without a word, as the folder's failure does.
    if (grapherStream.open(feedPath, feedHeader()).has_value()) return;
    if (!captureStream.isOpen()) startTimeBase();
    GrapherBtn->setFaceColor(colorFromDesign(kFeedOpen));
    // The configured path names the program whole, blanks and all; no shell sees the arguments.
    const QString program = grapherProgram();
    if (QProcess::startDetached(program, {QStringLiteral("-f"), feedPath, QStringLiteral("--play")})) return;
    if (InfoForm != nullptr) InfoForm->showText(missingGrapherText(program));
    closeFeed();
}

void TDisplayForm::closeFeed()
{
    grapherStream.close();
    GrapherBtn->setFaceColor(colorFromDesign(kFeedClosed));
}

}  // namespace fulmora
