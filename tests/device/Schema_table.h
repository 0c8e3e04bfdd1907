#pragma once

// The controller's element table and image-size table as the peers transcribed them
// (tests/peers/controller_elements.tsv, controller_image_sizes.tsv), and the layout those tables give
// for a firmware version by the layout rules alone, without the C++ tree: a leaf is present when the
// version lies in one of its ranges, a container when a leaf below it is; the image is the present
// leaves in table order; a position counts present siblings only.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fulmora::test {

struct sTableRow {
    std::string path;
    bool isContainer = false;
    std::string type;  // uint8 .. uint32, or the container's class
    std::string dims;  // "-", "N" or "NxM"
    unsigned bytes = 0;
    std::vector<std::pair<unsigned, unsigned>> ranges;  // empty: every version
    std::string address1220300;                         // "2.5.13", "-" when absent
    std::string offset1220300;                          // "592", "-" when absent
};

struct sSizeRow {
    unsigned fromVersion = 0;
    unsigned imageBytes = 0;
    unsigned presentLeaves = 0;
};

struct sTableLayout {
    bool present = false;
    unsigned size = 0;
    unsigned offset = 0;
    std::vector<unsigned> path;
};

// Both throw std::runtime_error on a missing file or a malformed line.
std::vector<sTableRow> readElementTable();
std::vector<sSizeRow> readImageSizes();

// One entry per row, in row order.
std::vector<sTableLayout> layoutAt(const std::vector<sTableRow>& rows, unsigned version);

std::string parentPath(const std::string& path);
std::string dottedPath(const std::vector<unsigned>& path);

}  // namespace fulmora::test
