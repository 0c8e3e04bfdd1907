#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fulmora {

class cDevKL790s;

// The capture log's and the grapher feed's text, byte for byte, in standard C++ only: numbers are
// written with "." whatever the process locale, every line ends CR LF, user texts are UTF-8.

inline constexpr std::string_view kCaptureLineEnd = "\r\n";

// Line 1 of a capture file without its line end: "; " then two characters per image byte, low
// nibble first, each 0x20 plus the nibble. No character of it is a line end or a TAB, so the
// settings import finds the image on the first line alone.
std::string encodeSettingsLine(std::span<const std::uint8_t> image);

// printf's "%g" in the C locale: six significant digits, exponent form below 1e-4 and from 1e6 on.
std::string formatGeneral6(double value);

// Elapsed time as hh, mm and ss joined by `separator`; hours start again at 00 after a day and a
// negative span shows its absolute value.
std::string formatElapsed(std::int64_t milliseconds, std::string_view separator);

// A note header line: `prefix` then the text; every LF in it starts a new line "; ", CRs are
// dropped, everything else is copied. Ends with a line end.
std::string noteLines(std::string_view prefix, std::string_view text);

// The 28 column names joined by TABs, without a trailing TAB, with a line end.
std::string captureColumnLine();

// The grapher feed's header: "TimeStr", "Time", "Phase", "1-Auto/2-Gas/3-Petrol", then the
// window's captions as shown (both status rows, TPS, pressure, gas and reducer temperature, ECU
// temperature, battery voltage, lambda 1, RPM, petrol, gas, short and long trim), TAB between,
// none after the last, line end. Captions are copied as they stand, blanks and all; an empty one
// gives an empty field. The data lines carry ten more values than this header names.
inline constexpr std::size_t kFeedCaptionCount = 14;
std::string feedHeaderLine(const std::array<std::string, kFeedCaptionCount>& captions);

// The log interval the options dialog's seconds give, as a whole number of milliseconds truncated
// from the double of the float (0.7 gives 699, as the float lies below 0.7); none for a value that
// is not finite, is negative or does not fit in 32 bits.
std::optional<std::uint32_t> intervalMilliseconds(float seconds);

// A capture line is due once the ticks since the last line reach the interval; the 32-bit tick wraps.
constexpr bool isLineDue(std::uint32_t tick, std::uint32_t lastLineTick, std::uint32_t intervalMs)
{
    return std::uint32_t(tick - lastLineTick) >= intervalMs;
}

// The make as a file-name start: path separators and control characters become "_".
std::string safeFileNamePart(std::string_view utf8Text);

// What the petrol ECU last stored, read under its lock by the caller.
struct sPetrolEcuValues {
    bool hasTrims = false;   // an OBD worker runs, its trims are valid and the ECU offers them
    float shortTermTrim = 0;
    float longTermTrim = 0;
    float manifoldPressure = 0;   // kPa, valid or not
    float airFlow = 0;            // g/s
};

// What a capture line needs besides the tree.
struct sCaptureInputs {
    std::string elapsed;          // the TimeStr text
    std::int32_t time = 0;        // ticks since the start, read as signed
    int phase = 0;
    float lambda1 = 0;            // before the chart pins it to its range
    std::optional<double> idleFactor;
    std::optional<double> driveFactor;
    sPetrolEcuValues petrolEcu;
};

// The 28 values of a capture line; "single" columns are computed as float.
struct sCaptureRecord {
    std::string elapsed;
    std::int32_t time = 0;
    int phase = 0;
    int ster = 0;
    unsigned status1 = 0;
    unsigned status2 = 0;
    float rpm = 0;
    double tps = 0;
    double petrolInj = 0;
    double gasInj = 0;
    double press = 0;
    float lambda1 = 0;
    int gasTemp = 0;
    int reducerTemp = 0;
    int batteryVoltage = 0;
    int ecuTemp = 0;
    float shortTermTrim = 0;
    float longTermTrim = 0;
    float k = 0;
    float map = 0;
    float obdMap = 0;
    float rawGasPress = 0;
    float ratio = 1;
    float airFlow = 0;
    int rawGasLevel = 0;
    int litersCounter = 0;
    std::int32_t counter1 = 0;
    std::int32_t counter2 = 0;
};

sCaptureRecord buildCaptureRecord(const cDevKL790s& snapshot, const sCaptureInputs& inputs);

// A capture line: the quoted elapsed time and a TAB, then every value followed by a TAB, line end.
std::string formatCaptureLine(const sCaptureRecord& record);
// The grapher feed's line: the same values with ECU temperature before battery voltage and the
// engine and injection columns after lambda 1.
std::string formatFeedLine(const sCaptureRecord& record);

}  // namespace fulmora
