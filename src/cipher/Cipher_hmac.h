#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace fulmora {

// HMAC-SHA256 over libgcrypt: the integrity check of the settings files. The key never leaves the
// object and is never logged. Objects are independent; any thread.
class cHmacSha256 {
public:
    static constexpr std::size_t kTagSize = 32;
    using tTag = std::array<std::uint8_t, kTagSize>;

    // Throws std::invalid_argument for an empty key.
    explicit cHmacSha256(std::span<const std::uint8_t> key);

    tTag tag(std::span<const std::uint8_t> data) const;
    // Whether `expected` is the tag of `data`, compared in constant time so a forger learns
    // nothing from how long a refusal takes.
    bool verify(std::span<const std::uint8_t> data, std::span<const std::uint8_t, kTagSize> expected) const;

private:
    std::vector<std::uint8_t> key;
};

}  // namespace fulmora
