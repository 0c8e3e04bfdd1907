#include "gui/calib/Gui_calib.h"
#include "gui/calib/Gui_calib_change_over.h"
#include "gui/calib/Gui_calib_entry.h"

#include <memory>

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QRadioButton>
#include <QScatterSeries>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>

#include "app/App_globals.h"
#include "app/App_vis_daemon.h"
#include "device/Dev_console.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib_auto_drive.h"
#include "gui/calib/Gui_calib_auto_idle.h"
#include "gui/calib/Gui_calib_refresh.h"
#include "gui/config/Gui_config.h"
#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_live_rules.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_rescale.h"
#include "gui/kit/Gui_tree_entry.h"
#include "gui/shell/Gui_main_calls.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Ipc_simple_signal.h"
#include "runtime/Mt_clock.h"
#include "runtime/Mt_mutex_lock.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

constexpr std::uint32_t kObdLinkUp = 0x40E0D0;
constexpr int kSlideSteps = 12;
// The sliding panel's design left edge, which shows the change-over page.
constexpr int kPanelHome = 6;
constexpr int kSlidePauseMs = 5;
// Capability features: 0 the drive calibration over the petrol ECU's link, 2 its values shown.
constexpr int kVendorUsbAdapter = 1;
// The drive calibration window's modes: 1 with the petrol ECU over the OBD link, 4 guided drive.
constexpr int kObdCalibrationMode = 1;
constexpr int kGuidedDriveMode = 4;
constexpr double kLineMapKeyStep = 0.1;
// display.currFuel while the controller waits to change over to gas.
constexpr std::uint8_t kAutomaticFuel = 1;
const QString kNoValue = QStringLiteral("?");

std::intptr_t messageValueOf(const cElement& element)
{
    return reinterpret_cast<std::intptr_t>(&element);
}

void setBrush(cShapeWidget* shape, std::uint32_t bbggrr)
{
    shape->setBrushColor(colorFromDesign(bbggrr));
}

void setVisibleAll(std::initializer_list<QWidget*> controls, bool isVisible)
{
    for (QWidget* control : controls) control->setVisible(isVisible);
}

// The petrol ECU's link flag, read under its lock.
bool isPetEcuConnected()
{
    if (gPetEcu == nullptr) return false;
    const cMutexLock lock(gPetEcu->mutex());
    return gPetEcu->isConnected();
}

// The configuration window's OBD adapter choice, read without a lock on the UI thread.
int obdAdapterChoice()
{
    return ConfigForm != nullptr ? ConfigForm->ObdTypeCB->currentIndex() : -1;
}

void setFrame(cShapeWidget* shape, std::uint32_t bbggrr, int width)
{
    shape->setPenColor(colorFromDesign(bbggrr));
    shape->setPenWidth(width);
}

}  // namespace

TCalibForm* CalibForm = nullptr;

std::vector<int> slidePositions(int screenWidth, bool fromChangeOverPage)
{
    const int home = screenWidth / 170;
    const int far = static_cast<int>(screenWidth * 0.94);
    const int step = (far + home) / kSlideSteps;
    std::vector<int> positions;
    int left = fromChangeOverPage ? home : -far;
    for (int at = 1; at < kSlideSteps; ++at) {
        left += fromChangeOverPage ? -step : step;
        positions.push_back(left);
    }
    positions.push_back(fromChangeOverPage ? -far : home);
    return positions;
}

TCalibForm::TCalibForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CalibForm"));
    buildLayout();
    for (QComboBox* box : {OnDelayCB, PhasePeriodCB, OnPressCB, OffPressCB}) applyDecimalSeparator(box);
    keyPreview = new cKeyPreview(this, [this](QKeyEvent* event) { return FormKeyDown(event); });
    // A held key's repeats come as presses and releases; only the real release stores.
    keyPreview->setOnKeyRelease([this](QKeyEvent* event) {
        if (!event->isAutoRepeat()) FormKeyUp();
        return false;
    });
    connectControls();
    entryHandlers = new cCalibEntry(*this);
    changeOverHandlers = new cCalibChangeOver(*this);
}

TCalibForm::~TCalibForm()
{
    if (CalibForm == this) CalibForm = nullptr;
}

