#include "calib/Calib_drive_unified.h"

#include <algorithm>
#include <cmath>

#include "calib/Calib_drive_form.h"
#include "calib/Calib_sensor_tables.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Bs_design_text.h"
#include "runtime/Mt_mutex_lock.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

constexpr int kFuelGas = 2;
constexpr unsigned kFirstMaskFirmware = 1100000;
constexpr unsigned kFirstGasPressureFirmware = 1200000;
constexpr std::uint8_t kSensorDisconnectedBit = 0x08;
constexpr unsigned kMinIdlePoints = 5;
constexpr unsigned kMaxUselessGasPoints = 10;
constexpr int kHoldTicks = 40;
constexpr int kMaxRounds = 3;
// The idle load without a load signal: 100 x (0.7 x 0.325^1.6 + 0.04).
const float kAssumedIdleLoad = loadFromManifold(0.325f);

constexpr sRgb kBlue{0, 0, 255};
constexpr sRgb kTeal{0, 128, 128};
constexpr sRgb kRed{255, 0, 0};
constexpr sRgb kLime{0, 255, 0};
constexpr sRgb kWhite{255, 255, 255};

constexpr const char* kHoldIdle = designText("Stabilize 2500 RPM on idle");
constexpr const char* kStartDrive = designText("Start calibration drive");
constexpr const char* kStartDriveHeading = designText("START CALIBRATION DRIVE");
constexpr const char* kDrive = designText("Drive");
constexpr const char* kContinueQuestion =
    designText("\nCalibration on idle finished.\nDo you want continue calibration on drive?");
constexpr const char* kSuccess = designText("Calibration accomplished successfully!");
constexpr const char* kIdleAgain = designText("You have to calibrate the car\non idle drive again.");

bool inside(float value, float low, float high)
{
    return value > low && value < high;
}

}  // namespace

cUnifiedDriveCalib::cUnifiedDriveCalib(cDriveForm& form, const sSensorTableSet& sensorTables, int& phaseNumber)
    : cDriveCalib(form), device(form.device()), petEcu(form.petEcu()), sensorTables(sensorTables),
      phaseNumber(phaseNumber)
{
    idlePetPoints.reserve(10);
    idleGasPoints.reserve(10);
    drivePetPoints.reserve(200);
    driveGasPoints.reserve(200);
}

// ---- start, stop, tick ----

void cUnifiedDriveCalib::start()
{
    phaseNumber = 0;
    form.resetStripCharts();
    form.showDriveCounts(0, 0);
    minGoodPoints = kMinIdlePoints;
    idlePetPoints.clear();
    idleGasPoints.clear();
    drivePetPoints.clear();
    driveGasPoints.clear();

    unsigned railType = 0;
    unsigned revision = 0;
    unsigned fuelType = 0;
    unsigned firmware = 0;
    float k = 0;
    float pgNom = 0;
    bool sensorDisconnected = false;
    {
        const cTreeEdit edit(device);
        railType = *device.config.injector.type.value();
        k = static_cast<float>(*device.calib.autoCalib.k.value()) * 0.001f;
        tau = static_cast<float>(*device.calib.autoCalib.tau.value()) * 0.001f;
        displacement = static_cast<float>(*device.config.engine.displacement.value());
        pgNom = static_cast<float>(*device.config.engine.pgNom.value()) * 0.01f;
        firmware = *device.controller.softwareVer.value();
        revision = *device.config.injector.rev.value();
        *device.calib.autoCalib.kB.value() = 0;
        device.calib.autoCalib.kB.setWriteRequest(1);
        sensorDisconnected = (*device.config.engine.sensorEmulation.value() & kSensorDisconnectedBit) != 0;
        fuelType = *device.config.injector.fuelType.value();
    }
    gasPressRel = pgNom;
    idleOnly = firmware < kFirstGasPressureFirmware || sensorDisconnected;
    idleOnlyFromStart = idleOnly;
    form.showMult(k);
    form.showOffset(tau);
    injTable = guidedInjectorTable(sensorTableForInjector(sensorTables, static_cast<int>(railType),
                                                         static_cast<int>(revision), firmware,
                                                         static_cast<int>(fuelType)),
                                   railType, pgNom);
    form.showCurrentK(form.k());
    form.setPointCountText("0");
    form.setPointBackgrounds(kBlue, kBlue);
    state = 1;
    setWantedFuel(kFuelGas, 0);
    settleTime = 1000;
}

