#pragma once

// Byte strings for the cipher tests, written as hexadecimal digits or as text.

#include <cstdint>
#include <string>
#include <vector>

namespace fulmora::testing {

using tBytes = std::vector<std::uint8_t>;

inline tBytes hex(const std::string& text)
{
    tBytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(std::uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline tBytes bytesOf(const std::string& text) { return tBytes(text.begin(), text.end()); }

}  // namespace fulmora::testing
