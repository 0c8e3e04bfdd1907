#include "gui/diagnostics/Gui_diagnostics.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>

#include "app/App_globals.h"
#include "app/App_vis_daemon.h"
#include "device/Dev_console.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/diagnostics/Gui_diag_geometry.h"
#include "gui/kit/Gui_confirm.h"
#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_timer.h"
#include "gui/kit/Gui_tree_entry.h"
#include "gui/shell/Gui_main_calls.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Ipc_simple_signal.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

bool gElementsHalfShown = false;
TDiagForm* DiagForm = nullptr;

namespace {

constexpr int kPreviewPenWidth = 2;
constexpr unsigned char kRailTempInputs = 3;
constexpr unsigned char kResetCommand = 1;
constexpr unsigned char kTerminalCommand = 3;
constexpr int kDesignTestsLeft = 6;
constexpr int kSlidePauseMs = 5;
constexpr int kStackLevels = 5;
const QString kNoValue = QStringLiteral("?");

bool isElement(std::intptr_t value, const cElement& element)
{
    return value == reinterpret_cast<std::intptr_t>(&element);
}

void setCaptionColour(QPushButton* button, bool isRed)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colorFromDesign(isRed ? kRed : kBlack));
    button->setPalette(palette);
}

bool isPetrolEcuConnected()
{
    if (gObdDaemon == nullptr || gPetEcu == nullptr) return false;
    try {
        return gPetEcu->isConnected();
    } catch (...) {
        return false;
    }
}

}  // namespace

TDiagForm::TDiagForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DiagForm"));
    buildLayout();
    keyPreview = new cKeyPreview(this, [this](QKeyEvent* event) { return FormKeyDown(event); });
    connectHandlers();
    setUpErrorHalf();
}

TDiagForm::~TDiagForm()
{
    if (DiagForm == this) DiagForm = nullptr;
}

void TDiagForm::connectHandlers()
{
    connect(btnPrev, &QPushButton::clicked, this, [this] { DataExBtnClick(); });
    connect(ExitDiagBtn, &QPushButton::clicked, this, [this] { ExitDiagBtnClick(); });
    connect(ErrorCodesBtn, &QPushButton::clicked, this, [this] { ErrorCodesBtnClick(); });
    connect(btnScroll, &QPushButton::clicked, this, [this] { ErrorCodesBtnClick(); });
    connect(StopTestBtn, &QPushButton::clicked, this, [this] { selectTest(kNoTest); });
    connect(ConsoleBtn, &QPushButton::clicked, this, [this] { ConsoleBtnClick(); });
    connect(ResetEcuBtn, &QPushButton::clicked, this, [this] { ResetEcuBtnClick(); });
    connect(TerminalBtn, &QPushButton::clicked, this, [this] { TerminalBtnClick(); });
    for (int position = 0; position < 8; ++position) {
        QPushButton* gas = LpgBtn[position];
        QPushButton* petrol = PetBtn[position];
        QComboBox* box = CoeffCB[position];
        cMouseUpCheckBox* link = CoeffLinkCK[position];
        connect(gas, &QPushButton::clicked, this, [this, gas] { Lpg1BtnClick(gas); });
        connect(petrol, &QPushButton::clicked, this, [this, petrol] { Pet1BtnClick(petrol); });
        connect(box, &QComboBox::activated, this, [this, box] { Coeff1CBChange(box); });
        link->setOnMouseUp([this, link] { CoeffLink1CKMouseUp(link); });
    }
    // The screen buttons of the hidden panel: they leave without stopping the capture.
    const std::pair<const char*, mainwindow::eScreen> screens[] = {{"ConfigBtn", mainwindow::eScreen::kConfig},
                                                                   {"CalibBtn", mainwindow::eScreen::kCalib},
                                                                   {"DisplayBtn", mainwindow::eScreen::kDisplay},
                                                                   {"DataExBtn", mainwindow::eScreen::kDataEx}};
    for (const auto& [name, screen] : screens) {
        connect(panUnused->findChild<QPushButton*>(QString::fromLatin1(name)), &QPushButton::clicked, this, [this, screen] {
            close();
            mainwindow::showScreen(screen);
        });
    }
    TestTM->setOnTimer([this] { TestTMTimer(); });
    AnimTM->setOnTimer([this] { AnimTMTimer(); });
    InjCtrlTM->setOnTimer([this] { InjCtrlTMTimer(); });
    CaptInjTM->setOnTimer([this] { CaptInjTMTimer(); });
    GetInjTM->setOnTimer([this] { GetInjTM->setEnabled(false); });
    RegTM->setOnTimer([this] { RegTMTimer(); });
    connect(RegGetDataBtn, &QPushButton::clicked, this, [this] { RegGetDataBtnClick(); });
    connect(RegSaveBtn, &QPushButton::clicked, this, [this] { RegSaveBtnClick(); });
    DiagTS->installEventFilter(this);
}

