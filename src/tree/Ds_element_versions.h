#pragma once

#include <vector>

#include "runtime/Bs_object.h"
#include "tree/Ds_element_version.h"

namespace fulmora {

// The versions in which an element exists: a list of inclusive ranges, empty meaning every version.
// Converts implicitly from one range, or from a (from, to) pair, so a schema declares a leaf as
//     cVariable<unsigned char> cylCount{"cylCount", this, {0, kNoUpperVersion}};
class cElementVersions : public cObject {
public:
    cElementVersions() = default;
    cElementVersions(const cElementVersions& other);
    cElementVersions(const cElementVersion& range);
    cElementVersions(unsigned from, unsigned to);
    cElementVersions& operator=(const cElementVersions& other);

    void add(const cElementVersion& range) { ranges.push_back(range); }
    bool contains(const unsigned& version) const;
    bool isEmpty() const { return ranges.empty(); }
    const std::vector<cElementVersion>& list() const { return ranges; }

private:
    std::vector<cElementVersion> ranges;
};

}  // namespace fulmora
