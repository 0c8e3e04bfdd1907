#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calib/Calib_idle.h"
#include "calib/Calib_idle_obsolete.h"
#include "device/Dev_kl790s_ds.h"
#include "runtime/Mt_clock.h"
#include "tree/Dm_tree_map.h"

namespace fulmora::testing {

// `value` with `decimals` places and a point, as the recording views keep the numbers they show.
std::string fixed(float value, int decimals);

// The idle calibration window as a procedure sees it: the current state of every component the
// view names, and a log of the calls that draw ("bar(3,100,273)", "label(0,4.00)", "stage(post)").
class cRecordingIdleView : public cIdleCalibView {
public:
    struct sSlot {
        int top = 0;
        int height = 0;
        sRgb color{};
        bool labelShown = false;
        std::string label;
        int labelTop = 0;
    };

    void setStartButton(const char* caption, sRgb face) override;
    void setStatusText(const char* text) override;
    void setInfoText(const char* text) override;
    void setIdleInfoText(const char* text, const char* tail) override;
    void setPointReadoutVisible(bool visible) override;
    void setFuelSwitchTimerEnabled(bool enabled) override;
    void setDotColor(sRgb color) override;
    void repaintChart() override;
    void setProgressPosition(int position) override;
    void showFactor(float k) override;
    void showCurrentGenerationPage() override;
    void showStage(eIdleStage stage) override;
    sPhaseArea phaseArea() const override { return area; }
    int phaseLabelHeight(int) const override { return labelHeight; }
    void setPhaseBarGeometry(int slot, int top, int height) override;
    void setPhaseBarColor(int slot, sRgb color) override;
    void showPhaseLabel(int slot, float value, int decimals, const char* suffix,
                        std::optional<int> top) override;
    void hidePhaseLabel(int slot) override;
    void showPetrolFactor(float k) override;
    void setOkButtonVisible(bool visible) override;
    void setPostProgressVisible(bool visible) override;
    void setPostProgressPosition(int position) override;

    // The texts of the shown gas-phase labels, slot 1 upwards, as the fitter reads them.
    std::vector<std::string> gasLabels() const;
    int countEvents(const std::string& prefix) const;

    sPhaseArea area{40, 273};
    int labelHeight = 17;

    std::string startCaption = "F7 Start";
    sRgb startFace{};
    std::string statusText;
    std::string infoText;
    std::string idleInfoText;
    bool pointReadoutVisible = false;
    bool fuelTimerEnabled = false;
    sRgb dotColor{};
    int progress = 0;
    std::string factorText = "1.00";
    bool currentPageShown = false;
    eIdleStage stage = eIdleStage::calibration;
    std::array<sSlot, 11> slots{};
    std::string petrolFactorText;
    bool petrolFactorShown = false;
    bool okShown = true;
    bool postProgressShown = false;
    int postProgress = 50;
    std::vector<std::string> events;
};

// The same window with its first-generation page: the recorded state of ObsTS's components, a
// chart whose axes map 10 rpm and 1/30 ms to a pixel, and the bands and points drawn on it.
class cRecordingObsView : public cRecordingIdleView, public cObsIdleView {
public:
    struct sPoint {
        float rpm;
        float ms;
    };

    void showObsoletePage() override { obsoletePageShown = true; }
    void setStartButtonVisible(bool visible) override { startVisible = visible; }
    void setFactorVisible(bool visible) override { factorVisible = visible; }
    void setProgressRange(int minimum, int maximum) override;
    void setProgressColor(sRgb color) override { progressColor = color; }
    void showPetrolTime(float ms) override;
    void setPetrolTimeVisible(bool visible) override { petrolTimeVisible = visible; }
    void setRpmText(int rpm) override { rpmText = std::to_string(rpm) + " rpm"; }
    void setRpmVisible(bool visible) override { rpmVisible = visible; }
    void setAtVisible(bool visible) override { atVisible = visible; }
    void clearPoints() override { points.clear(); }
    void addPoint(float rpm, float ms) override { points.push_back({rpm, ms}); }
    int chartX(float rpm) const override { return static_cast<int>(rpm / 10.0f); }
    int chartY(float ms) const override { return static_cast<int>(300.0f - ms * 30.0f); }
    int markerWidth() const override { return markerSize; }
    int markerHeight() const override { return markerSize; }
    void placeMarker(int left, int top) override;
    void drawBandLines(float loRpm, float hiRpm) override;

