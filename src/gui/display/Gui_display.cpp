#include "gui/display/Gui_display.h"


#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>
#include <QToolButton>

#include "app/App_globals.h"
#include "app/App_vis_daemon.h"
#include "device/Dev_console.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/display/Gui_display_setup.h"
#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_lambda_chart.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_tree_entry.h"
#include "gui/shell/Gui_main_calls.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Ipc_simple_signal.h"
#include "runtime/Mt_mutex_lock.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

int gPhaseNumber = 0;
TDisplayForm* DisplayForm = nullptr;

namespace {

// Only this feature lets the petrol ECU's values onto the screen.
// Below this firmware the capability object must not see the emulation byte.
constexpr unsigned kEmulationCapabilityVersion = 1200000;

void setTextColour(QLabel* label, std::uint32_t bbggrr)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colorFromDesign(bbggrr));
    label->setPalette(palette);
}

}  // namespace

TDisplayForm::TDisplayForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DisplayForm"));
    buildLayout();
    keyPreview = new cKeyPreview(this, [this](QKeyEvent* event) { return FormKeyDown(event); });
    for (QLabel* label : {labRawGasPress, RawRpmLL, RawRpmSyncLL, RawGasPressLL}) label->installEventFilter(this);
    connect(btnRawGasPressLL, &QPushButton::clicked, this, [this] { RawGasPressLLClick(btnRawGasPressLL); });
    connect(btnRawRailTempLL, &QPushButton::clicked, this, [this] { RawGasPressLLClick(btnRawRailTempLL); });
    connect(ConsoleBtn, &QAbstractButton::clicked, this, [this] { ConsoleBtnClick(ConsoleBtn); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { CalibBtnClick(); });
    connect(ExitBtn, &QPushButton::clicked, this, [this] { ExitBtnClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { DataExBtnClick(); });
    connect(GrapherBtn, &QPushButton::clicked, this, [this] { GrapherBtnClick(GrapherBtn); });
    connectHiddenControls();
}

void TDisplayForm::connectHiddenControls()
{
    connect(ConfigBtn, &QPushButton::clicked, this, [this] { ConfigBtnClick(); });
    connect(CalibBtn, &QPushButton::clicked, this, [this] { CalibBtnClick(); });
    connect(DataExBtn, &QPushButton::clicked, this, [this] { DataExBtnClick(); });
    connect(DiagBtn, &QPushButton::clicked, this, [this] { DiagBtnClick(); });
    connect(btnCapture, &QPushButton::clicked, this, [this] { btnCaptureClick(btnCapture); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(btnStop); });
    connect(btnCheckEmul, &QPushButton::clicked, this, [this] { btnCheckEmulClick(); });
    for (QToolButton* button : VrNavigator1->findChildren<QToolButton*>())
        connect(button, &QToolButton::clicked, this, [this, button] { VrNavigator1ButtonClick(button); });
}

TDisplayForm::~TDisplayForm()
{
    grapherStream.close();
    captureStream.close();
    if (DisplayForm == this) DisplayForm = nullptr;
}

// Reads no tree, no petrol-ECU value and no worker: none exists yet when start-up runs it.
void TDisplayForm::FormCreate()
{
    translateComponent(this);
    rescaleFullScreen(this);
    HelpDescLL->setVisible(hasHelpFile());
    for (cLineMeter* meter : {TpsLM, PressLM, RailTempLM, ReducerTempLM}) {
        meter->setMinimum(0);
        meter->setRegionFrom(0, 0);
    }
    resetDisplay();
    showGrapherButton();
}

// ---- show and close ----

void TDisplayForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window system's own show (after a minimise) is no new showing of the screen.
    if (event->spontaneous()) return;
    updateForm();
    shown = true;
}

// Closing only hides the window; a running capture goes on.
void TDisplayForm::closeEvent(QCloseEvent* event)
{
    shown = false;
    event->accept();
}

void TDisplayForm::ExitBtnClick()
{
    close();
}

void TDisplayForm::closeAndShow(mainwindow::eScreen screen)
{
    ExitBtnClick();
    mainwindow::showScreen(screen);
}

