#pragma once

#include <cstdint>
#include <exception>

#include <QString>

#include "platform/Pf_str_to_int.h"

namespace fulmora {

// The windows' side of the shared integer conversion (platform/Pf_str_to_int.h): the same rules
// on a field's text, and the translated message of a refusal.
std::int32_t strToInt(const QString& text);

// What the error box says for an exception a field's handler raised: the conversion's refusal in
// the current language, any other exception's own text.
QString exceptionMessage(const std::exception& error);

}  // namespace fulmora
