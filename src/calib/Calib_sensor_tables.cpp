#include "calib/Calib_sensor_tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>
#include <system_error>

#include "platform/Pf_read_file.h"

namespace fulmora {

sSensorTableSet gSensorTables = builtInSensorTables();

namespace {

constexpr std::uint32_t kFirstVersionWithInjectorRev = 1101336;

void fill(sSensorTable& table, float value)
{
    table.values41.fill(value);
    table.values201.fill(value);
}

// The curve of group 7: a measured start, then flat.
sSensorTable group7Curve()
{
    sSensorTable table;
    table.values41.fill(0.875f);
    const float start41[] = {1.57f, 1.27f, 1.01f};
    std::copy(std::begin(start41), std::end(start41), table.values41.begin());
    table.values201.fill(0.875f);
    const float start201[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f,  0.5f,   0.6f,   0.7f,   0.8f,   0.9f,  1.0f,
                              1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.519f, 1.365f, 1.233f, 1.119f, 1.02f, 0.935f};
    std::copy(std::begin(start201), std::end(start201), table.values201.begin());
    return table;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Lines of the file, each without its line end; a CR counts as part of the line end only before LF.
class cLineReader {
public:
    explicit cLineReader(std::istream& in) : in(in) {}

    bool next()
    {
        if (!std::getline(in, line)) return false;
        if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }

    std::string line;

private:
    std::istream& in;
};

// A token that is a whole number of the usual decimal notation, finite and in float range; "1,519"
// or "1.5abc" is no number, so a comma-decimal file is refused rather than read as 1.
bool parseNumber(std::string_view token, float& value)
{
    if (token.size() > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+') token.remove_prefix(1);
    const char* end = token.data() + token.size();
    const auto [stop, error] = std::from_chars(token.data(), end, value, std::chars_format::general);
    return error == std::errc() && stop == end && std::isfinite(value);
}

// Skips white space and empty lines, reads one number and drops the rest of its line.
bool readNumber(cLineReader& reader, float& value)
{
    for (;;) {
        if (!reader.next()) return false;
        const std::string_view line = reader.line;
        std::size_t begin = 0;
        while (begin < line.size() && isBlank(line[begin])) ++begin;
        if (begin == line.size()) continue;
        std::size_t end = begin;
        while (end < line.size() && !isBlank(line[end])) ++end;
        return parseNumber(line.substr(begin, end - begin), value);
    }
}

template <std::size_t N>
bool readNumbers(cLineReader& reader, std::array<float, N>& values)
{
    for (float& value : values) {
        if (!readNumber(reader, value)) return false;
    }
    return true;
}

}  // namespace

sSensorTable& sSensorTableSet::slot(int group, int fuelVariant, int revision)
{
    if (fuelVariant < 0 || fuelVariant > 1) throw std::out_of_range("sensor table fuel variant");
    const bool hasRevisions = group == 3 || group == 4;
    if (hasRevisions && (revision < 0 || revision >= kRevisions)) throw std::out_of_range("sensor table revision");
    switch (group) {
    case 1: return group1[fuelVariant];
    case 2: return group2[fuelVariant];
    case 3: return group3[fuelVariant][revision];
    case 4: return group4[fuelVariant][revision];
    case 5: return group5[fuelVariant];
    case 6: return group6[fuelVariant];
    case 7: return group7[fuelVariant];
    default: throw std::out_of_range("sensor table group");
    }
}

const sSensorTable& sSensorTableSet::slot(int group, int fuelVariant, int revision) const
{
    return const_cast<sSensorTableSet*>(this)->slot(group, fuelVariant, revision);
}

sSensorTableSet builtInSensorTables()
{
    sSensorTableSet tables;  // groups 1 and 2, and group 3's fuel variant 1, are all zero
    for (int revision = 0; revision < sSensorTableSet::kRevisions; ++revision) {
        fill(tables.group3[0][revision], -1.2f);
        fill(tables.group4[0][revision], -2.7f);
        fill(tables.group4[1][revision], -2.7f);
    }
    auto& lastRevision = tables.group3[0][3].values201;
    std::fill(lastRevision.end() - 4, lastRevision.end(), 0.0f);
    for (int variant = 0; variant < 2; ++variant) {
        fill(tables.group5[variant], -0.5f);
        fill(tables.group6[variant], -2.2f);
        tables.group7[variant] = group7Curve();
    }
    return tables;
}

bool parseSensorTable(std::istream& in, sSensorTable& table)
{
    cLineReader reader(in);
    sSensorTable parsed;
    if (!readNumbers(reader, parsed.values41)) return false;
    // The two blocks are parted by one line that must be there and hold nothing, not even a blank.
    if (!reader.next() || !reader.line.empty()) return false;
    if (!readNumbers(reader, parsed.values201)) return false;
    table = parsed;
    return true;
}

void loadSensorTable(const std::filesystem::path& folder, const std::string& fileName, sSensorTable& table)
{
    const sFileBytes file = readWholeFile(folder / fileName, kMaxSensorTableBytes);
    if (file.refusal == eFileRefusal::kTooLarge) throw cSensorTableError(fileName, true);
    if (file.refusal != eFileRefusal::kNone) return;
    std::istringstream in(file.bytes);
    if (!parseSensorTable(in, table)) throw cSensorTableError(fileName);
}

void loadSensorTables(sSensorTableSet& tables, const std::filesystem::path& workingFolder)
{
    for (const char series : {'1', '2'}) {
        for (int group = 1; group <= sSensorTableSet::kGroups; ++group) {
            const std::string fileName = std::string("sensor") + series + char('0' + group) + ".dll";
            const int revisions = group == 3 || group == 4 ? sSensorTableSet::kRevisions : 1;
            for (int revision = 0; revision < revisions; ++revision) {
                loadSensorTable(workingFolder, fileName, tables.slot(group, 0, revision));
            }
        }
    }
}

int sensorGroupForInjector(int injectorType)
{
    switch (injectorType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 4;
    case 4:
    case 8: return 5;
    case 5:
    case 9: return 6;
    case 6: return 7;
    default: return 2;
    }
}

int sensorRevisionForInjector(std::uint32_t softwareVer, int injectorRev)
{
    if (softwareVer < kFirstVersionWithInjectorRev || injectorRev < 0 || injectorRev >= sSensorTableSet::kRevisions) {
        return 0;
    }
    return injectorRev;
}

int sensorFuelVariant(int fuelType) { return fuelType == 0 ? 0 : 1; }

const sSensorTable& sensorTableForInjector(const sSensorTableSet& tables, int injectorType, int injectorRev,
                                           std::uint32_t softwareVer, int fuelType)
{
    return tables.slot(sensorGroupForInjector(injectorType), sensorFuelVariant(fuelType),
                       sensorRevisionForInjector(softwareVer, injectorRev));
}

}  // namespace fulmora
