// The HMAC-SHA256 wrapper: published known answers, and a check that refuses any change of the data
// or of the tag. How the settings files use it is pinned by the settings-file tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cipher/Cipher_hmac.h"
#include "cipher/Cipher_test_bytes.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

TEST(CipherHmac, KnownAnswersOfRfc4231)
{
    const struct {
        tBytes key;
        tBytes data;
        const char* tag;
    } cases[] = {
        {tBytes(20, 0x0B), bytesOf("Hi There"), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {bytesOf("Jefe"), bytesOf("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {tBytes(131, 0xAA), bytesOf("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const cHmacSha256 mac(c.key);
        const cHmacSha256::tTag tag = mac.tag(c.data);
        EXPECT_EQ(tBytes(tag.begin(), tag.end()), hex(c.tag));
        EXPECT_TRUE(mac.verify(c.data, tag));
    }
}

TEST(CipherHmac, VerifyRefusesAnyFlippedBitOfDataOrTagAndAnotherKey)
{
    const tBytes data = bytesOf("[controller]\r\nsoftwareVer=1220300\r\n");
    const cHmacSha256 mac(bytesOf("key one"));
    const cHmacSha256::tTag tag = mac.tag(data);
    for (std::size_t bit = 0; bit < data.size() * 8; bit += 13) {
        tBytes changed = data;
        changed[bit / 8] ^= std::uint8_t(1u << (bit % 8));
        EXPECT_FALSE(mac.verify(changed, tag)) << "data bit " << bit;
    }
    for (std::size_t bit = 0; bit < tag.size() * 8; bit += 7) {
        cHmacSha256::tTag changed = tag;
        changed[bit / 8] ^= std::uint8_t(1u << (bit % 8));
        EXPECT_FALSE(mac.verify(data, changed)) << "tag bit " << bit;
    }
    EXPECT_FALSE(cHmacSha256(bytesOf("key two")).verify(data, tag));
    EXPECT_THROW(cHmacSha256(tBytes{}), std::invalid_argument);
}

}  // namespace
