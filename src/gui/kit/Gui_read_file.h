#pragma once

#include <cstddef>

#include <QString>

#include "platform/Pf_read_file.h"

namespace fulmora {

// The windows' side of reading a file whole (platform/Pf_read_file.h): the translated message of a
// refusal, naming the file `path` without its folder; `limit` is the reader's, for a file that is
// too large. Empty for kNone. The texts carry their own line breaks for the message box.
QString fileRefusalText(const QString& path, eFileRefusal refusal, std::size_t limit);

}  // namespace fulmora
