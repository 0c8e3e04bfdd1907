#pragma once

#include <cstdint>
#include <optional>

#include "runtime/Bs_design_text.h"
#include "runtime/Bs_object.h"

namespace fulmora {

class cElement;

struct sRgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const sRgb&) const = default;
};

// The idle window's colours and captions that both generations show: red while a point is awaited or
// measured on petrol, green on gas, yellow while a procedure runs, black when none does.
inline constexpr sRgb kIdleRed{255, 0, 0};
inline constexpr sRgb kIdleGreen{0, 255, 0};
inline constexpr sRgb kIdleYellow{255, 255, 0};
inline constexpr sRgb kIdleBlack{0, 0, 0};
inline constexpr const char* kIdleStartCaption = designText("F7 Start");
inline constexpr const char* kIdleStopCaption = designText("F7 Stop");
inline constexpr const char* kIdlePressStart = designText("Press Start to begin.");

// Top and height, in pixels, of the background the phase bars grow in (PhaseBgndSH).
struct sPhaseArea {
    int top = 0;
    int height = 0;
};

// The two stages of the current generation's page (BehemothPhasePC).
enum class eIdleStage { calibration, postCalibration };

// What an idle calibration procedure shows on its window. The procedures live in core and never see
// a widget: the automatic idle calibration window implements this, and tests record it. Every call
// names the window component it stands for.
//
// Texts come as English source texts that the window passes through the translation layer; a `tail`
// is appended untranslated. Numbers come as values with their decimal places, so the window formats
// them with the program's decimal separator. UI thread only.
class cIdleCalibView {
public:
    virtual ~cIdleCalibView() = default;

    // StartBtn: caption and face colour.
    virtual void setStartButton(const char* caption, sRgb face) = 0;
    // StatusLL on the first-generation page.
    virtual void setStatusText(const char* text) = 0;
    // InfoLL on the calibration stage.
    virtual void setInfoText(const char* text) = 0;
    // InfoIdleLL on the post-calibration stage.
    virtual void setIdleInfoText(const char* text, const char* tail = "") = 0;
    // Label_Petrol_idle_Low and Label_RPM_Adapt.
    virtual void setPointReadoutVisible(bool visible) = 0;
    // SwitchFuelTM: while enabled the window repeats the fuel-switch request every second until
    // the procedure's fuelStateReached holds.
    virtual void setFuelSwitchTimerEnabled(bool enabled) = 0;
    // DotSH's brush.
    virtual void setDotColor(sRgb color) = 0;
    // InjCH.
    virtual void repaintChart() = 0;
    // ProgressBar on the first-generation page.
    virtual void setProgressPosition(int position) = 0;
    // KED: the correction factor with two decimals.
    virtual void showFactor(float k) = 0;
    // ViewPC shows the current generation's page BehemothTS.
    virtual void showCurrentGenerationPage() = 0;
    virtual void showStage(eIdleStage stage) = 0;

    // The phase row: slot 0 the petrol bar PhasePetSH with its label PetTimeLL, slots 1 to 10 the
    // gas bars PhaseGas1SH.. with GasTime1LL...
    virtual sPhaseArea phaseArea() const = 0;
    virtual int phaseLabelHeight(int slot) const = 0;
    virtual void setPhaseBarGeometry(int slot, int top, int height) = 0;
    virtual void setPhaseBarColor(int slot, sRgb color) = 0;
    // Shows the slot's label with `value` to `decimals` places followed by `suffix` (untranslated);
    // moves it to `top` when given.
    virtual void showPhaseLabel(int slot, float value, int decimals, const char* suffix,
                                std::optional<int> top) = 0;
    virtual void hidePhaseLabel(int slot) = 0;
    // PetKLL with two decimals, shown together with its background PetKBgndSH.
    virtual void showPetrolFactor(float k) = 0;

    // OkBtn on the post-calibration stage.
    virtual void setOkButtonVisible(bool visible) = 0;
    // BehemothIdlePB.
    virtual void setPostProgressVisible(bool visible) = 0;
    virtual void setPostProgressPosition(int position) = 0;
};

// An idle calibration procedure as its window holds it: the window creates one on Start, calls
// start at once, hands it every element-read notification and deletes it right after the call that
// left it finished; closing the window or losing the link deletes it after a stop, finished or not.
// A procedure has no thread and no clock of its own: the window steps it on the UI thread, and it
// reads time from the program clock. It reaches the shared tree only under the tree's lock, and its
// destructor touches neither the tree nor the view: at shut-down both may be gone already.
class cIdleCalib : public cObject {
public:
    explicit cIdleCalib(cIdleCalibView& form) : form(form) {}

    virtual void start() = 0;
    // Ends at once (finished) or begins a closing stage that later notifications drive to its end.
    virtual void stop() = 0;
    // One element-read notification: `element` is the identity of the shared tree's element the
    // device daemon has just loaded (null at the end of a read pass); it is compared, never
    // dereferenced.
    virtual void onElementUpdated(const cElement* element) = 0;
    // The controller reports the fuel the procedure wants.
    virtual bool fuelStateReached() = 0;
    virtual bool isFinished() const { return finished; }
    // Multiplier of the gas injection time that other screens show while the procedure exists.
    virtual float factor() const { return 1.0f; }

protected:
    cIdleCalibView& form;
    // True from construction until start clears it.
    bool finished = true;
};

}  // namespace fulmora