void TCalibForm::connectControls()
{
    const auto onClick = [this](QAbstractButton* button, void (TCalibForm::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{btnScroll, btnChange, CalibBtn})
        onClick(button, &TCalibForm::CalibBtnClick);
    onClick(btnPrev, &TCalibForm::ConfigBtnClick);
    onClick(ConfigBtn, &TCalibForm::ConfigBtnClick);
    onClick(btnNext, &TCalibForm::DisplayBtnClick);
    onClick(DisplayBtn, &TCalibForm::DisplayBtnClick);
    onClick(DataExBtn, &TCalibForm::DataExBtnClick);
    onClick(DiagBtn, &TCalibForm::DiagBtnClick);
    onClick(ExitCtrlBtn, &TCalibForm::ExitCtrlBtnClick);
    onClick(ChangeOverExitBtn, &TCalibForm::ChangeOverExitBtnClick);
    onClick(ChangeOverBtn, &TCalibForm::ChangeOverBtnClick);
    onClick(AdvBtn, &TCalibForm::AdvBtnClick);
    onClick(btnMap, &TCalibForm::btnMapClick);
    onClick(btnAdvMap, &TCalibForm::btnAdvMapClick);
    onClick(rbRpmLow, &TCalibForm::rbRpmLowClick);
    onClick(rbRpmHigh, &TCalibForm::rbRpmLowClick);
    MapSG->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MapSG, &QWidget::customContextMenuRequested, this, [this] { MapSGContextPopup(); });
    MapSG->installEventFilter(this);
    MapSG->viewport()->installEventFilter(this);
    panLineMap->installEventFilter(this);
    onClick(ConsoleBtn, &TCalibForm::ConsoleBtnClick);
    onClick(DriveCalibBtn, &TCalibForm::DriveCalibBtnClick);
    onClick(IdleCalibBtn, &TCalibForm::IdleCalibBtnClick);
}

// Reads no tree, no petrol-ECU value and no worker: none exists yet when start-up runs it.
void TCalibForm::FormCreate()
{
    translateComponent(this);
    panChangeOver->move(kPanelHome, panChangeOver->y());
    panLineMap->setGeometry(MapSG->geometry());
    GroupBox3->setVisible(true);
    rescaleFullScreen(this);
    CalibPC->setCurrentIndex(0);
    changeOverPageShown = true;
    layOutGrid();
    setVisibleAll({Label16, KbED, Label17, TbmaxED, TauLL, TauED}, true);
    separator = fulmora::decimalSeparator();
    PressOffTabDescLL->setVisible(true);
    for (QLineEdit* edit : PressOffTabED) edit->setVisible(true);
    ClearKPsiBtn->setVisible(true);
    lineMapModel.isStorePending = false;
    lineMapModel.isDragging = false;
    resetPreview();
}

// The grid's headers: engine speed by the thousand across, petrol time by the millisecond down.
// Cell sizes come from the rescaled grid, which is then fitted round its cells.
void TCalibForm::layOutGrid()
{
    constexpr int kColumns = 7;
    constexpr int kRows = 16;
    const int frame = MapSG->frameWidth();
    const int cellWidth = (MapSG->width() - 2 * frame) / kColumns;
    const int rowHeight = (MapSG->height() - 2 * frame) / kRows;
    MapSG->setItem(0, 0, new QTableWidgetItem(translate("RPM/inj")));
    for (int column = 0; column < kColumns; ++column) {
        MapSG->setColumnWidth(column, cellWidth - 1);
        if (column > 0)
            MapSG->setItem(0, column, new QTableWidgetItem(QLatin1Char(' ') + QString::number(column * 1000)));
    }
    for (int row = 0; row < kRows; ++row) {
        MapSG->setRowHeight(row, rowHeight - 1);
        if (row > 0)
            MapSG->setItem(row, 0,
                           new QTableWidgetItem(QLatin1Char(' ') + QString::number(row) + QStringLiteral(" ms")));
    }
    MapSG->resize((cellWidth + 1) * kColumns + 2 * frame, rowHeight * kRows + kRows + 2 * frame);
    panLineMap->setGeometry(MapSG->geometry());
}

int TCalibForm::screenWidth() const
{
    const QScreen* screen = this->screen();
    return screen != nullptr ? screen->geometry().width() : 1024;
}

// ---- show and close ----

void TCalibForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window system's own show (after a minimise) is no new showing of the screen.
    if (event->spontaneous()) return;
    if (chartMult == nullptr) {
        buildLineMapChart();
        chartMult->installEventFilter(this);
        chartMult->viewport()->installEventFilter(this);
    }
    FormShow();
}

void TCalibForm::FormShow()
{
    updateForm();
    shown = true;
}