    bool obsoletePageShown = false;
    bool startVisible = true;
    bool factorVisible = true;
    int progressMin = 0;
    int progressMax = 100;
    sRgb progressColor{0, 255, 0};
    std::string petrolTimeText = "0 ms";
    bool petrolTimeVisible = false;
    std::string rpmText = "0 rpm";
    bool rpmVisible = false;
    bool atVisible = false;
    std::vector<sPoint> points;
    int markerSize = 20;
    int markerLeft = 0;
    int markerTop = 0;
};

// The engine at idle and the controller's answer to a fuel switch. On petrol the ECU's petrol time
// is `petrolUs`; on gas the controller's correction changes what the ECU needs, so the petrol time
// reads petrolUs x kTrue / (k / 1000), k being the last calib.autoCalib.k written to the controller
// (the tree's value before the first write), unless
// `onGasUs` scripts it (given k / 1000 and the number of switches to gas so far).
struct sIdlePlant {
    unsigned rpm = 800;
    double petrolUs = 4000;
    double kTrue = 1.0;
    std::function<double(double k, int gasEntries)> onGasUs;
    unsigned gasInjUs = 3000;
    unsigned gasPress = 116;
    int reducerTemp = 60;
    unsigned lambda = 100;
};

// What the controller received in one write: the element and its bytes in this machine's order.
struct sWrite {
    const cElement* element;
    std::vector<std::uint8_t> bytes;
    long tick;
    unsigned value() const;  // a leaf of 1, 2 or 4 bytes
};

// A controller and its device daemon without a port, one 100 ms live-data tick per call:
//   1. the plant's values enter `display` as a read would bring them (tree and image alike, so the
//      write pass does not take them for edits); a fuel-switch request written at the last tick
//      toggles display.currFuel between petrol (3) and gas (2);
//   2. the device daemon's write pass: changed leaves marked, every requested element stored into
//      the image, its requests cleared and its bytes appended to `writes`;
//   3. the read of `display` handed to `onRead`, then every element that now carries a read request;
//   4. every 10th tick `onFuelTimer`, the window's one-second switch-fuel timer;
//   5. the fake clock advanced by 100 ms.
class cScriptedController {
public:
    cScriptedController(cDevKL790s& tree, cFakeClock& clock, unsigned firmware);

    void tick();
    // Ticks until `done` holds or `maxTicks` ran; true when it held.
    bool runUntil(const std::function<bool()>& done, int maxTicks);
    std::vector<sWrite> writesOf(const cElement& element) const;
    long ticks() const { return tickCount; }

    sIdlePlant plant;
    // Called under the tree's lock after the plant's values, before they enter the image: a
    // script's own frame of display values.
    std::function<void(cDevKL790s&)> onFrame;
    // This many fuel-switch requests go unanswered before the next one toggles the fuel.
    int unansweredSwitches = 0;
    std::vector<sWrite> writes;
    std::function<void(const cElement*)> onRead;
    std::function<void()> onFuelTimer;

private:
    void updatePlant();
    void writePass();
    void readPass();

    cDevKL790s& tree;
    cFakeClock& clock;
    cTreeMap map;
    bool switchRequested = false;
    std::optional<unsigned> sentK;
    int gasEntries = 0;
    long tickCount = 0;
};

// The configuration window's rail handler as far as the procedure notices it: tau 0, written.
struct cFakeRailHandler {
    explicit cFakeRailHandler(cDevKL790s& tree) : tree(tree) {}
    void operator()();
    cDevKL790s& tree;
    int calls = 0;
};

}  // namespace fulmora::testing
