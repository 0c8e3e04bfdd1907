#include "gui/calib/Gui_calib_entry_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib_line_map.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_str_to_int.h"

namespace fulmora {

namespace {

constexpr std::uint32_t kPlusGeneration = 1100000;
constexpr int kMapColumns = 6;
constexpr int kMapRows = 15;
constexpr int kNibbleBias = 7;
constexpr int kTemperatureGap = 5;
constexpr const char* kByteRangeText = designText("Value out of range [0, 255]");

// A selection reaching into the headers edits only the map's own cells.
template <typename T>
void editCells(T* cells, const QRect& selection, int n, bool isAbsolute)
{
    constexpr long long kMaximum = std::numeric_limits<T>::max();
    const QRect rect = selection.intersected(QRect(1, 1, kMapColumns, kMapRows));
    for (int row = rect.top(); row <= rect.bottom(); ++row) {
        for (int column = rect.left(); column <= rect.right(); ++column) {
            T& cell = cells[mapIndex(row, column)];
            const long long value = isAbsolute ? n : static_cast<long long>(cell) + n;
            cell = static_cast<T>(std::clamp<long long>(value, 0, kMaximum));
        }
    }
}

}  // namespace

sFilteredText filterDecimalText(const QString& text, int caret, QChar separator, bool allowMinus)
{
    sFilteredText result{{}, caret};
    for (const QChar character : text) {
        const bool isKept = (character >= QLatin1Char('0') && character <= QLatin1Char('9')) || character == separator
                            || (allowMinus && character == QLatin1Char('-'));
        if (isKept) {
            result.text.append(character);
        } else {
            --result.caret;
        }
    }
    result.caret = std::max(result.caret, 0);
    return result;
}

sScaledCommit commitScaled(const QString& text, float low, float high, int scale)
{
    float value = static_cast<float>(strToFloat(text));
    if (value > high) value = high;
    if (value < low) value = low;
    return {value, static_cast<std::int32_t>(std::trunc(static_cast<double>(value) * scale))};
}

std::uint16_t low16(const QString& text)
{
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(strToInt(text)));
}

std::int32_t scaledItem(const QString& text, int factor)
{
    return static_cast<std::int32_t>(std::trunc(strToFloat(text) * factor));
}

std::uint8_t packOverlap(int on, int off)
{
    return static_cast<std::uint8_t>(16 * (off + kNibbleBias) + (on + kNibbleBias));
}

sOverlaps unpackOverlap(std::uint8_t packed)
{
    return {(packed & 15) - kNibbleBias, (packed >> 4) - kNibbleBias};
}

QString temperatureRefusal(bool isOff, int value, int partner)
{
    if (isOff && value <= partner - kTemperatureGap) return {};
    if (!isOff && value >= partner + kTemperatureGap) return {};
    const QString phrase = isOff ? translate(designText("Value must be less than "))
                                 : translate(designText("Value must be greater than "));
    return phrase + QString::number(partner) + QStringLiteral("\u00B0C");
}

int mapIndex(int row, int column)
{
    return (row - 1) * kMapColumns + (column - 1);
}

void applyMapEdit(cDevKL790s& tree, std::uint32_t version, const QRect& cells, int n, bool isAbsolute)
{
    if (version >= kPlusGeneration) {
        editCells(tree.calib.userMap.items(), cells, n, isAbsolute);
        tree.calib.userMap.setWriteRequest(1);
    } else {
        editCells(tree.calib.coeffs.items(), cells, n, isAbsolute);
        tree.calib.setWriteRequest(1);
    }
}

double lineMapEntry(const QString& text)
{
    return std::clamp(strToFloat(text), cLineMapModel::kMinimum, cLineMapModel::kMaximum);
}

double lineMapDragValue(double value)
{
    const double hundredths = std::trunc((value + 0.005) * 100) * 0.01;
    return std::clamp(hundredths, cLineMapModel::kMinimum, cLineMapModel::kMaximum);
}

std::uint8_t lineMapByte(double value)
{
    return static_cast<std::uint8_t>(std::lround(value * 100));
}

void storeLineMapPoints(cDevKL790s& tree, const cLineMapModel& model, bool isLowRpm)
{
    unsigned char* map = tree.calib.userMap.items();
    for (int point = 0; point < cLineMapModel::kPoints; ++point) {
        if (!model.isSelected(point)) continue;
        const std::uint8_t value = lineMapByte(model.values()[point]);
        if (isLowRpm) {
            map[point * kMapColumns] = value;
        } else {
            for (int column = 1; column < kMapColumns; ++column) map[point * kMapColumns + column] = value;
        }
    }
    tree.calib.setWriteRequest(1);
}

cRangeError::cRangeError() : std::runtime_error(kByteRangeText) {}

std::array<std::uint8_t, 15> pressOffTable(const std::array<QString, 15>& texts)
{
    std::array<std::int32_t, 15> numbers{};
    for (std::size_t entry = 0; entry < texts.size(); ++entry) numbers[entry] = strToInt(texts[entry]);
    std::array<std::uint8_t, 15> table{};
    for (std::size_t entry = 0; entry < numbers.size(); ++entry) {
        if (numbers[entry] < 0 || numbers[entry] > 255) throw cRangeError();
        table[entry] = static_cast<std::uint8_t>(numbers[entry]);
    }
    return table;
}

QString byteRangeMessage()
{
    return translate(kByteRangeText);
}

sSmoothPreset smoothPreset(int mode)
{
    static constexpr sSmoothPreset kPresets[] = {
        {5000, 30, 20, 2500}, {5000, 30, 20, 2500}, {4000, 20, 20, 3500}, {3000, 20, 20, 5000}};
    return kPresets[std::clamp(mode, 0, 3)];
}

}  // namespace fulmora