void TDisplayForm::ConfigBtnClick()
{
    closeAndShow(mainwindow::eScreen::kConfig);
}

void TDisplayForm::CalibBtnClick()
{
    closeAndShow(mainwindow::eScreen::kCalib);
}

void TDisplayForm::DataExBtnClick()
{
    closeAndShow(mainwindow::eScreen::kDataEx);
}

void TDisplayForm::DiagBtnClick()
{
    closeAndShow(mainwindow::eScreen::kDiagnostics);
}

// ---- notifications ----

void TDisplayForm::onDeviceMessage(int code, std::intptr_t)
{
    switch (code) {
    case dmFinished:
    case ddConnecting: resetDisplay(); break;
    // Whatever the result: a controller that asks for its password has answered too.
    case ddIdentified: markIdentified(); break;
    default: break;
    }
}

void TDisplayForm::onVisMessage(int code)
{
    if (code == vdTick && visActive && visActive()) refreshLive();
}

void TDisplayForm::onObdMessage(int code, std::intptr_t)
{
    if (isObdLinkDown(code)) {
        showNoObdLink();
        return;
    }
    switch (code) {
    case odConnected:
        if (gCapabilities != nullptr && gCapabilities->hasObdFeature(kObdPetrolValuesFeature))
            ObdSH->setBrushColor(colorFromDesign(kPaleCream));
        break;
    case odShortTermTrim: showTrim(ShTermTrimLL, true); break;
    case odLongTermTrim: showTrim(LnTermTrimLL, false); break;
    default: break;
    }
}

void TDisplayForm::showNoObdLink()
{
    ObdSH->setBrushColor(colorFromDesign(kGray));
    for (QLabel* label : {ShTermTrimLL, LnTermTrimLL, Label6, Label7, Label9}) label->setText(kNoValueText);
}

// The notification's value is not used: the worker stored the trim and its flag before posting.
void TDisplayForm::showTrim(QLabel* label, bool isShortTerm)
{
    bool hasTrim = false;
    float trim = 0;
    if (gPetEcu != nullptr) {
        const cMutexLock lock(gPetEcu->mutex());
        const bool isValid = isShortTerm ? gPetEcu->isShortTermTrimValid() : gPetEcu->isLongTermTrimValid();
        if (isValid && gCapabilities != nullptr && gCapabilities->hasObdFeature(kObdPetrolValuesFeature)) {
            trim = isShortTerm ? gPetEcu->shortTermTrim() : gPetEcu->longTermTrim();
            hasTrim = true;
        }
    }
    label->setText(hasTrim ? formatNumber(trim, 1) + QLatin1Char('%') : kNoValueText);
}

void TDisplayForm::resetDisplay()
{
    RpmLL->setText(QStringLiteral("000"));
    for (QLabel* label : {TpsLL, PetInjLL, GasInjLL, PressLL}) label->setText(formatNumber(0, 2));
    LambdaLL->setText(kNoValueText);
    Lambda2LL->setText(kNoValueText);
    EcuTempLL->setText(QStringLiteral("0"));
    AccuLL->setText(formatNumberPadded(0, 2, 1));
    RailTempLL->setText(kNoTemperatureText);
    ReducerTempLL->setText(kNoTemperatureText);
    ShTermTrimLL->setText(kNoValueText);
    LnTermTrimLL->setText(kNoValueText);
    RpmAM->setPosition(0);
    TpsLM->setValue(0);
    PressLM->setValue(0);
    angmPress->setPosition(0);
    RailTempLM->setValue(0);
    ReducerTempLM->setValue(0);
    angmReducerTemp->setPosition(0);
    for (cShapeWidget* box : {PetInjSH, GasInjSH}) {
        box->setPenColor(colorFromDesign(kRestingInjector.colour));
        box->setPenWidth(kRestingInjector.width);
    }
    setRestColours();
    PreviewSH->setBrushColor(colorFromDesign(kSilver));
    Preview2SH->setBrushColor(colorFromDesign(kSilver));
}

