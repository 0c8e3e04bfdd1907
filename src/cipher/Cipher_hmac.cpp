#include "cipher/Cipher_hmac.h"

#include <stdexcept>

#include "cipher/Cipher_library.h"

namespace fulmora {

namespace {

// One libgcrypt MAC handle over the data, closed on every way out.
class cMacHandle {
public:
    cMacHandle(const std::vector<std::uint8_t>& key, std::span<const std::uint8_t> data)
    {
        if (gcry_mac_open(&handle, GCRY_MAC_HMAC_SHA256, 0, nullptr) != 0)
            throw std::runtime_error("HMAC-SHA256 is not available");
        if (gcry_mac_setkey(handle, key.data(), key.size()) != 0 || gcry_mac_write(handle, data.data(), data.size()) != 0) {
            gcry_mac_close(handle);
            throw std::runtime_error("HMAC-SHA256 failed");
        }
    }
    ~cMacHandle() { gcry_mac_close(handle); }
    cMacHandle(const cMacHandle&) = delete;
    cMacHandle& operator=(const cMacHandle&) = delete;

    gcry_mac_hd_t get() const { return handle; }

private:
    gcry_mac_hd_t handle = nullptr;
};

}  // namespace

cHmacSha256::cHmacSha256(std::span<const std::uint8_t> keyBytes) : key(keyBytes.begin(), keyBytes.end())
{
    if (key.empty()) throw std::invalid_argument("empty HMAC key");
    initialiseCipherLibrary();
}

cHmacSha256::tTag cHmacSha256::tag(std::span<const std::uint8_t> data) const
{
    const cMacHandle handle(key, data);
    tTag out{};
    std::size_t length = out.size();
    if (gcry_mac_read(handle.get(), out.data(), &length) != 0 || length != out.size())
        throw std::runtime_error("HMAC-SHA256 failed");
    return out;
}

bool cHmacSha256::verify(std::span<const std::uint8_t> data, std::span<const std::uint8_t, kTagSize> expected) const
{
    // The library compares in constant time; it would also take a shortened tag, which the fixed
    // extent of `expected` rules out.
    const cMacHandle handle(key, data);
    return gcry_mac_verify(handle.get(), expected.data(), expected.size()) == 0;
}

}  // namespace fulmora
