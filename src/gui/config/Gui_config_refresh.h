#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace fulmora {

class cDevKL790s;
class cFulmora;

// What the configuration window's refresh reads: the settings of one copy of the tree, the
// capability object's answers and the window's own page index. Plain values, so the refresh's
// rules are tested without a tree, a controller or a widget.
struct sConfigInputs {
    std::uint32_t version = 0;             // controller.softwareVer
    std::uint8_t leadPhase = 0;            // simul.dummy
    std::uint8_t railCode = 0;             // config.injector.type
    std::uint8_t fuelType = 0;
    std::uint8_t cylCount = 0;
    std::uint8_t engineType = 0;
    std::uint8_t injType = 0;
    std::uint8_t nozzleDiameter = 0;       // 100 + tenths of a millimetre; 100 and below: none
    std::uint8_t rpmSignalType = 0;
    std::uint8_t coilCount = 0;
    std::uint8_t lambdaType = 0;
    std::uint8_t tpsMin = 0;
    std::uint8_t tpsMax = 0;
    std::uint8_t tpsConnected = 0;
    std::uint8_t gasSensorType = 0;
    std::uint8_t liters = 0;
    std::uint8_t fuelTank = 0;
    std::uint8_t reducerSensorType = 0;
    std::uint8_t railSensorType = 0;
    std::uint8_t pressSensorType = 0;
    std::uint8_t buzzer = 0;
    std::uint16_t displacement = 0;
    std::uint16_t pgNom = 0;
    std::uint16_t rpmOn = 0;
    std::uint16_t rpmCutOff = 0;

    // hasRailType by query index (the index the rail list asks with, not the rail code).
    std::array<bool, 11> railQueries{};
    bool hasThrottleInput = false;
    bool hasRpmInput = false;
    bool hasGasPressureInput = false;
    bool hasLambdaInput = false;
    unsigned channelCount = 0;

    int activePage = 2;                    // ConfigPC
};

// The settings of a snapshot (the caller owns it and holds no lock) and the capability object's
// answers; the active page stays at its default.
sConfigInputs readConfigInputs(const cDevKL790s& snapshot, const cFulmora& capabilities);

// A list the refresh rebuilds: its items and the item to select (-1: none).
struct sListView {
    QStringList items;
    int selected = -1;
};

// Everything the refresh shows, in the terms of the window's controls. "Position" fields are item
// positions in lists whose items the window holds; a position the list lacks selects nothing. An
// empty optional leaves the control as it is.
struct sConfigView {
    int leadPhase = 0;                     // cbLeadInjectionPhase
    sListView rail;                        // RailTypeCB, untranslated captions
    std::vector<int> railCodes;            // the rail code of each item of RailTypeCB
    bool railReplaced = false;             // the stored rail is not offered: item 0 applied
    sListView cylinders;                   // CylCountCB
    bool fourChannelCylinders = false;     // its drop-down width: "3 (123*) " or "6 (*234*678) "
    sListView coils;                       // CoilCountCB
    bool fuelTypeVisible = false;
    bool injTypeVisible = false;
    bool pressSensorTypeVisible = false;
    bool showInjectionPage = false;        // InjSysBtnClick runs
    sListView gasSensors;                  // GasLevelSensorTypeCB, design texts to translate
    std::optional<bool> disableFilterVisible;

    int fuelTypePosition = -1;
    double tpsLowVolts = 0;                // TpsLM regions: 0..low, low..high, high..
    double tpsHighVolts = 0;
    QString displacement;
    QString tpsMinText;
    QString tpsMaxText;
    int rpmSignalPosition = -1;
    int lambdaPosition = -1;
    int reducerSensorPosition = -1;
    int railSensorPosition = -1;

    sListView nozzles;                     // InjRevCB; item 0 "No nozzle" is a design text
    bool nozzleVisible = false;            // its selection applies only when visible
    int injTypePosition = -1;
    int tpsTypePosition = -1;
    bool turbocharged = false;
    bool invertedPolarity = false;
    bool tpsCalibrationVisible = false;    // TpsClosedBtn, TpsOpenBtn, TpsMinLL, TpsMaxLL
    std::uint8_t rpmPercent1 = 0;          // RpmAM zones
    std::uint8_t rpmPercent2 = 0;
    bool buzzerEnabled = false;            // bit 7; also enables the event boxes
    std::array<bool, 6> buzzerEvents{};    // bits 0 to 5

    bool controllerButtonVisible = false;
    std::optional<int> reducerPressPosition;
    std::optional<int> pressSensorTypePosition;
    bool rpmGroupVisible = false;
    bool throttleGroupVisible = false;
    bool lambdaGroupVisible = false;
    bool railTempSensorVisible = false;
    bool tankControlsVisible = false;      // Label17, LitersCB, Label20, FuelTankCB, FuelTankNotSetSH
    std::optional<int> fuelTankPosition;
    std::optional<bool> tankNotSet;        // FuelTankNotSetSH red, LitersCB disabled
    bool pressSensorTypeEnabled = true;
    QString litersText;                    // the LitersCB item to select; none when no item has it
};

// The refresh's rules: lists, selections, texts, visibility and enabled states from one set of inputs.
sConfigView computeConfigView(const sConfigInputs& in);

// The texts of LitersCB as creation fills it: "0" to "20", then "25" to "50" in fives.
QStringList literItems();

}  // namespace fulmora
