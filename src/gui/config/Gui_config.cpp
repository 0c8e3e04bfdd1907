#include "gui/config/Gui_config.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>

#include "app/App_globals.h"
#include "app/App_settings.h"
#include "app/App_vis_daemon.h"
#include "device/Dev_console.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/config/Gui_config_links.h"
#include "gui/config/Gui_config_rails.h"
#include "gui/config/Gui_config_refresh.h"
#include "gui/datatransfer/Gui_flasher.h"
#include "gui/diagnostics/Gui_diagnostics.h"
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
#include "platform/Pf_ini_file.h"
#include "runtime/Ipc_simple_signal.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

TConfigForm* ConfigForm = nullptr;

namespace {

constexpr const char* kNotAvailable = "?";
constexpr const char* kNoTemperature = "--- °C";
constexpr const char* kDisableFilter = designText("Disable");

constexpr int kEnginePage = 0;
constexpr int kInjectionPage = 1;
constexpr int kControllerPage = 2;
constexpr int kIdleFrameWidth = 2;
// The OBD lamp is lit only when the controller uses the petrol ECU's values.

void selectPosition(QComboBox* box, int position)
{
    box->setCurrentIndex(position >= 0 && position < box->count() ? position : -1);
}

// Rebuilds a list; a QComboBox selects the first item it is given, so the selection is set anew.
void fillList(QComboBox* box, const QStringList& items, int selected)
{
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(selected);
}

void setAllVisible(std::initializer_list<QWidget*> controls, bool visible)
{
    for (QWidget* control : controls) control->setVisible(visible);
}

}  // namespace

TConfigForm::TConfigForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ConfigForm"));
    buildLayout();
    connectHandlers();
    keyPreview = new cKeyPreview(this, [this](QKeyEvent* event) { return FormKeyDown(event); });
}

TConfigForm::~TConfigForm() = default;

