#include "platform/Pf_program_folder.h"

#include <mutex>
#include <system_error>

namespace fulmora {

namespace {
std::mutex overrideMutex;
std::filesystem::path overrideFolder;
}  // namespace

std::filesystem::path programFolder()
{
    {
        std::lock_guard lock(overrideMutex);
        if (!overrideFolder.empty()) return overrideFolder;
    }
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path(error) : executable.parent_path();
}

void setProgramFolder(const std::filesystem::path& folder)
{
    std::lock_guard lock(overrideMutex);
    overrideFolder = folder;
}

}  // namespace fulmora
