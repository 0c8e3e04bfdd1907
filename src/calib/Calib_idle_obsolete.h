#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "calib/Calib_idle.h"
#include "runtime/Misc_wndbuf.h"

namespace fulmora {

class cDevKL790s;
class cPetEcu;

// The first-generation page ObsTS of the idle calibration window as the procedure sees it. The
// components the page shares with the current generation (StartBtn, StatusLL, ProgressBar's
// position, KED, DotSH's brush, InjCH's repaint, SwitchFuelTM) stay on cIdleCalibView; these are
// the rest. Texts are English source texts the window translates; numbers come as values, which
// the window formats with the program's decimal separator. UI thread only.
class cObsIdleView {
public:
    virtual ~cObsIdleView() = default;

    // ViewPC shows ObsTS.
    virtual void showObsoletePage() = 0;
    virtual void setStartButtonVisible(bool visible) = 0;
    // KED together with its frame Shape6 and its caption Label9.
    virtual void setFactorVisible(bool visible) = 0;
    // ProgressBar's MinValue and MaxValue.
    virtual void setProgressRange(int minimum, int maximum) = 0;
    // ProgressBar's start and end colour.
    virtual void setProgressColor(sRgb color) = 0;
    // Label_Petrol_idle_Low: shown with the time to two decimals and " ms".
    virtual void showPetrolTime(float ms) = 0;
    virtual void setPetrolTimeVisible(bool visible) = 0;
    // Label_RPM_Adapt's caption: the speed, " " and the translated "rpm".
    virtual void setRpmText(int rpm) = 0;
    virtual void setRpmVisible(bool visible) = 0;
    // Label24 ("at:").
    virtual void setAtVisible(bool visible) = 0;
    // Series of InjCH: emptied, or one lime-green point without a label.
    virtual void clearPoints() = 0;
    virtual void addPoint(float rpm, float ms) = 0;
    // Pixel positions on InjCH's bottom (engine speed) and left (petrol time, ms) axes.
    virtual int chartX(float rpm) const = 0;
    virtual int chartY(float ms) const = 0;
    // DotSH's size, and its top-left corner relative to InjCH.
    virtual int markerWidth() const = 0;
    virtual int markerHeight() const = 0;
    virtual void placeMarker(int left, int top) = 0;
    // Two lime vertical lines across InjCH's plot at the two speeds; the next repaint wipes them.
    virtual void drawBandLines(float loRpm, float hiRpm) = 0;
};

// The automatic idle calibration for controllers below firmware 1100000. A run takes one of three
// ways, chosen at start from the firmware and from whether the petrol ECU gives both fuel trims:
//
//   start --- V <= 10900, or no trims ---> controller-run: step 1, coeffs 100; the controller
//     |                                     calibrates, every calib.autoCalib read shows its phase
//     +--- V >= 10901 and trims ---------> PC-run: one step per calib.autoCalib read
//
//   PC-run:  waiting on petrol <--+-- stability lost / speed drift on gas / gas point done
//              | stable             |
//              v                    |
//            analysing petrol ------+
//              | pointSamples stable: petrol means, wantedFuel gas
//              v
//            measuring on gas --- pointSamples stable: gas means, K candidate -> calib.autoCalib.k
//
//   stop --- V >= 10901 and trims -------------------> finished (PC-run ended)
//     |----- V >= 10800 otherwise --> awaiting the drive record (step 0, three array reads)
//     |                                 | drivePetrol, driveGas, driveRpm arrived, any order
//     |                                 v
//     |                               fit K and tau (10800 and from 10901) --> finished
//     +----- V < 10800 --------------------------------> finished
//
// The procedure has no clock: its counts rest on the window stepping it about ten times a second.
// The engine's fuel changes only through wantedFuel, which the window's switch-fuel timer chases
// while fuelStateReached is false; every stop disables that timer. Built and stepped on the UI
// thread; it locks the shared tree for each access only and reads the petrol ECU's atomic flags
// one by one without its lock.
class cObsoleteIdleCalib : public cIdleCalib {
public:
    // One PC-run step's view of the engine (twelve 4-byte values; unseen ring slots read as zeros).
    struct sICSnapshot {
        float petInjTime;     // ms
        float gasInjTime;     // ms
        float shortTermTrim;  // fraction; 0 unless the trims are available
        float longTermTrim;
        float totalTrim;
        float reducerTemp;  // °C
        float gasPress1;    // bar
        float gasPress2;    // bar, the same value
        float spare;
        float tempFactor;  // gas density against 60 °C
        float rpm;
        std::int32_t lambdaSign;  // +1 lean side above half scale, -1 below, 0 without a usable probe
    };