void TConfigForm::connectHandlers()
{
    connect(EcuIFaceCB, &QComboBox::activated, this, [this] { EcuIFaceCBChange(EcuIFaceCB); });
    connect(ObdTypeCB, &QComboBox::activated, this, [this] { ObdIFaceCBChange(ObdTypeCB); });
    connect(ObdIFaceCB, &QComboBox::activated, this, [this] { ObdIFaceCBChange(ObdIFaceCB); });
    connect(ObdModeCB, &QComboBox::activated, this, [this] {
        if (links) links->ObdModeCBChange();
    });
    connect(ObdLogCB, &QComboBox::activated, this, [this] {
        if (links) links->ObdLogCBChange();
    });
    connect(RailTypeCB, &QComboBox::activated, this, [this] { RailTypeCBChange(RailTypeCB); });
    connect(TurbochargedCK, &QCheckBox::toggled, this, [this] { TurbochargedCKClick(); });
    connect(InvertedPolarityCK, &QCheckBox::toggled, this, [this] { InvertedPolarityCKClick(); });
    for (QSpinBox* led : seLed) {
        connect(led, &QSpinBox::textChanged, this, [this, led] { seLed0Change(led); });
    }
    connect(EngineBtn, &QPushButton::clicked, this, [this] { EngineBtnClick(); });
    connect(InjSysBtn, &QPushButton::clicked, this, [this] { InjSysBtnClick(); });
    connect(ControllerBtn, &QPushButton::clicked, this, [this] { ControllerBtnClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { CalibBtnClick(); });
    connect(CalibBtn, &QPushButton::clicked, this, [this] { CalibBtnClick(); });
    connect(DisplayBtn, &QPushButton::clicked, this, [this] { DisplayBtnClick(); });
    connect(DataExBtn, &QPushButton::clicked, this, [this] { DataExBtnClick(); });
    connect(DiagnBtn, &QPushButton::clicked, this, [this] { DiagnBtnClick(); });
    connect(ExitCtrlBtn, &QPushButton::clicked, this, [this] { ExitCtrlBtnClick(); });
    connect(TpsClosedBtn, &QPushButton::clicked, this, [this] { TpsClosedBtnClick(); });
    connect(TpsOpenBtn, &QPushButton::clicked, this, [this] { TpsOpenBtnClick(); });
    connect(ConsoleBtn, &QPushButton::clicked, this, [this] { ConsoleBtnClick(ConsoleBtn); });
    connectSettingHandlers();
}

// ---- creation ----

void TConfigForm::FormCreate()
{
    translateComponent(this);
    rescaleFullScreen(this);
    HelpDescLL->setVisible(hasHelpFile());
    CanGB->hide();
    // Texts written after translation, so a language change leaves them to their writers.
    ShTermTrimLL->setText(QString::fromLatin1(kNotAvailable));
    LnTermTrimLL->setText(QString::fromLatin1(kNotAvailable));
    setTranslatedText(DisableFilterBtn, kDisableFilter);
    fillList(LitersCB, literItems(), -1);
    setTranslatedItems(InjRevCB, {QString::fromLatin1(noNozzleText())});

    fillList(BaudrateCB, {QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400")}, -1);
    // The controller always talks at 9600, whatever was stored.
    BaudrateCB->setCurrentIndex(0);
    BaudrateCB->hide();

    makeLinks();
    EcuIFaceCBDropDown();
    ObdIFaceCBDropDown();
    readPortChoices();
    ObdModeCB->setCurrentIndex(0);
    if (EcuIFaceCB->currentIndex() < 0 && EcuIFaceCB->count() > 0) EcuIFaceCB->setCurrentIndex(0);
    EcuIFaceCBChange(nullptr);
    if (ObdIFaceCB->currentIndex() < 0 && ObdIFaceCB->count() > 0) ObdIFaceCB->setCurrentIndex(0);
    ObdIFaceCBChange(ObdIFaceCB);
    ObdLogCB->setCurrentIndex(0);
}

void TConfigForm::makeLinks()
{
    cConfigLinks::sControls controls;
    controls.EcuIFaceCB = EcuIFaceCB;
    controls.ObdTypeCB = ObdTypeCB;
    controls.ObdIFaceCB = ObdIFaceCB;
    controls.ObdModeCB = ObdModeCB;
    controls.ObdLogCB = ObdLogCB;
    controls.obdControls = {ObdLogCB, ObdLogLL, ObdModeCB, ObdModeLL};
    controls.ReconnectTM = ReconnectTM;
    cConfigLinks::sGates gates;
    gates.isFlasherRunning = [] { return gFlasherRunning; };
    gates.isTerminalMode = [] { return DiagForm != nullptr && DiagForm->isTerminalMode(); };
    links = std::make_unique<cConfigLinks>(controls, gates, linkFactory);
    links->connection().setWantedBaudRate(BaudrateCB->currentText().toInt());
}

void TConfigForm::readPortChoices()
{
    const QString ecuPort = gIniFile ? QString::fromStdString(readEcuInterface(*gIniFile)) : QString();
    const QString obdPort = gIniFile ? QString::fromStdString(readObdInterface(*gIniFile)) : QString();
    EcuIFaceCB->setCurrentIndex(EcuIFaceCB->findText(ecuPort));
    ObdIFaceCB->setCurrentIndex(ObdIFaceCB->findText(obdPort));
    selectPosition(ObdTypeCB, gIniFile ? readObdType(*gIniFile) : 0);
    links->setObdPortIndex(ObdTypeCB->currentIndex());
}

int TConfigForm::obdPortChoice() const
{
    return links ? links->obdPortIndex() : 0;
}

// ---- the connection and the OBD adapter start ----

void TConfigForm::EcuIFaceCBChange(QObject*)
{
    if (links) links->EcuIFaceCBChange();
}

void TConfigForm::ObdIFaceCBChange(QObject* sender)
{
    if (links) links->ObdIFaceCBChange(sender != nullptr);
}

void TConfigForm::EcuIFaceCBDropDown()
{
    if (links) links->EcuIFaceCBDropDown();
}

void TConfigForm::ObdIFaceCBDropDown()
{
    if (links) links->ObdIFaceCBDropDown();
}

std::string TConfigForm::obdPortName() const
{
    return links ? links->obdPortName() : std::string();
}

// ---- the workers' messages ----

void TConfigForm::onDeviceMessage(int code, std::intptr_t value)
{
    if (code == dmFinished || code == ddConnecting) clearPreview();
    if (code == ddIdentified) highlightPreview();
    // The restarts after a finished daemon or a failed identification.
    if (links) links->onDeviceMessage(code, value);
}

void TConfigForm::onVisMessage(int code)
{
    if (code == vdTick && visActive && visActive()) refreshPreview();
}

void TConfigForm::onObdMessage(int code, std::intptr_t)
{
    if (isObdLinkDown(code)) {
        ObdSH->setBrushColor(colorFromDesign(kGray));
        ShTermTrimLL->setText(QString::fromLatin1(kNotAvailable));
        LnTermTrimLL->setText(QString::fromLatin1(kNotAvailable));
    } else if (code == odConnected && gCapabilities && gCapabilities->hasObdFeature(kObdPetrolValuesFeature)) {
        ObdSH->setBrushColor(colorFromDesign(kPaleCream));
    }
}

// ---- show, close and keys ----

void TConfigForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TConfigForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TConfigForm::FormShow()
{
    updateForm();
    shown = true;
}

void TConfigForm::FormClose()
{
    shown = false;
}

bool TConfigForm::FormKeyDown(QKeyEvent* event)
{
    const auto ownFlags = [](QWidget* button) { return !button->isHidden() && button->isEnabledTo(button->parentWidget()); };
    switch (event->key()) {
    case Qt::Key_Escape:
        ExitCtrlBtnClick();
        break;
    case Qt::Key_F2:
        ExitCtrlBtnClick();
        mainwindow::showScreen(mainwindow::eScreen::kConfig);
        break;
    case Qt::Key_F3:
        ExitCtrlBtnClick();
        mainwindow::showScreen(mainwindow::eScreen::kCalib);
        break;
    case Qt::Key_F4:
        ExitCtrlBtnClick();
        mainwindow::showScreen(mainwindow::eScreen::kDisplay);
        return true;
    case Qt::Key_F5:
        ExitCtrlBtnClick();
        mainwindow::showScreen(mainwindow::eScreen::kDataEx);
        break;
    case Qt::Key_F6:
        ExitCtrlBtnClick();
        mainwindow::showScreen(mainwindow::eScreen::kDiagnostics);
        break;
    case Qt::Key_F7:
        EngineBtnClick();
        break;
    case Qt::Key_F8:
        InjSysBtnClick();
        break;
    case Qt::Key_F9:
        if (ownFlags(ControllerBtn)) ControllerBtnClick();
        break;
    case Qt::Key_F10:
        if (ownFlags(TpsClosedBtn)) TpsClosedBtnClick();
        break;
    case Qt::Key_F11:
        if (ownFlags(TpsOpenBtn)) TpsOpenBtnClick();
        break;
    case Qt::Key_F12:
        if (event->modifiers() & Qt::ControlModifier) {
            ConsoleBtnClick(ConsoleBtn);
        } else if (gDevice) {
            editTreeUnlessReading(*gDevice, [] { pressFuelSwitchKey(*gDevice); });
        }
        break;
    default:
        break;
    }
    return false;
}

// ---- page and screen buttons ----

void TConfigForm::selectPage(int page)
{
    ConfigPC->setCurrentIndex(page);
    EngineBtn->setFaceColor(colorFromDesign(page == kEnginePage ? kMaroon : kBlack));
    InjSysBtn->setFaceColor(colorFromDesign(page == kInjectionPage ? kMaroon : kBlack));
    ControllerBtn->setFaceColor(colorFromDesign(page == kControllerPage ? kMaroon : kBlack));
}

void TConfigForm::EngineBtnClick() { selectPage(kEnginePage); }
void TConfigForm::InjSysBtnClick() { selectPage(kInjectionPage); }
void TConfigForm::ControllerBtnClick() { selectPage(kControllerPage); }

// The screen buttons show the other screen's window themselves, not through the main window.
void TConfigForm::leaveFor(mainwindow::eScreen screen)
{
    ExitCtrlBtnClick();
    mainwindow::raiseScreen(screen);
}

void TConfigForm::CalibBtnClick() { leaveFor(mainwindow::eScreen::kCalib); }
void TConfigForm::DisplayBtnClick() { leaveFor(mainwindow::eScreen::kDisplay); }
void TConfigForm::DataExBtnClick() { leaveFor(mainwindow::eScreen::kDataEx); }
void TConfigForm::DiagnBtnClick() { leaveFor(mainwindow::eScreen::kDiagnostics); }

void TConfigForm::ExitCtrlBtnClick()
{
    close();
}

// ---- preview ----

void TConfigForm::clearPreview()
{
    PreviewRpmLL->setText(QStringLiteral("000"));
    for (QLabel* figure : {PreviewPetInjLL, PreviewGasInjLL, PreviewPressLL}) figure->setText(formatNumber(0, 2));
    for (QLabel* figure : {PreviewLambdaLL, PreviewLambda2LL, ShTermTrimLL, LnTermTrimLL}) {
        figure->setText(QString::fromLatin1(kNotAvailable));
    }
    ReducerTempED->setText(QString::fromUtf8(kNoTemperature));
    RpmAM->setPosition(0);
    TpsLM->setValue(0);
    for (cShapeWidget* frame : {PreviewPetInjSH, PreviewGasInjSH}) {
        frame->setPenColor(colorFromDesign(kBlack));
        frame->setPenWidth(kIdleFrameWidth);
    }
    PreviewSH->setBrushColor(colorFromDesign(kSilver));
}

void TConfigForm::highlightPreview()
{
    PreviewSH->setBrushColor(colorFromDesign(kBlue));
}

// ---- refresh ----

void TConfigForm::updateForm()
{
    if (!gDevice || !gCapabilities) return;
    auto snapshot = std::make_unique<cDevKL790s>();
    {
        const cTreeLock lock(*gDevice);
        snapshot->copyFrom(*gDevice);
    }
    sConfigInputs inputs = readConfigInputs(*snapshot, *gCapabilities);
    snapshot.reset();
    inputs.activePage = ConfigPC->currentIndex();
    const sConfigView view = computeConfigView(inputs);
    applyLists(view);
    applySelections(view);
    applyRailAndEngine(view);
    applySecondGates(view);
}

void TConfigForm::applyLists(const sConfigView& view)
{
    cbLeadInjectionPhase->setCurrentIndex(view.leadPhase);
    fillList(RailTypeCB, view.rail.items, -1);
    railCodes = view.railCodes;
    CylCountCB->clear();
    CylCountCB->addItems(view.cylinders.items);
    const QString widest = QString::fromLatin1(view.fourChannelCylinders ? "3 (123*) " : "6 (*234*678) ");
    CylCountCB->view()->setMinimumWidth(CylCountCB->fontMetrics().horizontalAdvance(widest));
    fillList(CoilCountCB, view.coils.items, -1);

    FuelTypeCB->setVisible(view.fuelTypeVisible);
    setAllVisible({InjTypeCB, InjTypeDescLL}, view.injTypeVisible);
    setAllVisible({PressSensorTypeCB, PressSensorDescLL}, view.pressSensorTypeVisible);
    if (view.showInjectionPage) InjSysBtnClick();
    setAllVisible({ReducerPressCB, ReducerPressDescLL}, false);

    setTranslatedItems(GasLevelSensorTypeCB, view.gasSensors.items);
    if (view.disableFilterVisible) setAllVisible({DisableFilterBtn, DisableFilterDescLL}, *view.disableFilterVisible);
}

void TConfigForm::applySelections(const sConfigView& view)
{
    selectPosition(FuelTypeCB, view.fuelTypePosition);
    TpsLM->setRegionFrom(0, 0);
    TpsLM->setRegionTo(0, view.tpsLowVolts);
    TpsLM->setRegionFrom(1, view.tpsLowVolts);
    TpsLM->setRegionTo(1, view.tpsHighVolts);
    TpsLM->setRegionFrom(2, view.tpsHighVolts);
    DisplacementED->setText(view.displacement);
    TpsMinLL->setText(view.tpsMinText);
    TpsMaxLL->setText(view.tpsMaxText);
    CylCountCB->setCurrentIndex(view.cylinders.selected);
    selectPosition(RpmSignalTypeCB, view.rpmSignalPosition);
    CoilCountCB->setCurrentIndex(view.coils.selected);
    selectPosition(LambdaTypeCB, view.lambdaPosition);
    GasLevelSensorTypeCB->setCurrentIndex(view.gasSensors.selected);
    showLedThresholds();
    selectPosition(ReducerTempSensorTypeCB, view.reducerSensorPosition);
    selectPosition(RailTempSensorTypeCB, view.railSensorPosition);
}

// The thresholds come from the shared tree, one locked read each: the text change runs the spin
// edits' handler, which takes the lock itself.
void TConfigForm::showLedThresholds()
{
    for (std::size_t i = 0; i < seLed.size(); ++i) {
        int threshold = 0;
        {
            const cTreeLock lock(*gDevice);
            threshold = gDevice->config.gasLevelSensor.customMap.items()[i];
        }
        seLed[i]->setValue(threshold);
    }
}

void TConfigForm::applyRailAndEngine(const sConfigView& view)
{
    RailTypeCB->setCurrentIndex(view.rail.selected);
    setTranslatedItems(InjRevCB, view.nozzles.items);
    InjRevCB->setVisible(view.nozzleVisible);
    if (view.nozzleVisible) InjRevCB->setCurrentIndex(view.nozzles.selected);
    // After the nozzle list: the rail handler rebuilds it from the nozzle it stores for the new rail.
    if (view.railReplaced) RailTypeCBChange(RailTypeCB);

    selectPosition(InjTypeCB, view.injTypePosition);
    selectPosition(TpsTypeCB, view.tpsTypePosition);
    // Their click handlers run when the state changes, as the designs expect.
    TurbochargedCK->setChecked(view.turbocharged);
    InvertedPolarityCK->setChecked(view.invertedPolarity);
    setAllVisible({TpsClosedBtn, TpsOpenBtn, TpsMinLL, TpsMaxLL}, view.tpsCalibrationVisible);
    RpmAM->setPercent1(view.rpmPercent1);
    RpmAM->setPercent2(view.rpmPercent2);

    BuzzerEnabledCK->setChecked(view.buzzerEnabled);
    for (std::size_t bit = 0; bit < BuzzerEventCK.size(); ++bit) BuzzerEventCK[bit]->setChecked(view.buzzerEvents[bit]);
    for (QWidget* control : BuzzerEventsGB->findChildren<QWidget*>()) control->setEnabled(view.buzzerEnabled);
}

void TConfigForm::applySecondGates(const sConfigView& view)
{
    ControllerBtn->setVisible(view.controllerButtonVisible);
    if (view.reducerPressPosition) selectPosition(ReducerPressCB, *view.reducerPressPosition);
    if (view.pressSensorTypePosition) selectPosition(PressSensorTypeCB, *view.pressSensorTypePosition);
    setAllVisible({GroupBox2, PreviewRpmLL, Shape2, Label1}, view.rpmGroupVisible);
    GroupBox1->setVisible(view.throttleGroupVisible);
    setAllVisible({GroupBox3, PreviewLambdaLL, Shape14, Label4}, view.lambdaGroupVisible);
    setAllVisible({Label13, RailTempSensorTypeCB}, view.railTempSensorVisible);
    PressSensorConnCB->setCurrentIndex(0);
    setAllVisible({Label17, LitersCB, Label20, FuelTankCB, FuelTankNotSetSH}, view.tankControlsVisible);
    if (view.fuelTankPosition) selectPosition(FuelTankCB, *view.fuelTankPosition);
    if (view.tankNotSet) {
        FuelTankNotSetSH->setBrushColor(colorFromDesign(*view.tankNotSet ? kRed : kNavy));
        LitersCB->setEnabled(!*view.tankNotSet);
    }
    PressSensorTypeCB->setEnabled(view.pressSensorTypeEnabled);
    LitersCB->setCurrentIndex(LitersCB->findText(view.litersText));
}

}  // namespace fulmora
