#include "calib/Calib_idle_obsolete.h"

#include <algorithm>
#include <cmath>

#include "device/Dev_kl790s_ds.h"
#include "obd/Obd_petrol_ecu.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

constexpr int kFuelGas = 2;
constexpr int kFuelPetrol = 3;

// Firmware thresholds of the first generation.
constexpr unsigned kFirstTableB = 10608;      // controller-run progress in three phases
constexpr unsigned kFirstDriveRecord = 10800;  // a stop asks for the drive record
constexpr unsigned kFirstThousandths = 10900;  // K in thousandths, not 1024ths
constexpr unsigned kFirstPcRun = 10901;        // typeOfAlgorithm chooses; PC-run possible
constexpr unsigned kFirstSteppedPcRun = 10904;  // the record handler steps a begun PC-run

constexpr std::uint8_t kAlgorithmController = 2;
constexpr std::uint8_t kAlgorithmPc = 3;
constexpr unsigned short kNeutralCoeff = 100;
constexpr unsigned short kPcRunBMax = 15000;

// The idle must stay within these (rpm) to count as steady.
constexpr double kMaxFilterGap = 50.0;
constexpr int kSpreadSnapshots = 15;
constexpr float kMaxSpread = 100.0f;
constexpr float kMinIdleRpm = 400.0f;
// The gas point belongs to the petrol point only within this (rpm).
constexpr double kMaxDrift = 200.0;
constexpr int kBandHalfWidth = 200;
// The chart's bottom axis starts here; band edges below it are drawn at its edge.
constexpr float kChartMinRpm = 500.0f;

// Every injection time entering the phases carries the injector's opening delay (ms).
constexpr double kOpeningDelayMs = 0.3;
constexpr float kTrimLimit = 0.9f;
constexpr double kMaxGasTrimMove = 0.25;

constexpr int kDriveEntries = 75;
constexpr std::int32_t kFitMinRpm = 1000;

constexpr const char* kWaiting = designText("Waiting for a point...");
constexpr const char* kAnalyzing = designText("Analyzing...");
constexpr const char* kPetrolTime = designText("Petrol inj. time:");

float limitTrim(float trim)
{
    return trim < -kTrimLimit || trim > kTrimLimit ? 0.0f : trim;
}

unsigned readVersion(cDevKL790s& device)
{
    const cTreeLock lock(device);
    return *device.controller.softwareVer.value();
}

}  // namespace

// ---- the arithmetic ----

bool obsTrimsAvailable(const cPetEcu& petEcu)
{
    return petEcu.isConnected() && petEcu.isShortTermTrimValid() && petEcu.isLongTermTrimValid();
}

std::int32_t obsLambdaSign(std::uint8_t raw, std::uint8_t probeType)
{
    const float v = static_cast<float>(raw / 51.0);
    float scaled = 0.0f;
    switch (probeType) {
    case 0: scaled = v; break;
    case 1: scaled = static_cast<float>(v / 5.0); break;
    case 2: scaled = static_cast<float>(1.0 - v); break;
    case 3: scaled = static_cast<float>(1.0 - v / 5.0); break;
    case 4: scaled = static_cast<float>((v - 0.8) / 0.8); break;
    default: return 0;  // wide-band, no probe: no side to tell
    }
    return scaled >= 0.5f ? 1 : -1;
}

float obsTempFactor(float reducerTemp)
{
    static const float kRootOf60C = static_cast<float>(std::sqrt(333.15));
    const float root = static_cast<float>(std::sqrt(273.15 + static_cast<double>(reducerTemp)));
    return kRootOf60C / root;
}