// Closing only hides the window; the page in view and a pending line-map store stay.
void TCalibForm::closeEvent(QCloseEvent* event)
{
    shown = false;
    lineMapModel.clearSelection();
    event->accept();
}

void TCalibForm::ChangeOverExitBtnClick()
{
    close();
}

void TCalibForm::ExitCtrlBtnClick()
{
    close();
}

void TCalibForm::closeAndShow(mainwindow::eScreen screen)
{
    close();
    mainwindow::showScreen(screen);
}

void TCalibForm::ConfigBtnClick()
{
    closeAndShow(mainwindow::eScreen::kConfig);
}

void TCalibForm::DisplayBtnClick()
{
    closeAndShow(mainwindow::eScreen::kDisplay);
}

void TCalibForm::DataExBtnClick()
{
    closeAndShow(mainwindow::eScreen::kDataEx);
}

void TCalibForm::DiagBtnClick()
{
    closeAndShow(mainwindow::eScreen::kDiagnostics);
}

void TCalibForm::showPageButtons(cShadowButton* active)
{
    for (cShadowButton* button : {ChangeOverBtn, CalibBtn, AdvBtn})
        button->setFaceColor(colorFromDesign(button == active ? kMaroon : kBlack));
}

void TCalibForm::ChangeOverBtnClick()
{
    CalibPC->setCurrentWidget(ChangeOverTS);
    showPageButtons(ChangeOverBtn);
}

void TCalibForm::AdvBtnClick()
{
    CalibPC->setCurrentWidget(AdvancedTS);
    showPageButtons(AdvBtn);
}

// The slide keeps handling input and posted messages between its steps, as the screen follows the
// workers meanwhile; a second request then would leave the flag, the panel and the captions apart.
void TCalibForm::CalibBtnClick()
{
    if (isSliding) return;
    isSliding = true;
    for (const int left : slidePositions(screenWidth(), changeOverPageShown)) {
        panChangeOver->move(left, panChangeOver->y());
        QCoreApplication::processEvents();
        sleepMs(kSlidePauseMs);
    }
    changeOverPageShown = !changeOverPageShown;
    btnScroll->setText(changeOverPageShown ? QStringLiteral(">>") : QStringLiteral("<<"));
    setTranslatedText(btnChange, changeOverPageShown ? "F8 Map of corrections" : "F8 Change over");
    isSliding = false;
}

void TCalibForm::btnMapClick()
{
    panLineMap->setVisible(panLineMap->isHidden());
    MapSG->setVisible(MapSG->isHidden());
    MapPointSH->setVisible(MapPointSH->isHidden());
    if (!panLineMap->isHidden()) {
        if (chartMult != nullptr) {
            chartMult->setFocus();
            chartMult->chart()->setBackgroundBrush(colorFromDesign(kLineMapFocusColour));
        }
        setTranslatedText(btnMap, "F7 Array map");
    } else {
        setTranslatedText(btnMap, "F7 Line map");
    }
}

// ---- notifications ----

void TCalibForm::onDeviceMessage(int code, std::intptr_t value)
{
    switch (code) {
    case dmFinished:
    case ddConnecting: resetPreview(); break;
    // Whatever the result: a controller that asks for its password has answered too.
    case ddIdentified: markIdentified(); break;
    case ddRead:
        if (gDevice != nullptr && value != 0 && value == messageValueOf(gDevice->calib.injOffset)) {
            const cTreeLock lock(*gDevice);
            PetrolInjMemoLL->setText(formatNumber(*gDevice->calib.injOffset.value() * 0.001, 2));
        }
        break;
    default: break;
    }
}

void TCalibForm::onVisMessage(int code)
{
    if (code == vdTick && visActive && visActive()) updatePreview();
}

void TCalibForm::onObdMessage(int code, std::intptr_t)
{
    if (isObdLinkDown(code)) {
        setBrush(ObdSH, kGray);
        ShTermTrimLL->setText(kNoValue);
        LnTermTrimLL->setText(kNoValue);
    } else if (code == odConnected && gCapabilities != nullptr &&
               gCapabilities->hasObdFeature(kObdPetrolValuesFeature)) {
        setBrush(ObdSH, kObdLinkUp);
    }
}

