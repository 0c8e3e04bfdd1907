#pragma once

#include <cstdint>

#include <QString>

#include "gui/kit/Gui_live_rules.h"

namespace fulmora {

class cAngularMeter;

// The rules by which the live display fits its gauges to the controller's configuration, as plain
// values: the window applies them (TDisplayForm::updateForm). Percentages are the two zones of an
// angular meter under cZonePercents' rule.

// Empties the second zone, then sets the first and the second.
void applyZones(cAngularMeter& gauge, sZoneSetting zones);

// The engine speed dial (0 to 8000 rpm): yellow up to the change-over speed, lime up to the cut-off,
// red above it; a cut-off of 65535 means none (lime to the end of the dial). The second zone is the
// 8-bit difference of the two computed ends, so a cut-off below the change-over speed arrives as
// 128 or more and the gauge leaves no red zone.
sZoneSetting rpmZones(std::uint16_t rpmOn, std::uint16_t rpmCutOff);

// The reducer temperature dial (0 to 120 degrees): yellow up to the change-over temperature
// (rounded to whole per cent, halves up), lime above.
sZoneSetting reducerTempZones(std::int8_t reducerTempOn);

// The gas pressure dial (0 to 3 bar) below firmware 1100000: yellow up to the change-over pressure
// (hundredths of a bar), red above.
sZoneSetting changeOverPressureZones(std::uint8_t pressOn);

// The lambda chart's left axis for a probe type; 7 and above count as 6 (no probe).
struct sLambdaRange {
    float maximum = 0;
    float minimum = 0;
};
sLambdaRange lambdaRange(std::uint8_t probeType);

// The manifold and reducer pressure labels show only above this firmware.
constexpr std::uint32_t kPressureLabelsAfterVersion = 1100000;
// The first firmware whose controller emulates sensors.
constexpr std::uint32_t kSensorEmulationVersion = 1101401;

// Bits of config.engine.sensorEmulation: a set bit means the controller emulates that sensor.
constexpr std::uint8_t kEmulRpm = 1;
constexpr std::uint8_t kEmulRpmSync = 2;
constexpr std::uint8_t kEmulRailTemp = 4;
constexpr std::uint8_t kEmulGasPress = 8;

// "Emul" or "Real" by one bit of the emulation byte; the captions are not translated.
QString emulationCaption(std::uint8_t emulation, std::uint8_t bit);
// The raw value labels' text colour (0x00BBGGRR): yellow for an emulated sensor, gray for a real one.
std::uint32_t emulationColour(std::uint8_t emulation, std::uint8_t bit);

}  // namespace fulmora
