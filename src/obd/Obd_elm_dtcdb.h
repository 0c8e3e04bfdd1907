#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Bs_object.h"
#include "runtime/Mt_mutex.h"

namespace fulmora {

// The descriptions of OBD trouble codes in the user's language, by letter and code range, read from
// "obd/obd-<language>.txt" relative to the working folder. One line per entry:
//
//   P0301 Cylinder 1 misfire detected      one code: letter, hex code, one separator character, text
//   P0300-P0312 Misfire                    a range: the text keeps its leading blank
//
// The user-interface thread loads it when the language changes; the ELM327-type worker searches it
// for every code it reads, while holding its own trouble-code list mutex. So the table's mutex is
// always the inner one: load() reads and parses the file before it takes the mutex and takes no
// other lock while holding it.
class DtcDatabase : public cObject {
public:
    struct Dtc {
        char letter = 0;  // as written in the file, compared exactly
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::string text;
    };

    // Longest text of an entry. A longer line keeps this many characters and ends the file there.
    static constexpr std::size_t kMaxTextLength = 32767;
    // A complete table of every letter's codes takes some hundred kilobytes; a larger file is not
    // read.
    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

    // The program's one table, made at the first call.
    static DtcDatabase* instance();

    DtcDatabase() = default;

    // Replaces the whole table with the file of that language. False, with the table unchanged and
    // the reason in *why when given, for a language code that is not 1 to 10 letters or '_', a file
    // that cannot be read, is no regular file or is over kMaxFileBytes, or a malformed line anywhere
    // in it.
    bool load(const std::string& language, std::string* why = nullptr);
    // An exact code entry wins as soon as it is met; among matching ranges the last one in the file
    // gives the text. False, out unchanged, when nothing matches.
    bool find(char letter, std::uint32_t code, std::string& out);

    // The entries of a whole file's text, in file order; nullopt, with the reason in *why, when a
    // line is malformed.
    static std::optional<std::vector<Dtc>> parse(std::string_view text, std::string* why = nullptr);
    static bool isValidLanguage(std::string_view language);

private:
    cMutex mutex{false};
    std::vector<Dtc> entries;
};

}  // namespace fulmora