void cUnifiedDriveCalib::stop()
{
    finished = true;
    {
        const cTreeEdit edit(device);
        const std::uint8_t onPetrol = *device.display.currFuel.value() == kFuelGas ? 0x00 : 0xFF;
        *device.config.injector.enableMaskOnPet.value() = onPetrol;
        device.config.injector.enableMaskOnPet.setWriteRequest(1);
        *device.config.injector.enableMaskOnGas.value() = static_cast<std::uint8_t>(~onPetrol);
        device.config.injector.enableMaskOnGas.setWriteRequest(1);
    }
    state = 0;
    phaseNumber = 0;
}

void cUnifiedDriveCalib::tick()
{
    const sSnapshot& s = takeSnapshot();
    form.scrollStripCharts(s.totalTrim * 100.0f, s.lambdaVoltage);
    step();
}

bool cUnifiedDriveCalib::fuelStateReached()
{
    const cTreeLock lock(device);
    return *device.display.currFuel.value() == wantedFuel;
}

void cUnifiedDriveCalib::step()
{
    showStatus();
    switch (state) {
    case 1: stepIdlePetrolSwitch(); break;
    case 2: stepIdlePetrolHold(); break;
    case 3: stepIdlePetrolPoints(); break;
    case 4: stepIdleGasSwitch(); break;
    case 5: stepIdleGasPoints(); break;
    case 6: stepDrivePetrolSwitch(); break;
    case 7: stepDrivePetrolPoints(); break;
    case 8: stepSinglePointGasSwitch(); break;
    case 9: stepSinglePointGasCheck(); break;
    case 10: stepDriveGasSwitch(); break;
    case 11: stepDriveGasPoints(); break;
    default: break;
    }
}

// ---- the status panel and the lamps ----

void cUnifiedDriveCalib::showStatus()
{
    if (snapshots.count() <= 10 || state == 0) {
        if (snapshots.count() <= 10) {
            form.setRpmStatus("", kRed);
            form.setLoadStatus("", kRed);
        }
        form.setStatsPanelVisible(false);
        form.setPointBackgrounds(kBlue, kBlue);
        return;
    }
    const sSnapshot& s = snapshots.get(0);
    form.setStatsPanelVisible(true);
    form.setPointBackgrounds(kTeal, kBlue);
    const bool rpmOk = !(s.rpm < rpmLow) && !(s.rpm > rpmHigh);
    if (s.rpm < rpmLow) form.setRpmStatus(designText("too low"), kRed);
    else if (s.rpm > rpmHigh) form.setRpmStatus(designText("too high"), kRed);
    else form.setRpmStatus(designText("OK"), kLime);
    switch (state) {
    case 1:
    case 3:
    case 4:
    case 5: form.setLoadStatus(designText("OK"), kLime); break;
    case 6:
    case 7:
    case 10:
    case 11:
        if (s.petInjTime < loadLow) {
            form.setLoadStatus(designText("too low"), kRed);
        } else if (s.petInjTime > loadHigh) {
            form.setLoadStatus(designText("too high"), kRed);
        } else {
            form.setLoadStatus(designText("OK"), kLime);
            if (!drivePromptShown && rpmOk) {
                drivePromptShown = true;
                form.setHighlightVisible(false);
                form.setStatusText(kDrive);
                form.setCommandText(kDrive);
            }
        }
        break;
    default: break;
    }
}

void cUnifiedDriveCalib::showProgress()
{
    const auto lamps = [this](int row, int first, std::size_t lit, sRgb color) {
        for (int i = 0; i < 5; ++i)
            form.setPointLamp(row, first + i, static_cast<std::size_t>(i) < lit ? color : kWhite);
    };
    lamps(0, 0, state >= 3 ? idlePetPoints.size() : 0, kRed);
    lamps(1, 0, idleGasPoints.size(), kLime);
    lamps(0, 5, goodPetPoints.size(), kRed);
    lamps(1, 5, goodGasPoints.size(), kLime);
    form.showDriveCounts(static_cast<int>(drivePetPoints.size()), static_cast<int>(driveGasPoints.size()));
}

void cUnifiedDriveCalib::redrawChart()
{
    form.clearChart();
    for (const sCDPoint& p : idlePetPoints) form.plotPoint(p.load, p.petInjTime, true);
    for (const sCDPoint& p : drivePetPoints) form.plotPoint(p.load, p.petInjTime, true);
    for (const sCDPoint& p : idleGasPoints) form.plotPoint(p.load, p.petInjTime, false);
    for (const sCDPoint& p : driveGasPoints) form.plotPoint(p.load, p.petInjTime, false);
    form.paintChart();
}

