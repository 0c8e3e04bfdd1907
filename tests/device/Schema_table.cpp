#include "Schema_table.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/Test_folders.h"

namespace fulmora::test {

namespace {

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

// Data lines after the comments and the column-name line.
std::vector<std::vector<std::string>> readTable(const std::string& name, std::size_t columns)
{
    const std::string fileName = (fulmora::testing::sourceFolder() / "tests/peers" / name).string();
    std::ifstream in(fileName);
    if (!in) throw std::runtime_error("cannot open " + fileName);
    std::vector<std::vector<std::string>> lines;
    bool headerSeen = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (!headerSeen) {
            headerSeen = true;
            continue;
        }
        auto fields = splitTabs(line);
        if (fields.size() != columns) throw std::runtime_error(name + ": bad line: " + line);
        lines.push_back(std::move(fields));
    }
    return lines;
}

unsigned toUnsigned(const std::string& text) { return unsigned(std::stoul(text)); }

std::vector<std::pair<unsigned, unsigned>> parseRanges(const std::string& text)
{
    std::vector<std::pair<unsigned, unsigned>> ranges;
    if (text.empty() || text == "-") return ranges;
    std::istringstream in(text);
    std::string range;
    while (std::getline(in, range, ',')) {
        const auto dots = range.find("..");
        if (dots == std::string::npos) throw std::runtime_error("bad range " + range);
        ranges.emplace_back(toUnsigned(range.substr(0, dots)), toUnsigned(range.substr(dots + 2)));
    }
    return ranges;
}

bool inRanges(const sTableRow& row, unsigned version)
{
    if (row.ranges.empty()) return true;
    for (const auto& [from, to] : row.ranges)
        if (from <= version && version <= to) return true;
    return false;
}

}  // namespace

std::vector<sTableRow> readElementTable()
{
    std::vector<sTableRow> rows;
    for (const auto& f : readTable("controller_elements.tsv", 8)) {
        sTableRow row;
        row.path = f[0];
        row.isContainer = f[1] == "container";
        if (!row.isContainer && f[1] != "leaf") throw std::runtime_error("bad kind " + f[1]);
        row.type = f[2];
        row.dims = f[3];
        row.bytes = toUnsigned(f[4]);
        row.ranges = parseRanges(f[5]);
        row.address1220300 = f[6];
        row.offset1220300 = f[7];
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<sSizeRow> readImageSizes()
{
    std::vector<sSizeRow> rows;
    for (const auto& f : readTable("controller_image_sizes.tsv", 3))
        rows.push_back({toUnsigned(f[0]), toUnsigned(f[1]), toUnsigned(f[2])});
    return rows;
}

std::string parentPath(const std::string& path)
{
    const auto dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

std::string dottedPath(const std::vector<unsigned>& path)
{
    std::string text;
    for (unsigned position : path) text += (text.empty() ? "" : ".") + std::to_string(position);
    return text;
}

std::vector<sTableLayout> layoutAt(const std::vector<sTableRow>& rows, unsigned version)
{
    std::map<std::string, std::size_t> rowOf;
    for (std::size_t i = 0; i < rows.size(); ++i) rowOf[rows[i].path] = i;

    // Presence and size: each present leaf makes its ancestors present and adds to their size.
    std::vector<sTableLayout> layout(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].isContainer || !inRanges(rows[i], version)) continue;
        for (std::string path = rows[i].path; !path.empty(); path = parentPath(path)) {
            sTableLayout& entry = layout.at(rowOf.at(path));
            entry.present = true;
            entry.size += rows[i].bytes;
        }
    }

    // Offsets and positions: a container row comes before its children, so its offset is that of
    // its first present child.
    unsigned offset = 0;
    std::map<std::string, unsigned> presentChildren;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        sTableLayout& entry = layout[i];
        if (!entry.present) continue;
        const std::string parent = parentPath(rows[i].path);
        if (!parent.empty()) entry.path = layout.at(rowOf.at(parent)).path;
        entry.path.push_back(++presentChildren[parent]);
        entry.offset = offset;
        if (!rows[i].isContainer) offset += rows[i].bytes;
    }
    return layout;
}

}  // namespace fulmora::test