cObsoleteIdleCalib::sICSnapshot buildObsSnapshot(const cDevKL790s& copy, const cPetEcu& petEcu)
{
    const auto& display = copy.display;
    cObsoleteIdleCalib::sICSnapshot s{};
    s.petInjTime = static_cast<float>(*display.petInjTime.value() / 1000.0);
    s.gasInjTime = static_cast<float>(*display.gasInjTime.value() / 1000.0);
    s.reducerTemp = static_cast<float>(*display.reducerTemp.value());
    // A type-3 sensor counts fiftieths of a bar.
    const int pressFactor = *copy.config.pressSensor.sensorType.value() == 3 ? 2 : 1;
    s.gasPress1 = static_cast<float>(*display.gasPress.value() * pressFactor / 100.0);
    s.rpm = static_cast<float>(*display.rpm.value());
    s.tempFactor = obsTempFactor(s.reducerTemp);
    s.gasPress2 = s.gasPress1;
    if (obsTrimsAvailable(petEcu)) {
        s.shortTermTrim = static_cast<float>(petEcu.shortTermTrim() / 100.0);
        s.longTermTrim = static_cast<float>(petEcu.longTermTrim() / 100.0);
    }
    s.totalTrim = s.shortTermTrim + s.longTermTrim;
    s.lambdaSign = obsLambdaSign(*display.lambda.value(), *copy.config.lambdaSensor.type.value());
    return s;
}

sObsPetrolMeans obsPetrolMeans(const cWndBuf<cObsoleteIdleCalib::sICSnapshot>& ring, int count)
{
    sObsPetrolMeans m;
    for (int i = 0; i < count; ++i) {
        const auto& s = ring.get(i);
        m.petInjTime += s.petInjTime;
        m.rpm += s.rpm;
        m.longTermTrim += s.longTermTrim;
        m.shortTermTrim += s.shortTermTrim;
    }
    const auto n = static_cast<float>(count);
    m.petInjTime /= n;
    m.rpm /= n;
    m.longTermTrim = limitTrim(m.longTermTrim / n);
    m.shortTermTrim = limitTrim(m.shortTermTrim / n);
    return m;
}

sObsGasMeans obsGasMeans(const cWndBuf<cObsoleteIdleCalib::sICSnapshot>& ring, int count, float petPetInjTime,
                         float pdMaxScaled, float pgNomScaled)
{
    // The reducer's outlet pressure rises with the load, which the petrol time stands for.
    const auto offset = static_cast<float>(
        0.2 + (static_cast<double>(pdMaxScaled) - 0.2) * (static_cast<double>(petPetInjTime) - kOpeningDelayMs) / 15.0);
    sObsGasMeans m;
    for (int i = 0; i < count; ++i) {
        const auto& s = ring.get(i);
        m.petInjTime += s.petInjTime;
        m.rpm += s.rpm;
        m.gasInjTime += s.gasInjTime;
        m.longTermTrim += s.longTermTrim;
        m.shortTermTrim += s.shortTermTrim;
        m.tempFactor += s.tempFactor;
        const double pressure = static_cast<double>(s.gasPress2) + offset;
        const float ratio = pressure > 0.0
                                ? static_cast<float>((static_cast<double>(pdMaxScaled) + pgNomScaled) / pressure)
                                : 1.0f;
        m.pressRatio += ratio;
    }
    const auto n = static_cast<float>(count);
    m.petInjTime /= n;
    m.rpm /= n;
    m.gasInjTime /= n;
    m.longTermTrim /= n;
    m.shortTermTrim /= n;
    m.tempFactor /= n;
    m.pressRatio /= n;
    return m;
}

