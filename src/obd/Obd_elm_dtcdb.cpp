#include "obd/Obd_elm_dtcdb.h"

#include <sstream>

#include "platform/Pf_read_file.h"
#include "runtime/Mt_mutex_lock.h"

namespace fulmora {

namespace {

constexpr std::size_t kMaxLanguageLength = 10;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the file as the table's text: a CR before LF is part of the line end, as the files are
// written with either.
std::string withPlainLineEnds(std::string text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

// A cursor over the file's text; every read checks the end first.
class cReader {
public:
    explicit cReader(std::string_view text) : text(text) {}

    bool atEnd() const { return pos >= text.size(); }
    std::size_t line() const { return lineNo; }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(text[pos])) take();
    }

    std::optional<char> character()
    {
        if (atEnd()) return std::nullopt;
        return take();
    }

    // Hex digits up to the first other character; nullopt when there is none or it overflows.
    std::optional<std::uint32_t> hexNumber()
    {
        skipBlanks();
        std::uint64_t value = 0;
        std::size_t digits = 0;
        while (!atEnd() && hexDigit(text[pos]) >= 0) {
            value = value * 16 + static_cast<std::uint64_t>(hexDigit(take()));
            if (value > 0xFFFFFFFFu) return std::nullopt;
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        return static_cast<std::uint32_t>(value);
    }

    // The rest of the line, without its line end; false when it reached the length limit.
    bool restOfLine(std::string& out)
    {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::size_t length = end - pos;
        if (length >= DtcDatabase::kMaxTextLength) {
            out.assign(text.substr(pos, DtcDatabase::kMaxTextLength));
            pos = text.size();
            return false;
        }
        out.assign(text.substr(pos, length));
        pos = end;
        if (!atEnd()) take();
        return true;
    }

private:
    char take()
    {
        const char c = text[pos++];
        if (c == '\n') ++lineNo;
        return c;
    }

    std::string_view text;
    std::size_t pos = 0;
    std::size_t lineNo = 1;
};

void setWhy(std::string* why, std::string text)
{
    if (why) *why = std::move(text);
}

}  // namespace

DtcDatabase* DtcDatabase::instance()
{
    static DtcDatabase table;
    return &table;
}

bool DtcDatabase::isValidLanguage(std::string_view language)
{
    // The code becomes part of a path: letters and '_' only, so it can never climb out of "obd/".
    if (language.empty() || language.size() > kMaxLanguageLength) return false;
    for (const char c : language) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && c != '_') return false;
    }
    return true;
}

std::optional<std::vector<DtcDatabase::Dtc>> DtcDatabase::parse(std::string_view text, std::string* why)
{
    const std::string plain = withPlainLineEnds(std::string(text));
    cReader reader(plain);
    std::vector<Dtc> read;
    const auto malformed = [&](std::size_t line, const char* what) {
        setWhy(why, "line " + std::to_string(line) + ": " + what);
        return std::nullopt;
    };
    for (;;) {
        reader.skipBlanks();
        if (reader.atEnd()) break;
        const std::size_t line = reader.line();
        Dtc entry;
        entry.letter = *reader.character();
        const auto first = reader.hexNumber();
        if (!first) return malformed(line, "no hexadecimal code after the letter");
        entry.first = entry.last = *first;
        const auto separator = reader.character();
        if (!separator) return malformed(line, "the file ends right after the code");
        if (*separator == '-') {
            if (!reader.character()) return malformed(line, "the range has no second letter");
            const auto last = reader.hexNumber();
            if (!last) return malformed(line, "the range has no hexadecimal last code");
            entry.last = *last;
        }
        const bool complete = reader.restOfLine(entry.text);
        read.push_back(std::move(entry));
        if (!complete) break;
    }
    return read;
}

bool DtcDatabase::load(const std::string& language, std::string* why)
{
    if (!isValidLanguage(language)) {
        setWhy(why, "language code \"" + language + "\" is not 1 to 10 letters");
        return false;
    }
    const std::string fileName = "obd/obd-" + language + ".txt";
    const sFileBytes file = readWholeFile(fileName, kMaxFileBytes);
    switch (file.refusal) {
    case eFileRefusal::kNone: break;
    case eFileRefusal::kMissing: setWhy(why, fileName + ": cannot be opened"); return false;
    case eFileRefusal::kUnreadable: setWhy(why, fileName + ": cannot be read"); return false;
    case eFileRefusal::kNotRegular: setWhy(why, fileName + ": is not a regular file"); return false;
    case eFileRefusal::kTooLarge:
        setWhy(why, fileName + ": is larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return false;
    }
    std::string reason;
    auto read = parse(file.bytes, &reason);
    if (!read) {
        setWhy(why, fileName + " " + reason);
        return false;
    }
    cMutexLock lock(&mutex);
    entries = std::move(*read);
    return true;
}

bool DtcDatabase::find(char letter, std::uint32_t code, std::string& out)
{
    cMutexLock lock(&mutex);
    bool matched = false;
    for (const Dtc& entry : entries) {
        if (entry.letter != letter || code < entry.first || code > entry.last) continue;
        out = entry.text;
        if (entry.first == entry.last) return true;
        matched = true;
    }
    return matched;
}

}  // namespace fulmora
