#include "gui/datatransfer/Gui_data_ex.h"

#include <algorithm>
#include <stdexcept>

#include <QBuffer>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>

#include "app/App_globals.h"
#include "app/App_settings.h"
#include "app/App_settings_file.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "device/Dev_settings_store.h"
#include "gui/calib/Gui_calib.h"
#include "gui/config/Gui_config.h"
#include "gui/datatransfer/Gui_choose_file.h"
#include "gui/datatransfer/Gui_flasher.h"
#include "gui/datatransfer/Gui_set_passwd.h"
#include "gui/datatransfer/Gui_set_passwd_progress.h"
#include "gui/kit/Gui_confirm.h"
#include "gui/kit/Gui_dev_access.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_read_file.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_tree_entry.h"
#include "gui/shell/Gui_main_calls.h"
#include "gui/shell/Gui_options.h"
#include "obd/Obd_daemon.h"
#include "platform/Pf_read_file.h"
#include "platform/Pf_replace_file.h"
#include "runtime/Mt_thread.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

TDataExForm* DataExForm = nullptr;

namespace {

// The passport and the company block exist from this firmware on.
constexpr unsigned kPassportVersion = 1100000;
// Below it the capability object must not see the emulation byte.
constexpr unsigned kEmulationCapabilityVersion = 1200000;
// A real settings image is some tens of kilobytes.
constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;
// controller.about: company, mechanic and contact, one after another.
constexpr int kCompanyWidth = 60;
constexpr int kMechanicWidth = 20;
constexpr int kContactWidth = 19;
const QString kSettingsExtension = QStringLiteral(".kx9");
const QString kCaptureExtension = QStringLiteral(".dat");

void tell(const QString& text)
{
    if (InfoForm != nullptr) InfoForm->showText(text);
}

QString settingsKeyProblem()
{
    return translate("The setting SettingsKey is not a valid key: 8 to 112 hexadecimal digits are needed.");
}

std::optional<std::vector<std::uint8_t>> settingsKey() { return settingsKeyBytes(readSettingsKey(*gIniFile)); }

// The message box cuts off what does not fit a line, so the texts carry their own line breaks.
QString notOursText() { return translate("The file holds no settings\nof this program."); }

// A file of the format of before the seal: the question before it loads.
QString unsealedQuestion()
{
    // TRANSLATORS: the question box shows four lines of about 35 characters; keep the line breaks.
    return translate("This settings file carries no\nintegrity seal (an older format),\n"
                     "so damage to it cannot be detected.\nLoad it anyway?");
}

QString refusalText(const sSettingsLoad& load)
{
    switch (load.refusal) {
    case eSettingsRefusal::kDamaged: return translate("This settings file is\ndamaged or was written\nunder another key.");
    case eSettingsRefusal::kBadValue:
    case eSettingsRefusal::kRepeatedKey:
        return translate("This settings file\nis damaged:\n%1").arg(QString::fromStdString(load.badKey));
    case eSettingsRefusal::kUnconvertible: return translate("The file's K does not fit\nthe scale of this ECU.");
    case eSettingsRefusal::kNoSettings:
    case eSettingsRefusal::kNone: break;
    }
    return notOursText();
}

// The edit's Latin-1 bytes into a fixed field, padded with 0.
void putText(std::uint8_t* field, std::size_t width, const QLineEdit* edit)
{
    const QByteArray bytes = edit->text().toLatin1();
    std::fill_n(field, width, std::uint8_t(0));
    std::copy_n(bytes.constData(), std::min<std::size_t>(width, std::size_t(bytes.size())), field);
}

void showText(QLineEdit* edit, const QString& text)
{
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// The bytes `read` takes from the file the fitter chooses to open, within `limit`; nothing when he
// cancelled or the file is refused (told).
std::optional<std::string> readChosenFile(const QString& extension,
                                          sFileBytes (*read)(const std::filesystem::path&, std::size_t),
                                          std::size_t limit)
{
    const std::optional<QString> path = ChooseFileForm->execute(eFileChoice::open, extension);
    if (!path) return std::nullopt;
    sFileBytes file = read(path->toStdString(), limit);
    if (file.refusal == eFileRefusal::kNone) return std::move(file.bytes);
    tell(fileRefusalText(*path, file.refusal, limit));
    return std::nullopt;
}

}  // namespace

TDataExForm::TDataExForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DataExForm"));
    buildLayout();
    flasher = new cFlasherRun(this);
    keyPreview = new cKeyPreview(this, [this](QKeyEvent* event) { return FormKeyDown(event); });
    for (QLineEdit* edit : {MakeED, ModelED, VinED, MileageED}) edit->installEventFilter(this);
    connect(ExitBtn, &QPushButton::clicked, this, [this] { ExitBtnClick(); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { closeAndShow(mainwindow::eScreen::kDisplay); });
    connect(btnNext, &QPushButton::clicked, this, [this] { closeAndShow(mainwindow::eScreen::kDiagnostics); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
    connect(SetPasswdBtn, &QPushButton::clicked, this, [this] { SetPasswdBtnClick(); });
    connect(FlashBtn, &QPushButton::clicked, this, [this] { FlashBtnClick(); });
}

TDataExForm::~TDataExForm()
{
    if (DataExForm == this) DataExForm = nullptr;
}

void TDataExForm::FormCreate()
{
    translateComponent(this);
    rescaleFullScreen(this);
    HelpDescLL->setVisible(hasHelpFile());
}

// ---- the refresh and the fields ----

QString TDataExForm::fixedFieldText(std::span<const std::uint8_t> bytes, int width)
{
    const auto limit = bytes.first(std::min<std::size_t>(bytes.size(), std::size_t(std::max(width, 0))));
    const auto end = std::find_if(limit.begin(), limit.end(), [](std::uint8_t b) { return b == 0 || b == 0xFF; });
    return QString::fromLatin1(reinterpret_cast<const char*>(limit.data()), end - limit.begin());
}

void TDataExForm::updateForm()
{
    if (gDevice == nullptr) return;
    cDevKL790s snapshot;
    {
        const cTreeLock lock(*gDevice);
        snapshot.copyFrom(*gDevice);
    }
    // Without a passport the fields of the car connected before must neither stay in view nor go
    // into a capture's header.
    if (*snapshot.controller.softwareVer.value() < kPassportVersion) {
        for (QLineEdit* edit : {MakeED, ModelED, VinED, MileageED, CompanyMM, MechanicED, ContactED}) showText(edit, {});
        return;
    }
    const cPassport& passport = snapshot.passport;
    showText(MakeED, fixedFieldText({passport.make.items(), passport.make.kItemCount}, 10));
    showText(ModelED, fixedFieldText({passport.model.items(), passport.model.kItemCount}, 20));
    showText(VinED, fixedFieldText({passport.vin.items(), passport.vin.kItemCount}, 17));
    showText(MileageED, QString::number(*passport.mileage.value()));
    const std::span<const std::uint8_t> about(snapshot.controller.about.items(), snapshot.controller.about.kItemCount);
    showText(CompanyMM, fixedFieldText(about.first(kCompanyWidth), kCompanyWidth));
    showText(MechanicED, fixedFieldText(about.subspan(kCompanyWidth, kMechanicWidth), kMechanicWidth));
    showText(ContactED, fixedFieldText(about.subspan(kCompanyWidth + kMechanicWidth, kContactWidth), kContactWidth));
}

// Focus-out and Return commit a passport edit; editingFinished would miss an unchanged focus-out.
bool TDataExForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit != nullptr) {
        const bool isReturn = event->type() == QEvent::KeyPress &&
                              (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        if (event->type() == QEvent::FocusOut || isReturn) commitPassportField(edit);
    }
    return QWidget::eventFilter(watched, event);
}

// Every focus-out stores the field. While the configuration is read nothing is stored, as until
// its end the fields show what the tree held before it; only a field the fitter has typed in is
// worth a word.
void TDataExForm::commitPassportField(QLineEdit* edit)
{
    if (gDevice == nullptr) return;
    editTreeUnlessReading(*gDevice, [this, edit] { storePassportField(edit); }, [this] { updateForm(); },
                          edit->isModified());
}

void TDataExForm::storePassportField(const QLineEdit* edit)
{
    cPassport& passport = gDevice->passport;
    if (edit == MakeED) putText(passport.make.items(), passport.make.kItemCount, edit);
    if (edit == ModelED) putText(passport.model.items(), passport.model.kItemCount, edit);
    if (edit == VinED) putText(passport.vin.items(), passport.vin.kItemCount, edit);
    if (edit == MileageED) *passport.mileage.value() = static_cast<unsigned short>(edit->text().toUInt());
}

// The F8 save's first step: what the window shows becomes the tree's. False, nothing stored and the
// fitter told while the save would be refused (useSettingsUnlessReading): while the configuration
// is read the fields show what the tree held before it.
bool TDataExForm::storeFieldsInTree()
{
    return useSettingsUnlessReading(*gDevice, [this](eControllerStage) {
        // Below it controller.about may hold something else, which a store would overwrite.
        if (*gDevice->controller.softwareVer.value() < kPassportVersion) return;
        const cTreeEdit change(*gDevice);
        for (const QLineEdit* edit : {MakeED, ModelED, VinED, MileageED}) storePassportField(edit);
        std::uint8_t* about = gDevice->controller.about.items();
        putText(about, kCompanyWidth, CompanyMM);
        putText(about + kCompanyWidth, kMechanicWidth, MechanicED);
        putText(about + kCompanyWidth + kMechanicWidth, kContactWidth, ContactED);
    });
}

// ---- settings files ----

void TDataExForm::writeSettings(QIODevice& stream)
{
    if (gDevice == nullptr || gIniFile == nullptr) throw std::runtime_error(translate("No settings to write.").toStdString());
    const auto key = settingsKey();
    if (!key) throw std::runtime_error(settingsKeyProblem().toStdString());
    cDevKL790s snapshot;
    bool isConnected = false;
    {
        const cTreeLock lock(*gDevice);
        snapshot.copyFrom(*gDevice);
        isConnected = entryDevDaemonAccess().controllerStage() != eControllerStage::kNone;
    }
    // With no controller the tree's layout is the last connection attempt's, firmware 0 from the
    // start of every attempt until an identification, while its values are still those of the
    // firmware that controller.softwareVer names: the last controller's, a file's loaded since, or
    // the start-up defaults. The file names that firmware, so it holds every setting of it.
    if (!isConnected) snapshot.setVersion(*snapshot.controller.softwareVer.value());
    const std::vector<std::uint8_t> image = encipherSettings(settingsText(snapshot), *key);
    if (stream.write(reinterpret_cast<const char*>(image.data()), qint64(image.size())) != qint64(image.size()))
        throw std::runtime_error(translate("The settings could not be written.").toStdString());
}

bool TDataExForm::readSettings(std::span<const std::uint8_t> image)
{
    if (gDevice == nullptr || gIniFile == nullptr) return false;
    const auto key = settingsKey();
    if (!key) {
        tell(settingsKeyProblem());
        return false;
    }
    const sSettingsText opened = openSettings(image, *key);
    if (opened.refusal != eSettingsRefusal::kNone) {
        sSettingsLoad refused;
        refused.refusal = opened.refusal;
        tell(refusalText(refused));
        return false;
    }
    if (opened.seal == eSettingsSeal::kUnsealed) {
        // A file that would be refused is refused without the question; the trial is made on a
        // private copy and drops it.
        cDevKL790s trial;
        bool takesIdentity = false;
        if (!useTreeUnlessReading(*gDevice, [&trial, &takesIdentity](eControllerStage stage) {
                trial.copyFrom(*gDevice);
                takesIdentity = stage == eControllerStage::kNone;
            }))
            return false;
        const sSettingsLoad tried = parseSettingsText(opened.text, trial, takesIdentity);
        if (tried.refusal != eSettingsRefusal::kNone) {
            tell(refusalText(tried));
            return false;
        }
        if (ConfirmForm == nullptr || !ConfirmForm->ask(unsealedQuestion())) return false;
    }
    // Where the controller stands is decided in the hold of the edit: the device daemon lays the
    // tree out for a controller it identified, and loads what its configuration read reads, only
    // under the tree's lock; the question and the parse take time in which it may begin either.
    // Without a controller the tree takes the file's firmware and identity too; while the
    // configuration is read nothing is loaded, as the read would load its remaining parts over the
    // file.
    bool isConnected = false;
    cDevKL790s staging;
    sSettingsLoad load;
    unsigned char id = 0, hardwareVer = 0, emulation = 0;
    const bool isHeld = useTreeUnlessReading(*gDevice, [&](eControllerStage stage) {
        isConnected = stage != eControllerStage::kNone;
        staging.copyFrom(*gDevice);
        load = parseSettingsText(opened.text, staging, !isConnected);
        if (load.refusal != eSettingsRefusal::kNone) return;
        const cTreeEdit change(*gDevice);
        if (!isConnected) gDevice->setVersion(load.softwareVer);
        copyLoadedSettings(staging, *gDevice, load.leaves);
        // The file's settings replace whatever a read cut short left; the windows show them below.
        if (!isConnected) gDevice->markSettingsReplaced();
        id = *gDevice->controller.id.value();
        hardwareVer = *gDevice->controller.hardwareVer.value();
        emulation = *gDevice->config.engine.sensorEmulation.value();
    });
    if (!isHeld) return false;
    if (load.refusal != eSettingsRefusal::kNone) {
        tell(refusalText(load));
        return false;
    }
    if (!isConnected && gCapabilities != nullptr)
        gCapabilities->update(load.softwareVer, id, load.softwareVer < kEmulationCapabilityVersion ? 0 : emulation,
                              hardwareVer);
    if (ConfigForm != nullptr) {
        ConfigForm->updateForm();
        ConfigForm->RailTypeCBChange(ConfigForm->RailTypeCB);
    }
    if (CalibForm != nullptr) CalibForm->updateForm();
    return true;
}

void TDataExForm::SaveBtnClick()
{
    if (gDevice == nullptr || gIniFile == nullptr || ChooseFileForm == nullptr) return;
    if (!settingsKey()) {
        tell(settingsKeyProblem());
        return;
    }
    if (!storeFieldsInTree()) return;
    const std::optional<QString> path = ChooseFileForm->execute(eFileChoice::save, kSettingsExtension);
    if (!path) return;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A connection may begin while the fitter chooses: the image is refused with a tree half read.
    try {
        if (!useSettingsUnlessReading(*gDevice, [this, &buffer](eControllerStage) { writeSettings(buffer); })) return;
    } catch (const std::runtime_error& error) {
        tell(QString::fromStdString(error.what()));
        return;
    }
    const QByteArray& bytes = buffer.data();
    if (const std::error_code error = replaceFile(path->toStdString(), std::string_view(bytes.constData(), bytes.size())))
        tell(translate("The file %1 could not be written: %2").arg(fileName(*path), QString::fromStdString(error.message())));
}

void TDataExForm::LoadBtnClick()
{
    if (gDevice == nullptr || gIniFile == nullptr || ChooseFileForm == nullptr) return;
    if (!settingsKey()) {
        tell(settingsKeyProblem());
        return;
    }
    if (isRefusedWhileReading(*gDevice)) return;
    const std::optional<std::string> bytes = readChosenFile(kSettingsExtension, readWholeFile, kMaxSettingsFileBytes);
    if (!bytes) return;
    if (readSettings({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()})) updateForm();
}

void TDataExForm::importCaptureHeader()
{
    if (gDevice == nullptr || gIniFile == nullptr || ChooseFileForm == nullptr || isRefusedWhileReading(*gDevice)) return;
    const std::optional<std::string> start =
        readChosenFile(kCaptureExtension, readFileStart, kMaxCaptureHeaderBytes + 1);
    if (!start) return;
    const auto image = decodeCaptureHeader(*start);
    if (!image || image->empty()) {
        tell(notOursText());
        return;
    }
    if (readSettings(*image)) updateForm();
}

// ---- the controller's password and the flashing program ----

void TDataExForm::SetPasswdBtnClick()
{
    if (gDevice == nullptr || gIniFile == nullptr) return;
    if (!entryDevDaemonAccess().isReady()) {
        tell(translate("No connection to the ECU"));
        return;
    }
    if (SetPasswdForm == nullptr || !SetPasswdForm->execute()) return;
    // A reconnection while the fitter typed may have begun a read, which would load the store
    // command over.
    if (!editTreeUnlessReading(*gDevice, [] { storeSettingsInController(*gDevice, SetPasswdForm->password()); })) return;
    if (SetPasswdProgressForm != nullptr && !SetPasswdProgressForm->execute(*gDevice))
        tell(translate("The ECU did not take the settings."));
}

void TDataExForm::FlashBtnClick()
{
    if (gDevice == nullptr || gIniFile == nullptr || gFlasherRunning || flasher->isRunning()) return;
    const QString port = OptionsForm != nullptr ? QString::fromStdString(OptionsForm->ecuPortText()) : QString();
    if (port.isEmpty()) {
        tell(translate("The ECU's port is not known yet: connect to the ECU first."));
        return;
    }
    QStringList arguments = QProcess::splitCommand(QString::fromStdString(readFlasherCommand(*gIniFile)));
    if (arguments.isEmpty()) {
        tell(translate("No flashing program is set (FlasherCommand)."));
        return;
    }
    const QString program = arguments.takeFirst();
    arguments.append(port);
    entryDevDaemonAccess().stopAndDelete();
    stopAndFree(gObdDaemon);
    if (flasher->start(program, arguments, [this] { onFlasherEnded(); })) {
        gFlasherRunning = true;
        return;
    }
    restartWorkers();
    tell(program + QStringLiteral(": ") + translate("The flashing program could not be started"));
}

void TDataExForm::onFlasherEnded()
{
    gFlasherRunning = false;
    restartWorkers();
}

void TDataExForm::restartWorkers()
{
    if (ConfigForm == nullptr) return;
    ConfigForm->EcuIFaceCBChange(ConfigForm->EcuIFaceCB);
    ConfigForm->ObdIFaceCBChange(ConfigForm->ObdIFaceCB);
}

// ---- keys and buttons ----

void TDataExForm::ExitBtnClick()
{
    close();
}

void TDataExForm::closeAndShow(mainwindow::eScreen screen)
{
    ExitBtnClick();
    mainwindow::showScreen(screen);
}

// F2 to F6 close the window and show their screen; only F4 is kept from the focused control.
// Modifiers are not looked at, but for Shift+F7.
bool TDataExForm::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2: closeAndShow(mainwindow::eScreen::kConfig); return false;
    case Qt::Key_F3: closeAndShow(mainwindow::eScreen::kCalib); return false;
    case Qt::Key_F4: closeAndShow(mainwindow::eScreen::kDisplay); return true;
    case Qt::Key_F5: closeAndShow(mainwindow::eScreen::kDataEx); return false;
    case Qt::Key_F6: closeAndShow(mainwindow::eScreen::kDiagnostics); return false;
    case Qt::Key_F7:
        if (event->modifiers() & Qt::ShiftModifier) importCaptureHeader();
        else LoadBtnClick();
        return false;
    case Qt::Key_F8: SaveBtnClick(); return false;
    default: return false;
    }
}

}  // namespace fulmora