sObsCandidate obsKCandidate(const sObsPetrolMeans& petrol, const sObsGasMeans& gas, bool trimsAvailable)
{
    sObsCandidate out;
    if (std::fabs(static_cast<double>(gas.rpm) - petrol.rpm) >= kMaxDrift) return out;
    out.speedMatched = true;
    const float gasLong = limitTrim(gas.longTermTrim);
    const float gasShort = limitTrim(gas.shortTermTrim);
    if (trimsAvailable && std::fabs(static_cast<double>(gasLong) + gasShort) > kMaxGasTrimMove)
        out.restartMean = true;
    const double divisor = 1.0 + gasLong + gasShort;
    // Trims near -100 % leave no trim ratio to speak of: the point is not used.
    if (!(divisor > 0.0)) return out;
    const auto trimRatio =
        static_cast<float>((1.0 + petrol.longTermTrim + petrol.shortTermTrim) / divisor);
    if (!std::isfinite(trimRatio)) return out;
    const double petTime = trimsAvailable ? gas.petInjTime : petrol.petInjTime;
    double d = (petTime - kOpeningDelayMs) * gas.pressRatio * gas.tempFactor;
    if (trimsAvailable) d *= trimRatio;
    const auto denominator = static_cast<float>(d);
    if (!(denominator > 0.0f) || !std::isfinite(denominator)) return out;
    out.k = static_cast<float>((static_cast<double>(gas.gasInjTime) - kOpeningDelayMs) / denominator);
    return out;
}

bool obsKAccepted(float k)
{
    return static_cast<double>(k) > 0.4 && static_cast<double>(k) < 1.8;
}

sObsDriveLists splitDriveRecord(std::span<const std::uint16_t, 75> petrol, std::span<const std::uint16_t, 75> gas,
                                std::span<const std::uint16_t, 75> rpm)
{
    sObsDriveLists lists;
    for (int i = 0; i < kDriveEntries; ++i) {
        const auto p = petrol[static_cast<std::size_t>(i)];
        const auto g = gas[static_cast<std::size_t>(i)];
        const auto r = static_cast<std::int32_t>(rpm[static_cast<std::size_t>(i)]);
        if (p == 0 && g == 0 && r == 0) break;  // the record ends at its first empty entry
        if (g != 0)
            lists.gas.push_back({static_cast<float>(g * 0.001), r});
        else
            lists.petrol.push_back({static_cast<float>(p * 0.001), r});
    }
    const auto bySpeed = [](const cObsoleteIdleCalib::sCIPoint& a, const cObsoleteIdleCalib::sCIPoint& b) {
        return a.rpm < b.rpm;
    };
    std::stable_sort(lists.petrol.begin(), lists.petrol.end(), bySpeed);
    std::stable_sort(lists.gas.begin(), lists.gas.end(), bySpeed);
    return lists;
}

std::vector<cObsoleteIdleCalib::sCIPair> pairDriveRecord(const std::vector<cObsoleteIdleCalib::sCIPoint>& petrol,
                                                         const std::vector<cObsoleteIdleCalib::sCIPoint>& gas)
{
    std::vector<cObsoleteIdleCalib::sCIPair> pairs;
    if (petrol.size() < 2) return pairs;
    pairs.reserve(gas.size());
    for (const auto& g : gas) {
        std::size_t i = 1;
        while (i + 1 < petrol.size() && petrol[i].rpm < g.rpm) ++i;
        const auto& prev = petrol[i - 1];
        const auto& cur = petrol[i];
        const float dt = cur.time - prev.time;
        const auto drpm = static_cast<float>(cur.rpm - prev.rpm);
        float slope = 0.0f;
        float intercept = 0.0f;
        if (drpm != 0.0f) {
            slope = dt / drpm;
            intercept = static_cast<float>(prev.time - static_cast<double>(prev.rpm) * slope);
        } else {
            intercept = static_cast<float>(prev.time + dt * 0.5);  // neighbours at one speed: their mean
        }
        const auto petTime = static_cast<float>(static_cast<double>(g.rpm) * slope + intercept);
        pairs.push_back({petTime, g.time, g.rpm});
    }
    return pairs;
}

