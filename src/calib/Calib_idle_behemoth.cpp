#include "calib/Calib_idle_behemoth.h"

#include <algorithm>
#include <cmath>

#include "device/Dev_console.h"
#include "device/Dev_kl790s_ds.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Mt_mutex_lock.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

constexpr int kFuelGas = 2;
constexpr int kFuelPetrol = 3;
constexpr unsigned kFirstMaskVersion = 1100000;
constexpr std::uint8_t kAllCylinders = 0xFF;
constexpr std::uint8_t kNoCylinder = 0x00;
// config.engine.sensorEmulation: the gas-pressure sensor is emulated, so no pressure can be measured.
constexpr std::uint8_t kGasPressureEmulated = 0x08;
constexpr std::uint8_t kTurbocharged = 0x01;

constexpr int kStableSamples = 20;
// Below this petrol time (ms) the engine is not idling the way the measurement needs.
constexpr float kMinPetTime = 1.0f;
// A deviation this large is not trusted for a proportional step: the factor moves by 20 %.
constexpr float kCoarseStep = 0.2f;
constexpr float kConvergedSum = 0.08f;
constexpr int kConvergencePairs = 4;
constexpr std::uint32_t kPetrolSettleMs = 20000;
constexpr std::uint32_t kGasSettleMs = 10000;
constexpr std::uint32_t kPostMeasureMs = 15000;
constexpr int kSlots = cBehemothIdleCalib::kLastSlot + 1;

constexpr const char* kIdlePrompt =
    designText("Turn the car on the idle condition\nand turn off any internal loads like lights or A.C.");

// The manifold pressure a petrol time suggests, against the installation's maximum petrol time.
float manifoldEstimate(float petTime, float totalTrim, float rpm, std::uint16_t bMaxRaw, bool turbo)
{
    const float divisor = 1.0f + totalTrim;
    const float base = divisor == 0.0f ? petTime : petTime / divisor;
    float bMax = bMaxRaw != 0 ? static_cast<float>(bMaxRaw) / 1000.0f : 15.0f;
    bMax = std::clamp(bMax, 8.0f, 20.0f);
    const float e = turbo ? std::min((1.83f - 0.66f * rpm / 6000.0f) * base / bMax + 0.1f, 1.5f)
                    : std::min((1.22f - 0.44f * rpm / 6000.0f) * base / bMax + 0.07f, 1.0f);
    return std::max(e, 0.2f);
}

float gasPressureBar(std::uint8_t raw, std::uint8_t sensorType, float manifold)
{
    const float p = static_cast<float>(raw) * 0.01f;
    switch (sensorType) {
    case 0:
    case 1: return p + manifold;  // measured against the manifold
    case 2: return p + 1.0f;      // measured against the atmosphere
    case 3: return p * 2.0f;
    default: return p;
    }
}

float lambdaValue(std::uint8_t raw, std::uint8_t sensorType)
{
    const float v = static_cast<float>(raw) * 5.0f / 255.0f;
    switch (sensorType) {
    case 1: return v * 0.2f;
    case 2: return 1.0f - v;
    case 3: return 1.0f - 0.2f * v;
    case 4: return (v - 0.8f) * 1.25f;
    case 5: return 0.0f;
    default: return v;
    }
}

std::uint8_t fadeChannel(float progress)
{
    return static_cast<std::uint8_t>(static_cast<int>((1.0f - progress) * 255.0f));
}

}  // namespace

// ---- samples ----

sIdleTrims readIdleTrims(cPetEcu& petEcu)
{
    const cMutexLock lock(petEcu.mutex());
    sIdleTrims trims;
    trims.usable = petEcu.isConnected() && petEcu.isShortTermTrimValid() && petEcu.isLongTermTrimValid();
    trims.shortTerm = petEcu.shortTermTrim();
    trims.longTerm = petEcu.longTermTrim();
    return trims;
}

