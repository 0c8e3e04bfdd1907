#include "cipher/Cipher_blowfish.h"

#include <algorithm>
#include <stdexcept>

#include "cipher/Cipher_library.h"

namespace fulmora {

namespace {

// One libgcrypt handle for one call, closed on every way out.
class cHandle {
public:
    cHandle(const std::vector<std::uint8_t>& key, std::span<const std::uint8_t> iv)
    {
        if (gcry_cipher_open(&handle, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CBC, 0) != 0)
            throw std::runtime_error("the Blowfish cipher is not available");
        if (gcry_cipher_setkey(handle, key.data(), key.size()) != 0 || gcry_cipher_setiv(handle, iv.data(), iv.size()) != 0) {
            gcry_cipher_close(handle);
            throw std::invalid_argument("the cipher key is refused");
        }
    }
    ~cHandle() { gcry_cipher_close(handle); }
    cHandle(const cHandle&) = delete;
    cHandle& operator=(const cHandle&) = delete;

    gcry_cipher_hd_t get() const { return handle; }

private:
    gcry_cipher_hd_t handle = nullptr;
};

}  // namespace

cBlowfish::cBlowfish(std::span<const std::uint8_t> keyBytes) : key(keyBytes.begin(), keyBytes.end())
{
    if (key.size() < kMinKeySize || key.size() > kMaxKeySize) throw std::invalid_argument("cipher key length");
    initialiseCipherLibrary();
    const std::uint8_t zeros[kBlockSize] = {};
    cHandle check(key, zeros);  // refuses a key the library does not take, now rather than at first use
}

std::vector<std::uint8_t> cBlowfish::encryptBlocks(std::span<const std::uint8_t, kBlockSize> iv,
                                                   std::span<const std::uint8_t> blocks) const
{
    return runBlocks(iv, blocks, true);
}

std::vector<std::uint8_t> cBlowfish::decryptBlocks(std::span<const std::uint8_t, kBlockSize> iv,
                                                   std::span<const std::uint8_t> blocks) const
{
    return runBlocks(iv, blocks, false);
}

std::vector<std::uint8_t> cBlowfish::runBlocks(std::span<const std::uint8_t> iv, std::span<const std::uint8_t> blocks,
                                               bool isEncrypting) const
{
    if (blocks.size() % kBlockSize != 0) throw std::invalid_argument("cipher data is not whole blocks");
    std::vector<std::uint8_t> out(blocks.size());
    if (out.empty()) return out;
    const cHandle handle(key, iv);
    const gcry_error_t error = isEncrypting
                                   ? gcry_cipher_encrypt(handle.get(), out.data(), out.size(), blocks.data(), blocks.size())
                                   : gcry_cipher_decrypt(handle.get(), out.data(), out.size(), blocks.data(), blocks.size());
    if (error != 0) throw std::runtime_error("Blowfish failed on whole blocks");
    return out;
}

std::vector<std::uint8_t> cBlowfish::encipher(std::span<const std::uint8_t> text) const
{
    std::vector<std::uint8_t> padded(text.begin(), text.end());
    const auto padding = static_cast<std::uint8_t>(kBlockSize - text.size() % kBlockSize);
    padded.insert(padded.end(), padding, padding);
    std::uint8_t iv[kBlockSize];
    gcry_create_nonce(iv, sizeof iv);
    std::vector<std::uint8_t> file(iv, iv + kBlockSize);
    const std::vector<std::uint8_t> body = encryptBlocks(iv, padded);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::optional<std::vector<std::uint8_t>> cBlowfish::decipher(std::span<const std::uint8_t> file) const
{
    if (file.size() < 2 * kBlockSize || file.size() % kBlockSize != 0) return std::nullopt;
    std::vector<std::uint8_t> text = decryptBlocks(file.first<kBlockSize>(), file.subspan(kBlockSize));
    const std::uint8_t padding = text.back();
    if (padding < 1 || padding > kBlockSize) return std::nullopt;
    if (!std::all_of(text.end() - padding, text.end(), [padding](std::uint8_t b) { return b == padding; }))
        return std::nullopt;
    text.resize(text.size() - padding);
    return text;
}

}  // namespace fulmora