std::optional<sObsDriveFit> fitDriveRecord(const std::vector<cObsoleteIdleCalib::sCIPair>& pairs, unsigned version)
{
    if (pairs.empty()) return std::nullopt;
    if (version > kFirstDriveRecord && version < kFirstPcRun) return std::nullopt;
    float sumPet = 0.0f;
    float sumGas = 0.0f;
    int used = 0;
    for (const auto& pair : pairs) {
        if (pair.rpm <= kFitMinRpm) continue;  // below it the injectors' idle behaviour dominates
        ++used;
        sumPet += pair.petTime;
        sumGas += pair.gasTime;
    }
    if (used == 0) return std::nullopt;
    const float meanPet = sumPet / static_cast<float>(used);
    const float meanGas = sumGas / static_cast<float>(used);
    float tau = static_cast<float>(meanPet * 0.2);
    if (tau > 1.0f) tau = 1.0f;
    if (meanPet == 0.0f) return std::nullopt;
    const float lift = meanGas - tau;
    float k = static_cast<float>(static_cast<double>(lift) / meanPet);
    if (k > 2.0f) k = 2.0f;
    if (!(k >= 0.5f)) k = 0.5f;
    const double scale = version >= kFirstThousandths ? 1000.0 : 1024.0;
    const double tauScaled = std::trunc(static_cast<double>(tau) * scale);
    sObsDriveFit fit;
    fit.k = k;
    fit.tau = tau;
    fit.kStored = static_cast<std::uint16_t>(std::trunc(static_cast<double>(k) * scale));
    // tau has no lower bound; the controller's field saturates rather than wraps.
    fit.tauStored = static_cast<std::int16_t>(std::max(tauScaled, -32768.0));
    return fit;
}

// ---- the procedure ----

cObsoleteIdleCalib::cObsoleteIdleCalib(cIdleCalibView& form, cObsIdleView& page, cDevKL790s& device,
                                       cPetEcu& petEcu, int pointSamples, int maxPointSamples)
    : cIdleCalib(form), page(page), device(device), petEcu(petEcu), pointSamples(pointSamples),
      maxPointSamples(maxPointSamples)
{
}

void cObsoleteIdleCalib::start()
{
    finished = false;
    const unsigned version = readVersion(device);
    page.showObsoletePage();
    const bool trims = obsTrimsAvailable(petEcu);
    if (version >= kFirstPcRun) {
        const cTreeEdit edit(device);
        *device.config.injector.typeOfAlgorithm.value() = trims ? kAlgorithmPc : kAlgorithmController;
    }
    if (version < kFirstPcRun || !trims) {
        beginControllerRun(version);
        return;
    }
    page.setPetrolTimeVisible(false);
    page.setRpmVisible(false);
    kMean = 0.0f;
    kCount = 0;
    form.setStartButton(kIdleStopCaption, kIdleYellow);
    form.setStatusText(kWaiting);
    form.setFuelSwitchTimerEnabled(true);
    beginPcRun();
}

void cObsoleteIdleCalib::beginControllerRun(unsigned version)
{
    setStep(1);
    {
        // The map goes back to neutral; the write pass sends it with the next change.
        const cTreeLock lock(device);
        std::fill_n(device.calib.coeffs.items(), decltype(device.calib.coeffs)::kItemCount, kNeutralCoeff);
    }
    form.setStartButton(kIdleStopCaption, kIdleYellow);
    form.setStatusText(kWaiting);
    page.setPetrolTimeVisible(false);
    page.setRpmVisible(false);
    ctrlPointCount = 0;
    page.clearPoints();
    page.setProgressRange(0, 100);
    if (version >= kFirstPcRun) {
        // The controller decides alone; the fitter stops it only after its second point.
        page.setFactorVisible(false);
        page.setStartButtonVisible(false);
    }
}

void cObsoleteIdleCalib::stop()
{
    const unsigned version = readVersion(device);
    const bool trims = obsTrimsAvailable(petEcu);
    form.setFuelSwitchTimerEnabled(false);
    if (version >= kFirstPcRun && trims)
        endPcRun();
    else if (version >= kFirstDriveRecord)
        requestDriveRecord();
    else {
        resetWindow();
        finished = true;
    }
}

