#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QWidget>

#include "calib/Calib_idle.h"
#include "calib/Calib_idle_obsolete.h"
#include "gui/kit/Gui_listener.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTextEdit;

namespace fulmora {

class cKeyPreview;
class cLambdaChart;
class cShadowButton;
class cShapeWidget;
class cTimer;

// The Start gate: whether the Start button may be pressed at a reducer temperature, given whether
// it was allowed before. It opens at 50 °C and closes again below 45 °C.
bool isStartAllowed(int reducerTemperature, bool wasAllowed);
// The gate's refusal: Engine's temperature (38°C) is too low (min. 50°C), translated in two pieces.
QString lowTemperatureText(int reducerTemperature);
// The correction factor K from calib.autoCalib.k: thousandths from firmware 10900 on, 1024ths below.
float idleFactorFromRaw(unsigned raw, unsigned firmware);

// A progress bar whose filled part runs from a start colour to an end colour (ProgressBar,
// BehemothIdlePB). Position and range as set, nothing clamped but the painted part.
class cColourBar : public QWidget {
public:
    explicit cColourBar(QWidget* parent = nullptr);
    void setRange(int minimum, int maximum);
    void setPosition(int position);
    void setColours(const QColor& start, const QColor& end);
    int minimum() const { return low; }
    int maximum() const { return high; }
    int position() const { return value; }
    QColor startColour() const { return start; }
    QColor endColour() const { return end; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int low = 0;
    int high = 100;
    int value = 0;
    QColor start{Qt::red};
    QColor end{Qt::red};
};

// InjCH: engine speed 500 to 6500 rpm across, petrol injection time 0 to 10 ms up, the
// first-generation procedure's points as squares and its two band lines. Painted by hand so that
// its pixel mapping holds from construction on, hidden or not: the window places the live dot on it
// at every tick, shown or not. The band lines stay until the next clearBand.
class cInjectionChart : public QWidget {
public:
    explicit cInjectionChart(QWidget* parent = nullptr);
    // Pixel positions inside the widget.
    int xOf(double rpm) const;
    int yOf(double ms) const;
    QRect plotArea() const;
    void clearPoints();
    void addPoint(QPointF point);
    const std::vector<QPointF>& points() const { return shown; }
    void setBand(double loRpm, double hiRpm);
    void clearBand();
    bool hasBand() const { return isBandShown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QPointF> shown;
    double bandLo = 0;
    double bandHi = 0;
    bool isBandShown = false;
};

// The automatic idle calibration window. It holds at most one procedure (`calib`) of the
// controller's generation: Start (the button, F7, Enter, Space) creates and starts one, the device
// daemon's element reads step it, the switch-fuel timer repeats the fuel-switch request while it
// waits for a fuel, and it is deleted when it reports finished, when the window closes and when
// the link ends. While none runs the reducer temperature gates the Start button. Every live-data
// tick moves the operating point and the lambda trace, shown or not. Closing hands K to the
// calibration screen's KED.
//
// The window is both views a procedure draws on: cIdleCalibView for every generation and
// cObsIdleView for the first generation's page. It reaches the shared tree through gDevice and
// does nothing while that is null. UI thread only. At program exit it is destroyed without stopping
// a running procedure: the workers and the tree are gone by then.
class TAutoIdleForm : public QWidget, public cWorkerListener, public cIdleCalibView, public cObsIdleView {
    Q_OBJECT

public:
    // Makes the procedure for a firmware version; the window calls start right after.
    using tProcedureMaker = std::function<std::unique_ptr<cIdleCalib>(TAutoIdleForm& form, unsigned firmware)>;

    explicit TAutoIdleForm(QWidget* calibScreen = nullptr, QWidget* parent = nullptr);
    ~TAutoIdleForm() override;

    void FormCreate();
    void StartBtnClick();
    void OkBtnClick();
    void ExitBtnClick();
    void SwitchFuelTMTimer();

    void onDeviceMessage(int code, std::intptr_t value) override;
    void onVisMessage(int code) override;
    void onObdMessage(int code, std::intptr_t value) override;

    void setVisActiveQuery(std::function<bool()> query) { visActive = std::move(query); }
    // The configuration window's rail change, which the current generation runs after its
    // post-calibration.
    void setRailChange(std::function<void()> change) { railChange = std::move(change); }
    // Replaces the choice by firmware (tests see Start's choice through it).
    void setProcedureMaker(tProcedureMaker maker) { makeProcedure = std::move(maker); }

    bool isShownFlag() const { return FIsShown; }
    bool isStartAllowedNow() const { return startAllowed; }
    cShapeWidget* phaseBar(int slot) const { return phaseBars.at(static_cast<std::size_t>(slot)); }
    QLabel* phaseLabel(int slot) const { return phaseLabels.at(static_cast<std::size_t>(slot)); }

