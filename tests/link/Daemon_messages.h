#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/Eventually.h"
#include "support/Recording_window.h"
#include "tree/Ds_element.h"

namespace fulmora::testing {

// What a device daemon posted to a recording window, as (code, value) pairs, and a wait for one of
// them with a deadline.
struct sPosted {
    int code;
    std::intptr_t value;
    bool operator==(const sPosted&) const = default;
};

inline void PrintTo(const sPosted& p, std::ostream* os) { *os << "(" << p.code << ", " << p.value << ")"; }

inline std::vector<sPosted> postedTo(cRecordingWindow& window)
{
    std::vector<sPosted> out;
    for (const auto& m : window.messages()) out.push_back({m.code, m.value});
    return out;
}

// Position of the first message from position `from` on with this code (and value, when given);
// -1 when none came within the time.
inline int waitForPosted(cRecordingWindow& window, int code, std::optional<std::intptr_t> value = {},
                         std::chrono::milliseconds timeout = std::chrono::seconds(10), std::size_t from = 0)
{
    int at = -1;
    eventually(
        [&] {
            const auto seen = postedTo(window);
            for (std::size_t i = from; i < seen.size(); ++i)
                if (seen[i].code == code && (!value || seen[i].value == *value)) {
                    at = int(i);
                    return true;
                }
            return false;
        },
        timeout);
    return at;
}

// The value of ddRead and ddWritten for an element: the address of its cElement object.
inline std::intptr_t elementValue(const cElement* element) { return reinterpret_cast<std::intptr_t>(element); }

}  // namespace fulmora::testing