    // A drive-record entry: injection time (ms) at an engine speed.
    struct sCIPoint {
        float time;
        std::int32_t rpm;
    };

    // A gas point with the petrol time the petrol points give at its speed.
    struct sCIPair {
        float petTime;
        float gasTime;
        std::int32_t rpm;
    };

    static constexpr int kRingSize = 300;
    static constexpr int kDefaultPointSamples = 300;
    // The "no wish" fuel of a procedure that has not begun a PC-run.
    static constexpr int kNoFuelWish = -1;

    cObsoleteIdleCalib(cIdleCalibView& form, cObsIdleView& page, cDevKL790s& device, cPetEcu& petEcu,
                       int pointSamples = kDefaultPointSamples, int maxPointSamples = kDefaultPointSamples);

    void start() override;
    void stop() override;
    void onElementUpdated(const cElement* element) override;
    bool fuelStateReached() override;

    int wanted() const { return wantedFuel; }
    int stable() const { return stableCount; }
    float meanK() const { return kMean; }
    int candidates() const { return kCount; }
    float filtered() const { return filteredRpm; }
    const cWndBuf<sICSnapshot>& ring() const { return snapshots; }

    // The marker centred on (rpm, ms).
    void moveMarker(const float& rpm, const float& ms);

private:
    void setStep(const std::uint8_t& step);
    void addChartPoint(const float& rpm, const float& ms);
    void drawBand(const float& loRpm, const float& hiRpm);
    void beginControllerRun(unsigned version);
    void endPcRun();
    void requestDriveRecord();
    void resetWindow();

    const sICSnapshot& takeSnapshot();
    void beginPcRun();
    void pcRunStep();
    void updateStability();
    bool isPointComplete();
    void clearBandAndProgress();
    void endPetrolPhase();
    void endGasPhase();
    void returnToWaiting();
    void showWaiting();

    void onCalibRecordRead();
    void showControllerPhaseA(unsigned phase, unsigned rpm, float rpmF, float petMs, float petAvgMs);
    void showControllerPhaseB(unsigned phase, unsigned rpm, float rpmF, float petMs, float petAvgMs);
    void setPointColors(sRgb color);

    void processDriveRecord();
    void fitAndStore(const std::vector<sCIPair>& pairs);

    cObsIdleView& page;
    cDevKL790s& device;
    cPetEcu& petEcu;