// ---- cylinder masks ----

void cUnifiedDriveCalib::setWantedFuel(int fuel, std::uint8_t cylinderSet)
{
    wantedFuel = fuel;
    unsigned firmware = 0;
    unsigned hardware = 0;
    unsigned cylinders = 0;
    {
        const cTreeLock lock(device);
        firmware = *device.controller.softwareVer.value();
        hardware = *device.controller.hardwareVer.value();
        cylinders = *device.config.engine.cylCount.value();
    }
    switchingEnabled = firmware >= kFirstMaskFirmware;
    if (!switchingEnabled) return;
    if (hardware >= 3 && (cylinders < 2 || cylinders > 8)) {
        switchingEnabled = false;
        return;
    }
    petMask = cylinderSet == 0 ? 0xFF : 0x00;
    gasMask = static_cast<std::uint8_t>(~petMask);
}

void cUnifiedDriveCalib::applyCylinderMasks()
{
    if (!fuelStateReached() || !switchingEnabled) return;
    const cTreeEdit edit(device);
    *device.config.injector.enableMaskOnPet.value() = petMask;
    device.config.injector.enableMaskOnPet.setWriteRequest(1);
    *device.config.injector.enableMaskOnGas.value() = gasMask;
    device.config.injector.enableMaskOnGas.setWriteRequest(1);
}

// ---- sampling ----

sGuidedEcuValues cUnifiedDriveCalib::readEcu()
{
    const cMutexLock lock(petEcu.mutex());
    sGuidedEcuValues v;
    v.shortTermTrimValid = petEcu.isShortTermTrimValid();
    v.shortTermTrim = petEcu.shortTermTrim();
    v.longTermTrimValid = petEcu.isLongTermTrimValid();
    v.longTermTrim = petEcu.longTermTrim();
    v.airFlow = petEcu.airFlow();
    v.manifoldPressure = petEcu.manifoldPressure();
    v.manifoldPressureValid = petEcu.isManifoldPressureValid();
    v.airFlowValid = petEcu.isAirFlowValid();
    return v;
}

bool cUnifiedDriveCalib::hasLoadSignal()
{
    const cMutexLock lock(petEcu.mutex());
    return petEcu.isAirFlowValid() || petEcu.isManifoldPressureValid();
}

const cUnifiedDriveCalib::sSnapshot& cUnifiedDriveCalib::takeSnapshot()
{
    cDevKL790s copy;
    {
        const cTreeLock lock(device);
        copy.copyFrom(device);
    }
    const sSnapshotContext context{state, idleOnly, gasPressRel, displacement, tau, form.useLambda, &injTable};
    snapshots.push(guidedSnapshot(copy, readEcu(), context));
    return snapshots.get(0);
}

bool cUnifiedDriveCalib::isStable()
{
    if (snapshots.count() <= 10) {
        stableCount = 0;
        return false;
    }
    return isPetrolTimeStable(snapshots);
}

bool cUnifiedDriveCalib::averagePoint(int stateIfFuelNotReached, sCDPoint& out, unsigned n)
{
    applyCylinderMasks();
    if (!fuelStateReached()) {
        state = stateIfFuelNotReached;
        return false;
    }
    if (!settleTimer.isRunning()) {
        settleTimer.start(static_cast<std::uint32_t>(settleTime), true);
        return false;
    }
    if (!settleTimer.isExpired()) {
        stableCount = 0;
        return false;
    }
    stableCount = isStable() ? stableCount + 1 : 0;
    const bool loadSignal = hasLoadSignal();
    if (stableCount <= n) return false;
    out = averageOfNewest(snapshots, n);
    if (loadSignal) {
        const sSnapshot& newest = snapshots.get(0);
        out.airFlow = newest.airFlow;
        out.obdManifoldPress = newest.obdManifoldPress;
        out.load = newest.load;
    }
    return true;
}

// ---- the states ----

bool cUnifiedDriveCalib::switchCylinders(std::uint8_t cylinderSet)
{
    setWantedFuel(kFuelGas, cylinderSet);
    applyCylinderMasks();
    settleTimer.stop();
    return fuelStateReached();
}

void cUnifiedDriveCalib::enterState(int next, int settleMs)
{
    state = next;
    stableCount = 0;
    settleTime = settleMs;
    settleTimer.start(static_cast<std::uint32_t>(settleTime), true);
    showProgress();
}

