#pragma once

#include <array>

#include <QImage>
#include <QWidget>

#include "calib/Calib_drive_form.h"
#include "gui/kit/Gui_listener.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QStackedWidget;

namespace fulmora {

class cKeyPreview;
class cLambdaChart;
class cTrimChart;
class cShadowButton;
class cShapeWidget;
class cTimer;
class TCalibForm;

// The automatic calibration while driving: the calibration screen's F10 opens it over that screen
// on the page of the procedure generation it can run, F7 starts and finishes a procedure, every
// live-data tick steps it, and its switch-fuel timer repeats the fuel request the guided procedure
// waits for. The logic is cDriveForm's; this class is its widgets. The calibration screen's
// controls it reaches (KED, ModeCB, Shape1, PreviewSH) are found by their names on `calibScreen`,
// so the window works over whatever calibration screen the program has.
//
// The point chart is drawn into chartBackground, copied to chartImage and painted from there; the
// two strip charts are built when first shown. UI thread only; the window lives until program
// exit, when it frees a running procedure without stop and without writing anything.
class TAutoDriveForm : public QWidget, public cWorkerListener, public cDriveForm {
    Q_OBJECT

public:
    TAutoDriveForm(sDriveFormLinks links, TCalibForm* calibScreen, QWidget* parent = nullptr);
    ~TAutoDriveForm() override;

    void FormCreate();
    void onVisMessage(int code) override;
    const QImage& chartPicture() const { return chartImage; }

protected:
    void showEvent(QShowEvent* event) override;

    eDrivePage activePage() const override;
    void showPage(eDrivePage page) override;
    void showOverCalibScreen() override;
    void hideWindow() override;
    void showPointChart(bool visible) override;
    bool isPointChartVisible() const override;
    void clearChart() override;
    void paintChart() override;
    int chartWidth() const override { return chartBackground.width(); }
    int chartHeight() const override { return chartBackground.height(); }
    void drawDot(sChartDot centre, sRgb color) override;
    void setStartButtons(const char* caption, sRgb face) override;
    void setStartCDCaption(const char* caption) override;
    void setCommandText(const char* text) override;
    void setStatusText(const char* text) override;
    void setPointCountText(const char* text) override;
    void showCurrentK(float k) override;
    void setStatsPanelVisible(bool visible) override;
    void setHighlightVisible(bool visible) override;
    void resetInjectionBars() override;
    void setLambdaAxis(float maximum, float minimum) override;
    void setLambdaChoice(int index, bool enabled) override;
    void placeOverCalibScreen() override;
    void showCalibScreenK(float k) override;
    bool isModeComboEnabled() const override;
    void setModeComboEnabled(bool enabled) override;
    void setModeComboIndex(int index) override;
    void updateCalibScreen() override;
    bool ask(const char* question) override;
    void scrollStripCharts(float trimPercent, float lambdaVolts) override;
    void resetStripCharts() override;
    sBarFrame barFrame() const override;
    void setInjectionBar(int index, sBinBar bar) override;
    void showFittedK(float k) override;
    void showText(const char* text) override;
    void showMult(float k) override;
    void showOffset(float tau) override;
    void showDriveCounts(int petrol, int gas) override;
    void setRpmStatus(const char* text, sRgb color) override;
    void setLoadStatus(const char* text, sRgb color) override;
    void setPointBackgrounds(sRgb idle, sRgb drive) override;
    void setPointLamp(int row, int lamp, sRgb color) override;
    int maxDeltaIndex() const override;

private:
    bool isStartRefused();
    void buildCommon();
    void buildDebugOutputs();
    QWidget* buildObdPage();
    QWidget* buildGuidedPage();
    void buildStatusPanel();
    void placeAxisLabels();
    bool formKeyDown(int key);
    QComboBox* modeCombo() const;

    TCalibForm* calibScreen;
    QImage chartBackground;
    QImage chartImage;

    QLabel* LabelStatus = nullptr;
    cTrimChart* TrimCH = nullptr;
    cLambdaChart* LambdaCH = nullptr;
    cShadowButton* ExitBtn = nullptr;
    QWidget* ChartPB = nullptr;
    std::array<QLabel*, 7> xAxisLabels{};
    std::array<QLabel*, 6> yAxisLabels{};
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* UseLambdaCB = nullptr;
    QStackedWidget* PhasePC = nullptr;
    QWidget* ObdCalibTS = nullptr;
    QWidget* TBmaxCalibTS = nullptr;
    cShadowButton* StartCDBtn = nullptr;
    cShapeWidget* UBgndSH = nullptr;
    cShapeWidget* DBgndSH = nullptr;
    std::array<cShapeWidget*, 15> injBars{};
    QLabel* PointCountLL = nullptr;
    QLabel* CurrentKLL = nullptr;
    cShapeWidget* Shape11 = nullptr;
    QLabel* CommandLL = nullptr;
    cShadowButton* TBmaxCalibStartBtn = nullptr;
    QWidget* MpowStatsPL = nullptr;
    QLabel* RpmStatusLL = nullptr;
    QLabel* LoadStatusLL = nullptr;
    QLabel* MultLL = nullptr;
    QLabel* OffsetLL = nullptr;
    QLabel* DrivePetPointsCntLL = nullptr;
    QLabel* DriveGasPointsCntLL = nullptr;
    cShapeWidget* IdlePointsBgndSH = nullptr;
    cShapeWidget* DrivePointsBgndSH = nullptr;
    std::array<cShapeWidget*, 10> petPointShapes{};
    std::array<cShapeWidget*, 10> gasPointShapes{};
    QComboBox* MaxDeltaCB = nullptr;
    cTimer* SwitchFuelTM = nullptr;
    cKeyPreview* keyPreview = nullptr;
};

extern TAutoDriveForm* AutoDriveForm;

}  // namespace fulmora