void cObsoleteIdleCalib::endPcRun()
{
    page.setPetrolTimeVisible(false);
    page.setRpmVisible(false);
    kMean = 0.0f;
    kCount = 0;
    form.setStartButton(kIdleStartCaption, kIdleBlack);
    form.setStatusText(kIdlePressStart);
    clearBandAndProgress();
    finished = true;
}

void cObsoleteIdleCalib::requestDriveRecord()
{
    {
        const cTreeEdit edit(device);
        *device.calib.autoCalib.step.value() = 0;
        device.drivePetrol.setReadRequest(1);
        device.driveGas.setReadRequest(1);
        device.driveRpm.setReadRequest(1);
    }
    driveRpmRead = false;
    driveGasRead = false;
    drivePetrolRead = false;
    driveRecordWanted = true;
}

void cObsoleteIdleCalib::resetWindow()
{
    form.setProgressPosition(0);
    form.setStartButton(kIdleStartCaption, kIdleBlack);
    page.setAtVisible(false);
    page.setPetrolTimeVisible(false);
    page.setRpmVisible(false);
    form.setStatusText(kIdlePressStart);
}

void cObsoleteIdleCalib::onElementUpdated(const cElement* element)
{
    if (element == &device.display) {
        const cTreeEdit edit(device);
        device.calib.autoCalib.setReadRequest(1);
    }
    if (element == &device.calib.autoCalib) onCalibRecordRead();
    if (!driveRecordWanted) return;
    if (element == &device.drivePetrol) drivePetrolRead = true;
    if (element == &device.driveGas) driveGasRead = true;
    if (element == &device.driveRpm) driveRpmRead = true;
    if (drivePetrolRead && driveGasRead && driveRpmRead) {
        drivePetrolRead = driveGasRead = driveRpmRead = false;
        driveRecordWanted = false;
        processDriveRecord();
    }
}

bool cObsoleteIdleCalib::fuelStateReached()
{
    if (wantedFuel == kNoFuelWish) return true;
    const cTreeLock lock(device);
    return static_cast<int>(*device.display.currFuel.value()) == wantedFuel;
}

void cObsoleteIdleCalib::setStep(const std::uint8_t& step)
{
    const cTreeEdit edit(device);
    *device.calib.autoCalib.step.value() = step;
}

void cObsoleteIdleCalib::addChartPoint(const float& rpm, const float& ms)
{
    page.addPoint(rpm, ms);
}

void cObsoleteIdleCalib::moveMarker(const float& rpm, const float& ms)
{
    const int left = static_cast<int>(page.chartX(rpm) - 0.5 * page.markerWidth());
    const int top = static_cast<int>(page.chartY(ms) - 0.5 * page.markerHeight());
    page.placeMarker(left, top);
}

void cObsoleteIdleCalib::drawBand(const float& loRpm, const float& hiRpm)
{
    page.drawBandLines(std::max(loRpm, kChartMinRpm), std::max(hiRpm, kChartMinRpm));
}

// ---- the PC-run ----

const cObsoleteIdleCalib::sICSnapshot& cObsoleteIdleCalib::takeSnapshot()
{
    cDevKL790s copy;
    {
        const cTreeLock lock(device);
        copy.copyFrom(device);
    }
    snapshots.push(buildObsSnapshot(copy, petEcu));
    return snapshots.get(0);
}

void cObsoleteIdleCalib::beginPcRun()
{
    pcRunBegun = true;
    wantedFuel = kFuelPetrol;
    page.setProgressRange(0, pointSamples);
    page.setProgressColor(kIdleRed);
    filteredRpm = 0.0f;
    stableCount = 0;
    petPetInjTime = petRpm = petLongTermTrim = petShortTermTrim = 0.0f;
    {
        const cTreeEdit edit(device);
        pdMaxScaled = static_cast<float>(*device.config.engine.pdMax.value() * 0.001);
        // Nominal gas pressure is held in hundredths of a bar, like every other reader of it.
        pgNomScaled = static_cast<float>(*device.config.engine.pgNom.value() * 0.01);
        *device.calib.autoCalib.bMax.value() = kPcRunBMax;
    }
    form.setDotColor(kIdleRed);
    form.repaintChart();
    bandRequested = false;
    bandDrawn = false;
    bandRpm = 0;
}