void cUnifiedDriveCalib::stepIdlePetrolSwitch()
{
    const bool reached = switchCylinders(0);
    form.setCommandText(kHoldIdle);
    rpmLow = 0;
    rpmHigh = 1000;
    if (!reached) return;
    redrawChart();
    holdTicks = 0;
    idlePetPoints.clear();
    idleGasPoints.clear();
    enterState(2, settleTime);
}

void cUnifiedDriveCalib::stepIdlePetrolHold()
{
    rpmLow = 2000;
    rpmHigh = 3000;
    setWantedFuel(kFuelGas, 0);
    applyCylinderMasks();
    if (!fuelStateReached()) return;
    if (snapshots.count() >= 10 && inside(snapshots.get(0).rpm, 2000, 3000)) {
        if (holdTicks++ >= kHoldTicks) state = 3;
    } else {
        holdTicks = 0;
    }
}

void cUnifiedDriveCalib::stepIdlePetrolPoints()
{
    rpmLow = 2000;
    rpmHigh = 3000;
    setWantedFuel(kFuelGas, 0);
    sCDPoint point;
    if (!averagePoint(1, point, 10)) return;
    if (inside(point.rpm, 2000, 3000)) {
        if (!hasLoadSignal()) {
            point.gasPressAbs = gasPressRel + 0.325f;
            point.load = kAssumedIdleLoad;
        }
        idlePetPoints.push_back(point);
        ++phaseNumber;
        redrawChart();
        showProgress();
        if (idlePetPoints.size() >= kMinIdlePoints) {
            state = 4;
            meanPoint(idlePetPoints, idlePetPoint);
        }
    }
    stableCount = 0;
}

void cUnifiedDriveCalib::stepIdleGasSwitch()
{
    const bool reached = switchCylinders(1);
    form.setCommandText(kHoldIdle);
    rpmLow = 2000;
    rpmHigh = 3000;
    if (reached) enterState(5, 5000);
}

void cUnifiedDriveCalib::stepIdleGasPoints()
{
    setWantedFuel(kFuelGas, 1);
    if (checkIdleTrims()) {
        form.showText(kIdleAgain);
        return;
    }
    sCDPoint point;
    if (!averagePoint(1, point, 10)) return;
    if (inside(point.rpm, 2000, 3000)) {
        idleGasPoints.push_back(point);
        ++phaseNumber;
        redrawChart();
        showProgress();
        if (idleGasPoints.size() >= kMinIdlePoints) {
            meanPoint(idleGasPoints, idleGasPoint);
            if (!hasLoadSignal()) {
                idlePetPoint.airFlow = idleGasPoint.airFlow;
                idlePetPoint.obdManifoldPress = idleGasPoint.obdManifoldPress;
                idlePetPoint.load = idleGasPoint.load;
                idlePetPoint.gasPressAbs = idleGasPoint.gasPressAbs;
            }
            driveRounds = 0;
            computeIdleResult();
            if (!idleResultGuard) askToContinue();
            if (idleOnly) {
                finishIdleOnly();
            } else {
                state = 6;
                form.setCommandText(kStartDrive);
                form.setStatusText(kStartDriveHeading);
                form.setHighlightVisible(true);
                drivePromptShown = false;
                settleTime = 5000;
                settleTimer.start(static_cast<std::uint32_t>(settleTime), true);
                rpmLow = 1000;
                rpmHigh = 10000;
            }
        }
    }
    stableCount = 0;
}

// The guard goes up before the dialog opens, so a tick that gets through meanwhile neither writes
// the idle result nor asks again. CNG and a run that was idle-only from its start ask nothing: the
// answer could change nothing.
void cUnifiedDriveCalib::askToContinue()
{
    idleResultGuard = true;
    unsigned fuelType = 0;
    {
        const cTreeLock lock(device);
        fuelType = *device.config.injector.fuelType.value();
    }
    if (fuelType == 1 || idleOnlyFromStart) {
        idleOnly = true;
        return;
    }
    if (form.ask(kContinueQuestion))
        idleResultGuard = false;
    else
        idleOnly = true;
}

// The masks stay all on gas and the phase counter keeps its count: no stop.
void cUnifiedDriveCalib::finishIdleOnly()
{
    form.setCommandText(kSuccess);
    form.prepareView();
    state = 0;
    finished = true;
    form.setHighlightVisible(true);
    form.restoreSmoothMode();
}