void TDisplayForm::setRestColours()
{
    ConsGasLevSH[0]->setBrushColor(colorFromDesign(kLampRestGreen));
    for (int lamp = 1; lamp < 6; ++lamp) ConsGasLevSH[lamp]->setBrushColor(colorFromDesign(kLampRestRed));
    ConsGasLedSH->setBrushColor(colorFromDesign(kLampRestRed));
    ConsPetLedSH->setBrushColor(colorFromDesign(kLampRestGreen));
}

void TDisplayForm::markIdentified()
{
    PreviewSH->setBrushColor(colorFromDesign(kBlue));
    Preview2SH->setBrushColor(colorFromDesign(kBlue));
}

// ---- console, sensor emulation and keys ----

void TDisplayForm::ConsoleBtnClick(QObject*)
{
    if (gDevice != nullptr) editTreeUnlessReading(*gDevice, [] { pressConsoleButton(*gDevice); });
}

void TDisplayForm::RawGasPressLLClick(QObject* sender)
{
    if (gDevice == nullptr) return;
    const auto mask = static_cast<unsigned char>(tagOf(sender) & 0xFF);
    unsigned char emulation = 0;
    unsigned softwareVer = 0;
    unsigned char id = 0;
    unsigned char hardwareVer = 0;
    const bool isTaken = editTreeUnlessReading(*gDevice, [&] {
        unsigned char& stored = *gDevice->config.engine.sensorEmulation.value();
        stored = (stored & mask) != 0 ? static_cast<unsigned char>(stored & ~mask) : static_cast<unsigned char>(stored | mask);
        gDevice->config.engine.sensorEmulation.setWriteRequest(kWindowRequest);
        emulation = stored;
        softwareVer = *gDevice->controller.softwareVer.value();
        id = *gDevice->controller.id.value();
        hardwareVer = *gDevice->controller.hardwareVer.value();
    });
    if (!isTaken) return;
    const std::pair<QLabel*, unsigned char> rawLabels[] = {
        {RawRpmLL, kEmulRpm}, {RawRpmSyncLL, kEmulRpmSync}, {RawRailTempLL, kEmulRailTemp}, {RawGasPressLL, kEmulGasPress}};
    for (const auto& [label, bit] : rawLabels) colourRawLabel(label, emulation, bit);
    showEmulationCaptions(emulation);
    if (gCapabilities != nullptr)
        gCapabilities->update(softwareVer, id, softwareVer < kEmulationCapabilityVersion ? 0 : emulation, hardwareVer);
}

void TDisplayForm::colourRawLabel(QLabel* label, std::uint8_t emulation, std::uint8_t bit)
{
    setTextColour(label, emulationColour(emulation, bit));
}

void TDisplayForm::showEmulationCaptions(std::uint8_t emulation)
{
    labRawRailTemp->setText(emulationCaption(emulation, kEmulRailTemp));
    labRawGasPress->setText(emulationCaption(emulation, kEmulGasPress));
}

// Esc and F2, F3, F5, F6 go on to the focused control after their action; the space bar and F4
// never reach it (a focused button would be pressed by the space bar). Modifiers are not looked at.
// F1 has no help viewer to open.
bool TDisplayForm::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: ExitBtnClick(); return false;
    case Qt::Key_Space: ++gPhaseNumber; return true;
    case Qt::Key_F2: ConfigBtnClick(); return false;
    case Qt::Key_F3: CalibBtnClick(); return false;
    case Qt::Key_F4: closeAndShow(mainwindow::eScreen::kDisplay); return true;
    case Qt::Key_F5: DataExBtnClick(); return false;
    case Qt::Key_F6: DiagBtnClick(); return false;
    case Qt::Key_F7:
        if (captureStream.isOpen()) btnStopClick(this);
        else btnCaptureClick(this);
        return false;
    case Qt::Key_F12: ConsoleBtnClick(ConsoleBtn); return false;
    default: return false;
    }
}

// A label's click runs when the mouse button is released over it.
bool TDisplayForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && tagOf(watched) != 0) RawGasPressLLClick(watched);
    return QWidget::eventFilter(watched, event);
}

}  // namespace fulmora
