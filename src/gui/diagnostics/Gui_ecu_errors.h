#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace fulmora {

class cDiagn;
class cElement;

// Turns a shown text into the user's language; the window passes the program's translate, tests a
// marking function that shows what went through it.
using tTranslate = std::function<QString(const QString&)>;

// The table that turns the controller's error numbers into English texts: 34 built-in texts,
// replaced or extended by the optional file "obd/fulmora.obd" read once at start-up. Texts are
// stored untranslated and may be empty; the code-to-text rule translates them when shown.
//
// The file's format is that of a number read with `>> int` and the rest of the line read with
// getline from a text-mode stream: carriage returns vanish, byte 0x1A ends the file, and a line
// whose number cannot be read, or whose text exceeds the line buffer, ends the reading there,
// keeping the lines before it. The file is UTF-8; its limits are in bytes.
class cEcuErrorTexts {
public:
    using tTable = std::map<std::uint8_t, std::string>;

    // The longest text a line may carry: the line buffer less its terminator.
    static constexpr std::size_t kMaxTextBytes = 32767;
    // A real file holds some dozens of short lines; a larger one is not read.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    cEcuErrorTexts();

    // Reads the file's bytes over the table.
    void read(std::string_view fileBytes);
    // Reads the file if it can be opened; a file that is missing, unreadable, no regular file or
    // over kMaxFileBytes leaves the table as it is.
    void readFile(const std::string& path);

    const tTable& table() const { return texts; }

private:
    tTable texts;
};

// The display text of one controller error code: 200 is the unauthorised access, codes up to 100
// are looked up as they are, codes above 100 as the code less 100 with "return to OK" appended
// (the controller reports an error that went away that way). A missing or empty text shows as
// "Unknown error".
QString ecuErrorText(int code, const cEcuErrorTexts::tTable& texts, const tTranslate& translate);

// The controller's error list as the tree holds it: the 200-code list of firmware up to 11000, the
// 50-code list from 1100000, read from the front up to the first 0; none when neither is present.
// The caller holds the tree's lock.
std::vector<std::uint8_t> ecuErrorCodes(const cDiagn& diagn);

// The element that holds the error list on the connected firmware, or null when it has none.
cElement* ecuErrorListElement(cDiagn& diagn);

// The controller's error report: a header line, then code and description per code, tab-separated,
// every line ended with CR LF (also inside a description). UTF-8; the header is never translated.
std::string ecuErrorReport(std::span<const std::uint8_t> codes, const cEcuErrorTexts::tTable& texts,
                           const tTranslate& translate);

// A report line's text: every line feed written as CR LF.
std::string withCrLf(std::string_view text);

}  // namespace fulmora