// Reads no tree and no worker: none exists yet when start-up runs it.
void TDiagForm::FormCreate()
{
    translateComponent(this);
    Panel1->move(kDesignTestsLeft, Panel1->y());
    rescaleFullScreen(this);
    HelpDescLL->setVisible(hasHelpFile());
    DtcListSG->setHorizontalHeaderLabels(
        {translate("Type"), translate("Code"), translate("Module"), translate("Description")});
    // Written once: a language change leaves this header as it was made.
    FrameSG->setHorizontalHeaderLabels({translate("Parameter"), translate("Value"), QString(), translate("Name")});
    placeStackMarks();
    DiagPC->setCurrentWidget(DiagTS);
    gElementsHalfShown = true;
    showHalfCaptions();
    // At rest until a controller answers, also when no connection attempt reaches its port.
    resetPreview();
}

// Each injector's five marks are centred under its picture, sized from the band's height.
void TDiagForm::placeStackMarks()
{
    const int size = static_cast<int>((InjBgndSH->height() / kStackLevels) * 0.6);
    for (int injector = 0; injector < 8; ++injector) {
        const QLabel* picture = InjIM[std::size_t(injector)];
        for (cShapeWidget* mark : InjLevelSH[std::size_t(injector)]) {
            const int left = picture->x() + picture->width() / 2 - size / 2;
            mark->setGeometry(left, mark->y(), size, size);
            mark->hide();
        }
    }
    injBgndHeight = static_cast<float>(InjBgndSH->height());
    injBgndTop = static_cast<float>(InjBgndSH->y());
}

// ---- show, close and leaving ----

void TDiagForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window system's own show (after a minimise) is no new showing of the screen.
    if (!event->spontaneous()) FormShow();
}

void TDiagForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TDiagForm::FormShow()
{
    updateForm();
    if (DiagPC->currentWidget() == DiagTS) CaptInjTM->setEnabled(true);
    InjCtrlTM->setEnabled(true);
    if (gDevice != nullptr) injectors.restart(*gDevice);
    shown = true;
}

// The default masks go out again; the masks the user chose are not kept.
void TDiagForm::FormClose()
{
    InjCtrlTM->setEnabled(false);
    if (gDevice != nullptr) injectors.restart(*gDevice);
    selectTest(kNoTest);
    shown = false;
}

void TDiagForm::ExitDiagBtnClick()
{
    CaptInjTM->setEnabled(false);
    GetInjTM->setEnabled(false);
    close();
}

void TDiagForm::DataExBtnClick()
{
    close();
    mainwindow::showScreen(mainwindow::eScreen::kDataEx);
}

void TDiagForm::closeAndShow(mainwindow::eScreen screen)
{
    ExitDiagBtnClick();
    mainwindow::showScreen(screen);
}

