#include "gui/diagnostics/Gui_ecu_errors.h"

#include <limits>

#include "device/Dev_kl790s_ds.h"
#include "platform/Pf_read_file.h"

namespace fulmora {

namespace {

constexpr std::pair<std::uint8_t, const char*> kBuiltInTexts[] = {
    {1, "RPM sensor signal level"},
    {2, "Reducer temperature sensor malfunction"},
    {3, "Reducer temperature too high"},
    {4, "Gas rail temperature sensor malfunction"},
    {5, "Gas rail temperature too high"},
    {6, "MAP sensor signal level too low"},
    {7, "MAP sensor signal level too high"},
    {12, "TPS sensor signal level too low"},
    {13, "TPS sensor signal level too high"},
    {14, "ECU temperature too low"},
    {15, "ECU temperature too high"},
    {16, "Power voltage too low"},
    {17, "Power voltage too high"},
    {21, "No signal from petrol injector 1"},
    {22, "No signal from petrol injector 2"},
    {23, "No signal from petrol injector 3"},
    {24, "No signal from petrol injector 4"},
    {25, "No signal from petrol injector 5"},
    {26, "No signal from petrol injector 6"},
    {27, "No signal from petrol injector 7"},
    {28, "No signal from petrol injector 8"},
    {30, "Gas pressure too low"},
    {41, "Gas injector 1 malfunction"},
    {42, "Gas injector 2 malfunction"},
    {43, "Gas injector 3 malfunction"},
    {44, "Gas injector 4 malfunction"},
    {45, "Gas injector 5 malfunction"},
    {46, "Gas injector 6 malfunction"},
    {47, "Gas injector 7 malfunction"},
    {48, "Gas injector 8 malfunction"},
    {49, "Gas injector 9 malfunction"},
    {50, "Gas injector 10 malfunction"},
    {51, "Gas injector 11 malfunction"},
    {52, "Gas injector 12 malfunction"},
};

// What a text-mode stream hands on: carriage returns dropped, nothing from the first 0x1A on.
std::string asTextMode(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find('\x1a'));
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes)
        if (c != '\r') text.push_back(c);
    return text;
}

bool isStreamSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f'; }

// `>> int`: white space skipped, an optional sign, decimal digits; a number outside 32 bits or a
// sign without digits fails like no number at all.
bool readNumber(std::string_view text, std::size_t& at, std::int32_t& number)
{
    while (at < text.size() && isStreamSpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const std::size_t digitsFrom = at;
    std::int64_t magnitude = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        magnitude = magnitude * 10 + (text[at++] - '0');
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
    }
    if (at == digitsFrom) return false;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) return false;
    number = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace

cEcuErrorTexts::cEcuErrorTexts()
{
    for (const auto& [key, text] : kBuiltInTexts) texts[key] = text;
}

void cEcuErrorTexts::read(std::string_view fileBytes)
{
    const std::string text = asTextMode(fileBytes);
    std::size_t at = 0;
    // Every stored line consumes at least one byte, so the file's size bounds the loop.
    for (std::size_t line = 0; line <= text.size(); ++line) {
        std::int32_t number = 0;
        if (!readNumber(text, at, number)) return;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        if (at >= text.size()) return;  // getline extracts nothing: the line stores nothing
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (end - at > kMaxTextBytes) return;
        std::string_view lineText = std::string_view(text).substr(at, end - at);
        lineText = lineText.substr(0, lineText.find('\0'));
        texts[static_cast<std::uint8_t>(number)] = std::string(lineText);
        at = end + 1;
    }
}

void cEcuErrorTexts::readFile(const std::string& path)
{
    const sFileBytes file = readWholeFile(path, kMaxFileBytes);
    if (file.refusal == eFileRefusal::kNone) read(file.bytes);
}

QString ecuErrorText(int code, const cEcuErrorTexts::tTable& texts, const tTranslate& translate)
{
    if (code == 200) return translate(QStringLiteral("Unauthorized access"));
    const auto key = static_cast<std::uint8_t>(code <= 100 ? code : code - 100);
    if (key == 0) return translate(QStringLiteral("No errors"));
    const auto entry = texts.find(key);
    const bool isKnown = entry != texts.end() && !entry->second.empty();
    QString text = translate(isKnown ? QString::fromStdString(entry->second) : QStringLiteral("Unknown error"));
    if (code > 100) text += QStringLiteral(" -> ") + translate(QStringLiteral("Return to OK"));
    return text;
}

cElement* ecuErrorListElement(cDiagn& diagn)
{
    if (diagn.obsEvents.isPresent()) return &diagn.obsEvents;
    if (diagn.events.isPresent()) return &diagn.events;
    return nullptr;
}

std::vector<std::uint8_t> ecuErrorCodes(const cDiagn& diagn)
{
    std::span<const std::uint8_t> list;
    if (diagn.obsEvents.isPresent())
        list = std::span<const std::uint8_t>(*diagn.obsEvents.value());
    else if (diagn.events.isPresent())
        list = std::span<const std::uint8_t>(*diagn.events.value());
    std::vector<std::uint8_t> codes;
    for (std::uint8_t code : list) {
        if (code == 0) break;
        codes.push_back(code);
    }
    return codes;
}

std::string withCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

std::string ecuErrorReport(std::span<const std::uint8_t> codes, const cEcuErrorTexts::tTable& texts,
                           const tTranslate& translate)
{
    std::string report = "CODE:\tDESCRIPTION:\r\n";
    for (std::uint8_t code : codes)
        report += std::to_string(code) + '\t' + withCrLf(ecuErrorText(code, texts, translate).toStdString()) + "\r\n";
    return report;
}

}  // namespace fulmora