void cUnifiedDriveCalib::stepDrivePetrolSwitch()
{
    if (!switchCylinders(0)) return;
    rpmLow = 2000;
    rpmHigh = 10000;
    goodPetPoints.clear();
    goodGasPoints.clear();
    enterState(7, 5000);
}

void cUnifiedDriveCalib::stepDrivePetrolPoints()
{
    setWantedFuel(kFuelGas, 0);
    const bool loadSignal = hasLoadSignal();
    const float t = idlePetrolTime();
    loadLow = loadSignal ? 2 * t : 4 * t;
    loadHigh = loadSignal ? 5 * t : 100000.0f;
    sCDPoint point;
    if (!averagePoint(6, point, 10)) return;
    if (loadSignal && point.rpm > 2000 && inside(point.petInjTime, 2 * t, 5 * t)) {
        drivePetPoints.push_back(point);
        goodPetPoints = pointsNearLine(idlePetPoint, drivePetPoints);
        redrawChart();
        showProgress();
        ++phaseNumber;
        if (goodPetPoints.size() >= minGoodPoints) state = 10;
    } else if (!loadSignal && point.rpm > 2000 && point.petInjTime > 4 * t) {
        goodPetPoints = pointsNearLine(idlePetPoint, drivePetPoints);
        redrawChart();
        showProgress();
        ++phaseNumber;
        heldDrivePoint = point;
        state = 8;
    }
    stableCount = 0;
}

void cUnifiedDriveCalib::stepSinglePointGasSwitch()
{
    if (switchCylinders(1)) enterState(9, 1000);
}

void cUnifiedDriveCalib::stepSinglePointGasCheck()
{
    setWantedFuel(kFuelGas, 1);
    sCDPoint point;
    if (!averagePoint(6, point, 1)) return;
    if (point.rpm > 2000 && point.petInjTime > 4 * idlePetrolTime()) {
        bool turbo = false;
        {
            const cTreeLock lock(device);
            turbo = (*device.config.engine.engineType.value() & 0x01) != 0;
        }
        heldDrivePoint.load = turbo ? 135.0f : 74.0f;
        heldDrivePoint.gasPressAbs = turbo ? 2.5f : 2.0f;
        heldDrivePoint.petInjTime *= 0.95f;
        drivePetPoints.push_back(heldDrivePoint);
        goodPetPoints.assign(1, heldDrivePoint);
        redrawChart();
        showProgress();
        ++phaseNumber;
        state = 10;
    }
    stableCount = 0;
}

void cUnifiedDriveCalib::stepDriveGasSwitch()
{
    if (switchCylinders(1)) enterState(11, 5000);
}

void cUnifiedDriveCalib::stepDriveGasPoints()
{
    const float t = idlePetrolTime();
    loadLow = 2 * t;
    loadHigh = 5 * t;
    setWantedFuel(kFuelGas, 1);
    sCDPoint point;
    if (!averagePoint(6, point, 18)) return;
    if (point.rpm > 2000 && inside(point.petInjTime, 2 * t, 5 * t)) {
        driveGasPoints.push_back(point);
        goodGasPoints = pointsNearLine(idleGasPoint, driveGasPoints);
        redrawChart();
        showProgress();
        ++phaseNumber;
        if (goodGasPoints.empty() && driveGasPoints.size() >= kMaxUselessGasPoints)
            driveGasPoints.clear();
        else if (goodGasPoints.size() >= minGoodPoints)
            evaluateDrive();
    }
    stableCount = 0;
}

// A rejected fit has corrected K; it counts as an accepted evaluation only in the last round, so
// the correction gets a gas collection of its own.
void cUnifiedDriveCalib::evaluateDrive()
{
    state = 10;
    ++driveRounds;
    float delta = 0;
    const bool fitAccepted = computeDriveResult(delta);
    goodGasPoints.clear();
    driveGasPoints.clear();
    const bool settled = fitAccepted && !(std::fabs(delta * 1000.0f) > static_cast<float>(form.maxDeltaIndex()));
    if (settled || driveRounds >= kMaxRounds) {
        unsigned kBRaw = 0;
        {
            const cTreeLock lock(device);
            kBRaw = *device.calib.autoCalib.kB.value();
        }
        const float k = finalK(idleK, kBRaw, idlePetrolTime());
        storeK(k);
        form.showMult(k);
        form.setCommandText(kSuccess);
        state = 0;
        form.setHighlightVisible(true);
        stop();
        form.restoreSmoothMode();
    }
    form.prepareView();
}

