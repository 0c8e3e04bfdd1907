#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fulmora {

// Blowfish over libgcrypt, as the settings files use it: a file is an 8-byte random IV followed by
// the text enciphered in CBC mode, padded to whole blocks the PKCS#7 way (a whole extra block when
// the text already fills its last one). The key is 4 to 56 bytes.
//
// The key never leaves the object and is never logged. Objects are independent; any thread.
class cBlowfish {
public:
    static constexpr std::size_t kBlockSize = 8;
    static constexpr std::size_t kMinKeySize = 4;
    static constexpr std::size_t kMaxKeySize = 56;

    // Throws std::invalid_argument for a key outside 4 to 56 bytes or one the library refuses.
    explicit cBlowfish(std::span<const std::uint8_t> key);

    // The engine on whole blocks: CBC from the given IV with no padding (with an IV of zeros, one
    // block is plain ECB). Throws std::invalid_argument when the data is not whole blocks.
    std::vector<std::uint8_t> encryptBlocks(std::span<const std::uint8_t, kBlockSize> iv,
                                            std::span<const std::uint8_t> blocks) const;
    std::vector<std::uint8_t> decryptBlocks(std::span<const std::uint8_t, kBlockSize> iv,
                                            std::span<const std::uint8_t> blocks) const;

    // The file form: a fresh random IV, then the padded text enciphered.
    std::vector<std::uint8_t> encipher(std::span<const std::uint8_t> text) const;
    // The text of a file form; nothing for fewer than two blocks, a length that is not whole
    // blocks, or padding that does not check out (which is what a wrong key mostly gives).
    std::optional<std::vector<std::uint8_t>> decipher(std::span<const std::uint8_t> file) const;

private:
    std::vector<std::uint8_t> runBlocks(std::span<const std::uint8_t> iv, std::span<const std::uint8_t> blocks,
                                        bool isEncrypting) const;

    std::vector<std::uint8_t> key;
};

}  // namespace fulmora
