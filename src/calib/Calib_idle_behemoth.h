#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "calib/Calib_idle.h"
#include "calib/Calib_timer.h"
#include "runtime/Misc_wndbuf.h"

namespace fulmora {

class cDevKL790s;
class cPetEcu;

// The automatic idle calibration for controllers from firmware 1100000. With the engine idling it
// measures the mean petrol injection time on petrol (g), switches to gas, measures it again (f) and
// moves the gas correction factor calib.autoCalib.k until the two agree; then, unless the
// gas-pressure sensor is emulated, the fitter confirms a clean idle and 15 s on gas give the maximum
// petrol time, the press-off table and the nominal gas pressure. Last the engine goes back to petrol.
//
//   start --> 1 switch to petrol <------------------------------------------+
//               | petrol reached                                            |
//               v                                                           |
//             2 petrol measurement: windowMs of stable idle after 20 s      | reset: fuel lost,
//               | g measured                                                | |d| >= 0.2 (K x 1.2
//               v                                                           | or x 0.8), a mean of
//             3 switch to gas                                               | 1 ms or less;
//               | gas reached                                               | no reset: the idle
//               v                                                           | lost stability
//             4 gas measurement, K x (1 + d), next slot --------------------+
//               | four pairs within 8 %, or the last slot used
//               v
//             final K written --- gas-pressure sensor emulated ----------+
//               |                                                        |
//               v                                                        |
//             5 idle prompt --OK--> 6 switch to gas <--- fuel lost ---+  |
//                                     | gas reached                   |  |
//                                     v                               |  |
//                                   7 15 s on gas -------------------+   |
//                                     | post-calibration                 |
//                                     v                                  |
//                                   8 switch to petrol <-----------------+
//                                     | petrol reached
//                                     v
//                                   0 ended: stop
//
// Fuel changes are asked for by declaring the wanted fuel: the window's switch-fuel timer repeats
// the controller's fuel-switch request while fuelStateReached is false; the procedure writes that
// request itself only in stop, and only while the engine runs on gas. While the wanted fuel is
// active the cylinder masks are written at every step (all on petrol, or all on gas); they are not
// restored afterwards, since what the controller does with other masks is not known.
//
// Built on the UI thread with the shared tree, the petrol ECU and the configuration window's rail
// handler (it rewrites the rail's injector characteristic and sets tau to 0; it may pause a second).
// The procedure locks the tree for each access only, never together with the petrol ECU's lock,
// and never holds a lock while it calls the rail handler.
class cBehemothIdleCalib : public cIdleCalib {
public:
    // One sample of the idling engine (12 floats; the means and the stability test read them).
    struct sSnapshot {
        float petTime;             // ms
        float gasTime;             // ms
        float shortTrim;           // fraction; 0 unless the trims are usable
        float longTrim;
        float totalTrim;
        float reducerTemperature;  // °C
        float gasPressure;         // bar, by the pressure sensor's type
        float manifoldEstimate;    // bar absolute
        float spare;
        float tempFactor;
        float engineRpm;
        float lambdaValue;
    };

    // One accepted gas phase: the factor in force and the petrol time measured on gas (ms).
    struct sPair {
        float factorK;
        float petTimeOnGas;
    };

    static constexpr int kRingSize = 300;
    static constexpr int kLastSlot = 10;

    cBehemothIdleCalib(cIdleCalibView& form, cDevKL790s& device, cPetEcu& petEcu,
                       std::function<void()> railChange);

    void start() override;
    void stop() override;
    void onElementUpdated(const cElement* element) override;
    bool fuelStateReached() override;
    float factor() const override { return gasFactor; }
    // The fitter's OK on the idle prompt.
    void confirm();

    int state() const { return calibState; }
    std::uint32_t measuringWindowMs() const { return windowMs; }

private:
    void takeStep();
    void takeSnapshot(const cDevKL790s& copy);
    bool isStable() const;
    float mean(float sSnapshot::*field) const;
    void selectFuel(int fuel);
    void writeMasks();
    float readK();
    void setK(float k);
    void resetCycle();
    void toState(int state, bool withReset);
    void measurePetrol();
    void measureGas();
    void acceptGasPhase(float f, float d);
    void finish();
    void computeFinalK();
    void showIdlePrompt();
    void awaitConfirmation();
    void switchFuel(int fuel, int nextState);
    void measurePostCalibration();
    void postCalibrate();
    void drawBar(bool onPetrol);
    void fillBar(bool onPetrol);

    cDevKL790s& device;
    cPetEcu& petEcu;
    std::function<void()> railChange;

    cWndBuf<sSnapshot> snapshotRing{kRingSize};
    std::int8_t calibState = 0;
    int wantedFuel = 0;
    int phaseSlot = 0;
    bool idleConfirmed = false;
    float petAverage = 0.0f;
    float postPetTime = 0.0f;
    float postManifold = 0.0f;
    float postGasPressure = 0.0f;
    float postRpm = 0.0f;
    std::uint8_t petMask = 0;
    std::uint8_t gasMask = 0;
    bool masksUsed = false;
    float gasFactor = 1.0f;
    std::vector<sPair> gasPairs;
    std::uint32_t windowMs = 0;
    cCalibTimer phaseTimer;
};

// The petrol ECU's fuel trims as one sample reads them (percent).
struct sIdleTrims {
    bool usable = false;  // connected, and both trims valid
    float shortTerm = 0.0f;
    float longTerm = 0.0f;
};

// Reads the trims under the petrol ECU's own lock, so the four values belong together.
sIdleTrims readIdleTrims(cPetEcu& petEcu);
// One sample from a private copy of the tree and the trims.
cBehemothIdleCalib::sSnapshot buildIdleSnapshot(const cDevKL790s& copy, const sIdleTrims& trims);
// Whether the ring's 20 newest samples exist and none has engine speed 0.
bool isIdleStable(const cWndBuf<cBehemothIdleCalib::sSnapshot>& ring);
// The measuring window in ms for the engine speed at start: 5000 at 800 rpm and below, falling
// to 1500 at 2000 rpm and above.
std::uint32_t idleWindowMs(unsigned rpm);

// What the post-calibration stores: bMax (ms x 1000), the press-off table (hundredths of a bar)
// and the nominal gas pressure (hundredths of a bar), none when the measured pressure is below
// 0.3 bar and the fitter's value is better kept.
struct sPostCalibration {
    std::uint16_t bMax = 0;
    std::array<std::uint8_t, 15> pressOff{};
    std::optional<std::uint16_t> pgNom;
};

// From the 15 s on gas: mean petrol time (ms), engine speed and gas pressure (bar).
sPostCalibration idlePostCalibration(float petTime, float rpm, float gasPressure, bool turbo);

}  // namespace fulmora
