#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "obd/Obd_amx_module.h"
#include "support/Temp_folder.h"
#include "support/Test_folders.h"

namespace fulmora::testing {

// A program folder holding a build of the stand-in adapter library as the vendor library file, with
// the adapter's script in a language folder and the library's record of the calls it received.
class cAmxProgramFolder {
public:
    // The stand-in's build to use, which the build puts beside the test executable: "full",
    // "noreset" (without the reset entry point) or "nonote" (without its version note); nullptr
    // leaves the library out.
    explicit cAmxProgramFolder(const char* variant = "full")
    {
        if (variant)
            std::filesystem::copy_file(executableFolder() / ("libamx530_standin_" + std::string(variant) + ".so"),
                                       folder / cObdModule::kLibraryFileName,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    const std::filesystem::path& path() const { return folder.path(); }
    cTempFolder& temp() { return folder; }

    // Makes obd/<language>/ and writes the adapter's script there (read at the library's Init).
    void script(const std::string& text, const std::string& language = "en")
    {
        std::filesystem::create_directories(folder / ("obd/" + language));
        folder.write("obd/" + language + "/adapter.txt", text);
    }

    std::vector<std::string> calls(const std::string& language = "en") const
    {
        std::istringstream in(folder.read("obd/" + language + "/calls.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    bool called(const std::string& line, const std::string& language = "en") const
    {
        const auto all = calls(language);
        return std::find(all.begin(), all.end(), line) != all.end();
    }

    void clearCalls(const std::string& language = "en") { folder.write("obd/" + language + "/calls.log", ""); }

private:
    cTempFolder folder;
};

}  // namespace fulmora::testing
