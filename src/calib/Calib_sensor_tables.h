#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>

namespace fulmora {

// One injector curve: the 41-point table (kept, read by nobody) and the 201-point table the drive
// calibration fits against.
struct sSensorTable {
    std::array<float, 41> values41{};
    std::array<float, 201> values201{};
};

// The injector curves, one group per kind of gas injector, numbered 1 to 7 after the second digit of
// their file names. Every group has fuel variants 0 and 1; groups 3 and 4 also have four revision
// slots per fuel variant. Written only while the main window is made, on the user-interface
// thread; read afterwards on the same thread.
struct sSensorTableSet {
    static constexpr int kGroups = 7;
    static constexpr int kRevisions = 4;

    std::array<sSensorTable, 2> group1{};
    std::array<sSensorTable, 2> group2{};
    std::array<std::array<sSensorTable, kRevisions>, 2> group3{};  // [fuel variant][revision]
    std::array<std::array<sSensorTable, kRevisions>, 2> group4{};
    std::array<sSensorTable, 2> group5{};
    std::array<sSensorTable, 2> group6{};
    std::array<sSensorTable, 2> group7{};

    // group 1..7, fuelVariant 0..1, revision 0..3 (ignored outside groups 3 and 4); throws
    // std::out_of_range on anything else.
    sSensorTable& slot(int group, int fuelVariant, int revision = 0);
    const sSensorTable& slot(int group, int fuelVariant, int revision = 0) const;
};

// The curves compiled into the program, before any sensor table file is read.
sSensorTableSet builtInSensorTables();

// The program's curves: built in at start, replaced by the sensor table files (loadSensorTables).
extern sSensorTableSet gSensorTables;

// A real sensor table file is some kilobytes; a larger one is not read.
inline constexpr std::size_t kMaxSensorTableBytes = 1024 * 1024;

// The sensor table file's format error, or a file over kMaxSensorTableBytes. what() is the file name
// followed by ": ".
class cSensorTableError : public std::runtime_error {
public:
    explicit cSensorTableError(const std::string& fileName, bool isTooLarge = false)
        : std::runtime_error(fileName + ": "), name(fileName), tooLarge(isTooLarge)
    {
    }
    const std::string& fileName() const { return name; }
    bool isTooLarge() const { return tooLarge; }

private:
    std::string name;
    bool tooLarge;
};

// Reads one sensor table file's text: 41 numbers (each on its own line; white space and empty lines
// before a number are skipped, the rest of its line is ignored), then one line that is present and
// empty, then 201 numbers read the same way; whatever follows the 201st number's line is ignored.
// A number is a decimal float with "." and optional sign and exponent that ends at white space or at
// the end of its line; inf and nan are refused. Lines may be of any length; a CR before LF is not
// part of the line. False at the first violation, with `table` untouched.
bool parseSensorTable(std::istream& in, sSensorTable& table);

// Loads `fileName` (a bare name, looked up in `folder`) into `table`: a file that is missing, no
// regular file or cannot be opened leaves it untouched; a malformed one, or one over
// kMaxSensorTableBytes, leaves it untouched and throws cSensorTableError.
void loadSensorTable(const std::filesystem::path& folder, const std::string& fileName,
                     sSensorTable& table);

// The 26 loads made while the main window is created, in their fixed order, into fuel variant 0 of
// `tables`: "sensor11.dll" to "sensor17.dll", then "sensor21.dll" to "sensor27.dll", so a file of the
// second series overrides the first series' file of its group; the files of groups 3 and 4 are read
// into each of the four revisions. The first malformed file throws cSensorTableError and ends the
// series: earlier loads have taken effect, later ones are not made.
void loadSensorTables(sSensorTableSet& tables, const std::filesystem::path& workingFolder);

// Which curve the drive calibration takes for the controller's injector settings.
int sensorGroupForInjector(int injectorType);
// config.injector.rev, or 0 on firmware below 1101336 and for a revision of 4 or more.
int sensorRevisionForInjector(std::uint32_t softwareVer, int injectorRev);
// config.injector.fuelType when 0 or 1, else 1.
int sensorFuelVariant(int fuelType);
const sSensorTable& sensorTableForInjector(const sSensorTableSet& tables, int injectorType,
                                           int injectorRev, std::uint32_t softwareVer, int fuelType);

}  // namespace fulmora
