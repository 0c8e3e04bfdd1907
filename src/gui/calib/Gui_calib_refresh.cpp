#include "gui/calib/Gui_calib_refresh.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/kit/Gui_i18n.h"

namespace fulmora {

namespace {

// The firmware versions at which the screen's rows and scales change.
constexpr std::uint32_t kEventRowsAbove = 10600;
constexpr std::uint32_t kMemoAbove = 10606;
constexpr std::uint32_t kOffDelayAbove = 10803;
constexpr std::uint32_t kThousandthsK = 10900;
constexpr std::uint32_t kPlusGeneration = 1100000;
constexpr std::uint32_t kSmoothChangeOver = 1101341;
constexpr std::uint32_t kPhaseNumber = 1101352;

constexpr int kPhasePeriodHardware = 3;
constexpr std::uint8_t kPressureToAtmosphere = 2;
constexpr std::uint8_t kCng = 1;
constexpr int kVendorUsbAdapter = 1;
constexpr std::uint16_t kNoRpmCutOff = 65535;
constexpr int kLastMode = 3;
// Inputs asked of the capability object: engine speed and lambda probe.
constexpr char kRpmInput = 1;
constexpr char kLambdaInput = 4;
// Below the plus generation both overlaps share one byte, each as a nibble plus 7.
constexpr int kNibbleBias = 7;
constexpr int kOldOverlapLimit = 5;

sListChoice byText(const QString& text)
{
    return {-1, text};
}

sListChoice byNumber(long long value)
{
    return byText(QString::number(value));
}

void fillOverlaps(const cChangeOver& changeOver, std::uint32_t version, sCalibScreenState& state)
{
    const bool isPlus = version >= kPlusGeneration;
    const int first = isPlus ? -128 : -kOldOverlapLimit;
    const int last = isPlus ? 127 : kOldOverlapLimit;
    for (int item = first; item <= last; ++item) state.overlapItems.append(QString::number(item));
    if (isPlus) {
        state.offOverlap = QString::number(*changeOver.gasToPetOverlapTime.value());
        state.onOverlap = QString::number(*changeOver.petToGasOverlapTime.value());
    } else {
        const int packed = *changeOver.overlappingTime.value();
        state.offOverlap = QString::number((packed >> 4) - kNibbleBias);
        state.onOverlap = QString::number((packed & 15) - kNibbleBias);
    }
}

void fillChangeOver(const cChangeOver& changeOver, sCalibScreenState& state)
{
    state.offMinRpm = byNumber(*changeOver.rpmOff.value());
    state.onRpm = byNumber(*changeOver.rpmOn.value());
    const std::uint16_t cutOff = *changeOver.rpmCutOff.value();
    state.offMaxRpm = cutOff == kNoRpmCutOff ? sListChoice{0, {}} : byNumber(cutOff);
    state.offRailTemp = byNumber(*changeOver.railTempOff.value());
    state.onRailTemp = byNumber(*changeOver.railTempOn.value());
    state.offReducerTemp = byNumber(*changeOver.reducerTempOff.value());
    state.onReducerTemp = byNumber(*changeOver.reducerTempOn.value());
    state.offPress = byText(formatNumber(*changeOver.pressOff.value() * 0.01, 2));
    state.onPress = byText(formatNumber(*changeOver.pressOn.value() * 0.01, 2));
    state.onDelay = byText(formatNumber(*changeOver.petToGasDelay.value() / 1000.0, 1));
    state.phasePeriod = byText(formatNumber(*changeOver.overlappingPhaseTime.value() * 0.001, 1));
    state.maxGasInjTime = byText(formatNumber(*changeOver.maxGasInjTime.value() * 0.001, 0));

    const std::uint8_t flags = *changeOver.typeOfChangeOver.value();
    state.offWhenGasLevelLow = (flags & 1) != 0;
    state.onEventPosition = (flags & 2) != 0 ? 1 : 0;
    state.offDelayPosition = (flags & 4) != 0 ? 1 : 0;
}

void fillMaps(const cCalib& calib, std::uint32_t version, sCalibScreenState& state)
{
    const unsigned char* userMap = calib.userMap.items();
    const unsigned short* coeffs = calib.coeffs.items();
    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapColumns; ++column) {
            const int at = row * kMapColumns + column;
            state.map[row][column] = QString::number(version >= kPlusGeneration ? userMap[at] : coeffs[at]);
        }
    }
    // The line map reads the plus generation's map whatever the firmware.
    for (int point = 0; point < kLineMapPoints; ++point) {
        state.lineMapLow[point] = userMap[point * kMapColumns] / 100.0;
        state.lineMapHigh[point] = userMap[point * kMapColumns + 1] / 100.0;
    }
}

