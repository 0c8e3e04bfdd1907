#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Idle_harness.h"
#include "calib/Calib_drive_form.h"
#include "obd/Obd_petrol_ecu.h"

namespace fulmora::testing {

// The drive calibration window as a procedure sees it: the state of every control it names and a
// log of the calls ("buttons(  F7  Finish,yellow)", "ask", "K(1.23)", "dot(160,120,red)").
// `ask` answers from `answers` (No when empty) after running `duringAsk`, which stands for the
// event loop of the modal dialog: it may deliver further ticks.
class cRecordingDriveForm : public cDriveForm {
public:
    explicit cRecordingDriveForm(sDriveFormLinks links) : cDriveForm(std::move(links)) {}

    int countEvents(const std::string& prefix) const;

    eDrivePage page = eDrivePage::obdCalib;
    bool shown = false;
    bool chartShown = false;
    int chartW = 241;
    int chartH = 241;
    std::string buttonCaption = "  F7 Start";
    std::string buttonFace = "black";
    std::string startCDCaption = "  F7 Start";
    std::string commandText = "Press 'Start' to begin";
    std::string statusText = "CALIBRATION DRIVE";
    std::string pointCountText = "0";
    std::string currentKText;
    bool statsShown = false;
    bool highlightShown = false;
    float lambdaMax = 1.0f;
    float lambdaMin = 0.0f;
    int lambdaIndex = 0;
    bool lambdaEnabled = true;
    std::string calibK;
    bool modeEnabled = true;
    int modeIndex = 0;
    // The strip charts' newest values and how often they scrolled; the bars by bin.
    float lastTrim = 0.0f;
    float lastLambda = 0.0f;
    int stripResets = 0;
    int stripScrolls = 0;
    std::array<sBinBar, 15> bars{};
    sBarFrame frame{100, 108, 100};
    std::deque<bool> answers;
    std::function<void()> duringAsk;
    std::vector<std::string> events;
    // The guided page.
    std::string multText;
    std::string offsetText;
    int drivePetCount = -1;
    int driveGasCount = -1;
    std::string rpmStatus;
    std::string rpmColor;
    std::string loadStatus;
    std::string loadColor;
    std::string idleBackground;
    std::string driveBackground;
    std::array<std::array<std::string, 10>, 2> lamps{};
    int maxDelta = 5;
    std::vector<std::string> infoTexts;

protected:
    eDrivePage activePage() const override { return page; }
    void showPage(eDrivePage shownPage) override;
    void showOverCalibScreen() override;
    void hideWindow() override;
    void showPointChart(bool visible) override;
    bool isPointChartVisible() const override { return chartShown; }
    void clearChart() override;
    void paintChart() override;
    int chartWidth() const override { return chartW; }
    int chartHeight() const override { return chartH; }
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
    bool isModeComboEnabled() const override { return modeEnabled; }
    void setModeComboEnabled(bool enabled) override;
    void setModeComboIndex(int index) override;
    void updateCalibScreen() override;
    bool ask(const char* question) override;
    void scrollStripCharts(float trimPercent, float lambdaVolts) override;
    void resetStripCharts() override;
    sBarFrame barFrame() const override { return frame; }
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
    int maxDeltaIndex() const override { return maxDelta; }
};

// One live-data tick's values: the controller's display elements and the petrol ECU's answers.
// `currFuel` set plants that fuel state (a drop back to petrol, 3); unset, the controller keeps
// its own and toggles it on a fuel-switch request.
struct sDriveFrame {
    unsigned rpm = 800;
    unsigned petInjUs = 3000;
    unsigned gasInjUs = 0;
    int reducerTemp = 60;
    unsigned gasPress = 116;
    unsigned lambda = 100;
    unsigned accuVoltage = 138;
    std::optional<unsigned char> currFuel;
    float shortTermTrim = 0.0f;
    float longTermTrim = 0.0f;
    float airFlow = 0.0f;
    float manifoldPressure = 0.0f;
    bool trimsValid = true;
    bool airFlowValid = false;
    bool manifoldPressureValid = false;
    bool connected = true;
};

// The scripted controller seen from the drive window: every 100 ms tick plants `frames(n)` (by
// default idle on petrol, the petrol time rippling 3000/3010 µs so the values are never flat),
// runs the daemon's write pass, then hands the live-data tick to `onVisTick`; every 20th tick runs
// `onFuelTimer`, the window's two-second switch-fuel timer. `visActive` is what the window's
// live-data activity query answers: false scripts a lost link.
class cDriveScript {
public:
    cDriveScript(cDevKL790s& tree, cFakeClock& clock, cPetEcu& ecu, unsigned firmware);

    void tick() { controller.tick(); }
    bool runUntil(const std::function<bool()>& done, int maxTicks) { return controller.runUntil(done, maxTicks); }

    std::function<sDriveFrame(long tick)> frames;
    bool visActive = true;
    std::function<void()> onVisTick;
    std::function<void()> onFuelTimer;
    cScriptedController controller;

private:
    void plant(cDevKL790s& tree, const sDriveFrame& frame);

    cPetEcu& ecu;
};

}  // namespace fulmora::testing