void TCalibForm::resetPreview()
{
    PreviewRpmLL->setText(QStringLiteral("000"));
    for (QLabel* label : {PreviewPetInjLL, PreviewGasInjLL, PreviewPressLL}) label->setText(formatNumber(0, 2));
    for (QLabel* label : {PreviewLambdaLL, PreviewLambda2LL, ShTermTrimLL, LnTermTrimLL}) label->setText(kNoValue);
    for (cShapeWidget* box : {PreviewPetInjSH, PreviewGasInjSH})
        setFrame(box, kRestingInjector.colour, kRestingInjector.width);
    setBrush(ConsGasLevSH[0], kLampRestGreen);
    for (int lamp = 1; lamp < 6; ++lamp) setBrush(ConsGasLevSH[lamp], kLampRestRed);
    setBrush(ConsGasLedSH, kLampRestRed);
    setBrush(ConsPetLedSH, kLampRestGreen);
    setBrush(PreviewSH, kSilver);
}

void TCalibForm::markIdentified()
{
    setBrush(PreviewSH, kBlue);
}

// ---- refresh ----

void TCalibForm::updateForm()
{
    if (gDevice == nullptr) return;
    const std::unique_ptr<cDevKL790s> copy = snapshotOf(*gDevice);
    const cFulmora noCapabilities;
    applyState(buildCalibScreenState(*copy, isPetEcuConnected(), obdAdapterChoice(),
                                     gCapabilities != nullptr ? *gCapabilities : noCapabilities));
}

bool TCalibForm::editTree(const std::function<void()>& change)
{
    return editTreeUnlessReading(*gDevice, change, [this] { updateForm(); });
}

void TCalibForm::applyState(const sCalibScreenState& state)
{
    KbED->setText(state.kB);
    TbmaxED->setText(state.tbmax);
    TauED->setText(state.tau);
    setTranslatedText(DriveCalibBtn, state.isCalibrationDrive ? "F10 Calibration drive" : "F10  Autocalibration");
    for (int entry = 0; entry < 15; ++entry) PressOffTabED[entry]->setText(state.pressOffTab[entry]);
    setVisibleAll({OnEventDescLL, OnEventCB, OverlappingTimeDescLL, OffOverlappingTimeCB, OnOverlappingTimeCB},
                  state.eventRowsVisible);
    AdvBtn->setVisible(state.advancedAvailable);
    if (!state.advancedAvailable && CalibPC->currentWidget() == AdvancedTS) ChangeOverBtnClick();
    for (QWidget* control : std::initializer_list<QWidget*>{OffPressCB, OnPressCB, PressDescLL, PressUnitLL})
        control->setEnabled(state.pressureEnabled);
    setVisibleAll({PhasePeriodDescLL, PhasePeriodUnitLL, PhasePeriodCB}, state.phasePeriodVisible);
    InjMemoGB->setVisible(state.memoVisible);
    OffDelayCB->setVisible(state.offDelayVisible);
    KED->setText(state.k);
    setVisibleAll({lbTgwzm, edTgwzm}, state.tgwzmVisible);
    if (state.tgwzmVisible) edTgwzm->setText(state.tgwzm);

    const std::pair<QComboBox*, const sListChoice*> lists[] = {{OffMinRpmCB, &state.offMinRpm},
                                                               {OnRpmCB, &state.onRpm},
                                                               {OffMaxRpmCB, &state.offMaxRpm},
                                                               {OffRailTempCB, &state.offRailTemp},
                                                               {OnRailTempCB, &state.onRailTemp},
                                                               {OffReducerTempCB, &state.offReducerTemp},
                                                               {OnReducerTempCB, &state.onReducerTemp},
                                                               {OffPressCB, &state.offPress},
                                                               {OnPressCB, &state.onPress},
                                                               {OnDelayCB, &state.onDelay},
                                                               {PhasePeriodCB, &state.phasePeriod},
                                                               {MaxGasInjTimeCB, &state.maxGasInjTime}};
    for (const auto& [box, choice] : lists) selectListChoice(box, *choice);
    {
        const QSignalBlocker silent(OffWhenGasLevelLowCK);
        OffWhenGasLevelLowCK->setChecked(state.offWhenGasLevelLow);
    }
    selectListChoice(OnEventCB, {state.onEventPosition, {}});
    selectListChoice(OffDelayCB, {state.offDelayPosition, {}});

    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapColumns; ++column) {
            QTableWidgetItem* cell = MapSG->item(row + 1, column + 1);
            if (cell == nullptr)
                MapSG->setItem(row + 1, column + 1, new QTableWidgetItem(state.map[row][column]));
            else
                cell->setText(state.map[row][column]);
        }
    }
    lineMapLow = state.lineMapLow;
    lineMapHigh = state.lineMapHigh;
    lineMapModel.setValues(rbRpmLow->isChecked() ? lineMapLow : lineMapHigh);
    applyLineMap();

    for (QComboBox* box : {OffOverlappingTimeCB, OnOverlappingTimeCB}) {
        const QSignalBlocker silent(box);
        box->clear();
        box->addItems(state.overlapItems);
    }
    selectListChoice(OffOverlappingTimeCB, {-1, state.offOverlap});
    selectListChoice(OnOverlappingTimeCB, {-1, state.onOverlap});

    if (state.smoothValuesShown) {
        selectListChoice(ModeCB, {state.modePosition, {}});
        ModeCB->setEnabled(true);
        const std::array<QLineEdit*, kSmoothValues> edits = {TemperatureED, Phase1ED, Phase2ED, PeriodED, IntensityED};
        for (int at = 0; at < kSmoothValues; ++at) edits[at]->setText(state.smoothValues[at]);
    }
    setVisibleAll({ModeCB, Label28}, state.modeVisible);
    setVisibleAll({PhaseNumberDescLL, PhaseNumberLL}, state.phaseNumberVisible);
    setVisibleAll({Label1, Shape2, PreviewRpmLL}, state.rpmBoxVisible);
    setVisibleAll({Label4, Shape14, PreviewLambdaLL}, state.lambdaBoxVisible);
}

