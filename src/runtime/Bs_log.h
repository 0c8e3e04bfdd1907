#pragma once

#include <fstream>
#include <string>

namespace fulmora {

// The program's internal log. Start-up names its file, and the object composes its start line, but
// nothing opens or writes the file: no log text ever reaches the disk from here.
class cLog {
public:
    static cLog& instance();

    void setFileName(const std::string& name) { fileName = name; }
    const std::string& getFileName() const { return fileName; }
    const std::string& header() const { return headerText; }

private:
    cLog();

    std::string fileName;
    std::ofstream stream;  // stays closed
    std::string headerText;
};

}  // namespace fulmora
