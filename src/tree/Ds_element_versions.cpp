#include "tree/Ds_element_versions.h"

#include <algorithm>

namespace fulmora {

cElementVersions::cElementVersions(const cElementVersions& other) : cObject(), ranges(other.ranges) {}

cElementVersions::cElementVersions(const cElementVersion& range) : ranges{range} {}

cElementVersions::cElementVersions(unsigned from, unsigned to) : ranges{cElementVersion(from, to)} {}

cElementVersions& cElementVersions::operator=(const cElementVersions& other)
{
    ranges = other.ranges;
    return *this;
}

bool cElementVersions::contains(const unsigned& version) const
{
    return ranges.empty() ||
           std::any_of(ranges.begin(), ranges.end(), [&](const cElementVersion& r) { return r.contains(version); });
}

}  // namespace fulmora
