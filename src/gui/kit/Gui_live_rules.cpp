#include "gui/kit/Gui_live_rules.h"

#include <algorithm>

#include "device/Dev_kl790s_ds.h"
#include "gui/kit/Gui_design_colours.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Mt_mutex_lock.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

// The injector frame of the fuel that runs is drawn thick and red.
constexpr sInjectorFrame kRunningInjector{kRed, 8};
// At a tick every 100 ms the gas lamp changes every half second.
constexpr int kBlinkRefreshes = 5;
constexpr std::uint8_t kAutomatic = 1;
constexpr std::uint8_t kGas = 2;
constexpr std::uint8_t kPetrol = 3;
// The pressure sensor types the live values know; any other gives no pressure.
constexpr std::uint8_t kSensorOverManifold = 1;
constexpr std::uint8_t kSensorOverAtmosphere = 2;
constexpr std::uint8_t kSensorHalfScale = 3;
// From this firmware the status bits live in status1 and status2 instead of statusOld.
constexpr std::uint32_t kSplitStatusVersion = 1101336;
constexpr std::uint8_t kStarterBit = 0x01;

std::uint8_t low8(int value)
{
    return static_cast<std::uint8_t>(value);
}

// Per cent of the 3 bar dial, truncated toward zero.
int pressurePercent(float bar)
{
    return static_cast<int>(static_cast<float>(bar * (1.0 / 3.0) * 100));
}

}  // namespace

std::unique_ptr<cDevKL790s> snapshotOf(cDevKL790s& shared)
{
    auto snapshot = std::make_unique<cDevKL790s>();
    const cTreeLock lock(shared);
    snapshot->copyFrom(shared);
    return snapshot;
}

sZoneSetting zonesEndingAt(std::uint8_t first, int end)
{
    const int held = std::min<int>(first, 100);
    return {first, low8(end - held)};
}

sLambdaReading lambda1Reading(std::uint8_t probeType, std::uint8_t probeSteps, sLambdaReading petrolEcu)
{
    if (probeType != kNoProbe) return {static_cast<float>(probeSteps * 5.0 / 255), true};
    return petrolEcu.isValid ? petrolEcu : sLambdaReading{};
}

sPetrolEcuReading readPetrolEcu(cPetEcu* ecu, bool trimsAllowed)
{
    sPetrolEcuReading reading;
    if (ecu == nullptr) return reading;
    const cMutexLock lock(ecu->mutex());
    if (ecu->isShortTermTrimValid() && trimsAllowed) reading.shortTermTrim = ecu->shortTermTrim();
    if (ecu->isLongTermTrimValid() && trimsAllowed) reading.longTermTrim = ecu->longTermTrim();
    if (ecu->isO2Voltage1Valid()) reading.o2Voltage1 = {ecu->o2Voltage1(), true};
    if (ecu->isO2Voltage2Valid()) reading.o2Voltage2 = {ecu->o2Voltage2(), true};
    return reading;
}

sGasPressureView gasPressureView(std::uint32_t softwareVer, std::uint8_t sensorType, std::uint8_t gasPress,
                                 std::uint8_t manifold)
{
    sGasPressureView view;
    if (softwareVer < kManifoldPressureVersion) {
        const double bar = gasPress * 0.01;
        view.shown = sensorType == kSensorHalfScale ? bar * 2 : bar;
        return view;
    }
    const auto p = static_cast<float>(gasPress * 0.01);
    const auto m = static_cast<float>(manifold * 0.01);
    float absolute = 0;
    float overManifold = 0;
    switch (sensorType) {
    case kSensorOverManifold:
        absolute = p + m;
        overManifold = p;
        break;
    case kSensorOverAtmosphere:
        absolute = p + 1.0f;
        overManifold = p + 1.0f - m;
        break;
    case kSensorHalfScale:
        absolute = 2 * p;
        overManifold = 2 * p - m;
        break;
    default: break;
    }
    view.hasManifold = true;
    view.shown = absolute;
    view.overManifold = overManifold;
    view.manifold = m;
    view.zones = zonesEndingAt(low8(pressurePercent(overManifold)), pressurePercent(absolute));
    return view;
}

std::array<std::uint32_t, 6> gasLevelLamps(std::uint32_t softwareVer, std::uint8_t gasLevel)
{
    const int level = softwareVer < kManifoldPressureVersion ? gasLevel + 1 : gasLevel;
    std::array<std::uint32_t, 6> lamps{};
    lamps[0] = level == 1 ? kRed : kLampRestGreen;
    for (int k = 2; k <= 6; ++k) lamps[k - 1] = level >= k ? kLime : kLampRestRed;
    return lamps;
}

bool cGasLedBlink::advance()
{
    if (++count < kBlinkRefreshes) return false;
    count = 0;
    return true;
}

std::optional<sFuelLamps> fuelLamps(std::uint8_t fuelState, std::uint32_t gasLed, bool isBlinkDue)
{
    switch (fuelState) {
    case kAutomatic: {
        const std::uint32_t blinked = gasLed == kLampRestRed ? kLime : kLampRestRed;
        return sFuelLamps{isBlinkDue ? blinked : gasLed, kLampRestGreen, kRunningInjector, kRestingInjector};
    }
    case kGas: return sFuelLamps{kLime, kLampRestGreen, kRestingInjector, kRunningInjector};
    case kPetrol: return sFuelLamps{kLampRestRed, kRed, kRunningInjector, kRestingInjector};
    default: return std::nullopt;
    }
}

bool areTemperaturesValid(std::uint32_t softwareVer, std::uint8_t status1, std::uint16_t statusOld)
{
    const unsigned bits = softwareVer >= kSplitStatusVersion ? status1 : statusOld;
    return (bits & kStarterBit) != 0;
}

}  // namespace fulmora