// ---- results ----

void cUnifiedDriveCalib::storeK(float k)
{
    const cTreeEdit edit(device);
    *device.calib.autoCalib.k.value() = thousandths(k);
    device.calib.autoCalib.k.setWriteRequest(1);
}

bool cUnifiedDriveCalib::checkIdleTrims()
{
    {
        const cMutexLock lock(petEcu.mutex());
        if (!petEcu.isShortTermTrimValid()) return false;
    }
    unsigned kRaw = 0;
    {
        const cTreeLock lock(device);
        kRaw = *device.calib.autoCalib.k.value();
    }
    const auto k = trimCorrectedK(snapshots, static_cast<float>(kRaw) * 0.001f);
    if (!k) return false;
    form.showMult(*k);
    storeK(*k);
    state = 1;
    return true;
}

void cUnifiedDriveCalib::computeIdleResult()
{
    if (idleResultGuard) return;
    sIdleInputs in;
    {
        const cTreeLock lock(device);
        in.bMaxRaw = *device.calib.autoCalib.bMax.value();
        in.displacement = static_cast<float>(*device.config.engine.displacement.value());
        in.kRaw = *device.calib.autoCalib.k.value();
        in.sensorEmulated = (*device.config.engine.sensorEmulation.value() & kSensorDisconnectedBit) != 0;
        in.firmware = *device.controller.softwareVer.value();
        in.pgNomRaw = *device.config.engine.pgNom.value();
    }
    {
        const cMutexLock lock(petEcu.mutex());
        in.manifoldPressureValid = petEcu.isManifoldPressureValid();
        in.airFlowValid = petEcu.isAirFlowValid();
    }
    const sIdleResult result = idleResult(idlePetPoint, idleGasPoint, in);
    if (result.assumedManifold) {
        idlePetPoint.obdManifoldPress = idleGasPoint.obdManifoldPress = 0.325f;
        idlePetPoint.load = idleGasPoint.load = kAssumedIdleLoad;
    }
    gasPressRel = result.gasPressRel;
    idleK = result.k;
    {
        const cTreeEdit edit(device);
        *device.calib.autoCalib.bMax.value() = thousandths(result.bMax);
        device.calib.autoCalib.bMax.setWriteRequest(1);
        *device.calib.autoCalib.k.value() = thousandths(result.k);
        device.calib.autoCalib.k.setWriteRequest(1);
        std::copy(result.pressOff.begin(), result.pressOff.end(), device.calib.changeOver.pressOffTab.items());
        device.calib.changeOver.pressOffTab.setWriteRequest(1);
    }
    form.showMult(result.k);
}

bool cUnifiedDriveCalib::computeDriveResult(float& kBChange)
{
    if (goodPetPoints.empty() || goodGasPoints.empty()) return false;
    unsigned railType = 0;
    unsigned nozzle = 0;
    float k = 0;
    float kB0 = 0;
    {
        const cTreeLock lock(device);
        railType = *device.config.injector.type.value();
        nozzle = *device.config.engine.nozzleDiameter.value();
        k = static_cast<float>(*device.calib.autoCalib.k.value()) * 0.001f;
        kB0 = static_cast<float>(*device.calib.autoCalib.kB.value()) * 0.0001f;
    }
    const int nozzleCode = nozzle > 100 ? static_cast<int>(nozzle) - 100 : 0;
    const float offset = cFulmora::railOffset(railType, nozzleCode);
    const sDriveFit fit = driveFit(idlePetPoint, goodPetPoints, goodGasPoints, k, offset);
    if (isKBAccepted(fit.kB)) {
        kBChange = fit.kB - kB0;
        const cTreeEdit edit(device);
        *device.calib.autoCalib.tau.value() = 0;
        device.calib.autoCalib.tau.setWriteRequest(1);
        *device.calib.autoCalib.kB.value() = tenThousandths(fit.kB);
        device.calib.autoCalib.kB.setWriteRequest(1);
        return true;
    }
    kBChange = 0;
    const float corrected = correctedK(k, fit.kB);
    {
        const cTreeEdit edit(device);
        *device.calib.autoCalib.k.value() = thousandths(corrected);
        device.calib.autoCalib.k.setWriteRequest(1);
        *device.calib.autoCalib.tau.value() = 0;
        device.calib.autoCalib.tau.setWriteRequest(1);
    }
    form.showMult(corrected);
    return false;
}

}  // namespace fulmora
