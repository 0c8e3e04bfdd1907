// The Blowfish wrapper: the published known answers through the block engine, and the settings
// file's form around it (IV, padding, refusals). What the files hold is pinned by the settings-file
// tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cipher/Cipher_blowfish.h"
#include "cipher/Cipher_test_bytes.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

const tBytes kKey = hex("0123456789ABCDEFF0E1D2C3B4A59687");

TEST(CipherBlowfish, KnownAnswers)
{
    const std::uint8_t zeroIv[8] = {};
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const cBlowfish cipher(hex(c.key));
        EXPECT_EQ(cipher.encryptBlocks(zeroIv, hex(c.plain)), hex(c.cipher));
        EXPECT_EQ(cipher.decryptBlocks(zeroIv, hex(c.cipher)), hex(c.plain));
    }

    // CBC over four blocks: the text with its terminating NUL, zero-padded to 32 bytes.
    tBytes plain = bytesOf("7654321 Now is the time for ");
    plain.resize(32, 0);
    const tBytes iv = hex("FEDCBA9876543210");
    const tBytes expected = hex("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
    const cBlowfish cipher(kKey);
    EXPECT_EQ(cipher.encryptBlocks(std::span<const std::uint8_t, 8>(iv.data(), 8), plain), expected);
    EXPECT_EQ(cipher.decryptBlocks(std::span<const std::uint8_t, 8>(iv.data(), 8), expected), plain);
}

TEST(CipherBlowfish, FileFormRoundTripsEveryLengthAcrossTheBlockEdges)
{
    const cBlowfish cipher(kKey);
    for (std::size_t length = 0; length <= 17; ++length) {
        SCOPED_TRACE(length);
        tBytes text(length);
        for (std::size_t i = 0; i < length; ++i) text[i] = std::uint8_t('a' + i);
        const tBytes file = cipher.encipher(text);
        // IV, then the text padded up to the next whole block, a full block of padding included.
        EXPECT_EQ(file.size(), 8 + (length / 8 + 1) * 8);
        EXPECT_EQ(cipher.decipher(file), text);
    }
}

TEST(CipherBlowfish, TwoWritesOfOneTextDiffer)
{
    const cBlowfish cipher(kKey);
    const tBytes text = bytesOf("[controller]\r\nsoftwareVer=1220300\r\n");
    EXPECT_NE(cipher.encipher(text), cipher.encipher(text));
}

TEST(CipherBlowfish, MalformedFilesAreRefused)
{
    const cBlowfish cipher(kKey);
    const tBytes good = cipher.encipher(bytesOf("0123456789"));
    const std::uint8_t zeroIv[8] = {};
    // A file of one block after a zero IV whose deciphered text is `block`.
    auto fileWith = [&](const char* block) {
        tBytes file(zeroIv, zeroIv + 8);
        const tBytes body = cipher.encryptBlocks(zeroIv, hex(block));
        file.insert(file.end(), body.begin(), body.end());
        return file;
    };
    ASSERT_EQ(cipher.decipher(fileWith("4142434445030303")), bytesOf("ABCDE"));
    const struct {
        const char* what;
        tBytes file;
    } cases[] = {
        {"15 bytes", tBytes(good.begin(), good.begin() + 15)},
        {"17 bytes", [&] { tBytes f = good; f.push_back(0); return f; }()},
        {"the IV alone", tBytes(good.begin(), good.begin() + 8)},
        {"last byte 0", fileWith("4142434445464700")},
        {"last byte 9", fileWith("4142434445464709")},
        {"a changed padding byte", fileWith("4142434445030403")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(cipher.decipher(c.file).has_value());
    }
}

TEST(CipherBlowfish, WrongKeyGivesNoText)
{
    // A wrong key mostly breaks the padding; when the padding happens to check out the text is
    // noise, which the settings reader refuses as no settings text. Either way not the text.
    const tBytes text = bytesOf("[controller]\r\nsoftwareVer=1220300\r\n");
    const tBytes file = cBlowfish(kKey).encipher(text);
    const auto deciphered = cBlowfish(hex("00112233445566778899AABBCCDDEEFF")).decipher(file);
    EXPECT_NE(deciphered, std::optional<tBytes>(text));
}

TEST(CipherBlowfish, KeysOutsideFourToFiftySixBytesAreRefused)
{
    for (std::size_t length : {0u, 3u, 57u}) {
        SCOPED_TRACE(length);
        EXPECT_THROW(cBlowfish(tBytes(length, 0x5A)), std::invalid_argument);
    }
    for (std::size_t length : {4u, 56u}) {
        SCOPED_TRACE(length);
        const cBlowfish cipher(tBytes(length, 0x5A));
        EXPECT_EQ(cipher.decipher(cipher.encipher(bytesOf("x"))), bytesOf("x"));
    }
}

}  // namespace
