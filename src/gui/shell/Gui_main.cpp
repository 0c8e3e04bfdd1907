#include "gui/shell/Gui_main.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>

#include "app/App_app.h"
#include "app/App_globals.h"
#include "app/App_kl790s.h"
#include "app/App_settings.h"
#include "app/App_wiring.h"
#include "calib/Calib_sensor_tables.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib.h"
#include "gui/config/Gui_config.h"
#include "gui/datatransfer/Gui_data_ex.h"
#include "gui/diagnostics/Gui_diagnostics.h"
#include "gui/display/Gui_display.h"
#include "gui/kit/Gui_confirm.h"
#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_dev_access.h"
#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_links.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_read_file.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_shell_look.h"
#include "gui/kit/Gui_timer.h"
#include "gui/shell/Gui_get_passwd.h"
#include "gui/shell/Gui_options.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_daemon.h"
#include "platform/Pf_ini_file.h"
#include "runtime/Bs_result.h"
#include "runtime/Ipc_simple_signal.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

TMainForm* MainForm = nullptr;

using namespace layout;

namespace {

constexpr int kMaxConnectingDots = 9;
constexpr int kPercentStep = 10;
constexpr int kPercentFull = 100;
constexpr std::uint32_t kReleaseVersionFloor = 1000000;
constexpr const char* kMarkerFolder = "locale";
constexpr const char* kMakerSite = "http://www.fulmora.example";

constexpr const char* kConnecting = designText("Connecting to ECU");
constexpr const char* kUnavailable = designText("unavailable");

void setBold(QWidget* widget, int pixelSize = 0)
{
    QFont font = widget->font();
    font.setBold(true);
    if (pixelSize > 0) font.setPixelSize(pixelSize);
    widget->setFont(font);
}

}  // namespace

// ---- the panel's texts ----

sEcuVersion formatEcuVersion(std::uint32_t softwareVer)
{
    const std::uint32_t shown = softwareVer > kReleaseVersionFloor ? softwareVer / 100 : softwareVer;
    QString digits = QString::number(shown);
    const qsizetype lastPoint = std::max<qsizetype>(digits.size() - 2, 0);
    const qsizetype firstPoint = std::max<qsizetype>(lastPoint - 2, 0);
    digits.insert(lastPoint, QLatin1Char('.'));
    digits.insert(firstPoint, QLatin1Char('.'));
    sEcuVersion version{digits, softwareVer > kReleaseVersionFloor && softwareVer % 100 != 0};
    if (version.isReleaseCandidate) version.text += QStringLiteral("rc") + QString::number(softwareVer % 100);
    return version;
}

QString ecuModelLabel(int typeCode, unsigned channelCount, bool isPlus)
{
    QString label = QStringLiteral("KL%1%2%3S").arg(typeCode).arg(0).arg(channelCount);
    if (isPlus) label += QStringLiteral(" Plus");
    return label;
}

QString ecuDateText(const unsigned char (&dateTime)[22])
{
    const auto end = std::find(std::begin(dateTime), std::end(dateTime), 0);
    return QString::fromLatin1(reinterpret_cast<const char*>(dateTime), end - std::begin(dateTime));
}

QString obdProtocolName(std::intptr_t value)
{
    static const char* const kNames[] = {"CAN 1", "CAN 2", "CAN 3", "CAN 4", "ISO", "KW2", "VPW", "PWM"};
    const auto index = static_cast<std::int8_t>(value & 0xFF);
    if (index < 0 || index >= std::int8_t(std::size(kNames))) return {};
    return QString::fromLatin1(kNames[index]);
}

QString portDeviceName(const QString& port)
{
    const QLatin1String devices("/dev/");
    return port.startsWith(devices) ? port.mid(devices.size()) : port;
}

QString connectingText(const QString& base, const QString& port, int dots)
{
    QString text = base;
    if (!port.isEmpty()) text += QStringLiteral(" (") + port + QLatin1Char(')');
    return text + QString(dots, QLatin1Char('.'));
}

// ---- the window ----