void cObsoleteIdleCalib::pcRunStep()
{
    if (bandRequested != bandDrawn) {
        form.repaintChart();
        if (bandRequested)
            drawBand(static_cast<float>(bandRpm - kBandHalfWidth), static_cast<float>(bandRpm + kBandHalfWidth));
        bandDrawn = bandRequested;
    }
    {
        const cTreeLock lock(device);
        form.showFactor(static_cast<float>(*device.calib.autoCalib.k.value() * 0.001));
    }
    const float rpm = takeSnapshot().rpm;
    form.setDotColor(wantedFuel == kFuelPetrol ? kIdleRed : kIdleGreen);
    filteredRpm = static_cast<float>((10.0 * filteredRpm + rpm) * (1.0 / 11.0));
    updateStability();
    if (rpm < kMinIdleRpm) stableCount = 0;
    form.setProgressPosition(stableCount);
    if (wantedFuel == kFuelGas && std::fabs(static_cast<double>(filteredRpm) - petRpm) > kMaxDrift) {
        // The engine left the petrol point: the gas point would not compare with it.
        stableCount = 0;
        wantedFuel = kFuelPetrol;
        form.setProgressPosition(0);
        page.setProgressColor(kIdleRed);
        showWaiting();
    }
    if (stableCount >= pointSamples) {
        if (stableCount == pointSamples && !isPointComplete()) page.setProgressRange(0, maxPointSamples);
        if (isPointComplete()) {
            if (wantedFuel == kFuelPetrol)
                endPetrolPhase();
            else
                endGasPhase();
        }
        return;
    }
    page.setProgressRange(0, pointSamples);
    if (stableCount > 0) {
        bandRequested = true;
        bandRpm = static_cast<int>(filteredRpm);
        if (wantedFuel == kFuelPetrol) form.setStatusText(kAnalyzing);
    } else if (wantedFuel == kFuelPetrol) {
        bandRequested = false;
        form.setStatusText(kWaiting);
    }
}

void cObsoleteIdleCalib::updateStability()
{
    const float newest = snapshots.get(0).rpm;
    if (std::fabs(static_cast<double>(newest) - filteredRpm) > kMaxFilterGap) {
        stableCount = 0;
        return;
    }
    // Unseen slots read as speed 0, so the first 14 steps never count.
    float lowest = 10000.0f;
    float highest = 0.0f;
    for (int i = 0; i < kSpreadSnapshots; ++i) {
        const float r = snapshots.get(i).rpm;
        if (r < lowest) lowest = r;
        if (r > highest) highest = r;
        if (r == 0.0f) {
            stableCount = 0;
            return;
        }
    }
    stableCount = highest - lowest <= kMaxSpread ? stableCount + 1 : 0;
}

bool cObsoleteIdleCalib::isPointComplete()
{
    if (stableCount < pointSamples) return false;
    if (stableCount >= maxPointSamples) {
        kCount = 0;
        return true;
    }
    // A prolonged point ends once the lambda probe has crossed sides; the ring keeps the newest 300.
    const int newest = snapshots.get(0).lambdaSign;
    const int depth = std::min(stableCount, kRingSize);
    for (int i = 1; i < depth; ++i) {
        if (snapshots.get(i).lambdaSign != newest) return true;
    }
    return false;
}

void cObsoleteIdleCalib::clearBandAndProgress()
{
    bandRequested = false;
    form.repaintChart();
    form.setProgressPosition(0);
}

