#pragma once

#include "runtime/Bs_object.h"

namespace fulmora {

// The upper bound of a range that is open towards newer firmware.
constexpr unsigned kNoUpperVersion = 0xFFFFFFFFu;

// One inclusive range of controller software versions. Versions compare as plain unsigned numbers,
// so every old five-digit version (10803 .. 11000) lies below every seven-digit one (1100000 and up).
class cElementVersion : public cObject {
public:
    cElementVersion(unsigned from = 0, unsigned to = kNoUpperVersion) : lower(from), upper(to) {}
    cElementVersion(const cElementVersion& other) : cObject(), lower(other.lower), upper(other.upper) {}
    cElementVersion& operator=(const cElementVersion& other)
    {
        lower = other.lower;
        upper = other.upper;
        return *this;
    }

    unsigned from() const { return lower; }
    unsigned to() const { return upper; }
    bool contains(unsigned version) const { return lower <= version && version <= upper; }

private:
    unsigned lower;
    unsigned upper;
};

}  // namespace fulmora
