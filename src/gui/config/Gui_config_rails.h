#pragma once

#include <array>
#include <cstdint>

#include <QString>
#include <QStringList>

namespace fulmora {

// The injector rails of the configuration window, in the order its rail list offers them. The
// refresh builds the list from it and the rail handler reads what a rail brings with it.
struct sRailType {
    int query;                    // the capability object's index for this rail (4 and 6 swapped)
    int code;                     // config.injector.type
    const char* caption;          // shown untranslated
    std::array<int, 3> nozzles;   // offered after "No nozzle", tenths of a millimetre; 0 ends the list
    const char* picture;          // the injector dialog's picture of it; nullptr for none
    bool needsEmulationBit;       // the controller wants bit 2 of sensorEmulation after a pause
};

inline constexpr sRailType kRailTypes[] = {
    {8, 8, "Tarno 3 / Rail IG5 3", {20, 18, 16}, "imgTarno3", false},
    {9, 9, "Tarno 2 / Rail IG5 2", {20, 18, 16}, "imgTarno2", false},
    {0, 0, "Matrix", {21, 0, 0}, nullptr, true},
    {1, 1, "Pegas", {21, 0, 0}, "imgPegas", true},
    {2, 2, "Intech/GreenTech", {20, 18, 16}, nullptr, false},
    {3, 3, "BlueTech", {20, 18, 16}, "imgBluetech", false},
    {6, 4, "Valtek 3", {20, 18, 16}, "imgValtec3", false},
    {5, 5, "Valtek 2", {20, 18, 16}, "imgValtec2", false},
    {4, 6, "Keihin", {0, 0, 0}, nullptr, false},
    {7, 7, "Matrix 6 ohm", {20, 18, 16}, nullptr, false},
    {10, 10, "Matrix 2", {21, 0, 0}, nullptr, true},
};

// The firmware from which the nozzle list is shown and a change of rail resets the nozzle.
inline constexpr std::uint32_t kNozzleListFirst = 1101332;

// The rail of a code; nullptr for a code no rail has.
const sRailType* railTypeOf(int code);

// The 41 points config.injector.injCharacteristic stores for a rail and a nozzle (tenths of a
// millimetre, 0 for none): the rail model's single-precision curve, each point times 1000 taken in
// double and truncated toward zero. A float product would lose the last unit of a few points.
std::array<std::int16_t, 41> storedCharacteristic(int railCode, int nozzle);

// config.engine.nozzleDiameter holds 100 + the nozzle in tenths of a millimetre; 100 and below
// mean no nozzle.
inline constexpr int kNoNozzleValue = 100;
inline int nozzleFromStored(int stored) { return stored > kNoNozzleValue ? stored - kNoNozzleValue : 0; }

// A nozzle as the list shows it: millimetres with one decimal and the program's separator.
QString nozzleText(int tenths);
// The nozzle list of a rail code: the untranslated "No nozzle", then the rail's nozzles.
QStringList nozzleItems(int code);
// The design text of the list's first item.
const char* noNozzleText();

}  // namespace fulmora
