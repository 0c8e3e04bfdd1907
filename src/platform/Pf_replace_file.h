#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace fulmora {

// Writes a file the user keeps (settings, reports) so that a failure never leaves a half-written
// file or destroys the old one: the bytes go to a private temporary file beside the target, which
// is synced and then renamed over it. A new file gets mode 0644, an existing one keeps its mode.
// Answers no error on success, else why it failed (the temporary file is gone then).
std::error_code replaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace fulmora
