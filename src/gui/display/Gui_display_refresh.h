#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "gui/kit/Gui_calib_factors.h"
#include "gui/display/Gui_display_setup.h"

namespace fulmora {

class cDevKL790s;

// What a read-out shows without a valid value.
inline const QString kNoValueText = QStringLiteral("?");
inline const QString kNoTemperatureText = QStringLiteral("--- \u00B0C");

// Lambda 1 and lambda 2 of the current live tick in volts, 0 when the tick has none. The live
// refresh sets both at the start of every accepted tick; the capture writer reads gLambda1 during
// that tick, before the refresh pins it to the chart's range. UI thread only.
extern float gLambda1;
extern float gLambda2;

// A private copy of the shared tree, taken under its lock and released without the change signal.
std::unique_ptr<cDevKL790s> snapshotOf(cDevKL790s& shared);

// The rules of the live refresh as plain values; TDisplayForm::refreshLive applies them.
// Colours are 0x00BBGGRR.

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
// Above the maximum gives the maximum; then anything not at least the minimum gives the minimum.
float clampToRange(float volts, double minimum, double maximum);

// The engine speed read-outs show the mean of the last three shown refreshes, truncated. The
// controller's and the raw speed share one position that moves on before each store.
class cRpmHistory {
public:
    void push(std::uint16_t rpm, std::uint16_t rawRpm);
    int mean() const;
    int rawMean() const;

private:
    std::array<int, 3> rpm{};
    std::array<int, 3> raw{};
    int position = 0;
};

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
