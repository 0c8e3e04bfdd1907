#pragma once

#include <array>
#include <cstdint>

#include <QString>
#include <QStringList>

class QComboBox;

namespace fulmora {

class cDevKL790s;
class cFulmora;

// How a value list shows a stored value: a fixed item position, or the item with a text. Text
// selection finds the item ignoring letter case and, when the list has none, inserts the text as
// the first item; a stored value outside the list thus shows as an extra top item that stays.
struct sListChoice {
    int position = -1;  // >= 0: this item, whatever its text
    QString text;  // otherwise: the item with this text; none when null
};

inline constexpr int kLineMapPoints = 15;
inline constexpr int kMapRows = 15;
inline constexpr int kMapColumns = 6;
inline constexpr int kSmoothValues = 5;

// Everything the calibration screen's refresh shows, from one tree copy. Texts are ready to show
// (the program's decimal separator); the window applies them without running a change handler.
struct sCalibScreenState {
    QString kB;  // KbED
    QString tbmax;  // TbmaxED
    QString tau;  // TauED
    QString k;  // KED
    bool isCalibrationDrive = false;  // DriveCalibBtn: "F10 Calibration drive", else "F10  Autocalibration"
    std::array<QString, 15> pressOffTab;  // PressOffTab1ED..15
    bool eventRowsVisible = false;  // event row, both overlap lists
    bool advancedAvailable = false;  // AdvBtn; without it the advanced page gives way
    bool pressureEnabled = true;  // OffPressCB, OnPressCB, PressDescLL, PressUnitLL
    bool phasePeriodVisible = false;  // PhasePeriodDescLL, PhasePeriodUnitLL, PhasePeriodCB
    bool memoVisible = false;  // InjMemoGB
    bool offDelayVisible = false;  // OffDelayCB
    bool tgwzmVisible = false;  // lbTgwzm, edTgwzm
    QString tgwzm;  // edTgwzm, applied only while visible

    sListChoice offMinRpm, onRpm, offMaxRpm;
    sListChoice offRailTemp, onRailTemp, offReducerTemp, onReducerTemp;
    sListChoice offPress, onPress, onDelay, phasePeriod, maxGasInjTime;
    bool offWhenGasLevelLow = false;  // OffWhenGasLevelLowCK
    int onEventPosition = 0;  // OnEventCB: 0 "Rising", 1 "Falling"
    int offDelayPosition = 0;  // OffDelayCB: 0 "0", 1 "60"

    std::array<std::array<QString, kMapColumns>, kMapRows> map;  // MapSG cells (row, column) from 1
    // The line map's points from the first (0-1500) and the second map column (1500-6000).
    std::array<double, kLineMapPoints> lineMapLow{};
    std::array<double, kLineMapPoints> lineMapHigh{};

    QStringList overlapItems;  // both overlap lists, rebuilt on every refresh
    QString offOverlap;  // OffOverlappingTimeCB, by text selection
    QString onOverlap;  // OnOverlappingTimeCB

    bool smoothValuesShown = false;  // ModeCB enabled and selected, the five edits filled
    int modePosition = -1;  // -1: no item
    std::array<QString, kSmoothValues> smoothValues;  // TemperatureED, Phase1ED, Phase2ED, PeriodED, IntensityED
    bool modeVisible = false;  // ModeCB, Label28
    bool phaseNumberVisible = false;  // PhaseNumberDescLL, PhaseNumberLL
    bool rpmBoxVisible = false;  // Label1, Shape2, PreviewRpmLL
    bool lambdaBoxVisible = false;  // Label4, Shape14, PreviewLambdaLL
};

// The refresh's rules: firmware gates, capability gates and every shown value. copy: a tree copy
// the caller owns (no lock held); petEcuConnected: the petrol ECU's link flag; obdTypeIndex: the
// configuration window's OBD adapter choice (1 is the vendor's USB adapter).
sCalibScreenState buildCalibScreenState(const cDevKL790s& copy, bool petEcuConnected, int obdTypeIndex,
                                        const cFulmora& capabilities);

// Text selection (see sListChoice), with the box's change handlers silent.
void selectListChoice(QComboBox* box, const sListChoice& choice);

}  // namespace fulmora