TMainForm::TMainForm(QWidget* parent, cDevDaemonAccess* devDaemon, sLanguageServices services)
    : QWidget(parent), devDaemon(devDaemon != nullptr ? devDaemon : &programDevDaemonAccess()),
      services(std::move(services))
{
    const sLanguageServices defaults = programLanguageServices();
    if (!this->services.loadVendorLibrary) this->services.loadVendorLibrary = defaults.loadVendorLibrary;
    if (!this->services.loadDtcTable) this->services.loadDtcTable = defaults.loadDtcTable;
    if (!this->services.stopObdWorker) this->services.stopObdWorker = defaults.stopObdWorker;

    setObjectName(QStringLiteral("MainForm"));
    buildLayout();
    CheatTM = new cTimer(this, kCheatIntervalMs, false);
    CheatTM->setObjectName(QStringLiteral("CheatTM"));
    CheatTM->setOnTimer([this] { CheatTMTimer(); });
    BringToFrontTM = new cTimer(this, kBringToFrontIntervalMs, true);
    BringToFrontTM->setObjectName(QStringLiteral("BringToFrontTM"));
    BringToFrontTM->setOnTimer([this] { BringToFrontTMTimer(); });
    keyPreview = new cKeyPreview(this, [this](QKeyEvent* event) { return FormKeyDown(event); });
    runGuarded([this] { FormCreate(); });
}

TMainForm::~TMainForm()
{
    if (MainForm == this) MainForm = nullptr;
}

cShadowButton* TMainForm::makeButton(QWidget* parent, const char* name, const char* text, const QRect& place)
{
    cShadowButton* button = makeShadowButton(parent, name, text, place);
    setBold(button);
    shadowButtons.push_back(button);
    return button;
}