// Modifiers are not looked at. Only F4 is kept from the focused control. F1 has no help viewer
// to open.
bool TDiagForm::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: ExitDiagBtnClick(); return false;
    case Qt::Key_F2: closeAndShow(mainwindow::eScreen::kConfig); return false;
    case Qt::Key_F3: closeAndShow(mainwindow::eScreen::kCalib); return false;
    case Qt::Key_F4: closeAndShow(mainwindow::eScreen::kDisplay); return true;
    case Qt::Key_F5: closeAndShow(mainwindow::eScreen::kDataEx); return false;
    case Qt::Key_F6: closeAndShow(mainwindow::eScreen::kDiagnostics); return false;
    case Qt::Key_F7:
        if (!gElementsHalfShown) ErrorCodesBtnClick();
        return false;
    case Qt::Key_F8:
        if (gElementsHalfShown) ErrorCodesBtnClick();
        return false;
    case Qt::Key_F12: ConsoleBtnClick(); return false;
    default: return false;
    }
}

// ---- the slide ----

// The panel moves in twelve visible steps; the pending messages run between them (repaints,
// ticks, notifications), so a second slide asked for meanwhile would invert the half twice and
// leave the panel between its ends: it is ignored.
void TDiagForm::ErrorCodesBtnClick()
{
    if (sliding) return;
    sliding = true;
    selectTest(kNoTest);
    const QScreen* display = screen();
    const int width = display != nullptr ? display->geometry().width() : this->width();
    for (int left : slidePositions(width, gElementsHalfShown, Panel1->x())) {
        Panel1->move(left, Panel1->y());
        QCoreApplication::processEvents();
        QThread::msleep(kSlidePauseMs);
    }
    gElementsHalfShown = !gElementsHalfShown;
    showHalfCaptions();
    if (!gElementsHalfShown) {
        requestEcuErrors();
        if (RefreshDtcBtn->isEnabled()) RefreshDtcBtnClick();
    }
    sliding = false;
}

// The arrows are symbols, not words: never translated.
void TDiagForm::showHalfCaptions()
{
    btnScroll->setText(gElementsHalfShown ? QStringLiteral(">>") : QStringLiteral("<<"));
    setTranslatedText(ErrorCodesBtn, gElementsHalfShown ? " F8 Error codes" : " F7 Elements test");
}

// ---- notifications ----

void TDiagForm::onDeviceMessage(int code, std::intptr_t value)
{
    switch (code) {
    case dmFinished:
    case ddConnecting: resetPreview(); break;
    // Whatever the result: a controller that asks for its password has answered too.
    case ddIdentified: enableRecorderControls(); break;
    case ddWritten:
        if (gDevice != nullptr) recorder.onWritten(*gDevice, value);
        break;
    // The download step first: a block is never one of the elements below.
    case ddRead:
        onRecorderRead(value);
        onElementRead(value);
        break;
    default: break;
    }
}

// At most one step matches: each names a different element. The refreshes run shown or not; the
// request for diagn2 only while shown, so the injector stack and the statistics follow the live
// values at the live-data daemon's pace (its recorder subtree is left out).
void TDiagForm::onElementRead(std::intptr_t value)
{
    if (gDevice == nullptr) return;
    cDiagn2& diagn2 = gDevice->diagn2;
    if (isElement(value, diagn2.injStack) || isElement(value, diagn2)) {
        unsigned short cycle = 0;
        {
            const cTreeLock lock(*gDevice);
            cycle = *diagn2.cycle.value();
        }
        if (cycle != 0) showInjectorStack();
        showStatistics();
    } else if (isElement(value, diagn2.minBatteryVoltage) || isElement(value, diagn2.maxBatteryVoltage) ||
               isElement(value, diagn2.minEcuTemp) || isElement(value, diagn2.maxEcuTemp)) {
        showStatistics();
    } else if (isElement(value, gDevice->diagn.events) || isElement(value, gDevice->diagn.obsEvents)) {
        showEcuErrors();
    } else if (isElement(value, gDevice->display) && shown) {
        const cTreeEdit edit(*gDevice);
        diagn2.setReadRequest(kWindowRequest);
        diagn2.events.setReadRequest(0);
    }
}

void TDiagForm::onVisMessage(int code)
{
    if (code == vdTick && visActive && visActive()) refreshPreview();
}

