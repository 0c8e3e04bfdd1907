#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QRect>
#include <QString>
#include <QWidget>

#include "gui/calib/Gui_calib_line_map.h"
#include "gui/calib/Gui_calib_preview.h"
#include "gui/kit/Gui_calib_factors.h"
#include "gui/kit/Gui_listener.h"
#include "gui/shell/Gui_main_calls.h"

class QChartView;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPushButton;
class QRadioButton;
class QScatterSeries;
class QTabWidget;
class QTableWidget;

namespace fulmora {

class cCalibChangeOver;
class cCalibEntry;
class cDemoButton;
class cKeyPreview;
class cMouseUpCheckBox;
class cShadowButton;
class cShapeWidget;
struct sCalibScreenState;
struct sMapEditorAnswer;

// The line map's background ($00BBGGRR) while it has the keyboard focus, and otherwise.
inline constexpr std::uint32_t kLineMapFocusColour = 16752543;
inline constexpr std::uint32_t kLineMapRestColour = 16768477;

// The positions of the sliding panel after each of the slide's twelve steps on a screen
// `screenWidth` pixels wide, from the change-over page to the map page or back. The home position
// shows the change-over page; the far (negative) one the map page. The last step lands exactly.
std::vector<int> slidePositions(int screenWidth, bool fromChangeOverPage);

// The manual calibration screen (F3): the change-over page and the map page on one sliding panel,
// the coefficients, the smooth change-over, and a strip along the bottom that follows the engine
// and the petrol ECU while the screen is shown. It is made hidden at start-up, before any worker
// exists, and lives until the program ends; closing it only hides it. It hears the device daemon,
// the live-data daemon and the OBD worker whether shown or not.
//
// The constructor builds the controls and uses nothing program-wide, so the main window's tests
// build it without a tree; FormCreate (start-up's creation step) translates, rescales and lays out
// the grid. The refresh and the preview read the shared tree (gDevice) through one copy taken under
// its lock, then the petrol-ECU values (gPetEcu) under theirs, never both locks at once; with no
// tree they do nothing. The line map's chart is built when the screen is first shown. UI thread
// only.
class TCalibForm : public QWidget, public cWorkerListener {
    Q_OBJECT

public:
    explicit TCalibForm(QWidget* parent = nullptr);
    ~TCalibForm() override;

    void FormCreate();
    // Whether the live-data daemon reports the controller's configuration read; the preview runs
    // on a tick only while it answers true (never without a query).
    void setVisActiveQuery(std::function<bool()> query) { visActive = std::move(query); }
    // The running calibrations' factors, by which the preview scales the gas injection time.
    void setCalibFactorQuery(sCalibFactorQuery query) { calibFactors = std::move(query); }

    // Fills every control from the tree; writes nothing into it and runs no change handler.
    virtual void updateForm();
    // An edit of the shared tree (gDevice, which must exist) from this screen: refused while the
    // controller's configuration is read, when the screen shows the tree again and the fitter is
    // told (editTreeUnlessReading); false then.
    bool editTree(const std::function<void()>& change);
    // The show handler: the refresh, then the screen counts as shown.
    void FormShow();
    void updatePreview();
    void resetPreview();
    void markIdentified();

    void onDeviceMessage(int code, std::intptr_t value) override;
    void onVisMessage(int code) override;
    void onObdMessage(int code, std::intptr_t value) override;

    // The slide between the pages; a request while a slide runs is ignored.
    void CalibBtnClick();
    void ConfigBtnClick();
    void DisplayBtnClick();
    void DataExBtnClick();
    void DiagBtnClick();
    void ExitCtrlBtnClick();
    void ChangeOverExitBtnClick();
    void ChangeOverBtnClick();
    void AdvBtnClick();
    // Grid or line map in the map's place.
    void btnMapClick();
    void btnAdvMapClick();
    void ConsoleBtnClick();
    void DriveCalibBtnClick();
    void IdleCalibBtnClick();
    // Opens the map value editor for the selected grid cells or line-map points, applies its value
    // and refreshes; an entry that is no number changes nothing and refreshes nothing.
    virtual void MapSGContextPopup();
    // A key's release: stores the line map when keys or the editor left it changed.
    void FormKeyUp();
    // Writes the selected line-map points into the chosen map columns, then refreshes.
    void storeLineMap();
    // Either RPM button: the refresh shows the chosen column.
    void rbRpmLowClick();