void TMainForm::buildLayout()
{
    styleScreenForm(this);
    QPalette navy = palette();
    navy.setColor(QPalette::WindowText, Qt::white);
    setPalette(navy);
    setMouseTracking(true);

    Logo = makeLabel(this, "Logo", {}, {16, 16, 200, 90});
    Logo->setCursor(Qt::PointingHandCursor);
    VersionLL = makeLabel(this, "VersionLL", QStringLiteral("FULMORA"), {300, 20, 420, 50});
    VersionLL->setAlignment(Qt::AlignCenter);
    setBold(VersionLL, 36);
    setTextColour(VersionLL, kLime);
    QLabel* subtitle = makeLabel(this, "Label3", designText("Gas injection  \r\ncalibration system"), {300, 70, 420, 50});
    subtitle->setAlignment(Qt::AlignCenter);
    setBold(subtitle);
    setTextColour(subtitle, kLime);
    QLabel* memo = makeLabel(this, "Memo1", QStringLiteral("Fulmora\nService and support"), {740, 20, 220, 60});
    memo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    WebLinkLL = makeLink(this, "WebLinkLL", "www.fulmora.example", {740, 84, 260, 20});
    MailToOfficeLL = makeLink(this, "MailToOfficeLL", "office@fulmora.example", {740, 106, 260, 20});
    MailToServiceLL = makeLink(this, "MailToServiceLL", "service@fulmora.example", {740, 128, 260, 20});

    ExitBtn = makeButton(this, "ExitBtn", " X ", {970, 8, 46, 40});
    VrShadowButton1 = makeButton(this, "VrShadowButton1", designText("   F1  ScanTool"), {40, 200, 300, 90});
    VrShadowButton1->setEnabled(false);
    ConfigBtn = makeButton(this, "ConfigBtn", designText("   F2  Configuration"), {362, 200, 300, 90});
    CalibBtn = makeButton(this, "CalibBtn", designText("   F3  Calibration"), {684, 200, 300, 90});
    DisplayBtn = makeButton(this, "DisplayBtn", designText("   F4  Visualization"), {40, 320, 300, 90});
    DataExBtn = makeButton(this, "DataExBtn", designText("   F5  Data transfer"), {362, 320, 300, 90});
    DiagnBtn = makeButton(this, "DiagnBtn", designText("   F6  Diagnostics"), {684, 320, 300, 90});

    makeLabel(this, "Label4", designText("Language:"), {40, 560, 260, 24});
    LangCB = new QComboBox(this);
    LangCB->setObjectName(QStringLiteral("LangCB"));
    LangCB->setGeometry(40, 590, 260, 40);
    setBold(LangCB, 27);

    StatsSH = new QFrame(this);
    StatsSH->setObjectName(QStringLiteral("StatsSH"));
    StatsSH->setGeometry(330, 540, 330, 200);
    StatsSH->setAutoFillBackground(true);
    StatsSH->setPalette(navy);
    makeLabel(StatsSH, "Label2", designText("F7 Capture to file"), {10, 10, 310, 24});
    PhaseLL = makeLabel(StatsSH, "PhaseLL", designText("Phase: 0"), {10, 44, 150, 24});
    DurationLL = makeLabel(StatsSH, "DurationLL", QStringLiteral("00:00:00"), {170, 44, 150, 24});
    DurationLL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnCapture = makeButton(StatsSH, "btnCapture", designText("Capture"), {10, 120, 145, 60});
    btnStop = makeButton(StatsSH, "btnStop", designText("Stop"), {175, 120, 145, 60});

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(684, 540, 320, 200);
    panel->setAutoFillBackground(true);
    QPalette black = navy;
    black.setColor(QPalette::Window, Qt::black);
    panel->setPalette(black);
    buildStatusPanel(panel);

    // Never on screen: ConnectBtn's own visible flag decides whether F12 connects.
    panUnused = new QWidget(this);
    panUnused->setObjectName(QStringLiteral("panUnused"));
    panUnused->hide();
    ConnectBtn = makeButton(panUnused, "ConnectBtn", designText("   F12  Connect"), {0, 0, 300, 90});
    ConnectBtn->hide();
    HelpDescLL = makeLabel(panUnused, "HelpDescLL", designText("F1 - Help"), {0, 100, 200, 24});

    connect(ExitBtn, &QPushButton::clicked, this, &TMainForm::ExitBtnClick);
    connect(ConfigBtn, &QPushButton::clicked, this, &TMainForm::ConfigBtnClick);
    connect(CalibBtn, &QPushButton::clicked, this, &TMainForm::CalibBtnClick);
    connect(DisplayBtn, &QPushButton::clicked, this, &TMainForm::DisplayBtnClick);
    connect(DataExBtn, &QPushButton::clicked, this, &TMainForm::DataExBtnClick);
    connect(DiagnBtn, &QPushButton::clicked, this, &TMainForm::DiagnBtnClick);
    connect(btnCapture, &QPushButton::clicked, this, &TMainForm::btnCaptureClick);
    connect(btnStop, &QPushButton::clicked, this, &TMainForm::btnStopClick);
    connect(ConnectBtn, &QPushButton::clicked, this, &TMainForm::ConnectBtnClick);
    connect(LangCB, &QComboBox::activated, this, [this] { LangCBChange(); });
    new cHoverFilter(this, [this](QObject* over) { hoverOver(over); },
                     [this](QObject* released) { linkReleased(released); });
}