void TDiagForm::resetPreview()
{
    PreviewRpmLL->setText(QStringLiteral("000"));
    for (QLabel* label : {PreviewPetInjLL, PreviewGasInjLL, PreviewPressLL}) label->setText(formatNumber(0, 2));
    for (QLabel* label : {PreviewLambdaLL, PreviewLambda2LL, ShTermTrimLL, LnTermTrimLL}) label->setText(kNoValue);
    for (int position = 0; position < 8; ++position) {
        GasInjLL[std::size_t(position)]->setText(formatNumber(0, 2));
        PetInjLL[std::size_t(position)]->setText(formatNumber(0, 2));
    }
    for (cShapeWidget* frame : {PreviewPetInjSH, PreviewGasInjSH}) {
        frame->setPenColor(colorFromDesign(kBlack));
        frame->setPenWidth(kPreviewPenWidth);
    }
    PreviewSH->setBrushColor(colorFromDesign(kSilver));
    gRecorderState = rsStopped;
    gRecorderStartRequest = false;
    for (QWidget* control : std::initializer_list<QWidget*>{RegGetDataBtn, RegSaveBtn, RegMaskED})
        control->setEnabled(false);
    RegGB->hide();
    RegProgressCG->setValue(0);
}

void TDiagForm::enableRecorderControls()
{
    PreviewSH->setBrushColor(colorFromDesign(kBlue));
    for (QWidget* control : std::initializer_list<QWidget*>{RegGetDataBtn, RegSaveBtn, RegMaskED})
        control->setEnabled(true);
}

// ---- layout ----

void TDiagForm::updateForm()
{
    if (gDevice == nullptr) return;
    sDiagLayoutInput input;
    {
        const cTreeLock lock(*gDevice);
        input.softwareVer = *gDevice->controller.softwareVer.value();
        input.hardwareVer = *gDevice->controller.hardwareVer.value();
        input.cylCount = *gDevice->config.engine.cylCount.value();
        const signed char* compensation = gDevice->config.injector.timeCompensation.items();
        for (std::size_t injector = 0; injector < 8; ++injector) input.timeCompensation[injector] = compensation[injector];
    }
    input.hasRailTempInputs = gCapabilities != nullptr && gCapabilities->hasInput(kRailTempInputs);
    input.hasPetrolEcuFeature = gCapabilities != nullptr && gCapabilities->hasObdFeature(kObdPetrolValuesFeature);
    input.hasObdWorker = gObdDaemon != nullptr;
    input.isPetrolEcuConnected = isPetrolEcuConnected();

    sDiagGeometry geometry;
    for (std::size_t position = 0; position < 8; ++position) geometry.injectors[position] = InjIM[position]->geometry();
    geometry.petRail = PetRailSH->geometry();
    geometry.injBgnd = InjBgndSH->geometry();
    geometry.gasInjTest = GasInjTestSH->geometry();
    geometry.gasInjBgnd = GasInjBgndSH->geometry();
    geometry.gasInjCorrection = GasInjCorrectionSH->geometry();
    geometry.petInjBgnd = PetInjBgndSH->geometry();
    applyLayout(computeDiagLayout(input, geometry));
}