void cObsoleteIdleCalib::endPetrolPhase()
{
    const sObsPetrolMeans means = obsPetrolMeans(snapshots, averagedSamples);
    petPetInjTime = means.petInjTime;
    petRpm = means.rpm;
    petLongTermTrim = means.longTermTrim;
    petShortTermTrim = means.shortTermTrim;
    stableCount = 0;
    form.setProgressPosition(0);
    wantedFuel = kFuelGas;
    page.setProgressColor(kIdleGreen);
    page.showPetrolTime(petPetInjTime);
    page.setRpmText(static_cast<int>(petRpm));
    page.setRpmVisible(true);
    form.setStatusText(kPetrolTime);
    bandRpm = static_cast<int>(petRpm);
    bandRequested = true;
}

void cObsoleteIdleCalib::endGasPhase()
{
    const sObsPetrolMeans petrol{petPetInjTime, petRpm, petLongTermTrim, petShortTermTrim};
    const sObsGasMeans gas = obsGasMeans(snapshots, averagedSamples, petPetInjTime, pdMaxScaled, pgNomScaled);
    const sObsCandidate candidate = obsKCandidate(petrol, gas, obsTrimsAvailable(petEcu));
    if (candidate.restartMean) kCount = 0;
    if (candidate.k) {
        addChartPoint(petRpm, petPetInjTime);
        if (obsKAccepted(*candidate.k)) {
            kMean = static_cast<float>((static_cast<double>(kCount) * kMean + *candidate.k) / (kCount + 1));
            ++kCount;
            const cTreeEdit edit(device);
            *device.calib.autoCalib.k.value() = static_cast<unsigned short>(1000.0 * kMean);
        }
    }
    returnToWaiting();
}

void cObsoleteIdleCalib::returnToWaiting()
{
    form.setProgressPosition(0);
    page.setProgressColor(kIdleRed);
    showWaiting();
    wantedFuel = kFuelPetrol;
    stableCount = 0;
    bandRequested = false;
}

void cObsoleteIdleCalib::showWaiting()
{
    form.setStatusText(kWaiting);
    page.setPetrolTimeVisible(false);
    page.setAtVisible(false);
    page.setRpmVisible(false);
}

// ---- the calibration record ----

void cObsoleteIdleCalib::onCalibRecordRead()
{
    cDevKL790s copy;
    {
        const cTreeLock lock(device);
        copy.copyFrom(device);
    }
    const unsigned version = *copy.controller.softwareVer.value();
    const unsigned rpm = *copy.display.rpm.value();
    const auto petMs = static_cast<float>(*copy.display.petInjTime.value() * 0.001);
    const auto rpmF = static_cast<float>(rpm);
    moveMarker(rpmF, petMs);

    bool pcRun = false;
    if (version >= kFirstSteppedPcRun)
        pcRun = pcRunBegun;
    else if (version >= kFirstPcRun)
        pcRun = *copy.config.injector.typeOfAlgorithm.value() != kAlgorithmController;
    if (pcRun) {
        pcRunStep();
        return;
    }

    const auto k = static_cast<float>(*copy.calib.autoCalib.k.value());
    form.showFactor(version >= kFirstThousandths ? k / 1000.0f : k / 1024.0f);
    if (*copy.calib.autoCalib.step.value() == 0) {
        form.setProgressPosition(0);
        form.setDotColor(kIdleYellow);
        form.repaintChart();
        return;
    }
    const unsigned phase = *copy.calib.autoCalib.phase.value();
    const auto petAvgMs = static_cast<float>(*copy.calib.autoCalib.petAvg1.value() * 0.001);
    if (version < kFirstTableB)
        showControllerPhaseA(phase, rpm, rpmF, petMs, petAvgMs);
    else
        showControllerPhaseB(phase, rpm, rpmF, petMs, petAvgMs);
}

void cObsoleteIdleCalib::setPointColors(sRgb color)
{
    form.setDotColor(color);
    page.setProgressColor(color);
}

