#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include <QString>

namespace fulmora {

class cDevKL790s;
class cPetEcu;

// The live-value rules every screen with a preview shares (the live display, and the configuration,
// calibration and diagnostics previews): the console lamps, the gas pressure and lambda 1, as plain
// values each window applies. Colours are 0x00BBGGRR. Each window keeps its own blink counter.

// What a read-out shows without a valid value.
inline const QString kNoValueText = QStringLiteral("?");
inline const QString kNoTemperatureText = QStringLiteral("--- \u00B0C");

// A private copy of the shared tree, taken under its lock and released without the change signal.
std::unique_ptr<cDevKL790s> snapshotOf(cDevKL790s& shared);

// Below this firmware the pressure zones belong to the live display's set-up, from it on to the
// live values.
constexpr std::uint32_t kManifoldPressureVersion = 1100000;

// The two zone percentages to hand a gauge after its second zone was emptied: zones from the
// current values alone, never clipped by what the gauge held before.
struct sZoneSetting {
    std::uint8_t first = 0;
    std::uint8_t second = 0;
};

// Zone 1 up to `first` per cent, zone 2 from there up to `end` per cent: the second zone is `end`
// less the first as the gauge holds it (at most 100), handed over as its low eight bits.
sZoneSetting zonesEndingAt(std::uint8_t first, int end);

// Unlit console lamps: the first gas-level lamp and the petrol lamp light red and rest dark green,
// the others light green and rest dark red.
constexpr std::uint32_t kLampRestGreen = 0x004000;
constexpr std::uint32_t kLampRestRed = 0x000040;

struct sInjectorFrame {
    std::uint32_t colour = 0;
    int width = 0;
};
// The frame of the injector whose fuel is not running.
constexpr sInjectorFrame kRestingInjector{0x000000, 2};

// The probe type that means no probe on the controller: only then does lambda 1 come from the
// petrol ECU.
constexpr std::uint8_t kNoProbe = 6;

struct sLambdaReading {
    float volts = 0;
    bool isValid = false;
};
// Lambda 1: the controller's probe (5/255 V a step) unless it has none, else the petrol ECU's.
sLambdaReading lambda1Reading(std::uint8_t probeType, std::uint8_t probeSteps, sLambdaReading petrolEcu);

// The petrol ECU's values a preview shows; an empty one was not valid. The trims count only when
// the controller lets the petrol ECU's values onto the screen.
struct sPetrolEcuReading {
    std::optional<float> shortTermTrim;
    std::optional<float> longTermTrim;
    sLambdaReading o2Voltage1;
    sLambdaReading o2Voltage2;
};

// Reads under the petrol ECU's own lock; never while the tree's lock is held.
sPetrolEcuReading readPetrolEcu(cPetEcu* ecu, bool trimsAllowed);

// The gas pressure read-outs. Below firmware 1100000 only `shown` applies; from it on the absolute
// pressure, the pressure over the manifold and the dial's zones.
struct sGasPressureView {
    bool hasManifold = false;
    float shown = 0;          // PressLL, the line meter's marker and the dial's needle (bar)
    float overManifold = 0;   // the reducer pressure: the end of the first zone and region
    float manifold = 0;
    sZoneSetting zones;
};
sGasPressureView gasPressureView(std::uint32_t softwareVer, std::uint8_t sensorType, std::uint8_t gasPress,
                                 std::uint8_t manifold);

// The six gas-level lamps of the console, lowest first.
std::array<std::uint32_t, 6> gasLevelLamps(std::uint32_t softwareVer, std::uint8_t gasLevel);

// In automatic fuel state the gas lamp blinks: it toggles every fifth shown refresh in that state.
class cGasLedBlink {
public:
    // Counts one shown refresh in automatic state; true when the lamp toggles.
    bool advance();

private:
    int count = 0;
};

struct sFuelLamps {
    std::uint32_t gasLed = 0;
    std::uint32_t petrolLed = 0;
    sInjectorFrame petrolInjector;
    sInjectorFrame gasInjector;
};
// The console lamps and injector frames for a fuel state (1 automatic, 2 gas, 3 petrol; none for any
// other, which leaves them as they are). `gasLed` is the gas lamp's colour now, kept in automatic
// state unless `isBlinkDue`.
std::optional<sFuelLamps> fuelLamps(std::uint8_t fuelState, std::uint32_t gasLed, bool isBlinkDue);

// Temperatures are valid while the starter bit is set: bit 0 of status1 from firmware 1101336 on,
// of statusOld below.
bool areTemperaturesValid(std::uint32_t softwareVer, std::uint8_t status1, std::uint16_t statusOld);

}  // namespace fulmora