void TDiagForm::applyLayout(const sDiagLayout& layout)
{
    RailTemp1ED->setVisible(layout.railTempVisible);
    RailTemp2ED->setVisible(layout.railTempVisible);
    gbObd->setVisible(layout.obdVisible);
    ObdBtn->setVisible(layout.obdVisible);
    if (!layout.obdVisible && DiagPC->currentWidget() == ObdTS) DiagPC->setCurrentWidget(DiagTS);
    StatsGB->setVisible(layout.statsVisible);
    StatsSplit->setVisible(layout.statsVisible);
    EcuErrorsSG->setHorizontalHeaderLabels({translate("Error code"), translate("Description")});
    EcuErrorsSG->setColumnWidth(1, EcuErrorsSG->width() - EcuErrorsSG->columnWidth(0));
    DtcListSG->setHorizontalHeaderLabels(
        {translate("Type"), translate("Code"), translate("Module"), translate("Description")});
    RefreshDtcBtn->setEnabled(layout.dtcButtonsEnabled);
    EraseDtcBtn->setEnabled(layout.dtcButtonsEnabled);
    Rail2IM->setVisible(layout.rail2Visible);

    const sDiagGeometry& placed = layout.geometry;
    PetRailSH->setGeometry(placed.petRail);
    InjBgndSH->setGeometry(placed.injBgnd);
    GasInjTestSH->setGeometry(placed.gasInjTest);
    GasInjBgndSH->setGeometry(placed.gasInjBgnd);
    GasInjCorrectionSH->setGeometry(placed.gasInjCorrection);
    PetInjBgndSH->setGeometry(placed.petInjBgnd);
    PetInjBgndSH->setVisible(layout.timeBandsVisible);
    GasInjBgndSH->setVisible(layout.timeBandsVisible);
    Label13->setVisible(layout.correctionVisible);
    GasInjCorrectionSH->setVisible(layout.correctionVisible);

    for (std::size_t position = 0; position < 8; ++position) {
        PetBtn[position]->setVisible(layout.petButtons[position]);
        InjIM[position]->setVisible(layout.positions[position]);
        LpgBtn[position]->setVisible(layout.positions[position]);
        for (cShapeWidget* mark : InjLevelSH[position]) mark->hide();
        GasInjLL[position]->setVisible(layout.timeLabels[position]);
        PetInjLL[position]->setVisible(layout.timeLabels[position]);
        CoeffCB[position]->setVisible(layout.selectors[position]);
        CoeffLinkCK[position]->setVisible(layout.selectors[position]);
        const bool hasStripe = int(position) < layout.stripeCount;
        if (hasStripe) CycleSH[position]->setGeometry(layout.stripes[position]);
        CycleSH[position]->setVisible(hasStripe);
        const QSignalBlocker blocker(CoeffCB[position]);
        CoeffCB[position]->setCurrentIndex(layout.selections[position].value_or(-1));
    }
}

// ---- element tests ----

void TDiagForm::selectTest(int id)
{
    const bool isNewChoice = elementTests.select(id);
    for (int position = 0; position < 8; ++position)
        setCaptionColour(LpgBtn[std::size_t(position)], testId() == kTestGasInjector + position + 1);
    blinkControl = nullptr;
    markTestImage(BValveIM, kTestValve);
    markTestImage(BConsoleIM, kTestConsole);
    markTestImage(BVcc12IM, kTestVcc12);
    markTestImage(BVcc5IM, kTestVcc5);
    AnimTM->setEnabled(isNewChoice);
}

// The twin of the running test starts hidden and appears at the blink timer's next tick.
void TDiagForm::markTestImage(QWidget* twin, int twinTestId)
{
    if (twinTestId == testId()) blinkControl = twin;
    else twin->hide();
}

void TDiagForm::TestTMTimer()
{
    if (gDevice != nullptr) elementTests.tick(*gDevice);
}

void TDiagForm::AnimTMTimer()
{
    if (blinkControl != nullptr) blinkControl->setVisible(blinkControl->isHidden());
    else AnimTM->setEnabled(false);
}

// With the engine stopped the button tests its gas injector; from the threshold on it switches
// the injector in the gas mask (the injector tick counts the threshold itself as stopped).
void TDiagForm::Lpg1BtnClick(QObject* sender)
{
    const int number = tagOf(sender);
    if (injectors.curRpm < injectors.runRpmThreshold) selectTest(kTestGasInjector + number);
    else if (gDevice != nullptr) injectors.toggleGasInjector(*gDevice, number - 1);
}

void TDiagForm::Pet1BtnClick(QObject* sender)
{
    if (gDevice != nullptr) injectors.togglePetrolInjector(*gDevice, tagOf(sender) - 1);
}

void TDiagForm::ConsoleBtnClick()
{
    if (gDevice != nullptr) editTreeUnlessReading(*gDevice, [] { pressConsoleButton(*gDevice); });
}