void cObsoleteIdleCalib::showControllerPhaseA(unsigned phase, unsigned rpm, float rpmF, float petMs,
                                              float petAvgMs)
{
    switch (phase) {
    case 0:
    case 1:
        form.setProgressPosition(phase == 0 ? 0 : 15);
        showWaiting();
        setPointColors(kIdleYellow);
        form.repaintChart();
        break;
    case 2: form.setProgressPosition(30); break;
    case 3:
    case 4:
        ctrlBandDrawn = false;
        form.setProgressPosition(45);
        form.setStatusText(kPetrolTime);
        page.setAtVisible(true);
        page.showPetrolTime(petAvgMs);
        page.setRpmText(static_cast<int>(rpm));
        page.setRpmVisible(true);
        setPointColors(kIdleRed);
        break;
    case 5:
        form.setProgressPosition(75);
        if (!ctrlBandDrawn) {
            drawBand(static_cast<float>(rpm * 0.85), static_cast<float>(rpm * 1.15));
            ctrlBandDrawn = true;
        }
        ctrlPointPending = true;
        break;
    case 6: form.setProgressPosition(90); break;
    case 7:
        form.setProgressPosition(100);
        setPointColors(kIdleGreen);
        if (ctrlPointPending) {
            addChartPoint(rpmF, petMs);
            ctrlPointPending = false;
        }
        break;
    default: break;
    }
}

void cObsoleteIdleCalib::showControllerPhaseB(unsigned phase, unsigned rpm, float rpmF, float petMs,
                                              float petAvgMs)
{
    switch (phase) {
    case 0:
        form.setProgressPosition(0);
        showWaiting();
        setPointColors(kIdleYellow);
        ctrlBandDrawn = false;
        form.repaintChart();
        break;
    case 1:
        form.setProgressPosition(33);
        form.setStatusText(kPetrolTime);
        page.setAtVisible(true);
        page.setPetrolTimeVisible(false);
        page.setRpmVisible(true);
        setPointColors(kIdleRed);
        if (!ctrlBandDrawn) {
            // One band per point, from the speed at which the controller began it.
            const int speed = static_cast<int>(rpm);
            float lo = static_cast<float>(speed - 500);
            if (lo < kChartMinRpm) lo = kChartMinRpm;
            drawBand(lo, static_cast<float>(speed + 500));
            page.setRpmText(speed);
            ctrlBandDrawn = true;
        }
        ctrlPointPending = true;
        break;
    case 2:
        form.setProgressPosition(66);
        page.showPetrolTime(petAvgMs);
        break;
    case 7:
        form.repaintChart();
        form.setProgressPosition(100);
        if (ctrlPointPending) {
            addChartPoint(rpmF, petMs);
            ++ctrlPointCount;
            ctrlPointPending = false;
        }
        if (ctrlPointCount > 1) page.setStartButtonVisible(true);
        setPointColors(kIdleGreen);
        showWaiting();
        break;
    default: break;
    }
}

// ---- the drive record ----

void cObsoleteIdleCalib::processDriveRecord()
{
    finished = true;
    resetWindow();
    cDevKL790s copy;
    {
        const cTreeLock lock(device);
        copy.copyFrom(device);
    }
    const sObsDriveLists lists =
        splitDriveRecord(std::span<const std::uint16_t, 75>(copy.drivePetrol.items(), kDriveEntries),
                         std::span<const std::uint16_t, 75>(copy.driveGas.items(), kDriveEntries),
                         std::span<const std::uint16_t, 75>(copy.driveRpm.items(), kDriveEntries));
    if (lists.gas.empty() || lists.petrol.size() < 2) return;
    fitAndStore(pairDriveRecord(lists.petrol, lists.gas));
}

void cObsoleteIdleCalib::fitAndStore(const std::vector<sCIPair>& pairs)
{
    const auto fit = fitDriveRecord(pairs, readVersion(device));
    if (!fit) return;
    {
        const cTreeEdit edit(device);
        *device.calib.autoCalib.k.value() = fit->kStored;
        *device.calib.autoCalib.tau.value() = fit->tauStored;
    }
    form.showFactor(fit->k);
    page.setFactorVisible(true);
}

}  // namespace fulmora
