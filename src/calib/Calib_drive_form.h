#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "calib/Calib_drive.h"
#include "calib/Calib_idle.h"

namespace fulmora {

class cDevKL790s;
class cPetEcu;

// The two pages of PhasePC: the first-generation and current procedures, and the guided one.
enum class eDrivePage { obdCalib, tBmaxCalib };

// A dot's centre on the point chart, in pixels of the chart bitmap.
struct sChartDot {
    int x = 0;
    int y = 0;
    bool operator==(const sChartDot&) const = default;
};

// The point chart's axes: engine load 0..150 % left to right, petrol time 0..24 ms bottom to top,
// each cut into six. Nothing for a non-finite load or time; a centre far outside the bitmap is
// pulled to a few pixels beyond its edge, where the canvas clips the dot away all the same.
std::optional<sChartDot> chartDotCentre(float load, float petInjTimeMs, int width, int height);
// The five dotted grid lines along one side of `extent` pixels.
std::array<int, 5> chartGridLines(int extent);

// The lambda chart's axis for config.lambdaSensor.type; types above 6 share the row of 6.
struct sLambdaAxis {
    float maximum = 0;
    float minimum = 0;
};
sLambdaAxis lambdaAxisForSensor(unsigned type);

// The first page's bar background in pixels: UBgndSH's height, DBgndSH's top and height.
struct sBarFrame {
    int upperHeight = 0;
    int lowerTop = 0;
    int lowerHeight = 0;
};
// One bar of the first page: white for an empty bin, greener with each point, full height and pure
// green from 20 points on, standing on the bottom of DBgndSH.
struct sBinBar {
    sRgb brush;
    int top = 0;
    int height = 0;
    bool operator==(const sBinBar&) const = default;
};
sBinBar binBar(float points, sBarFrame frame);

// What the drive window asks of the program: the shared tree, the petrol-ECU values, whether OBD
// feature 0 (drive calibration over the petrol ECU link) is unlocked, whether live data flows,
// and one maker per procedure generation. A missing maker refuses that start.
struct sDriveFormLinks {
    using tMaker = std::function<std::unique_ptr<cDriveCalib>(cDriveForm&)>;

    cDevKL790s& device;
    cPetEcu& petEcu;
    std::function<bool()> hasObdCalibFeature;
    std::function<bool()> isVisActive;
    tMaker firstGeneration;
    tMaker current;
    tMaker guided;
};

// The drive calibration window without its widgets: the start, finish and tick logic, the value
// accessors the procedures calibrate through, and what the view shows. The widget window derives
// from it and implements the control operations; tests record them.
//
// It owns the running procedure (`calib`, null when none) and frees it at destruction without stop
// and without writing anything. Texts handed to the controls are English source texts that the
// window translates; numbers come as values the window formats with the program's separator.
//
// Re-entrancy: a procedure's tick and the window's own stop question may open a modal dialog,
// whose nested event loop delivers further ticks. Those ticks are dropped, not queued: a nested
// step could delete the procedure under the outer call. UI thread only; every tree access takes
// the tree's lock for that access alone.
class cDriveForm {
public:
    explicit cDriveForm(sDriveFormLinks links);
    virtual ~cDriveForm();
    cDriveForm(const cDriveForm&) = delete;
    cDriveForm& operator=(const cDriveForm&) = delete;

    // ---- the handlers ----
    // Mode 1 shows the first page with the point chart hidden; any other mode the guided page, and
    // modes 2 to 4 show the point chart cleared. `value` is kept and read nowhere.
    void openMode(signed char mode, int value = 0);
    void StartCDBtnClick();
    void TBmaxCalibStartBtnClick();
    // F7: the active page's start handler. A running procedure is finished the way its own page
    // finishes it, whichever page is shown.
    void pressF7();
    void ExitBtnClick();
    void UseLambdaCBChange(int index);
    // The live-data daemon's tick: a step while live data flows.
    void onVisTick();
    void stepCalib();
    void SwitchFuelTMTimer();
    bool isRunning() const { return calib != nullptr; }

    // ---- calibration values (raw x 1000, kB x 10000), read and written on the shared tree ----
    // Writes place no write request (the daemon's change marking sends them) and end with the
    // tree's signal. The float argument's product is truncated; a non-finite product writes
    // nothing, one beyond the element's range is clamped to it.
    void setK(float value);
    void setKB(float value);
    void setTau(float value);
    // Nothing at all for a value not above 0.
    void setBMax(float value);
    float k() const;
    // Ends with the tree's signal, which wakes the device daemon.
    float kB() const;
    float bMax() const;

    // ---- the first page as its procedures draw it ----
    // Both strip charts back to 150 points of 0, CurrentKLL with three decimals, PointCountLL "0".
    void showRunStart(float k);
    // After an accepted stretch: a bar per bin, the points found and K with five decimals.
    void showBins(const std::array<float, 15>& points, long pointCount, float k);
    // ShortTermTrimSR (percent) and LambdaSR each drop their oldest point and gain one at last x + 1.
    virtual void scrollStripCharts(float trimPercent, float lambdaVolts) = 0;

    void restoreSmoothMode();
    void prepareView();
    // Draws one dot of the guided procedure's chart, red for petrol, green for gas.
    void plotPoint(float load, float petInjTimeMs, bool petrol);

    cDevKL790s& device() const { return links.device; }
    cPetEcu& petEcu() const { return links.petEcu; }
    signed char mode() const { return openedMode; }
    bool useLambda = true;