cBehemothIdleCalib::sSnapshot buildIdleSnapshot(const cDevKL790s& copy, const sIdleTrims& trims)
{
    static const float kRootOf60C = std::sqrt(333.15f);
    const auto& display = copy.display;
    cBehemothIdleCalib::sSnapshot s{};
    s.petTime = static_cast<float>(*display.petInjTime.value()) * 0.001f;
    s.gasTime = static_cast<float>(*display.gasInjTime.value()) * 0.001f;
    if (trims.usable) {
        s.shortTrim = trims.shortTerm * 0.01f;
        s.longTrim = trims.longTerm * 0.01f;
    }
    s.totalTrim = s.shortTrim + s.longTrim;
    s.reducerTemperature = static_cast<float>(*display.reducerTemp.value());
    s.engineRpm = static_cast<float>(*display.rpm.value());
    const bool turbo = (*copy.config.engine.engineType.value() & kTurbocharged) != 0;
    s.manifoldEstimate =
        manifoldEstimate(s.petTime, s.totalTrim, s.engineRpm, *copy.calib.autoCalib.bMax.value(), turbo);
    s.gasPressure =
        gasPressureBar(*display.gasPress.value(), *copy.config.pressSensor.sensorType.value(), s.manifoldEstimate);
    s.tempFactor = kRootOf60C / std::sqrt(s.reducerTemperature + 273.15f);
    s.lambdaValue = lambdaValue(*display.lambda.value(), *copy.config.lambdaSensor.type.value());
    return s;
}

bool isIdleStable(const cWndBuf<cBehemothIdleCalib::sSnapshot>& ring)
{
    if (ring.pushCount() < kStableSamples) return false;
    for (int i = 0; i < kStableSamples; ++i) {
        if (ring.get(i).engineRpm == 0.0f) return false;
    }
    return true;
}

std::uint32_t idleWindowMs(unsigned rpm)
{
    const long window = (2000L - static_cast<long>(rpm)) * 3500L / 1200L + 1500L;
    return static_cast<std::uint32_t>(std::clamp(window, 1500L, 5000L));
}

// ---- post-calibration arithmetic ----