void fillSmoothChangeOver(const cAdvanced& advanced, std::uint32_t version, sCalibScreenState& state)
{
    state.modeVisible = version >= kSmoothChangeOver;
    state.phaseNumberVisible = version >= kPhaseNumber;
    state.smoothValuesShown = version >= kSmoothChangeOver;
    if (!state.smoothValuesShown) return;
    const int mode = *advanced.mode.value();
    state.modePosition = mode <= kLastMode ? mode : -1;
    state.smoothValues = {QString::number(*advanced.temperature.value()),
                          QString::number(*advanced.phaseOneCycles.value()),
                          QString::number(*advanced.phaseTwoCycles.value()), QString::number(*advanced.period.value()),
                          QString::number(*advanced.intensity.value())};
}

}  // namespace

sCalibScreenState buildCalibScreenState(const cDevKL790s& copy, bool petEcuConnected, int obdTypeIndex,
                                        const cFulmora& capabilities)
{
    const std::uint32_t version = *copy.controller.softwareVer.value();
    const cAutoCalib& autoCalib = copy.calib.autoCalib;
    sCalibScreenState state;
    state.kB = QString::number(*autoCalib.kB.value());
    state.tbmax = QString::number(*autoCalib.bMax.value());
    state.tau = formatNumber(*autoCalib.tau.value() * 0.001, 2);
    state.isCalibrationDrive = petEcuConnected && obdTypeIndex == kVendorUsbAdapter;
    const unsigned char* pressOffTab = copy.calib.changeOver.pressOffTab.items();
    for (int entry = 0; entry < 15; ++entry) state.pressOffTab[entry] = QString::number(pressOffTab[entry]);

    state.eventRowsVisible = version > kEventRowsAbove;
    state.advancedAvailable = version >= kSmoothChangeOver;
    state.pressureEnabled =
        !(version >= kPlusGeneration && *copy.config.pressSensor.sensorType.value() == kPressureToAtmosphere);
    state.phasePeriodVisible =
        version >= kPlusGeneration && *copy.controller.hardwareVer.value() >= kPhasePeriodHardware;
    state.memoVisible = version > kMemoAbove;
    state.offDelayVisible = version > kOffDelayAbove;
    const double divisor = version >= kThousandthsK ? 1000.0 : 1024.0;
    state.k = formatNumber(*autoCalib.k.value() / divisor, 2);
    state.tgwzmVisible = *copy.config.injector.fuelType.value() == kCng;
    state.tgwzm = formatNumber(*copy.controller.dummy2.value() * 0.001, 2);

    fillChangeOver(copy.calib.changeOver, state);
    fillMaps(copy.calib, version, state);
    fillOverlaps(copy.calib.changeOver, version, state);
    fillSmoothChangeOver(copy.calib.advanced, version, state);
    state.rpmBoxVisible = capabilities.hasInput(kRpmInput);
    state.lambdaBoxVisible = capabilities.hasInput(kLambdaInput);
    return state;
}

void selectListChoice(QComboBox* box, const sListChoice& choice)
{
    const QSignalBlocker silent(box);
    if (choice.position < 0 && choice.text.isNull()) {
        box->setCurrentIndex(-1);
        return;
    }
    if (choice.position >= 0) {
        box->setCurrentIndex(choice.position < box->count() ? choice.position : -1);
        return;
    }
    int at = box->findText(choice.text, Qt::MatchFixedString);
    if (at < 0) {
        box->insertItem(0, choice.text);
        at = 0;
    }
    box->setCurrentIndex(at);
}

}  // namespace fulmora