// The chart draws the model: every point's value in both series and its colour.
void TCalibForm::applyLineMap()
{
    if (chserMult == nullptr) return;
    QList<QPointF> points;
    for (int point = 0; point < cLineMapModel::kPoints; ++point)
        points.append({point + 1.0, lineMapModel.values()[point]});
    chserMult->replace(points);
    chserMult2->replace(points);
    repaintLineMapPoints();
}

void TCalibForm::repaintLineMapPoints()
{
    if (chserMult == nullptr) return;
    for (int point = 0; point < cLineMapModel::kPoints; ++point) {
        QHash<QXYSeries::PointConfiguration, QVariant> look;
        look[QXYSeries::PointConfiguration::Color] = colorFromDesign(lineMapModel.colours()[point]);
        look[QXYSeries::PointConfiguration::LabelVisibility] = true;
        chserMult->setPointConfiguration(point, look);
    }
}

// ---- live preview ----

void TCalibForm::updatePreview()
{
    if (!shown || gDevice == nullptr) return;
    const std::unique_ptr<cDevKL790s> copy = snapshotOf(*gDevice);
    const bool isPetrolEcuShown = gCapabilities != nullptr && gCapabilities->hasObdFeature(kObdPetrolValuesFeature);
    const sPetrolEcuReading ecu = readPetrolEcu(gPetEcu, isPetrolEcuShown);
    const sPreviewTexts texts = previewTexts(*copy, ecu, gasInjectionFactor(calibFactors), previewCounters);
    ShTermTrimLL->setText(texts.shortTermTrim);
    LnTermTrimLL->setText(texts.longTermTrim);
    PreviewLambda2LL->setText(texts.lambda2);
    PreviewRpmLL->setText(texts.rpm);
    PreviewPetInjLL->setText(texts.petrolTime);
    PreviewGasInjLL->setText(texts.gasTime);
    PreviewLambdaLL->setText(texts.lambda);
    PreviewPressLL->setText(texts.pressure);

    const cDisplay& display = copy->display;
    const sMapCell cell = markerCell(*display.rpm.value(), *display.petInjTime.value());
    placeMarker(cell);
    if (lineMapModel.markCurrent(cell.row)) repaintLineMapPoints();
    PhaseNumberLL->setText(texts.phaseNumber);

    const std::uint32_t version = *copy->controller.softwareVer.value();
    const std::array<std::uint32_t, 6> lamps = gasLevelLamps(version, *display.gasLevel.value());
    for (int lamp = 0; lamp < 6; ++lamp) setBrush(ConsGasLevSH[lamp], lamps[lamp]);
    const std::uint8_t fuel = *display.currFuel.value();
    const bool isBlinkDue = fuel == kAutomaticFuel && previewCounters.gasLedBlink.advance();
    if (const std::optional<sFuelLamps> look =
            fuelLamps(fuel, designFromColor(ConsGasLedSH->brushColor()), isBlinkDue)) {
        setBrush(ConsGasLedSH, look->gasLed);
        setBrush(ConsPetLedSH, look->petrolLed);
        setFrame(PreviewPetInjSH, look->petrolInjector.colour, look->petrolInjector.width);
        setFrame(PreviewGasInjSH, look->gasInjector.colour, look->gasInjector.width);
    }
}

