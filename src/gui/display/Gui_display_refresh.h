#pragma once

#include <array>
#include <cstdint>

#include "gui/kit/Gui_live_rules.h"

namespace fulmora {

// Lambda 1 and lambda 2 of the current live tick in volts, 0 when the tick has none. The live
// refresh sets both at the start of every accepted tick; the capture writer reads gLambda1 during
// that tick, before the refresh pins it to the chart's range. UI thread only.
extern float gLambda1;
extern float gLambda2;

// The live display's own refresh rules as plain values; TDisplayForm::refreshLive applies them
// together with the rules it shares with the previews (Gui_live_rules.h).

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

}  // namespace fulmora