void TDiagForm::InjCtrlTMTimer()
{
    if (gDevice == nullptr) return;
    const cDiagInjectorControl::sTick tick = injectors.tick(*gDevice);
    if (tick.engineStarted) selectTest(kNoTest);
    if (tick.paintCaptions) paintMaskCaptions();
}

void TDiagForm::paintMaskCaptions()
{
    for (std::size_t position = 0; position < 8; ++position) {
        setCaptionColour(LpgBtn[position], (injectors.gasTestMask >> position & 1u) != 0);
        setCaptionColour(PetBtn[position], (injectors.petTestMask >> position & 1u) != 0);
    }
}

void TDiagForm::CaptInjTMTimer()
{
    if (gDevice != nullptr && requestInjectorCapture(*gDevice)) GetInjTM->setEnabled(true);
}

// ---- reset and terminal mode ----

void TDiagForm::ResetEcuBtnClick()
{
    if (gDevice != nullptr) editTreeUnlessReading(*gDevice, [] { sendControllerCommand(*gDevice, kResetCommand); });
}

// Terminal mode is set before the order reaches the tree, so the connection gate closes before
// the device daemon can send it; it lasts until the program ends.
void TDiagForm::TerminalBtnClick()
{
    const QString question = translate("Do you really want to\nenter terminal mode?");
    const bool isConfirmed = ask ? ask(question) : ConfirmForm != nullptr && ConfirmForm->ask(question);
    if (!isConfirmed) return;
    if (gDevice == nullptr) {
        terminalMode = true;
        return;
    }
    editTreeUnlessReading(*gDevice, [this] {
        terminalMode = true;
        sendControllerCommand(*gDevice, kTerminalCommand);
    });
}

// ---- time compensation ----

void TDiagForm::Coeff1CBChange(QObject* sender)
{
    tCompensationItems items;
    tCompensationLinks links{};
    for (std::size_t box = 0; box < 8; ++box) {
        const int index = CoeffCB[box]->currentIndex();
        if (index >= 0) items[box] = index;
        links[box] = CoeffLinkCK[box]->isChecked();
    }
    items = spreadLinkedItem(items, links, tagOf(sender));
    for (std::size_t box = 0; box < 8; ++box) {
        const QSignalBlocker blocker(CoeffCB[box]);
        CoeffCB[box]->setCurrentIndex(items[box].value_or(-1));
    }
    if (gDevice != nullptr)
        editTreeUnlessReading(*gDevice, [&items] { storeTimeCompensation(*gDevice, items); }, [this] { updateForm(); });
}

// The clicked box copies the highest other linked box, and the change then spreads from the
// first selector.
void TDiagForm::CoeffLink1CKMouseUp(QObject* sender)
{
    tCompensationLinks links{};
    for (std::size_t box = 0; box < 8; ++box) links[box] = CoeffLinkCK[box]->isChecked();
    const int clicked = tagOf(sender);
    const std::optional<int> source = linkSource(links, clicked);
    if (!source) return;
    {
        const QSignalBlocker blocker(CoeffCB[std::size_t(clicked)]);
        CoeffCB[std::size_t(clicked)]->setCurrentIndex(CoeffCB[std::size_t(*source)]->currentIndex());
    }
    Coeff1CBChange(CoeffCB[0]);
}

void TDiagForm::LambdaIMClick()
{
    selectTest(kTestLambda);
}

void TDiagForm::DiagTSShow()
{
    CaptInjTM->setEnabled(true);
}

void TDiagForm::DiagTSHide()
{
    CaptInjTM->setEnabled(false);
}

// A picture's click runs when the left button is released over it.
bool TDiagForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DiagTS) {
        if (event->type() == QEvent::Show) DiagTSShow();
        else if (event->type() == QEvent::Hide) DiagTSHide();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* release = static_cast<QMouseEvent*>(event);
        const auto* picture = qobject_cast<QWidget*>(watched);
        if (release->button() == Qt::LeftButton && picture != nullptr &&
            picture->rect().contains(release->position().toPoint()))
            selectTest(tagOf(watched));
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace fulmora
