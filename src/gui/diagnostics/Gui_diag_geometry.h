#pragma once

#include <array>
#include <optional>

#include <QRect>

namespace fulmora {

// How the diagnostics window fits the connected controller and the screen, without widgets: the
// window hands in what it read and its controls' current geometry, and applies the answer.

// The sliding panel's left edges for one slide on a screen `screenWidth` pixels wide, from
// `fromLeft` toward the error half (or back): eleven even steps, the twelfth lands exactly on the
// end position. The tests position is w div 170; the error position is -trunc(0.94 w) with the
// product in extended precision, which is one less than the plain product where 0.94 w is whole
// (800 -> 751).
std::array<int, 12> slidePositions(int screenWidth, bool towardErrors, int fromLeft);
int slideTestsLeft(int screenWidth);
int slideErrorsLeft(int screenWidth);

// What the layout reads: the firmware, the hardware and the engine from a copy of the tree, the
// capability flags, the OBD worker and the petrol-ECU link.
struct sDiagLayoutInput {
    unsigned softwareVer = 0;
    unsigned hardwareVer = 0;
    unsigned cylCount = 0;
    bool hasRailTempInputs = false;
    bool hasPetrolEcuFeature = false;
    bool hasObdWorker = false;
    bool isPetrolEcuConnected = false;
    std::array<int, 8> timeCompensation{};
};

// The geometry the layout starts from: the injector pictures (position 1 to 8 at index 0 to 7),
// the rail line, the guide of the injector-stack band and the four bands behind the rows.
struct sDiagGeometry {
    std::array<QRect, 8> injectors;
    QRect petRail;
    QRect injBgnd;
    QRect gasInjTest;
    QRect gasInjBgnd;
    QRect gasInjCorrection;
    QRect petInjBgnd;
};

struct sDiagLayout {
    bool railTempVisible = false;
    bool obdVisible = false;
    bool statsVisible = false;
    bool dtcButtonsEnabled = false;
    bool rail2Visible = false;
    bool timeBandsVisible = false;
    bool correctionVisible = false;
    std::array<bool, 8> petButtons{};
    // Per injector position: the picture and the gas-injector button, the two time labels, the
    // selector and its link box.
    std::array<bool, 8> positions{};
    std::array<bool, 8> timeLabels{};
    std::array<bool, 8> selectors{};
    sDiagGeometry geometry;
    // One stripe per cylinder; the rest are hidden.
    int stripeCount = 0;
    std::array<QRect, 8> stripes{};
    // The selector item of each injector's compensation, none for a value no item shows.
    std::array<std::optional<int>, 8> selections{};
};

sDiagLayout computeDiagLayout(const sDiagLayoutInput& input, const sDiagGeometry& geometry);

}  // namespace fulmora
