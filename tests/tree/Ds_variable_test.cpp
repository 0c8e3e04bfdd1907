// Leaves and the controller's byte order: what a scalar or an array puts into the memory image and
// takes back from it. Container walks are pinned in Ds_tree_test.cpp, chunk offsets in
// Dm_tree_map_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tree/Ds_array.h"
#include "tree/Ds_variable.h"

using namespace fulmora;

namespace {

using Bytes = std::vector<unsigned char>;

const bool kHost = isHostLittleEndian();
constexpr bool kBigEndianDevice = false;
constexpr bool kLittleEndianDevice = true;

template <typename Leaf>
Bytes stored(const Leaf& leaf)
{
    Bytes image(leaf.size());
    leaf.store(image.data());
    return image;
}

template <typename Leaf>
Bytes storedRaw(const Leaf& leaf)
{
    Bytes image(leaf.size());
    leaf.storeRaw(image.data());
    return image;
}

}  // namespace

TEST(LeafByteOrder, ScalarsGoToTheImageInTheControllersOrder)
{
    cVariable<unsigned short> u16("u16", nullptr);
    cVariable<short> s16("s16", nullptr);
    cVariable<unsigned int> u32("u32", nullptr);
    cVariable<signed char> s8("s8", nullptr);
    *u16.value() = 0x1234;
    *s16.value() = -2;
    *u32.value() = 0x1234;
    *s8.value() = -2;
    const struct {
        bool deviceLittleEndian;
        Bytes u16, s16, u32, s8;
    } cases[] = {
        {kBigEndianDevice, {0x12, 0x34}, {0xFF, 0xFE}, {0x00, 0x00, 0x12, 0x34}, {0xFE}},
        {kLittleEndianDevice, {0x34, 0x12}, {0xFE, 0xFF}, {0x34, 0x12, 0x00, 0x00}, {0xFE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deviceLittleEndian ? "little-endian controller" : "big-endian controller");
        for (cElement* leaf : std::initializer_list<cElement*>{&u16, &s16, &u32, &s8})
            leaf->setByteOrder(c.deviceLittleEndian, kHost);
        EXPECT_EQ(stored(u16), c.u16);
        EXPECT_EQ(stored(s16), c.s16);
        EXPECT_EQ(stored(u32), c.u32);
        EXPECT_EQ(stored(s8), c.s8);

        cVariable<unsigned int> back("u32", nullptr);
        back.setByteOrder(c.deviceLittleEndian, kHost);
        back.load(c.u32.data());
        EXPECT_EQ(*back.value(), 0x1234u);
    }
}

TEST(LeafByteOrder, EqualFlagsPassTheHostsOwnBytes)
{
    cVariable<unsigned int> u32("u32", nullptr);
    *u32.value() = 0x1234;
    Bytes own(4);
    std::memcpy(own.data(), u32.value(), 4);
    for (const bool both : {false, true}) {
        u32.setByteOrder(both, both);
        EXPECT_EQ(stored(u32), own);
    }
    u32.setByteOrder(!kHost, kHost);
    EXPECT_EQ(storedRaw(u32), own);
}

TEST(LeafByteOrder, ArraysReverseEachNumberAndKeepTheirOrder)
{
    cArray<unsigned short[2], unsigned short> pair("pair", nullptr);
    pair.items()[0] = 0x1234;
    pair.items()[1] = 0x5678;
    pair.setByteOrder(kBigEndianDevice, kHost);
    EXPECT_EQ(stored(pair), (Bytes{0x12, 0x34, 0x56, 0x78}));
    pair.setByteOrder(kLittleEndianDevice, kHost);
    EXPECT_EQ(stored(pair), (Bytes{0x34, 0x12, 0x78, 0x56}));

    cArray<unsigned int[3], unsigned int> triple("triple", nullptr);
    triple.setByteOrder(kBigEndianDevice, kHost);
    const Bytes image{0, 0, 0, 1, 0, 0, 1, 0, 0x01, 0x02, 0x03, 0x04};
    triple.load(image.data());
    EXPECT_EQ((*triple.value())[0], 1u);
    EXPECT_EQ((*triple.value())[1], 0x100u);
    EXPECT_EQ((*triple.value())[2], 0x01020304u);
}

TEST(LeafByteOrder, LongArrayConvertsEveryPairWhileRawCopiesPlainly)
{
    cArray<unsigned short[75], unsigned short> curve("curve", nullptr);
    for (unsigned k = 0; k < 75; ++k) curve.items()[k] = static_cast<unsigned short>(0x0100 * k + 0xA0 + k);
    curve.setByteOrder(!kHost, kHost);
    const Bytes image = stored(curve);
    ASSERT_EQ(image.size(), 150u);
    Bytes own(150);
    std::memcpy(own.data(), curve.value(), 150);
    for (unsigned k = 0; k < 75; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(image[2 * k], own[2 * k + 1]);
        EXPECT_EQ(image[2 * k + 1], own[2 * k]);
    }
    EXPECT_EQ(storedRaw(curve), own);

    cArray<unsigned short[75], unsigned short> back("curve", nullptr);
    back.setByteOrder(!kHost, kHost);
    back.load(image.data());
    EXPECT_EQ(storedRaw(back), own);
    back.loadRaw(image.data());
    EXPECT_EQ(storedRaw(back), image);
}

TEST(LeafByteOrder, TwoDimensionalArrayConvertsRowMajor)
{
    cArray<unsigned short[8][5], unsigned short> map("map", nullptr);
    static_assert(decltype(map)::kItemCount == 40);
    for (unsigned r = 0; r < 8; ++r)
        for (unsigned c = 0; c < 5; ++c) (*map.value())[r][c] = static_cast<unsigned short>(0x100 * r + c);
    map.setByteOrder(kBigEndianDevice, kHost);
    const Bytes image = stored(map);
    ASSERT_EQ(image.size(), 80u);
    for (unsigned k = 0; k < 40; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(image[2 * k], k / 5);      // high byte: the row
        EXPECT_EQ(image[2 * k + 1], k % 5);  // low byte: the column
        EXPECT_EQ(map.items()[k], 0x100 * (k / 5) + k % 5);
    }
}

TEST(LeafByteOrder, ByteArraysTravelUnchanged)
{
    cArray<unsigned char[20], unsigned char> text("vin", nullptr);
    Bytes plain(20);
    for (unsigned i = 0; i < 20; ++i) plain[i] = static_cast<unsigned char>('A' + i);
    for (const bool deviceLittleEndian : {false, true}) {
        text.setByteOrder(deviceLittleEndian, kHost);
        text.load(plain.data());
        EXPECT_EQ(stored(text), plain);
        EXPECT_EQ(text.items()[19], 'T');
    }
}

TEST(LeafByteOrder, DiffersIsFalseAfterStoreAndTrueAfterAnyByteChanges)
{
    cVariable<unsigned int> scalar("scalar", nullptr);
    cArray<short[41], short> array("array", nullptr);
    *scalar.value() = 0x01020304;
    for (unsigned k = 0; k < 41; ++k) array.items()[k] = static_cast<short>(k * 257 - 3000);
    for (const bool deviceLittleEndian : {false, true}) {
        SCOPED_TRACE(deviceLittleEndian);
        for (cElement* leaf : std::initializer_list<cElement*>{&scalar, &array}) {
            leaf->setByteOrder(deviceLittleEndian, kHost);
            Bytes image(leaf->size());
            leaf->store(image.data());
            EXPECT_FALSE(leaf->differs(image.data()));
            for (std::size_t i = 0; i < image.size(); ++i) {
                image[i] ^= 0x40;
                EXPECT_TRUE(leaf->differs(image.data())) << "image byte " << i;
                image[i] ^= 0x40;
            }
        }
        // A change of the value, not the image, shows too.
        Bytes image(4);
        scalar.store(image.data());
        *scalar.value() ^= 0x00010000;
        EXPECT_TRUE(scalar.differs(image.data()));
        *scalar.value() ^= 0x00010000;
    }
}

TEST(LeafByteOrder, AbsentLeafTakesNoRoom)
{
    cVariable<unsigned short> leaf("leaf", nullptr, {1100000, kNoUpperVersion});
    EXPECT_FALSE(leaf.setVersion(11000));
    EXPECT_EQ(leaf.size(), 0u);
    EXPECT_TRUE(leaf.setVersion(1220300));
    EXPECT_EQ(leaf.size(), 2u);
}
