#include "support/Test_folders.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fulmora::testing {

namespace {

// The nearest folder above the executable that holds CMakeCache.txt: the build folder.
std::filesystem::path findBuildFolder()
{
    const auto start = executableFolder();
    for (auto folder = start; folder.has_relative_path(); folder = folder.parent_path())
        if (std::filesystem::exists(folder / "CMakeCache.txt")) return folder;
    throw std::runtime_error("no build folder (CMakeCache.txt) above " + start.string());
}

std::filesystem::path findSourceFolder()
{
    constexpr std::string_view key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    const auto cacheFile = findBuildFolder() / "CMakeCache.txt";
    std::ifstream cache(cacheFile);
    for (std::string line; std::getline(cache, line);)
        if (line.starts_with(key)) return line.substr(key.size());
    throw std::runtime_error(cacheFile.string() + " names no source folder");
}

// Neither changes while a test program runs: looked up once, not by every fixture.
const std::filesystem::path& buildFolder()
{
    static const std::filesystem::path folder = findBuildFolder();
    return folder;
}

}  // namespace

std::filesystem::path executableFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::filesystem::path sourceFolder()
{
    static const std::filesystem::path folder = findSourceFolder();
    return folder;
}

std::filesystem::path builtLocaleFolder()
{
    // The program is built into src/program with its catalogues beside it (src/gui/CMakeLists.txt).
    return buildFolder() / "src/program/locale";
}

}  // namespace fulmora::testing