    bool isShown() const { return shown; }
    bool isChangeOverPageShown() const { return changeOverPageShown; }
    QChar decimalSeparator() const { return separator; }
    cLineMapModel& lineMap() { return lineMapModel; }
    // The handlers of the coefficients, the memo, the press-off table and the smooth change-over.
    cCalibEntry& entry() { return *entryHandlers; }
    // The handlers of the change-over page.
    cCalibChangeOver& changeOver() { return *changeOverHandlers; }
    // The map value editor's preset text and whether it was last opened for the line map.
    QString mapEditorText;
    bool isMapEditorForLineMap = false;

    // The controls, under their design names.
    cShapeWidget* Shape1;
    QLabel* VrLabel1;
    cShadowButton* VrShadowButton5;
    cShadowButton* btnPrev;
    cShadowButton* ExitCtrlBtn;
    cShadowButton* btnNext;
    QWidget* panButton;
    cShadowButton* btnChange;
    QWidget* panChangeOver;
    cShadowButton* btnScroll;

    QComboBox* OffMinRpmCB;
    QComboBox* OnRpmCB;
    QComboBox* OnEventCB;
    QLabel* OnEventDescLL;
    QComboBox* OffMaxRpmCB;
    QComboBox* OffRailTempCB;
    QComboBox* OnRailTempCB;
    QComboBox* OffReducerTempCB;
    QComboBox* OnReducerTempCB;
    QComboBox* OffPressCB;
    QComboBox* OnPressCB;
    QLabel* PressDescLL;
    QLabel* PressUnitLL;
    QComboBox* OnDelayCB;
    QComboBox* OffDelayCB;
    QComboBox* OffOverlappingTimeCB;
    QComboBox* OnOverlappingTimeCB;
    QLabel* OverlappingTimeDescLL;
    QComboBox* PhasePeriodCB;
    QLabel* PhasePeriodDescLL;
    QLabel* PhasePeriodUnitLL;
    QComboBox* MaxGasInjTimeCB;
    QComboBox* ComboBox1;
    cMouseUpCheckBox* OffWhenGasLevelLowCK;
    QGroupBox* gbLeadInjectionPhase;
    QComboBox* cbLeadInjectionPhase;

    cShadowButton* btnMap;
    QTableWidget* MapSG;
    cShapeWidget* MapPointSH;
    QWidget* panLineMap;
    QChartView* chartMult = nullptr;
    QScatterSeries* chserMult = nullptr;
    QLineSeries* chserMult2 = nullptr;
    QGroupBox* GroupBox5;
    QRadioButton* rbRpmLow;
    QRadioButton* rbRpmHigh;
    QPushButton* DriveCalibBtn;
    QLineEdit* KED;
    QLineEdit* TauED;
    QLabel* TauLL;
    QLabel* Label16;
    QLineEdit* KbED;
    QLabel* Label17;
    QLineEdit* TbmaxED;
    QLabel* lbTgwzm;
    QLineEdit* edTgwzm;
    QGroupBox* InjMemoGB;
    QPushButton* StorePetrolInjBtn;
    QLabel* PetrolInjMemoLL;
    QGroupBox* GroupBox3;
    QLabel* Label28;
    QComboBox* ModeCB;
    QLineEdit* TemperatureED;
    QLineEdit* Phase1ED;
    QLineEdit* Phase2ED;
    QLineEdit* PeriodED;
    QLineEdit* IntensityED;
    QLabel* PhaseNumberDescLL;
    QLabel* PhaseNumberLL;
    QLabel* PressOffTabDescLL;
    std::array<QLineEdit*, 15> PressOffTabED;
    QPushButton* ClearKPsiBtn;