    int samplesPerSecond = 10;
    int pointSamples;
    int maxPointSamples;
    int averagedSamples = 2 * samplesPerSecond;
    bool ctrlPointPending = false;
    bool ctrlBandDrawn = false;
    int wantedFuel = kNoFuelWish;
    cWndBuf<sICSnapshot> snapshots{kRingSize};
    float filteredRpm = 0.0f;
    int stableCount = 0;
    float kMean = 0.0f;
    int kCount = 0;
    int ctrlPointCount = 0;
    int bandRpm = 0;
    bool bandDrawn = false;
    bool bandRequested = false;
    float pdMaxScaled = 0.0f;
    float pgNomScaled = 0.0f;
    float petPetInjTime = 0.0f;
    float petRpm = 0.0f;
    float petLongTermTrim = 0.0f;
    float petShortTermTrim = 0.0f;
    bool pcRunBegun = false;
    bool drivePetrolRead = false;
    bool driveGasRead = false;
    bool driveRpmRead = false;
    bool driveRecordWanted = false;
};

// ---- the arithmetic, for the procedure and its tests ----

// Both fuel trims usable: connected, short-term valid, long-term valid, asked in that order.
bool obsTrimsAvailable(const cPetEcu& petEcu);
// The lambda probe's side of half scale for the probe type (0 for a wide-band, no probe or unknown).
std::int32_t obsLambdaSign(std::uint8_t raw, std::uint8_t probeType);
// √(60 °C in K) over √(reducer temperature in K).
float obsTempFactor(float reducerTemp);
// One snapshot from a private copy of the tree and the petrol ECU's values.
cObsoleteIdleCalib::sICSnapshot buildObsSnapshot(const cDevKL790s& copy, const cPetEcu& petEcu);

struct sObsPetrolMeans {
    float petInjTime = 0.0f;
    float rpm = 0.0f;
    float longTermTrim = 0.0f;
    float shortTermTrim = 0.0f;
};

struct sObsGasMeans {
    float petInjTime = 0.0f;
    float rpm = 0.0f;
    float gasInjTime = 0.0f;
    float pressRatio = 0.0f;
    float tempFactor = 0.0f;
    float longTermTrim = 0.0f;
    float shortTermTrim = 0.0f;
};

// Means of the `count` newest snapshots, trims beyond ±0.9 taken as 0.
sObsPetrolMeans obsPetrolMeans(const cWndBuf<cObsoleteIdleCalib::sICSnapshot>& ring, int count);
// Means of the gas phase; the pressure ratio is (pdMax + pgNom) over each snapshot's pressure plus an
// offset that grows with the petrol time (bar). Trims are limited later, by obsKCandidate.
sObsGasMeans obsGasMeans(const cWndBuf<cObsoleteIdleCalib::sICSnapshot>& ring, int count, float petPetInjTime,
                         float pdMaxScaled, float pgNomScaled);

struct sObsCandidate {
    // The gas point lies within 200 rpm of the petrol point (otherwise nothing else is made).
    bool speedMatched = false;
    // The gas trims moved by more than 0.25: the running mean starts again.
    bool restartMean = false;
    // K, when the denominator was positive and finite; it is drawn whether or not it is accepted.
    std::optional<float> k;
};

sObsCandidate obsKCandidate(const sObsPetrolMeans& petrol, const sObsGasMeans& gas, bool trimsAvailable);
// K lies strictly inside (0.4, 1.8).
bool obsKAccepted(float k);

struct sObsDriveLists {
    std::vector<cObsoleteIdleCalib::sCIPoint> petrol;
    std::vector<cObsoleteIdleCalib::sCIPoint> gas;
};

// The entries up to the first all-zero one: a gas time makes a gas point, otherwise a petrol point;
// both lists sorted by speed, equal speeds in record order.
sObsDriveLists splitDriveRecord(std::span<const std::uint16_t, 75> petrol, std::span<const std::uint16_t, 75> gas,
                                std::span<const std::uint16_t, 75> rpm);
// Each gas point with the petrol time interpolated (or extrapolated) along its petrol neighbours.
// Needs at least two petrol points.
std::vector<cObsoleteIdleCalib::sCIPair> pairDriveRecord(const std::vector<cObsoleteIdleCalib::sCIPoint>& petrol,
                                                         const std::vector<cObsoleteIdleCalib::sCIPoint>& gas);

struct sObsDriveFit {
    float k = 0.0f;
    float tau = 0.0f;
    std::uint16_t kStored = 0;
    std::int16_t tauStored = 0;
};

// K and tau over the pairs above 1000 rpm, both in K's scale for the firmware (1000 from 10900,
// 1024 below); none on 10801 to 10900, which take no fitted values, or without a usable pair.
std::optional<sObsDriveFit> fitDriveRecord(const std::vector<cObsoleteIdleCalib::sCIPair>& pairs,
                                           unsigned version);

}  // namespace fulmora
