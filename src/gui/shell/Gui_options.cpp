#include "gui/shell/Gui_options.h"

#include <cstdlib>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

#include "app/App_app.h"
#include "app/App_globals.h"
#include "gui/config/Gui_config.h"
#include "gui/kit/Gui_dev_access.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_layout_makers.h"
#include "gui/kit/Gui_links.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_timer.h"
#include "gui/shell/Gui_main_calls.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_amx_module.h"
#include "obd/Obd_bt_port.h"
#include "obd/Obd_elm_daemon.h"
#include "obd/Obd_starter.h"

namespace fulmora {

TOptionsForm* OptionsForm = nullptr;

using namespace layout;

namespace {

constexpr std::uint32_t kVersionFlag = 0x80000000u;
constexpr std::uint32_t kVersionReservedBits = 0x7FFF0000u;
constexpr const char* kUnavailable = designText("unavailable");

// The maker's contact block.
constexpr const char* kWebAddress = "www.fulmora.example";
constexpr const char* kServiceMail = "service@fulmora.example";
constexpr const char* kOfficeMail = "office@fulmora.example";
constexpr const char* kMessengerCall = "skype:fulmora.service?call";

}  // namespace

std::optional<QString> adapterDetectVersion(std::intptr_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    if ((v & kVersionFlag) == 0 || (v & kVersionReservedBits) != 0) return std::nullopt;
    return QStringLiteral("%1.%2").arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

QString adapterInfoText(const QString& versionText, int versionNumber)
{
    const QString digits = QStringLiteral("%1").arg(std::llabs(versionNumber), 6, 10, QLatin1Char('0'));
    return versionText + QLatin1Char('/') + (versionNumber < 0 ? QStringLiteral("-") : QString()) + digits;
}

TOptionsForm::TOptionsForm(QWidget* parent, std::unique_ptr<cBtSerialPort> port, cDevDaemonAccess* devDaemon)
    : QWidget(parent), ApdComPort(std::move(port)),
      devDaemon(devDaemon != nullptr ? devDaemon : &programDevDaemonAccess())
{
    if (!ApdComPort) ApdComPort = std::make_unique<cRfcommBtSerialPort>();
    setObjectName(QStringLiteral("OptionsForm"));
    buildLayout();
    ObdReconnectTM = new cTimer(this, kReconnectMs, false);
    ObdReconnectTM->setObjectName(QStringLiteral("ObdReconnectTM"));
    ObdReconnectTM->setOnTimer([this] { ObdReconnectTMTimer(); });
    keyPreview = new cKeyPreview(this, [this](QKeyEvent* event) { return FormKeyDown(event); });
    FormCreate();
}

TOptionsForm::~TOptionsForm()
{
    if (OptionsForm == this) OptionsForm = nullptr;
}

void TOptionsForm::buildLayout()
{
    resize(1024, 768);
    setAutoFillBackground(true);
    QPalette navy = palette();
    navy.setColor(QPalette::Window, colorFromDesign(0x800000));
    navy.setColor(QPalette::WindowText, Qt::white);
    setPalette(navy);
    setMouseTracking(true);

    QLabel* title = makeLabel(this, "TitleLL", designText("PROGRAM OPTIONS"), {40, 20, 600, 40});
    setPixelFont(title, 30, true);

    makeLabel(this, "InfoLL", designText("Info"), {40, 80, 200, 24});
    makeLabel(this, "ComponentsLL", designText("Components"), {40, 110, 200, 24});
    makeLabel(this, "SoftwareLL", designText("Software:"), {60, 140, 180, 24});
    makeLabel(this, "EcuLL", designText("ECU:"), {60, 170, 180, 24});
    makeLabel(this, "ObdDllLL", designText("OBD Library:"), {60, 200, 180, 24});
    makeLabel(this, "ObdIFaceLL", designText("OBD Interface:"), {60, 230, 180, 24});
    VSoftLL = makeLabel(this, "VSoftLL", designText(kUnavailable), {250, 140, 300, 24});
    VEcuLL = makeLabel(this, "VEcuLL", designText(kUnavailable), {250, 170, 300, 24});
    VObdDllLL = makeLabel(this, "VObdDllLL", designText(kUnavailable), {250, 200, 300, 24});
    VObdIFaceLL = makeLabel(this, "VObdIFaceLL", designText(kUnavailable), {250, 230, 300, 24});

    makeLabel(this, "ConnectViaLL", designText("Connect via:"), {60, 290, 180, 24});
    makeLabel(this, "SpeedLL", designText("Connection speed:"), {60, 320, 180, 24});
    makeLabel(this, "ObdTypeLL", designText("OBD type:"), {60, 350, 180, 24});
    makeLabel(this, "ObdPortLL", designText("OBD port:"), {60, 380, 180, 24});
    makeLabel(this, "ObdModeLL", designText("OBD mode:"), {60, 410, 180, 24});
    makeLabel(this, "ObdLogLL", designText("OBD log:"), {60, 440, 180, 24});
    makeLabel(this, "LanguageLL", designText("Language:"), {60, 470, 180, 24});
    EcuIFaceCB2 = makeList(this, "EcuIFaceCB2", {}, {250, 290, 200, 24});
    BaudrateCB = makeList(this, "BaudrateCB", {}, {250, 320, 200, 24});
    ObdTypeCB = makeList(this, "ObdTypeCB", {}, {250, 350, 200, 24});
    ObdIFaceCB = makeList(this, "ObdIFaceCB", {}, {250, 380, 200, 24});
    ObdModeCB = makeList(this, "ObdModeCB", {designText("normal"), designText("Jaw Marelli")}, {250, 410, 200, 24});
    ObdLogCB = makeList(this, "ObdLogCB", {designText("disabled"), designText("enabled")}, {250, 440, 200, 24});
    LangCB = makeList(this, "LangCB", {}, {250, 470, 200, 24});
    cbObdBaudrate = makeList(this, "cbObdBaudrate", {}, {460, 320, 100, 24});
    cbObdBaudrate->hide();

    auto* address = makeLabel(this, "Memo1", QStringLiteral("Fulmora\nService and support"), {620, 80, 360, 60});
    address->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    WebLinkLL = makeLink(this, "WebLinkLL", kWebAddress, {620, 150, 360, 24});
    MailToServiceLL = makeLink(this, "MailToServiceLL", kServiceMail, {620, 180, 360, 24});
    MailToOfficeLL = makeLink(this, "MailToOfficeLL", kOfficeMail, {620, 210, 360, 24});
    SkypeMeIM = makeShadowButton(this, "SkypeMeIM", QStringLiteral("Skype"), {620, 240, 120, 32});

    ExitBtn = makeShadowButton(this, "ExitBtn", QStringLiteral("X"), {970, 10, 44, 40});
    FlashBtn = makeShadowButton(this, "FlashBtn", designText("ECU Programming"), {620, 600, 240, 48});

    HelpDescLL = makeLabel(this, "HelpDescLL", designText("F1 - Help"), {40, 720, 200, 24});

    connect(ExitBtn, &QPushButton::clicked, this, &TOptionsForm::ExitBtnClick);
    connect(SkypeMeIM, &QPushButton::clicked, this, &TOptionsForm::SkypeMeIMClick);
    // Only the exit button lights up; the programming button keeps its face.
    new cHoverFilter(this, [this](QObject* over) { ExitBtn->setHovered(over == ExitBtn); },
                     [this](QObject* released) { linkReleased(released); });
}

void TOptionsForm::FormCreate()
{
    // The version is the program's own, not a design text: set before translation, so a language
    // change does not turn it back into "unavailable".
    VSoftLL->setText(QString::fromStdString(versionText(true)));
    translateComponent(this);
    rescaleFullScreen(this);
    HelpDescLL->setVisible(hasHelpFile());
    cbObdBaudrate->addItems({QStringLiteral("9600"), QStringLiteral("38400")});
    cbObdBaudrate->setCurrentIndex(1);
}

void TOptionsForm::FormShow()
{
    QString text = QString::fromLatin1(kUnavailable);
    if (gObdModule != nullptr && gObdModule->isLoaded()) text = QString::fromStdString(gObdModule->dllVersion());
    if (text == QLatin1String(kUnavailable)) setTranslatedText(VObdDllLL, kUnavailable);
    else VObdDllLL->setText(text);
}

void TOptionsForm::ExitBtnClick()
{
    hide();
}

void TOptionsForm::onDeviceMessage(int code, std::intptr_t)
{
    if (code == ddConnecting) setTranslatedText(VEcuLL, kUnavailable);
}

void TOptionsForm::onObdMessage(int code, std::intptr_t value)
{
    switch (code) {
    case dmStarted:
    case odDisconnected: setTranslatedText(VObdIFaceLL, kUnavailable); break;
    case dmFinished:
        setTranslatedText(VObdIFaceLL, kUnavailable);
        if (value != 0) restartObd();
        break;
    case odAdapterInfo:
        if (value == 1 && gObdModule != nullptr)
            VObdIFaceLL->setText(adapterInfoText(QString::fromStdString(gObdModule->adapterVersionText()),
                                                 gObdModule->adapterVersion()));
        else
            setTranslatedText(VObdIFaceLL, kUnavailable);
        break;
    case odAdapterDetect:
        if (const std::optional<QString> version = adapterDetectVersion(value)) VObdIFaceLL->setText(*version);
        else setTranslatedText(VObdIFaceLL, kUnavailable);
        break;
    case odGaveUp: restartObd(); break;
    default: break;
    }
}

// Until the controller's configuration is read the OBD start would only wait for it, so the
// restart waits longer. The Bluetooth component is closed so the next start opens it afresh.
void TOptionsForm::restartObd()
{
    if (devDaemon->current() == nullptr || !devDaemon->isReady()) ObdReconnectTM->setInterval(kWaitForControllerMs);
    if (gObdBluetooth.load() && ApdComPort->isOpen()) ApdComPort->close();
    ObdReconnectTM->setEnabled(true);
}

// A Bluetooth port still open means a worker still talks through it: no second start then.
void TOptionsForm::ObdReconnectTMTimer()
{
    ObdReconnectTM->setEnabled(false);
    ObdReconnectTM->setInterval(kReconnectMs);
    gObdBluetooth.store(ConfigForm != nullptr && ConfigForm->ObdTypeCB->currentIndex() == kObdVelmarBluetooth);
    if (!gObdBluetooth.load() || !ApdComPort->isOpen()) {
        if (ConfigForm != nullptr) ConfigForm->ObdIFaceCBChange(nullptr);
    }
}

void TOptionsForm::startReconnectTimer(int intervalMs)
{
    if (intervalMs != cObdStarterHost::kKeepInterval) ObdReconnectTM->setInterval(intervalMs);
    ObdReconnectTM->setEnabled(true);
}

bool TOptionsForm::isBluetoothOpen()
{
    return ApdComPort->isOpen();
}

void TOptionsForm::closeBluetooth()
{
    ApdComPort->close();
}

void TOptionsForm::setBluetoothComNumber(int number)
{
    ApdComPort->setComNumber(number);
}

int TOptionsForm::openBluetooth()
{
    return ApdComPort->open();
}

// The caption has no scheme; the desktop opens only a complete address.
void TOptionsForm::WebLinkLLClick()
{
    const QString caption = WebLinkLL->text();
    openLink(caption.contains(QLatin1String("://")) ? caption : QStringLiteral("http://") + caption);
}

void TOptionsForm::MailToServiceLLClick()
{
    openLink(QStringLiteral("mailto:") + MailToServiceLL->text());
}

void TOptionsForm::MailToOfficeLLClick()
{
    openLink(QStringLiteral("mailto:") + MailToOfficeLL->text());
}

void TOptionsForm::SkypeMeIMClick()
{
    openLink(QString::fromLatin1(kMessengerCall));
}

// Esc, F2 and F3 go on to the focused control after closing the page; F4 is eaten, as a list box
// would open its drop-down on it.
bool TOptionsForm::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: hide(); return false;
    case Qt::Key_F2:
        hide();
        mainwindow::showScreen(mainwindow::eScreen::kConfig);
        return false;
    case Qt::Key_F3:
        hide();
        mainwindow::showScreen(mainwindow::eScreen::kCalib);
        return false;
    case Qt::Key_F4:
        hide();
        mainwindow::showScreen(mainwindow::eScreen::kDisplay);
        return true;
    default: return false;
    }
}

void TOptionsForm::linkReleased(QObject* link)
{
    if (link == WebLinkLL) WebLinkLLClick();
    else if (link == MailToServiceLL) MailToServiceLLClick();
    else if (link == MailToOfficeLL) MailToOfficeLLClick();
}

}  // namespace fulmora