// The marker's bottom right corner at the bottom right of the operating point's cell.
void TCalibForm::placeMarker(const sMapCell& cell)
{
    const QRect area = MapSG->visualItemRect(MapSG->item(cell.row + 1, cell.column + 1));
    if (!area.isValid()) return;
    const QPoint corner = MapSG->viewport()->mapTo(MapSG->parentWidget(), area.bottomRight());
    MapPointSH->move(corner.x() - MapPointSH->width() + 1, corner.y() - MapPointSH->height() + 1);
    MapPointSH->setProperty("cell", QPoint(cell.column, cell.row));
}

// ---- keys and commands ----

bool TCalibForm::isLineMapFocused() const
{
    return panChangeOver->x() < 0 && !panLineMap->isHidden() && chartMult != nullptr && focusWidget() == chartMult;
}

// Enter, the arrows, comma and full stop act on the line map only while it has the focus; the
// arrows then stay with it, since the chart's view would scroll on them.
bool TCalibForm::lineMapKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        isMapEditorForLineMap = true;
        const int lowest = lineMapModel.lowestSelected();
        if (lowest < 0) return false;
        mapEditorText = formatNumber(lineMapModel.values()[lowest], 2);
        MapSGContextPopup();
        return false;
    }
    case Qt::Key_Left:
        if (lineMapModel.shrinkSelection()) repaintLineMapPoints();
        return true;
    case Qt::Key_Right:
        if (lineMapModel.growSelection()) repaintLineMapPoints();
        return true;
    case Qt::Key_Comma:
        if (lineMapModel.moveSelectionLeft()) repaintLineMapPoints();
        return false;
    case Qt::Key_Period:
        if (lineMapModel.moveSelectionRight()) repaintLineMapPoints();
        return false;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (lineMapModel.shiftSelection(event->key() == Qt::Key_Up ? kLineMapKeyStep : -kLineMapKeyStep)) {
            applyLineMap();
            lineMapModel.isStorePending = true;
        }
        return true;
    default: return false;
    }
}

// F4 never reaches the focused control; the other keys go on to it after their action. Of the
// modifiers only Ctrl is looked at, and only for F12.
bool TCalibForm::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: ChangeOverExitBtnClick(); return false;
    case Qt::Key_F2: closeAndShow(mainwindow::eScreen::kConfig); return false;
    case Qt::Key_F3: closeAndShow(mainwindow::eScreen::kCalib); return false;
    case Qt::Key_F4: closeAndShow(mainwindow::eScreen::kDisplay); return true;
    case Qt::Key_F5: closeAndShow(mainwindow::eScreen::kDataEx); return false;
    case Qt::Key_F6: closeAndShow(mainwindow::eScreen::kDiagnostics); return false;
    case Qt::Key_F7: btnMapClick(); return false;
    case Qt::Key_F8: CalibBtnClick(); return false;
    case Qt::Key_F10: DriveCalibBtnClick(); return false;
    case Qt::Key_F12:
        if (!(event->modifiers() & Qt::ControlModifier)) ConsoleBtnClick();
        return false;
    default: return isLineMapFocused() && lineMapKey(event);
    }
}

void TCalibForm::ConsoleBtnClick()
{
    if (gDevice != nullptr) editTreeUnlessReading(*gDevice, [] { pressConsoleButton(*gDevice); });
}

// The petrol ECU's flag is read twice, the second time without its lock: every field of the
// petrol-ECU object is atomic, so the plain read is safe.
void TCalibForm::DriveCalibBtnClick()
{
    if (AutoDriveForm == nullptr) return;
    if (!isPetEcuConnected() || obdAdapterChoice() != kVendorUsbAdapter) {
        AutoDriveForm->openMode(kGuidedDriveMode, 0);
        return;
    }
    if (gPetEcu->isConnected() && gCapabilities != nullptr && gCapabilities->hasObdFeature(kObdDriveCalibFeature))
        AutoDriveForm->openMode(kObdCalibrationMode, 0);
}

// The calibration screen stays open behind the idle calibration window.
void TCalibForm::IdleCalibBtnClick()
{
    if (AutoIdleForm == nullptr) return;
    AutoIdleForm->show();
    AutoIdleForm->raise();
}

}  // namespace fulmora