    // The running procedure; other screens scale the shown gas time by its factor.
    std::unique_ptr<cIdleCalib> calib;

    // ---- cIdleCalibView ----
    void setStartButton(const char* caption, sRgb face) override;
    void setStatusText(const char* text) override;
    void setInfoText(const char* text) override;
    void setIdleInfoText(const char* text, const char* tail = "") override;
    void setPointReadoutVisible(bool visible) override;
    void setFuelSwitchTimerEnabled(bool enabled) override;
    void setDotColor(sRgb color) override;
    void repaintChart() override;
    void setProgressPosition(int position) override;
    void showFactor(float k) override;
    void showCurrentGenerationPage() override;
    void showStage(eIdleStage stage) override;
    sPhaseArea phaseArea() const override;
    int phaseLabelHeight(int slot) const override;
    void setPhaseBarGeometry(int slot, int top, int height) override;
    void setPhaseBarColor(int slot, sRgb color) override;
    void showPhaseLabel(int slot, float value, int decimals, const char* suffix, std::optional<int> top) override;
    void hidePhaseLabel(int slot) override;
    void showPetrolFactor(float k) override;
    void setOkButtonVisible(bool visible) override;
    void setPostProgressVisible(bool visible) override;
    void setPostProgressPosition(int position) override;

    // ---- cObsIdleView ----
    void showObsoletePage() override;
    void setStartButtonVisible(bool visible) override;
    void setFactorVisible(bool visible) override;
    void setProgressRange(int minimum, int maximum) override;
    void setProgressColor(sRgb color) override;
    void showPetrolTime(float ms) override;
    void setPetrolTimeVisible(bool visible) override;
    void setRpmText(int rpm) override;
    void setRpmVisible(bool visible) override;
    void setAtVisible(bool visible) override;
    void clearPoints() override;
    void addPoint(float rpm, float ms) override;
    int chartX(float rpm) const override;
    int chartY(float ms) const override;
    int markerWidth() const override;
    int markerHeight() const override;
    void placeMarker(int left, int top) override;
    void drawBandLines(float loRpm, float hiRpm) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildHeader();
    QWidget* buildObsoletePage();
    QWidget* buildCurrentPage();
    QWidget* buildCalibrationStage();
    QWidget* buildPostCalibrationStage();
    void FormShow();
    void FormClose();
    bool formKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void resetCalibration();
    void updateStartGate();
    void refreshLive();
    void requestFuelSwitch();
    void placeDot(double rpm, double ms);
    std::unique_ptr<cIdleCalib> makeForFirmware(unsigned firmware);

    QWidget* calibScreen;
    std::function<bool()> visActive;
    std::function<void()> railChange;
    tProcedureMaker makeProcedure;
    bool startAllowed = false;
    bool FIsShown = false;

    cShadowButton* StartBtn = nullptr;
    cShadowButton* ExitBtn = nullptr;
    QLineEdit* KED = nullptr;
    cShapeWidget* Shape6 = nullptr;
    QLabel* Label9 = nullptr;
    QTextEdit* DbgOutMM = nullptr;
    cTimer* SwitchFuelTM = nullptr;
    QStackedWidget* ViewPC = nullptr;
    QWidget* ObsTS = nullptr;
    QWidget* BehemothTS = nullptr;
    QLabel* StatusLL = nullptr;
    QLabel* Label_Petrol_idle_Low = nullptr;
    QLabel* Label24 = nullptr;
    QLabel* Label_RPM_Adapt = nullptr;
    cColourBar* ProgressBar = nullptr;
    cInjectionChart* InjCH = nullptr;
    cShapeWidget* DotSH = nullptr;
    cLambdaChart* LambdaCH = nullptr;
    QStackedWidget* BehemothPhasePC = nullptr;
    QWidget* BehemothCalibTS = nullptr;
    QWidget* BehemothPostcalibTS = nullptr;
    QLabel* InfoLL = nullptr;
    cShapeWidget* PhaseBgndSH = nullptr;
    std::array<cShapeWidget*, 11> phaseBars{};
    std::array<QLabel*, 11> phaseLabels{};
    QLabel* PetKLL = nullptr;
    cShapeWidget* PetKBgndSH = nullptr;
    QLabel* InfoIdleLL = nullptr;
    cShadowButton* OkBtn = nullptr;
    cColourBar* BehemothIdlePB = nullptr;
    cKeyPreview* keyPreview = nullptr;
};

extern TAutoIdleForm* AutoIdleForm;

}  // namespace fulmora
