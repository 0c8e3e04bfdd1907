#include "gui/display/Gui_capture_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "device/Dev_kl790s_ds.h"

namespace fulmora {

namespace {

// Firmware from which the controller reports the manifold pressure and the two status bytes.
constexpr std::uint32_t kManifoldFirmware = 1100000;
constexpr std::uint32_t kTwoStatusFirmware = 1101336;

constexpr std::array<std::string_view, 28> kColumnNames{
    "TimeStr", "Time",    "Phase",   "Ster",     "Status1",         "Status2",  "RPM",
    "TPS",     "Petrol_inj", "Gas_inj", "Press", "Lambda1",         "T_gas",    "T_redukt",
    "Battery_Voltage", "ECU_Temp", "ShTrim", "LnTrim", "K",         "map",      "obdMap",
    "raw_gas_press", "ratio", "mpow",  "rawGas",   "litCntr",         "cntr1",    "cntr2"};

// The fields this writer puts before the window's captions in the grapher feed's header.
constexpr std::array<std::string_view, 4> kFeedFixedFields{"TimeStr", "Time", "Phase", "1-Auto/2-Gas/3-Petrol"};

void appendJoined(std::string& line, std::span<const std::string_view> fields)
{
    for (const std::string_view field : fields) {
        if (!line.empty()) line += '\t';
        line += field;
    }
}

void appendTwoDigits(std::string& out, std::int64_t value)
{
    out += char('0' + value / 10);
    out += char('0' + value % 10);
}

// The appenders of one value and its TAB.
void appendValue(std::string& out, std::int64_t value)
{
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
    out += '\t';
}
void appendValue(std::string& out, double value)
{
    out += formatGeneral6(value);
    out += '\t';
}
void appendValue(std::string& out, float value) { appendValue(out, double(value)); }

void appendStatusColumns(std::string& out, const sCaptureRecord& record)
{
    out += '"';
    out += record.elapsed;
    out += "\"\t";
    appendValue(out, std::int64_t(record.time));
    appendValue(out, std::int64_t(record.phase));
    appendValue(out, std::int64_t(record.ster));
    appendValue(out, std::int64_t(record.status1));
    appendValue(out, std::int64_t(record.status2));
}

void appendTailColumns(std::string& out, const sCaptureRecord& record)
{
    appendValue(out, record.shortTermTrim);
    appendValue(out, record.longTermTrim);
    appendValue(out, record.k);
    appendValue(out, record.map);
    appendValue(out, record.obdMap);
    appendValue(out, record.rawGasPress);
    appendValue(out, record.ratio);
    appendValue(out, record.airFlow);
    appendValue(out, std::int64_t(record.rawGasLevel));
    appendValue(out, std::int64_t(record.litersCounter));
    appendValue(out, std::int64_t(record.counter1));
    appendValue(out, std::int64_t(record.counter2));
    out += kCaptureLineEnd;
}

double gasPressure(const cDevKL790s& snapshot)
{
    const double gas = *snapshot.display.gasPress.value() * 0.01;
    if (*snapshot.controller.softwareVer.value() < kManifoldFirmware) return gas;
    const float g = float(gas);
    const float m = float(*snapshot.display.map.value() * 0.01);
    switch (*snapshot.config.pressSensor.sensorType.value()) {
    case 1: return double(g + m);
    case 2: return double(g + 1.0f);
    case 3: return double(2.0f * g);
    default: return 0;
    }
}

// One byte of UTF-8 text: bytes from 0x80 on belong to longer characters (the C1 controls among
// them are looked for as pairs).
bool isControlByte(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

std::string encodeSettingsLine(std::span<const std::uint8_t> image)
{
    std::string line = "; ";
    line.reserve(2 + 2 * image.size());
    for (const std::uint8_t byte : image) {
        line += char(0x20 + (byte & 0x0F));
        line += char(0x20 + (byte >> 4));
    }
    return line;
}

std::string formatGeneral6(double value)
{
    std::array<char, 32> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 6);
    return {buffer.data(), result.ptr};
}

std::string formatElapsed(std::int64_t milliseconds, std::string_view separator)
{
    constexpr std::int64_t kDayMs = 86'400'000;
    const std::int64_t ms = (milliseconds < 0 ? -(milliseconds % kDayMs) : milliseconds % kDayMs);
    std::string text;
    appendTwoDigits(text, ms / 3'600'000);
    text += separator;
    appendTwoDigits(text, ms / 60'000 % 60);
    text += separator;
    appendTwoDigits(text, ms / 1000 % 60);
    return text;
}

std::string noteLines(std::string_view prefix, std::string_view text)
{
    std::string lines(prefix);
    for (const char c : text) {
        if (c == '\n') {
            lines += kCaptureLineEnd;
            lines += "; ";
        } else if (c != '\r') {
            lines += c;
        }
    }
    lines += kCaptureLineEnd;
    return lines;
}

std::string captureColumnLine()
{
    std::string line;
    appendJoined(line, kColumnNames);
    line += kCaptureLineEnd;
    return line;
}

std::string feedHeaderLine(const std::array<std::string, kFeedCaptionCount>& captions)
{
    std::string line;
    appendJoined(line, kFeedFixedFields);
    for (const std::string& caption : captions) {
        line += '\t';
        line += caption;
    }
    line += kCaptureLineEnd;
    return line;
}

std::optional<std::uint32_t> intervalMilliseconds(float seconds)
{
    const double ms = std::trunc(double(seconds) * 1000);
    if (!std::isfinite(ms) || ms < 0 || ms > 4294967295.0) return std::nullopt;
    return std::uint32_t(ms);
}

std::string safeFileNamePart(std::string_view utf8Text)
{
    std::string safe;
    for (std::size_t i = 0; i < utf8Text.size(); ++i) {
        const auto byte = std::uint8_t(utf8Text[i]);
        // The C1 controls are two bytes in UTF-8: C2 80 to C2 9F.
        if (byte == 0xC2 && i + 1 < utf8Text.size() && std::uint8_t(utf8Text[i + 1]) >= 0x80 &&
            std::uint8_t(utf8Text[i + 1]) < 0xA0) {
            safe += '_';
            ++i;
        } else if (byte == '/' || isControlByte(byte)) {
            safe += '_';
        } else {
            safe += char(byte);
        }
    }
    return safe;
}

sCaptureRecord buildCaptureRecord(const cDevKL790s& snapshot, const sCaptureInputs& inputs)
{
    const cDisplay& live = snapshot.display;
    const std::uint32_t firmware = *snapshot.controller.softwareVer.value();
    sCaptureRecord record;
    record.elapsed = inputs.elapsed;
    record.time = inputs.time;
    record.phase = inputs.phase;
    record.ster = *live.currFuel.value();
    if (firmware >= kTwoStatusFirmware) {
        record.status1 = *live.status1.value();
        record.status2 = *live.status2.value();
    } else {
        record.status1 = *live.statusOld.value();
    }
    record.rpm = float(*live.rpm.value());
    record.tps = *live.tps.value() * 5.0 / 255;
    record.petrolInj = *live.petInjTime.value() * 0.001;
    record.gasInj = *live.gasInjTime.value() * 0.001 * inputs.idleFactor.value_or(1.0);
    record.press = gasPressure(snapshot);
    record.lambda1 = inputs.lambda1;
    record.gasTemp = *live.railTemp.value();
    record.reducerTemp = *live.reducerTemp.value();
    record.batteryVoltage = *live.accuVoltage.value();
    record.ecuTemp = *live.ecuTemp.value();
    if (inputs.petrolEcu.hasTrims) {
        record.shortTermTrim = inputs.petrolEcu.shortTermTrim;
        record.longTermTrim = inputs.petrolEcu.longTermTrim;
    }
    record.k = inputs.driveFactor ? 0.0f : float(*snapshot.calib.autoCalib.k.value());
    record.map = float(*live.map.value() * 0.01);
    record.obdMap = inputs.petrolEcu.manifoldPressure;
    record.rawGasPress = float(*snapshot.raw.gasPress.value() * 0.01 + 1.0);
    record.ratio = float(inputs.driveFactor.value_or(inputs.idleFactor.value_or(1.0)));
    record.airFlow = inputs.petrolEcu.airFlow;
    record.rawGasLevel = *snapshot.config.gasLevelSensor.rawGasLevel.value();
    record.litersCounter = *snapshot.config.gasLevelSensor.litersCntr.value();
    record.counter1 = std::int32_t(*snapshot.calib.advanced.counter1.value());
    record.counter2 = std::int32_t(*snapshot.calib.advanced.counter2.value());
    return record;
}

std::string formatCaptureLine(const sCaptureRecord& record)
{
    std::string line;
    appendStatusColumns(line, record);
    appendValue(line, record.rpm);
    appendValue(line, record.tps);
    appendValue(line, record.petrolInj);
    appendValue(line, record.gasInj);
    appendValue(line, record.press);
    appendValue(line, record.lambda1);
    appendValue(line, std::int64_t(record.gasTemp));
    appendValue(line, std::int64_t(record.reducerTemp));
    appendValue(line, std::int64_t(record.batteryVoltage));
    appendValue(line, std::int64_t(record.ecuTemp));
    appendTailColumns(line, record);
    return line;
}

std::string formatFeedLine(const sCaptureRecord& record)
{
    std::string line;
    appendStatusColumns(line, record);
    appendValue(line, record.tps);
    appendValue(line, record.press);
    appendValue(line, std::int64_t(record.gasTemp));
    appendValue(line, std::int64_t(record.reducerTemp));
    appendValue(line, std::int64_t(record.ecuTemp));
    appendValue(line, std::int64_t(record.batteryVoltage));
    appendValue(line, record.lambda1);
    appendValue(line, record.rpm);
    appendValue(line, record.petrolInj);
    appendValue(line, record.gasInj);
    appendTailColumns(line, record);
    return line;
}

}  // namespace fulmora
