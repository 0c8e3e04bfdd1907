#pragma once

#include <filesystem>

namespace fulmora {

// The folder of the running program file, where the settings file, the vendor library and the
// translation catalogues lie. Tests point it at a temporary folder.
std::filesystem::path programFolder();
// Replaces the answer of programFolder(); an empty path restores the executable's own folder.
void setProgramFolder(const std::filesystem::path& folder);

}  // namespace fulmora
