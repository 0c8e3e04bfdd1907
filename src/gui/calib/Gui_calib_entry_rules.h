#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>

#include <QRect>
#include <QString>

namespace fulmora {

class cDevKL790s;
class cLineMapModel;

// The calibration screen's entry rules without widgets: what a typed or chosen text stores, how
// the correction map and the line map are edited, and the smooth change-over presets. The
// handlers convert every text before they lock the tree; these functions throw the conversion
// errors of Gui_str_to_int.h and touch nothing on a failure.

// The typing filter of the decimal fields: keeps digits and the separator (and '-' when
// allowMinus), moves the caret one to the left for every removed character, wherever it stood,
// never below 0. It does not check the number; the commit does.
struct sFilteredText {
    QString text;
    int caret;
    bool operator==(const sFilteredText&) const = default;
};
sFilteredText filterDecimalText(const QString& text, int caret, QChar separator, bool allowMinus);

// A decimal field's commit: the text as a number held in single precision, set to high when above
// it and then to low when below it, multiplied by scale in double precision and truncated toward
// zero. value is the limited number the field shows again.
struct sScaledCommit {
    float value;
    std::int32_t stored;
};
sScaledCommit commitScaled(const QString& text, float low, float high, int scale);

// An integer field's stored value: the typed integer's low 16 bits.
std::uint16_t low16(const QString& text);

// A list item such as "0,05" read with the program's separator, times factor, truncated.
std::int32_t scaledItem(const QString& text, int factor);

// Below the plus generation both overlaps share one byte: 16 x (off + 7) + (on + 7), modulo 256.
std::uint8_t packOverlap(int on, int off);
struct sOverlaps {
    int on;
    int off;
    bool operator==(const sOverlaps&) const = default;
};
sOverlaps unpackOverlap(std::uint8_t packed);

// A temperature's Off value stays at least 5 degrees below its On value. isOff: the changed value
// is the Off one. Answers the empty text when the value is accepted, else the refusal to show.
QString temperatureRefusal(bool isOff, int value, int partner);

// The correction map cell (row, column) of the grid, both from 1, as the map's index.
int mapIndex(int row, int column);

// Edits the cells of the grid rectangle (rows and columns from 1; header cells are left out) in
// the tree the caller holds locked: absolute stores n (0 when n is 0 or less), otherwise n is
// added and the sum floors at 0; both stop at the cell's maximum. From the plus generation the map is calib.userMap, marked for
// writing alone; below it calib.coeffs, and the whole calib container is marked.
void applyMapEdit(cDevKL790s& tree, std::uint32_t version, const QRect& cells, int n, bool isAbsolute);

// The map value editor's line-map entry: a decimal number set to 0.1..2.55. Throws on a text that
// is no number.
double lineMapEntry(const QString& text);

// A drag height rounded to hundredths (half a hundredth added, then truncated) and set to the
// line map's range.
double lineMapDragValue(double value);

// A line-map value as the map's byte: hundredths, rounded to nearest.
std::uint8_t lineMapByte(double value);

// Writes the selected points into calib.userMap of the tree the caller holds locked: column 0 of
// their rows when isLowRpm, else columns 1 to 5; then marks the whole calib container.
void storeLineMapPoints(cDevKL790s& tree, const cLineMapModel& model, bool isLowRpm);

// The press-off table: all 15 texts converted and checked for 0..255 before anything is stored.
// Throws the integer conversion error or cRangeError.
class cRangeError : public std::runtime_error {
public:
    cRangeError();
};
std::array<std::uint8_t, 15> pressOffTable(const std::array<QString, 15>& texts);
// The refusal of a press-off entry outside 0..255, translated.
QString byteRangeMessage();

// The smooth change-over presets of a mode (0 to 3).
struct sSmoothPreset {
    std::uint16_t phaseOneCycles;
    std::uint16_t phaseTwoCycles;
    std::uint16_t period;
    std::uint16_t intensity;
    bool operator==(const sSmoothPreset&) const = default;
};
sSmoothPreset smoothPreset(int mode);

}  // namespace fulmora
