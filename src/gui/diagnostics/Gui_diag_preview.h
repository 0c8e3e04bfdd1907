#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QString>

#include "gui/kit/Gui_live_rules.h"

namespace fulmora {

class cDevKL790s;

// The diagnostics window's live figures as plain values: the preview strip, the console lamps, the
// element-test half's figures, the injector stack's dots and the supply statistics. The window
// copies the tree, calls these and applies the answer. Colours are 0x00BBGGRR. No text here passes
// through the translation layer.

// The tree values one preview refresh shows, copied from a snapshot.
struct sPreviewInput {
    std::uint32_t softwareVer = 0;
    std::uint16_t rpm = 0;
    std::uint16_t petInjTime = 0;
    std::uint16_t gasInjTime = 0;
    std::uint8_t lambdaSensorType = 0;
    std::uint8_t lambda = 0;
    std::uint8_t pressSensorType = 0;
    std::uint8_t gasPress = 0;
    std::uint8_t map = 0;
    std::uint8_t status1 = 0;
    std::uint16_t statusOld = 0;
    std::int8_t railTemp = 0;
    std::int8_t reducerTemp = 0;
    std::uint8_t vccVoltage = 0;
    std::int8_t ecuTemp = 0;
    std::uint16_t ecuStartupCnt = 0;
    std::uint32_t ecuUptime = 0;
    std::uint8_t petInjStatus = 0;
    std::array<std::uint16_t, 8> cylinderPetInjTime{};
    std::array<std::uint16_t, 8> cylinderGasInjTime{};
    std::uint8_t gasLevel = 0;
    std::uint8_t currFuel = 0;
};
sPreviewInput previewInputOf(const cDevKL790s& snapshot);

// The petrol ECU's values, each empty when its validity flag is clear. The trims count only while
// the controller offers the petrol-ECU feature.
struct sPetEcuReading {
    std::optional<float> shortTermTrim;
    std::optional<float> longTermTrim;
    std::optional<float> o2Voltage1;
    std::optional<float> o2Voltage2;
    bool hasTrimFeature = false;
};

// The program-wide memory of the refresh: the last three engine speeds and the gas lamp's blink
// count. Never reset, so a pause averages in speeds from before it. UI thread only.
struct sPreviewHistory {
    std::array<int, 3> previewRpmSamples{};
    int previewRpmSlot = 0;
    cGasLedBlink gasLedBlink;
};
extern sPreviewHistory gPreviewHistory;

struct sDiagPreviewView {
    QString rpm, petInjTime, gasInjTime, pressure, lambda1, lambda2, shortTermTrim, longTermTrim;
    bool isIgnitionOn = false;
    QString railTemp, reducerTemp;  // both rail fields show railTemp
    QString out5V, ecuTemp, startupCount, uptime;
    std::uint8_t activePetrolInjectors = 0;  // bit n: injector n + 1, shown only where its picture is
    std::optional<std::array<QString, 8>> cylinderPetInjTimes;  // empty: the labels keep their text
    std::optional<std::array<QString, 8>> cylinderGasInjTimes;
    std::array<std::uint32_t, 6> levelLamps{};
    std::optional<sFuelLamps> lamps;  // empty: the lamps and frames keep their colours
};
// One refresh of a shown window; `gasLedNow` is the gas lamp's colour before it. Advances `history`.
sDiagPreviewView formatPreview(const sPreviewInput& input, const sPetEcuReading& petEcu, std::uint32_t gasLedNow,
                           sPreviewHistory& history);

// Controller running time in minutes as "dd / hh:nn"; the days keep all their digits.
QString formatUptime(std::uint32_t minutes);

// ---- the supply statistics ----

// What a statistics label shows for an element the controller's version does not have.
inline const QString kNoStatisticText = QStringLiteral("--");
// Tenths of a volt as "12.5V"; "--" when absent.
QString formatSupplyVoltage(std::optional<std::uint8_t> tenths);
// A signed byte as "-5°C"; "--" when absent.
QString formatControllerTemperature(std::optional<std::int8_t> celsius);

// ---- the injector stack ----

// Controllers below 1100000 send the stack's samples in the other byte order; the cycle never.
std::uint16_t stackSample(std::uint16_t raw, std::uint32_t softwareVer);
// The top of a dot `dotHeight` high whose centre marks `sample` over the cycle on the band (a cycle
// of 0 counts as 1). Nothing is clamped: a sample beyond the cycle lands below the band.
int stackDotTop(std::uint16_t sample, std::uint16_t cycle, float bandHeight, float bandTop, int dotHeight);

}  // namespace fulmora