    // The running procedure; other screens scale the shown gas time by its factor.
    std::unique_ptr<cDriveCalib> calib;

    // ---- control operations, each named after the component it stands for; the procedures show
    // their progress through them too ----
    virtual eDrivePage activePage() const = 0;
    virtual void showPage(eDrivePage page) = 0;
    // Show the window, the calibration screen, and the window again, so it ends in front.
    virtual void showOverCalibScreen() = 0;
    virtual void hideWindow() = 0;
    // ChartPB with its thirteen axis labels.
    virtual void showPointChart(bool visible) = 0;
    virtual bool isPointChartVisible() const = 0;
    // chartBackground: black with a grey frame and the dotted grid, copied to chartImage.
    virtual void clearChart() = 0;
    // ChartPB repaints from chartImage.
    virtual void paintChart() = 0;
    // chartBackground's size in pixels.
    virtual int chartWidth() const = 0;
    virtual int chartHeight() const = 0;
    // A dot of eight pixels centred on `centre` into chartBackground, then shown.
    virtual void drawDot(sChartDot centre, sRgb color) = 0;
    // StartCDBtn and TBmaxCalibStartBtn: caption and face.
    virtual void setStartButtons(const char* caption, sRgb face) = 0;
    virtual void setStartCDCaption(const char* caption) = 0;
    virtual void setCommandText(const char* text) = 0;    // CommandLL
    virtual void setStatusText(const char* text) = 0;     // LabelStatus
    virtual void setPointCountText(const char* text) = 0; // PointCountLL, untranslated
    virtual void showCurrentK(float k) = 0;               // CurrentKLL, three decimals
    virtual void setStatsPanelVisible(bool visible) = 0;  // MpowStatsPL
    virtual void setHighlightVisible(bool visible) = 0;   // Shape11
    // Inj1SH..Inj15SH: height 0 on the bottom of DBgndSH.
    virtual void resetInjectionBars() = 0;
    // LambdaCH's left axis: the maximum first, then the minimum.
    virtual void setLambdaAxis(float maximum, float minimum) = 0;
    // UseLambdaCB: selected item and enabled state.
    virtual void setLambdaChoice(int index, bool enabled) = 0;
    // Top on the calibration screen's Shape1 bottom, height down to its PreviewSH.
    virtual void placeOverCalibScreen() = 0;
    // The calibration screen: KED with two decimals, ModeCB, updateForm.
    virtual void showCalibScreenK(float k) = 0;
    virtual bool isModeComboEnabled() const = 0;
    virtual void setModeComboEnabled(bool enabled) = 0;
    // Selected from code: the calibration screen's own change handler does not run.
    virtual void setModeComboIndex(int index) = 0;
    virtual void updateCalibScreen() = 0;
    // ShortTermTrimSR and LambdaSR: 150 points at x 0..149, all 0.
    virtual void resetStripCharts() = 0;
    virtual sBarFrame barFrame() const = 0;
    // Inj1SH..Inj15SH by index 0..14.
    virtual void setInjectionBar(int index, sBinBar bar) = 0;
    virtual void showFittedK(float k) = 0;                // CurrentKLL, five decimals
    // ConfirmForm: true for Yes.
    virtual bool ask(const char* question) = 0;
    // InfoForm: returns when the fitter closes it.
    virtual void showText(const char* text) = 0;

    // ---- the guided procedure's page ----
    virtual void showMult(float k) = 0;      // MultLL, two decimals
    virtual void showOffset(float tau) = 0;  // OffsetLL, two decimals
    // DrivePetPointsCntLL and DriveGasPointsCntLL, plain integers.
    virtual void showDriveCounts(int petrol, int gas) = 0;
    // RpmStatusLL and LoadStatusLL: text and font colour; an empty text is not translated.
    virtual void setRpmStatus(const char* text, sRgb color) = 0;
    virtual void setLoadStatus(const char* text, sRgb color) = 0;
    // IdlePointsBgndSH and DrivePointsBgndSH.
    virtual void setPointBackgrounds(sRgb idle, sRgb drive) = 0;
    // Row 0 Shape1..Shape10, row 1 Shape16..Shape25; lamps 0..4 over the idle background, 5..9
    // over the drive background.
    virtual void setPointLamp(int row, int lamp, sRgb color) = 0;
    // MaxDeltaCB's item: the largest change of kB x 1000 that ends the drive phase before its third
    // evaluation.
    virtual int maxDeltaIndex() const = 0;

private:
    enum class eOrigin { firstPage, secondPage };

    void startProcedure(std::unique_ptr<cDriveCalib> procedure, eOrigin origin);
    void finishRunning();
    void stopPlainly();
    void askStopAndRestore();
    void saveCalibration();
    void restoreCalibration();
    void showIdleButtons();
    unsigned char lambdaSensorType() const;

    sDriveFormLinks links;
    signed char openedMode = 0;
    int openedValue = 0;
    eOrigin origin = eOrigin::firstPage;
    // Counts procedures created, so a question can tell whether the one it asked about still runs.
    std::uint64_t procedureSerial = 0;
    bool stepping = false;
    bool stopQuestionOpen = false;

    int savedK = 0;
    int savedTau = 0;
    int savedKB = 0;
    std::array<int, 41> savedInjCharacteristic{};
    std::uint8_t savedAdvancedMode = 0;
    bool savedModeCBEnabled = false;
};

}  // namespace fulmora
