#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fulmora {

// The one conversion of typed text into an integer that every field of the program uses:
//   - leading blanks (spaces) are skipped;
//   - then either an optional sign and decimal digits, in the range of a 32-bit signed integer,
//   - or a hexadecimal number introduced by "$", "x", "X", "0x" or "0X", with up to 32 bits; it
//     is taken as the bit pattern of a 32-bit signed integer, so "$FFFFFFFF" is -1;
//   - nothing may follow the digits, a trailing blank included.
// The empty text, a lone sign or prefix, and anything else fail. Pure function, any thread.
std::optional<std::int32_t> tryStrToInt(std::string_view text);

// The message of a failed conversion, with %s standing for the text.
inline constexpr const char* kInvalidIntegerFormat = "'%s' is not a valid integer value";

// Thrown by strToInt; what() is kInvalidIntegerFormat filled in with the text (UTF-8).
class cConvertError : public std::runtime_error {
public:
    explicit cConvertError(std::string text);
    const std::string& text() const { return offending; }

private:
    std::string offending;
};

// tryStrToInt, throwing cConvertError when the text does not convert.
std::int32_t strToInt(std::string_view text);

}  // namespace fulmora