void TMainForm::buildStatusPanel(QWidget* panel)
{
    constexpr int kLeft = 10, kRight = 160, kWidth = 150, kRow = 22;
    auto pair = [&](const char* descName, const char* desc, const char* valueName, const char* value, int row,
                    QLabel*& descLabel, QLabel*& valueLabel) {
        descLabel = makeLabel(panel, descName, QString::fromUtf8(desc), {kLeft, 8 + row * kRow, kWidth, kRow});
        valueLabel = makeLabel(panel, valueName, QString::fromUtf8(value), {kRight, 8 + row * kRow, kWidth, kRow});
        valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    pair("SoftVersionDescLL", designText("Software version:"), "BuildLL", "build 0.0.0.0", 0, SoftVersionDescLL, BuildLL);
    pair("EcuVersionDescLL", designText("ECU version:"), "EcuVersionLL", "0", 1, EcuVersionDescLL, EcuVersionLL);
    pair("EcuDateDescLL", designText("Date:"), "EcuDateLL", "0", 2, EcuDateDescLL, EcuDateLL);
    pair("EcuTypeDescLL", designText("ECU type:"), "EcuTypeLL", "?", 3, EcuTypeDescLL, EcuTypeLL);
    pair("EcuSerialNoDescLL", designText("Serial number:"), "EcuSerialNoLL", "0", 4, EcuSerialNoDescLL, EcuSerialNoLL);
    // The status line takes the serial number's place, which shows only while it is hidden.
    StatusLL = makeLabel(panel, "StatusLL", designText(kConnecting), {kLeft, 8 + 4 * kRow, 2 * kWidth, kRow});
    pair("ConnStatusDescLL", designText("ECU Status:"), "ConnStatusLL", designText("connected"), 5, ConnStatusDescLL,
         ConnStatusLL);
    pair("ObdStatusDescLL", designText("OBD Status:"), "ObdStatusLL", designText(kUnavailable), 6, ObdStatusDescLL,
         ObdStatusLL);
    for (QLabel* bold : {StatusLL, ConnStatusDescLL, ConnStatusLL, ObdStatusDescLL, ObdStatusLL}) setBold(bold);
    hideIdentification();
}

void TMainForm::hideIdentification()
{
    for (QLabel* label : {EcuVersionDescLL, EcuVersionLL, EcuDateDescLL, EcuDateLL, EcuTypeDescLL, EcuTypeLL,
                          EcuSerialNoDescLL, EcuSerialNoLL, ConnStatusDescLL, ConnStatusLL})
        label->hide();
}

// ---- creation and languages ----

void TMainForm::FormCreate()
{
    gFormsCreated = false;
    VersionLL->setText(QStringLiteral("FULMORA v. ") + QString::fromStdString(versionText(false)));
    BuildLL->setText(QStringLiteral("build: ") + QString::fromStdString(versionText(true)));
    translateComponent(this);
    rescaleFullScreen(this);
    HelpDescLL->setVisible(hasHelpFile());
    loadSensorTables();
    // Read before the list is built: naming the languages switches the translation layer to each.
    const std::string current = defaultLanguageCode(currentLanguage().toStdString());
    buildLanguages();
    selectStoredLanguage(current);
    LangCBChange();
}

// A malformed or oversized table file is reported, and the tables after it keep their built-in
// curves; the rest of the creation still runs, so one bad data file does not cost the program its
// languages and OBD adapter library for the whole run.
void TMainForm::loadSensorTables()
{
    try {
        fulmora::loadSensorTables(gSensorTables, std::filesystem::current_path());
    } catch (const cSensorTableError& error) {
        showErrorBox(error.isTooLarge() ? fileRefusalText(QString::fromStdString(error.fileName()),
                                                          eFileRefusal::kTooLarge, kMaxSensorTableBytes)
                                        : QString::fromStdString(error.what()));
    }
}

// The names come from each catalogue's own "language-name" message, so each language is switched
// to once; the translation layer stays on the last one probed until the start-up applies the
// chosen language.
void TMainForm::buildLanguages()
{
    languages = buildLanguageList(fulmora::languageList(QStringLiteral("default")), QString::fromLatin1(kMarkerFolder));
    LangCB->clear();
    for (sLanguage& language : languages) {
        if (language.name.empty()) {
            useLanguage(QString::fromStdString(language.code));
            language.name = translateInDomain(QString(), kLanguageNameMessage).toStdString();
        }
        const QString name = QString::fromStdString(language.name);
        int at = 0;
        while (at < LangCB->count() && QString::compare(LangCB->itemText(at), name, Qt::CaseInsensitive) <= 0) ++at;
        LangCB->insertItem(at, name);
    }
}

void TMainForm::selectStoredLanguage(const std::string& current)
{
    const QSignalBlocker blocker(LangCB);
    const std::string wanted = gIniFile != nullptr ? readLanguage(*gIniFile, current) : current;
    int index = -1;
    if (const std::optional<QString> name = nameForLanguage(languages, wanted)) index = LangCB->findText(*name);
    if (index < 0) index = LangCB->findText(QString::fromLatin1(kEnglishName));
    if (index < 0 && LangCB->count() > 0) index = 0;
    LangCB->setCurrentIndex(index);

    const std::string library = gIniFile != nullptr ? readLanguage(*gIniFile, current) : current;
    loadInFallbackOrder(services.loadVendorLibrary, library);

    if (LangCB->currentIndex() < 0) {
        const int found = LangCB->findText(QString::fromStdString(current));
        LangCB->setCurrentIndex(found >= 0 ? found : 0);
    }
}

void TMainForm::LangCBChange()
{
    if (languages.empty() || !gFormsCreated) return;
    const QString name = LangCB->currentText();
    const auto chosen = std::find_if(languages.begin(), languages.end(),
                                     [&](const sLanguage& language) { return QString::fromStdString(language.name) == name; });
    if (chosen == languages.end()) return;
    const std::string code = chosen->code;
    retranslateWindows(code);
    if (devDaemon->current() != nullptr && devDaemon->isReady()) onEcuConnected();
    switchOuterLanguage(code, services);
}

// ---- the status panel ----

void TMainForm::onDeviceMessage(int code, std::intptr_t value)
{
    switch (code) {
    case dmFinished:
        if (ConfigForm == nullptr || !ConfigForm->ReconnectTM->enabled()) showEcuPortError(int(value));
        break;
    case ddConnecting: showConnecting(); break;
    case ddIdentified:
        if (value == kErrPassword) askPassword();
        break;
    case ddConfigReading:
        loadPercent = 0;
        CheatTM->setEnabled(true);
        break;
    case ddConfigRead:
        if (value == 0) {
            CheatTM->setEnabled(false);
            onEcuConnected();
        }
        break;
    default: break;
    }
}

void TMainForm::onVisMessage(int) {}

void TMainForm::onObdMessage(int code, std::intptr_t value)
{
    const QString port = ConfigForm != nullptr ? QString::fromStdString(ConfigForm->obdPortName()) : QString();
    switch (code) {
    case dmStarted:
    case dmFinished:
    case odDisconnected: setTranslatedText(ObdStatusLL, "disconnected"); break;
    case odConnecting: setTranslatedText(ObdStatusLL, "connecting... "); break;
    case odConnected: {
        // The worker may have been stopped and deleted after it posted this.
        const QString protocol = gObdDaemon != nullptr ? QString::fromStdString(gObdDaemon->protocolName()) : QString();
        setTranslatedText(ObdStatusLL, "connected",
                          QStringLiteral(" (") + protocol + QStringLiteral(", ") + port + QLatin1Char(')'));
        break;
    }
    case odProtocol: setTranslatedText(ObdStatusLL, "connecting... ", obdProtocolName(value)); break;
    case odAdapterDetect:
        setTranslatedText(ObdStatusLL, "detecting", QStringLiteral(" (") + port + QStringLiteral(")..."));
        break;
    default: break;
    }
}

void TMainForm::showConnecting()
{
    hideIdentification();
    CheatTM->setEnabled(false);
    const QString port = OptionsForm != nullptr ? QString::fromStdString(OptionsForm->ecuPortText()) : QString();
    dotCount = (dotCount + 1) % kMaxConnectingDots;
    setTranslatedText(StatusLL, kConnecting, connectingText(QString(), port, dotCount));
    StatusLL->show();
}

void TMainForm::showEcuPortError(const int& result)
{
    hideIdentification();
    CheatTM->setEnabled(false);
    if (isPortError(result)) {
        setTranslatedText(StatusLL, "COM port error");
        StatusLL->show();
    } else {
        StatusLL->clear();
    }
}

void TMainForm::showObdPortError(const int& result)
{
    if (isPortError(result)) setTranslatedText(ObdStatusLL, "COM port error");
    else ObdStatusLL->clear();
    ObdStatusLL->show();
}

// A queued tick of a timer disabled meanwhile does nothing; at 100 % the line stays as it is.
void TMainForm::CheatTMTimer()
{
    if (!CheatTM->enabled()) return;
    if (loadPercent >= kPercentFull) {
        CheatTM->setEnabled(false);
        return;
    }
    loadPercent += kPercentStep;
    setTranslatedText(StatusLL, "Loading data...", QLatin1Char(' ') + QString::number(loadPercent) + QLatin1Char('%'));
}

// The prompt runs a modal loop inside this handler: meanwhile the connection manager may replace
// the daemon that asked. A cancel stops only the daemon that asked, never a newer one.
void TMainForm::askPassword()
{
    if (GetPasswdForm == nullptr) return;
    const void* asking = devDaemon->current();
    show();
    raise();
    activateWindow();
    if (GetPasswdForm->execute()) {
        ConnectBtn->hide();
        if (devDaemon->current() != nullptr) devDaemon->supplyPassword(GetPasswdForm->password());
        return;
    }
    setTranslatedText(StatusLL, "Press 'Connect' and enter password");
    ConnectBtn->setVisible(true);
    if (devDaemon->current() != nullptr && devDaemon->current() == asking) devDaemon->stopAndDelete();
}

void TMainForm::onEcuConnected()
{
    cDevKL790s snapshot;
    if (gDevice != nullptr) {
        cTreeLock lock(*gDevice);
        snapshot.copyFrom(*gDevice);
        // The windows are refreshed below from the tree as it stands in this hold, in one go on this
        // thread: no fitter's key reaches a window in between (the injector picture that the
        // configuration window's refresh may show is modal). So a read that had ended whole counts
        // as shown from here, and the stores the refresh makes (a rail the firmware lacks replaced,
        // pdMax following the turbo flag) reach the controller at the connection, as its repairs.
        // The notification may come after a newer read has begun, or after the link dropped: the
        // read's own end decides.
        gDevice->markReadShown();
    }
    const cController& controller = snapshot.controller;
    const std::uint32_t softwareVer = *controller.softwareVer.value();
    const sEcuVersion version = formatEcuVersion(softwareVer);
    const QString hardware = QString::number(*controller.hardwareVer.value());
    const QString bootloader = QString::number(*controller.bootloaderVer.value());

    if (softwareVer != 0) {
        const QString model =
            gCapabilities != nullptr
                ? ecuModelLabel(gCapabilities->typeCode(), gCapabilities->channelCount(), gCapabilities->isPlus())
                : ecuModelLabel(0, 0, false);
        const std::uint32_t colour = version.isReleaseCandidate ? kRed : kWhite;
        if (version.isReleaseCandidate) setTranslatedText(EcuTypeLL, "experimental", QLatin1Char(' ') + model);
        else EcuTypeLL->setText(model);
        setTextColour(EcuVersionLL, colour);
        setTextColour(EcuTypeLL, colour);
        EcuVersionLL->setText(hardware + QLatin1Char('/') + version.text + QLatin1Char('/') + bootloader);
        if (OptionsForm != nullptr) OptionsForm->VEcuLL->setText(EcuVersionLL->text());
        // Shown as the controller's signed number, as the fitter knows it from the service tools.
        EcuSerialNoLL->setText(QString::number(static_cast<std::int32_t>(*controller.serialNo.value())));
        EcuDateLL->setText(ecuDateText(*controller.dateTime.value()));
        for (QLabel* label : {EcuVersionDescLL, EcuVersionLL, EcuDateDescLL, EcuDateLL, EcuSerialNoLL, EcuSerialNoDescLL})
            label->show();
    } else {
        setTextColour(EcuTypeLL, kRed);
        setTranslatedText(EcuTypeLL, "ECU not recognized!\nPlease reprogramme ECU!");
    }
    EcuTypeDescLL->show();
    EcuTypeLL->show();
    StatusLL->hide();
    ConnStatusDescLL->show();
    const QString port = OptionsForm != nullptr ? QString::fromStdString(OptionsForm->ecuPortText()) : QString();
    if (!port.isEmpty()) {
        setTranslatedText(ConnStatusLL, "connected", QStringLiteral(" (") + portDeviceName(port) + QLatin1Char(')'));
        ConnStatusLL->setToolTip(port);
    }
    ConnStatusLL->show();

    if (OptionsForm != nullptr) OptionsForm->FormShow();
    if (ConfigForm != nullptr) ConfigForm->updateForm();
    if (CalibForm != nullptr) CalibForm->updateForm();
    if (DisplayForm != nullptr) DisplayForm->updateForm();
    if (DiagForm != nullptr) DiagForm->updateForm();
    if (DataExForm != nullptr) DataExForm->updateForm();
    // From now on the daemon serves edits and live values of every priority.
    if (devDaemon->current() != nullptr) {
        devDaemon->setWriteThreshold(kWindowRequest);
        devDaemon->setReadThreshold(kWindowRequest);
    }
    ConnectBtn->hide();
}

// ---- keys, buttons and links ----

void TMainForm::ConfigBtnClick()
{
    mainwindow::raiseScreen(mainwindow::eScreen::kConfig);
}

void TMainForm::CalibBtnClick()
{
    mainwindow::raiseScreen(mainwindow::eScreen::kCalib);
}

void TMainForm::DisplayBtnClick()
{
    mainwindow::raiseScreen(mainwindow::eScreen::kDisplay);
}

void TMainForm::DataExBtnClick()
{
    mainwindow::raiseScreen(mainwindow::eScreen::kDataEx);
}

void TMainForm::DiagnBtnClick()
{
    mainwindow::raiseScreen(mainwindow::eScreen::kDiagnostics);
}

void TMainForm::ExitBtnClick()
{
    if (ConfirmForm != nullptr && ConfirmForm->ask(translate("Do you really want to\nquit program?"))) close();
}

void TMainForm::ConnectBtnClick()
{
    ConnectBtn->hide();
    if (ConfigForm != nullptr) ConfigForm->EcuIFaceCBChange(ConfigForm->EcuIFaceCB);
}

void TMainForm::btnCaptureClick()
{
    if (DisplayForm != nullptr) DisplayForm->btnCaptureClick(nullptr);
}

void TMainForm::btnStopClick()
{
    if (DisplayForm != nullptr) DisplayForm->btnStopClick(nullptr);
}

void TMainForm::LogoClick()
{
    openLink(QString::fromLatin1(kMakerSite));
}

void TMainForm::WebLinkLLClick()
{
    openLink(QStringLiteral("http://") + WebLinkLL->text());
}

void TMainForm::MailToOfficeLLClick()
{
    openLink(QStringLiteral("mailto:") + MailToOfficeLL->text());
}

void TMainForm::MailToServiceLLClick()
{
    openLink(QStringLiteral("mailto:") + MailToServiceLL->text());
}

// A second start of the program nudges this one; the nudge is taken and nothing else changes.
void TMainForm::BringToFrontTMTimer()
{
    if (gApp != nullptr) gApp->wasSignalled();
}

// Only F4 is eaten (a focused list box would open its drop-down on it); the other keys go on to the
// focused control after their action. F1 has no help viewer to open.
bool TMainForm::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: ExitBtnClick(); return false;
    case Qt::Key_F2: ConfigBtnClick(); return false;
    case Qt::Key_F3: CalibBtnClick(); return false;
    case Qt::Key_F4: DisplayBtnClick(); return true;
    case Qt::Key_F5: DataExBtnClick(); return false;
    case Qt::Key_F6: DiagnBtnClick(); return false;
    case Qt::Key_F12:
        if (!ConnectBtn->isHidden() && ConnectBtn->isEnabled()) ConnectBtnClick();
        return false;
    default: return false;
    }
}

// The screen buttons, " X " and the ScanTool button light up under the pointer; the background,
// the labels, the logo and the status panel put every button back to black. The capture buttons,
// the Connect button and the language box change nothing.
void TMainForm::hoverOver(QObject* watched)
{
    const std::initializer_list<QObject*> hovering{ExitBtn, VrShadowButton1, ConfigBtn, CalibBtn,
                                                   DisplayBtn, DataExBtn, DiagnBtn};
    const bool overHovering = std::find(hovering.begin(), hovering.end(), watched) != hovering.end();
    const bool overBackground = watched == this || qobject_cast<QLabel*>(watched) != nullptr
                                || watched->objectName() == QLatin1String("Panel1");
    if (!overHovering && !overBackground) return;
    for (cShadowButton* button : shadowButtons) button->setHovered(button == watched);
}

void TMainForm::linkReleased(QObject* link)
{
    if (link == Logo) LogoClick();
    else if (link == WebLinkLL) WebLinkLLClick();
    else if (link == MailToOfficeLL) MailToOfficeLLClick();
    else if (link == MailToServiceLL) MailToServiceLLClick();
}

}  // namespace fulmora
