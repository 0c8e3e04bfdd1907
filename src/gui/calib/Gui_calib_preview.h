#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QString>

#include "gui/kit/Gui_live_rules.h"

namespace fulmora {

class cDevKL790s;

// The calibration screen's live preview as plain rules: what the strip, the lamps and the
// operating-point marker show for one tree copy and one reading of the petrol-ECU values. The
// console's lamps follow the rules all live screens share (gasLevelLamps, fuelLamps).

// Gas pressure in bar: below the plus generation the byte in hundredths of a bar (doubled for
// sensor type 3); from it the gauge pressure plus the manifold's (type 1), plus one bar (type 2),
// doubled (type 3), else 0.
double previewPressure(std::uint32_t version, std::uint8_t sensorType, std::uint8_t gasPress, std::uint8_t map);

// The correction map cell of an operating point, counted from 0 without the headers: engine speed
// by the thousand (at most column 5), petrol time by the millisecond (at most row 14).
struct sMapCell {
    int column;
    int row;
    bool operator==(const sMapCell&) const = default;
};
sMapCell markerCell(unsigned rpm, unsigned petInjTime);

// The state the preview carries from tick to tick; zero when the program starts and never reset.
struct sPreviewCounters {
    std::array<int, 3> rpmSamples{};
    int rpmIndex = 0;
    // Counts the ticks in automatic fuel state only, for the gas lamp's blink.
    cGasLedBlink gasLedBlink;
};

// Stores this tick's engine speed and answers the truncated mean of the last three ticks.
int meanRpm(sPreviewCounters& counters, int rpm);

// The texts of the strip for one tick. ecu: the petrol ECU's values as readPetrolEcu gives them,
// the trims only where the controller lets them onto the screen; factor: the running
// calibration's gas-time factor.
struct sPreviewTexts {
    QString rpm;
    QString petrolTime;
    QString gasTime;
    QString pressure;
    QString lambda;
    QString lambda2;
    QString shortTermTrim;
    QString longTermTrim;
    QString phaseNumber;
};
sPreviewTexts previewTexts(const cDevKL790s& copy, const sPetrolEcuReading& ecu, double factor,
                           sPreviewCounters& counters);

}  // namespace fulmora