    cShapeWidget* PreviewSH;
    QLabel* Label1;
    cShapeWidget* Shape2;
    QLabel* PreviewRpmLL;
    cShapeWidget* ObdSH;
    QLabel* ShTermTrimLL;
    QLabel* LnTermTrimLL;
    cShapeWidget* PreviewPetInjSH;
    QLabel* PreviewPetInjLL;
    cShapeWidget* PreviewGasInjSH;
    QLabel* PreviewGasInjLL;
    QLabel* PreviewPressLL;
    QLabel* Label4;
    cShapeWidget* Shape14;
    QLabel* PreviewLambdaLL;
    QLabel* PreviewLambda2LL;
    QWidget* Panel1;
    std::array<cShapeWidget*, 6> ConsGasLevSH;
    cShapeWidget* ConsPetLedSH;
    cShapeWidget* ConsGasLedSH;
    cDemoButton* ConsoleBtn;

    QWidget* panUnused;
    cShadowButton* ConfigBtn;
    cShadowButton* DisplayBtn;
    cShadowButton* DataExBtn;
    cShadowButton* DiagBtn;
    cShadowButton* ChangeOverBtn;
    cShadowButton* CalibBtn;
    cShadowButton* AdvBtn;
    cShadowButton* IdleCalibBtn;
    cShadowButton* ChangeOverExitBtn;
    cShadowButton* btnAdvMap;
    QTabWidget* CalibPC;
    QWidget* ChangeOverTS;
    QWidget* CalibTS;
    QWidget* AdvancedTS;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The screen width the slide moves over.
    virtual int screenWidth() const;

private:
    void buildLayout();
    void buildHeader();
    void buildChangeOverPage();
    void buildMapPage();
    void buildCoefficients();
    void buildSmoothChangeOver();
    void buildPreviewStrip();
    void buildHiddenPanel();
    void buildLineMapChart();
    void layOutGrid();
    void connectControls();

    void applyState(const sCalibScreenState& state);
    void applyLineMap();
    void repaintLineMapPoints();
    void placeMarker(const sMapCell& cell);
    void showPageButtons(cShadowButton* active);
    bool FormKeyDown(QKeyEvent* event);
    bool isLineMapFocused() const;
    bool lineMapKey(QKeyEvent* event);
    void closeAndShow(mainwindow::eScreen screen);
    bool applyMapEditorAnswer(const sMapEditorAnswer& answer, bool isLineMap);
    QRect selectedMapCells() const;
    void chartMultMouseDown(const QPointF& at, bool isCtrl);
    void chartMultMouseMove(const QPointF& at);
    void chartMultMouseUp(const QPointF& at);
    void chartMultClick();
    void chartMultExit();
    // The line-map point whose marker is under a position of the chart's viewport, or -1.
    int lineMapPointAt(const QPointF& at) const;
    // The multiplier at a position's height on the chart.
    double lineMapHeightAt(const QPointF& at) const;

    std::function<bool()> visActive;
    sCalibFactorQuery calibFactors;
    cKeyPreview* keyPreview;
    cCalibEntry* entryHandlers;
    cCalibChangeOver* changeOverHandlers;
    cLineMapModel lineMapModel;
    sPreviewCounters previewCounters;
    // The two columns the line map may show, kept from the last refresh.
    std::array<double, cLineMapModel::kPoints> lineMapLow{};
    std::array<double, cLineMapModel::kPoints> lineMapHigh{};
    bool shown = false;
    bool changeOverPageShown = true;
    bool isSliding = false;
    QChar separator = QLatin1Char(',');
};

extern TCalibForm* CalibForm;

}  // namespace fulmora