sPostCalibration idlePostCalibration(float petTime, float rpm, float gasPressure, bool turbo)
{
    const float b = turbo ? 1.5f : 1.0f;
    const float r = rpm > 0.0f ? rpm : 750.0f;
    const float a = 4.0f * petTime * 750.0f * b / r;
    // Stored in single precision before scaling: 12.125 ms must give 12125, not 12124.
    float bMax = 1.38f * a + 2.0f - 0.032f * a * a;
    if (std::isnan(bMax) || bMax < 8.0f) bMax = 8.0f;
    if (bMax > 20.0f) bMax = 20.0f;

    sPostCalibration out;
    out.bMax = static_cast<std::uint16_t>(bMax * 1000.0f);
    const int wholePetTime = static_cast<int>(petTime);
    for (int i = 0; i < static_cast<int>(out.pressOff.size()); ++i) {
        const float x = static_cast<float>(i) + 0.5f;
        float v = (gasPressure - 1.0f) - ((bMax - x) / bMax) * b;
        // Bands wholly below the idle petrol time never see gas at all; the others keep 0.1 bar.
        if (std::isnan(v) || v < 0.1f) v = wholePetTime >= i + 1 ? 0.0f : 0.1f;
        // An entry holds at most 2.55 bar; a higher pressure is stored as that, not wrapped.
        out.pressOff[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(std::min(static_cast<int>(v * 100.0f), 255));
    }
    if (gasPressure >= 0.3f) out.pgNom = static_cast<std::uint16_t>((gasPressure - 0.3f) * 100.0f);
    return out;
}

// ---- the procedure ----

cBehemothIdleCalib::cBehemothIdleCalib(cIdleCalibView& form, cDevKL790s& device, cPetEcu& petEcu,
                                       std::function<void()> railChange)
    : cIdleCalib(form), device(device), petEcu(petEcu), railChange(std::move(railChange))
{
}

void cBehemothIdleCalib::start()
{
    form.setPointReadoutVisible(false);
    form.setStartButton(kIdleStopCaption, kIdleYellow);
    form.setStatusText(designText("Waiting for a point..."));
    form.setInfoText(designText("Do not move the throttle pedal"));
    form.setFuelSwitchTimerEnabled(true);
    selectFuel(kFuelPetrol);
    form.setDotColor(kIdleRed);
    form.repaintChart();
    calibState = 1;
    if (railChange) railChange();
    float k = 0.0f;
    unsigned rpm = 0;
    {
        const cTreeEdit edit(device);
        k = static_cast<float>(*device.calib.autoCalib.k.value()) / 1000.0f;
        rpm = *device.display.rpm.value();
    }
    form.showFactor(k);
    form.showCurrentGenerationPage();
    finished = false;
    windowMs = idleWindowMs(rpm);
    resetCycle();
}

void cBehemothIdleCalib::stop()
{
    form.setPointReadoutVisible(false);
    form.setStartButton(kIdleStartCaption, kIdleBlack);
    form.setStatusText(kIdlePressStart);
    form.setInfoText(kIdlePressStart);
    form.setFuelSwitchTimerEnabled(false);
    form.repaintChart();
    form.setProgressPosition(0);
    {
        const cTreeEdit edit(device);
        if (*device.display.currFuel.value() == kFuelGas) requestFuelSwitch(device);
    }
    calibState = 0;
    finished = true;
}

void cBehemothIdleCalib::onElementUpdated(const cElement* element)
{
    if (element == &device.display) takeStep();
}

bool cBehemothIdleCalib::fuelStateReached()
{
    const cTreeLock lock(device);
    return *device.display.currFuel.value() == wantedFuel;
}

void cBehemothIdleCalib::confirm()
{
    idleConfirmed = true;
    form.setOkButtonVisible(false);
}

void cBehemothIdleCalib::takeStep()
{
    cDevKL790s copy;
    {
        const cTreeLock lock(device);
        copy.copyFrom(device);
    }
    takeSnapshot(copy);
    switch (calibState) {
    case 1: switchFuel(kFuelPetrol, 2); break;
    case 2: measurePetrol(); break;
    case 3: switchFuel(kFuelGas, 4); break;
    case 4: measureGas(); break;
    case 5: awaitConfirmation(); break;
    case 6: switchFuel(kFuelGas, 7); break;
    case 7: measurePostCalibration(); break;
    case 8:
        switchFuel(kFuelPetrol, 0);
        if (calibState == 0) stop();
        break;
    default: break;
    }
}

void cBehemothIdleCalib::takeSnapshot(const cDevKL790s& copy)
{
    snapshotRing.push(buildIdleSnapshot(copy, readIdleTrims(petEcu)));
}

bool cBehemothIdleCalib::isStable() const
{
    return isIdleStable(snapshotRing);
}

float cBehemothIdleCalib::mean(float sSnapshot::*field) const
{
    // Only samples that were taken count, should the reads have come slower than the timers assume.
    const int n = static_cast<int>(std::min<std::int64_t>(windowMs / 100, snapshotRing.pushCount()));
    if (n <= 0) return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += snapshotRing.get(i).*field;
    return sum / static_cast<float>(n);
}

void cBehemothIdleCalib::selectFuel(int fuel)
{
    wantedFuel = fuel;
    unsigned softwareVer = 0;
    unsigned hardwareVer = 0;
    unsigned cylCount = 0;
    {
        const cTreeLock lock(device);
        softwareVer = *device.controller.softwareVer.value();
        hardwareVer = *device.controller.hardwareVer.value();
        cylCount = *device.config.engine.cylCount.value();
    }
    gasFactor = 1.0f;
    masksUsed = softwareVer >= kFirstMaskVersion && (hardwareVer >= 3 || cylCount > 4);
    if (!masksUsed) return;
    if (fuel == kFuelPetrol) {
        petMask = kAllCylinders;
        gasMask = kNoCylinder;
    } else if (cylCount < 2 || cylCount > 8) {
        masksUsed = false;
    } else {
        petMask = kNoCylinder;
        gasMask = kAllCylinders;
    }
}

void cBehemothIdleCalib::writeMasks()
{
    if (!masksUsed || !fuelStateReached()) return;
    const cTreeEdit edit(device);
    auto& injector = device.config.injector;
    *injector.enableMaskOnPet.value() = petMask;
    *injector.enableMaskOnGas.value() = gasMask;
    injector.enableMaskOnPet.setWriteRequest(1);
    injector.enableMaskOnGas.setWriteRequest(1);
}

float cBehemothIdleCalib::readK()
{
    const cTreeLock lock(device);
    return static_cast<float>(*device.calib.autoCalib.k.value()) / 1000.0f;
}

void cBehemothIdleCalib::setK(float k)
{
    if (!(k > 0.1f && k < 2.0f)) return;
    {
        const cTreeEdit edit(device);
        *device.calib.autoCalib.k.value() = static_cast<unsigned short>(k * 1000.0f);
    }
    form.showFactor(k);
}

void cBehemothIdleCalib::resetCycle()
{
    const sPhaseArea area = form.phaseArea();
    for (int slot = 0; slot < kSlots; ++slot) {
        form.setPhaseBarGeometry(slot, area.top + area.height, 0);
        form.hidePhaseLabel(slot);
    }
    form.showPetrolFactor(readK());
    phaseSlot = 0;
    gasPairs.clear();
    form.showStage(eIdleStage::calibration);
}

void cBehemothIdleCalib::toState(int state, bool withReset)
{
    calibState = static_cast<std::int8_t>(state);
    if (withReset) resetCycle();
}

// States 1, 3, 6 and 8: ask for a fuel and move on once the controller reports it.
void cBehemothIdleCalib::switchFuel(int fuel, int nextState)
{
    selectFuel(fuel);
    writeMasks();
    phaseTimer.stop();
    if (fuelStateReached()) calibState = static_cast<std::int8_t>(nextState);
}

void cBehemothIdleCalib::drawBar(bool onPetrol)
{
    const sPhaseArea area = form.phaseArea();
    const float p = phaseTimer.progress();
    const std::uint8_t c = fadeChannel(p);
    const int height = static_cast<int>(p * static_cast<float>(area.height));
    form.setPhaseBarGeometry(phaseSlot, area.top + area.height - height, height);
    form.setPhaseBarColor(phaseSlot, onPetrol ? sRgb{255, c, c} : sRgb{c, 255, c});
}

void cBehemothIdleCalib::fillBar(bool onPetrol)
{
    const sPhaseArea area = form.phaseArea();
    form.setPhaseBarGeometry(phaseSlot, area.top, area.height);
    form.setPhaseBarColor(phaseSlot, onPetrol ? kIdleRed : kIdleGreen);
}

void cBehemothIdleCalib::measurePetrol()
{
    if (!fuelStateReached()) return toState(1, true);
    writeMasks();
    const bool usable = isStable() && phaseTimer.isRunning() && snapshotRing.get(0).petTime >= kMinPetTime;
    if (!usable) {
        // The mean is taken over the last window of uninterrupted stable idle.
        phaseTimer.start(windowMs + kPetrolSettleMs, true);
        return;
    }
    if (!phaseTimer.isExpired()) return drawBar(true);

    fillBar(true);
    petAverage = mean(&sSnapshot::petTime);
    std::optional<int> top;
    if (phaseSlot == 0) {
        const sPhaseArea area = form.phaseArea();
        top = static_cast<int>(static_cast<float>(area.top) + static_cast<float>(area.height) * 0.5f -
                               static_cast<float>(form.phaseLabelHeight(0) / 2));
    }
    // The petrol mean always shows in the petrol label; it moves only while the row begins.
    form.showPhaseLabel(0, petAverage, 2, "", top);
    // The row has no slot for another gas phase: end with what was measured, or begin again.
    if (phaseSlot >= kLastSlot) {
        if (gasPairs.empty()) return toState(1, true);
        return finish();
    }
    calibState = 3;
    ++phaseSlot;
}

void cBehemothIdleCalib::measureGas()
{
    if (!fuelStateReached()) return toState(1, true);
    writeMasks();
    // Keeps the slot and the pairs: the next petrol phase measures g again in this slot.
    if (!isStable() || snapshotRing.get(0).petTime < kMinPetTime) return toState(1, false);
    if (!phaseTimer.isRunning()) return phaseTimer.start(windowMs + kGasSettleMs, true);
    if (!phaseTimer.isExpired()) return drawBar(false);

    fillBar(false);
    const float g = petAverage;
    const float f = mean(&sSnapshot::petTime);
    if (!(g > kMinPetTime) || !(f > kMinPetTime)) return toState(1, true);
    const float d = (f - g) / g * gasFactor;
    if (d >= kCoarseStep) {
        setK(readK() * 1.2f);
        return toState(1, true);
    }
    if (d <= -kCoarseStep) {
        setK(readK() * 0.8f);
        return toState(1, true);
    }
    acceptGasPhase(f, d);
}

void cBehemothIdleCalib::acceptGasPhase(float f, float d)
{
    const float g = petAverage;
    const sPhaseArea area = form.phaseArea();
    // The label stands at the height of f on a scale from 0.8 g (bottom) to 1.2 g (top).
    const float level = 1.0f - (f - 0.8f * g) / (1.2f * g - 0.8f * g);
    const int top = static_cast<int>(static_cast<float>(area.top) + level * static_cast<float>(area.height) -
                                     static_cast<float>(form.phaseLabelHeight(phaseSlot) / 2));
    form.showPhaseLabel(phaseSlot, std::fabs(d * 100.0f), 0, "%", top);
    gasPairs.push_back({readK(), f});
    setK(readK() * (1.0f + d));

    if (gasPairs.size() >= kConvergencePairs) {
        float sum = 0.0f;
        for (auto it = gasPairs.end() - kConvergencePairs; it != gasPairs.end(); ++it) {
            sum += std::fabs((it->petTimeOnGas - g) * gasFactor / g);
        }
        if (sum <= kConvergedSum) return finish();
    }
    if (phaseSlot >= kLastSlot) return finish();
    ++phaseSlot;
    phaseTimer.stop();
}

void cBehemothIdleCalib::finish()
{
    phaseTimer.stop();
    computeFinalK();
    form.setInfoText(designText("Calibration accomplished"));
    std::uint8_t emulation = 0;
    {
        const cTreeLock lock(device);
        emulation = *device.config.engine.sensorEmulation.value();
    }
    if ((emulation & kGasPressureEmulated) != 0) {
        form.showStage(eIdleStage::calibration);
        calibState = 8;
        return;
    }
    calibState = 5;
    showIdlePrompt();
}

void cBehemothIdleCalib::computeFinalK()
{
    const std::size_t m = std::min<std::size_t>(gasPairs.size(), kConvergencePairs);
    if (m == 0) return;
    float sum = 0.0f;
    for (auto it = gasPairs.end() - static_cast<std::ptrdiff_t>(m); it != gasPairs.end(); ++it) {
        sum += it->factorK * it->petTimeOnGas;
    }
    const float k = sum / (static_cast<float>(m) * petAverage);
    {
        const cTreeEdit edit(device);
        auto& element = device.calib.autoCalib.k;
        // 65.535 is the most the element holds; a larger factor keeps that rather than wrapping.
        const float scaled = k * 1000.0f;
        *element.value() = scaled >= 65535.0f ? 65535 : static_cast<unsigned short>(scaled);
        element.setWriteRequest(1);
    }
    form.showFactor(k);
}

void cBehemothIdleCalib::showIdlePrompt()
{
    form.showStage(eIdleStage::postCalibration);
    form.setOkButtonVisible(true);
    form.setPostProgressVisible(false);
    idleConfirmed = false;
    form.setIdleInfoText(kIdlePrompt);
}

void cBehemothIdleCalib::awaitConfirmation()
{
    phaseTimer.stop();
    if (!idleConfirmed) return;
    form.setOkButtonVisible(false);
    form.setPostProgressVisible(true);
    form.setPostProgressPosition(0);
    form.setIdleInfoText(designText("Please wait"), "...");
    calibState = 6;
}

void cBehemothIdleCalib::measurePostCalibration()
{
    if (!fuelStateReached()) {
        calibState = 6;
        return;
    }
    writeMasks();
    if (!isStable() || snapshotRing.get(0).petTime < kMinPetTime) return;
    if (!phaseTimer.isRunning()) return phaseTimer.start(kPostMeasureMs, true);
    if (!phaseTimer.isExpired()) {
        form.setPostProgressPosition(static_cast<int>(phaseTimer.progress() * 100.0f));
        return;
    }
    postPetTime = mean(&sSnapshot::petTime);
    postManifold = mean(&sSnapshot::manifoldEstimate);
    postGasPressure = mean(&sSnapshot::gasPressure);
    postRpm = mean(&sSnapshot::engineRpm);
    if (petAverage > kMinPetTime && postManifold > 0.0f && postGasPressure > 0.0f) {
        form.showStage(eIdleStage::calibration);
        calibState = 8;
        postCalibrate();
        return;
    }
    calibState = 6;
    form.setPostProgressPosition(0);
}

void cBehemothIdleCalib::postCalibrate()
{
    bool turbo = false;
    {
        const cTreeLock lock(device);
        turbo = (*device.config.engine.engineType.value() & kTurbocharged) != 0;
    }
    const sPostCalibration result = idlePostCalibration(postPetTime, postRpm, postGasPressure, turbo);
    {
        const cTreeEdit edit(device);
        // bMax goes out as a changed value; the table and the pressure are sent whatever they hold.
        *device.calib.autoCalib.bMax.value() = result.bMax;
        auto& table = device.calib.changeOver.pressOffTab;
        std::copy(result.pressOff.begin(), result.pressOff.end(), table.items());
        table.setWriteRequest(1);
        if (result.pgNom) {
            *device.config.engine.pgNom.value() = *result.pgNom;
            device.config.engine.pgNom.setWriteRequest(1);
        }
    }
    if (railChange) railChange();
}

}  // namespace fulmora
