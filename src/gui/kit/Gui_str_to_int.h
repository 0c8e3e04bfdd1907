#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>

#include <QString>

#include "platform/Pf_str_to_int.h"

namespace fulmora {

// The windows' side of the shared integer conversion (platform/Pf_str_to_int.h): the same rules
// on a field's text, and the translated message of a refusal.
std::int32_t strToInt(const QString& text);

// Thrown by strToFloat; text() is the refused text.
class cFloatConvertError : public std::runtime_error {
public:
    explicit cFloatConvertError(const QString& text);
    const QString& text() const { return offending; }

private:
    QString offending;
};

// A typed decimal number: optional blanks around it, an optional sign, digits with at most one
// program decimal separator (decimalSeparator(), the only separator taken) and an optional
// exponent. Read as a double, so "2.1" x 10 stays above 21. Anything else throws
// cFloatConvertError.
double strToFloat(const QString& text);

// What the error box says for an exception a field's handler raised: the conversion's refusal in
// the current language, any other exception's own text.
QString exceptionMessage(const std::exception& error);

}  // namespace fulmora
