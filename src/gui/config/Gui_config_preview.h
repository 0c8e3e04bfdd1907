#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QString>

#include "gui/kit/Gui_live_rules.h"

namespace fulmora {

class cDevKL790s;

// The configuration window's live preview, as plain logic: what one live-data tick shows, computed
// from a private copy of the tree and the petrol ECU's values. The window applies the answer. The
// console's lamps follow the rules all live screens share (Gui_live_rules.h), each window with its own
// blink counter.

// The preview's memory for the whole run: the last three engine speeds (their mean is shown) and
// the gas lamp's blink counter. Nothing resets it, neither a new connection nor a new showing.
struct sPreviewState {
    std::array<int, 3> rpm{};
    int rpmIndex = 0;
    cGasLedBlink blink;
};

struct sPreviewView {
    QString rpm;
    double rpmPosition = 0;  // RpmAM, in thousands
    QString petInjTime;
    QString gasInjTime;
    QString pressure;
    QString lambda;
    QString lambda2;
    QString shortTermTrim;
    QString longTermTrim;
    QString rawGasLevel;
    double tpsVolts = 0;
    QString reducerTemp;
    std::array<std::uint32_t, 6> leds{};
    std::optional<sFuelLamps> lamps;  // empty: the lamps and frames keep their colours
    const char* filterCaption = nullptr;  // design text of DisableFilterBtn
};

// One tick's preview. `gasTimeFactor` scales the gas injection time alone (the running calibration
// procedure's factor, 1 without one); `gasLampNow` is the gas lamp's colour of the moment.
sPreviewView computePreview(const cDevKL790s& snapshot, const sPetrolEcuReading& ecu, double gasTimeFactor,
                            std::uint32_t gasLampNow, sPreviewState& state);

}  // namespace fulmora
