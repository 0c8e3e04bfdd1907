// The capability object: identification decoding, the flags by firmware, type and hardware, the
// swapped rail query, independence from the controller connected before, the rail offsets and the
// injector correction curve to the last stored digit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "device/Dev_fulmora.h"

using namespace fulmora;

namespace {

// Flags as a string, one character per flag: inputs 0-6 | OBD 0-2 | rails 0-10 (own indexes) | plus.
std::string flagsOf(const cFulmora& caps)
{
    std::string text;
    for (int i = 0; i < cFulmora::kInputCount; ++i) text += caps.hasInput(char(i)) ? '1' : '0';
    text += '|';
    for (int i = 0; i < cFulmora::kObdFeatureCount; ++i) text += caps.hasObdFeature((unsigned char)i) ? '1' : '0';
    text += '|';
    // The rail query answers rail 6 at index 4 and rail 4 at index 6: ask as the configuration screen
    // does to read each rail type's own flag.
    for (int rail = 0; rail < cFulmora::kRailTypeCount; ++rail) {
        const int index = rail == 4 ? 6 : rail == 6 ? 4 : rail;
        text += caps.hasRailType(char(index)) ? '1' : '0';
    }
    text += '|';
    text += caps.isPlus() ? '1' : '0';
    return text;
}

const char* const kInitialFlags = "1111111|100|01111110111|0";

TEST(FulmoraTest, StartsWithTheInitialFlagSet)
{
    const cFulmora caps;
    EXPECT_EQ(flagsOf(caps), kInitialFlags);
    EXPECT_EQ(caps.channelCount(), 0u);
    EXPECT_EQ(caps.type(), 0u);
    EXPECT_EQ(caps.softwareVersion(), 0u);
}

TEST(FulmoraTest, UpdateDecodesTheIdentificationByte)
{
    struct sCase {
        unsigned version;
        unsigned char id;
        unsigned channels;
        unsigned type;
        int typeCode;
    };
    const sCase cases[] = {
        {1210000, 0xFF, 4, 0, 6},  // 15 reads as 4 channels and type 0
        {1210000, 0x48, 8, 4, 4},
        {1210000, 0x70, 0, 7, 7},  // a zero nibble gives no channels
        {1099999, 0x48, 8, 4, 5},
        {1100000, 0x48, 8, 4, 6},
        {1199999, 0x74, 4, 7, 6},
        {1200000, 0x04, 4, 0, 6},
        {10900, 0x34, 4, 3, 5},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " id " + std::to_string(c.id));
        cFulmora caps;
        caps.update(c.version, c.id, 0, 4);
        EXPECT_EQ(caps.softwareVersion(), c.version);
        EXPECT_EQ(caps.channelCount(), c.channels);
        EXPECT_EQ(caps.type(), c.type);
        EXPECT_EQ(caps.typeCode(), c.typeCode);
    }
}

// One case per column of the capability table, with the conditions E (emulation bit 3 clear),
// H (hardware >= 4) and G (hardware != 6) both ways where they matter.
TEST(FulmoraTest, UpdateSetsTheFlagsByFirmwareTypeAndHardware)
{
    struct sCase {
        unsigned version;
        unsigned char id;
        unsigned char emulation;
        unsigned hardware;
        const char* flags;
    };
    const sCase cases[] = {
        {1100000, 0x04, 0x08, 3, "1111111|100|11111000000|0"},
        {1199999, 0x34, 0x00, 6, "1111111|100|11111000000|0"},
        {1200000, 0x04, 0x00, 3, "1111111|111|11111001000|0"},
        {1200000, 0x04, 0x08, 3, "1101111|111|11111001000|0"},
        {1210000, 0x34, 0x00, 4, "0111100|010|00100000000|0"},
        {1210000, 0x48, 0x00, 3, "0110101|010|11100000000|0"},
        {1210000, 0x48, 0x00, 4, "0110101|111|11110000000|1"},
        {1210000, 0x48, 0xF7, 4, "0110101|111|11110000000|1"},
        {1210000, 0x48, 0x08, 4, "0100101|111|11110000000|1"},
        {1500599, 0x74, 0x00, 6, "0110111|111|11111101000|0"},
        {1500650, 0x74, 0x00, 6, "0110111|111|01101001100|0"},
        {1500650, 0x74, 0x00, 5, "0110111|111|01111111110|0"},
        {1500700, 0x74, 0x00, 6, "0110111|111|01101001100|0"},
        {1500700, 0x74, 0x00, 5, "0110111|111|01111111111|0"},
        {1210000, 0x84, 0x00, 3, "0111111|111|11111111000|0"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " id " + std::to_string(c.id) + " hw " +
                     std::to_string(c.hardware) + " emulation " + std::to_string(c.emulation));
        cFulmora caps;
        caps.update(c.version, c.id, c.emulation, c.hardware);
        EXPECT_EQ(flagsOf(caps), c.flags);
    }
}

TEST(FulmoraTest, TypesOutsideTheTableKeepTheInitialFlags)
{
    for (unsigned char type : {1, 2, 5, 6, 9, 10, 11, 12, 13, 14}) {
        SCOPED_TRACE("type " + std::to_string(type));
        cFulmora caps;
        caps.update(1200000, (unsigned char)(type << 4 | 4), 0x08, 3);
        EXPECT_EQ(flagsOf(caps), kInitialFlags);
        EXPECT_EQ(caps.typeCode(), int(type));
        EXPECT_FALSE(caps.isPlus());
    }
}

// A fitter moving from one car to the next must see the second controller's features only.
TEST(FulmoraTest, UpdateDependsOnlyOnItsInputs)
{
    struct sStep {
        unsigned version;
        unsigned char id;
        unsigned char emulation;
        unsigned hardware;
    };
    const sStep before[] = {{1210000, 0x04, 0, 4}, {1210000, 0x48, 0, 4}, {1500700, 0x74, 0, 5}};
    const sStep after[] = {{1100000, 0x04, 0, 3}, {1210000, 0x54, 0, 3}, {1210000, 0x34, 0x08, 6}};
    for (const sStep& first : before)
        for (const sStep& second : after) {
            cFulmora fresh;
            fresh.update(second.version, second.id, second.emulation, second.hardware);
            cFulmora reused;
            reused.update(first.version, first.id, first.emulation, first.hardware);
            reused.update(second.version, second.id, second.emulation, second.hardware);
            SCOPED_TRACE(std::to_string(first.version) + " then " + std::to_string(second.version));
            EXPECT_EQ(flagsOf(reused), flagsOf(fresh));
            EXPECT_FALSE(reused.hasObdFeature(2));
        }
}

TEST(FulmoraTest, RailQuerySwapsFourAndSixAndRefusesOutOfRangeIndexes)
{
    cFulmora caps;
    caps.update(1500599, 0x74, 0, 6);  // rail 4 offered, rail 6 not
    EXPECT_FALSE(caps.hasRailType(4));
    EXPECT_TRUE(caps.hasRailType(6));
    caps.update(1210000, 0x84, 0, 3);  // type 8: everything up to rail 7
    for (char index : {char(-1), char(11), char(127)}) EXPECT_FALSE(caps.hasRailType(index));
    for (char index : {char(-1), char(7), char(-128)}) EXPECT_FALSE(caps.hasInput(index));
    for (unsigned char index : {3, 255}) EXPECT_FALSE(caps.hasObdFeature(index));
}

TEST(FulmoraTest, RailOffsetsAndThresholds)
{
    struct sCase {
        unsigned rail;
        int nozzle;
        float offset;
        float threshold;
    };
    const sCase cases[] = {
        {2, 16, -1.6f, 4.5f}, {3, 0, -2.7f, 3.5f},  {0, 21, -2.0f, 2.0f}, {11, 16, 0.0f, 0.0f},
        {10, 18, -0.3f, 2.0f}, {7, 20, -0.9f, 3.0f}, {7, 15, -0.5f, 3.0f}, {8, 16, -1.0f, 4.0f},
        {6, 21, -2.0f, 2.5f},  {3, 18, -3.1f, 3.5f}, {1, 0, -0.3f, 2.0f},  {9, 20, -2.0f, 3.0f},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE("rail " + std::to_string(c.rail) + " nozzle " + std::to_string(c.nozzle));
        EXPECT_EQ(cFulmora::railOffset(c.rail, c.nozzle), c.offset);
        EXPECT_EQ(cFulmora::railThreshold(c.rail), c.threshold);
    }
}

// The configuration screen stores each point x1000 truncated toward zero; these are the integers a
// controller receives, and they depend on every single-precision rounding of the curve.
std::vector<int> storedCurve(unsigned rail, int nozzle, bool useGivenOffset = false, float givenOffset = 0.0f)
{
    std::array<float, cFulmora::kCurvePoints> points{};
    cFulmora::computeInjCharacteristic(points.data(), rail, nozzle, useGivenOffset, givenOffset);
    std::vector<int> stored;
    for (float point : points) stored.push_back(int(point * 1000));
    return stored;
}

std::vector<int> repeated(std::vector<int> head, std::initializer_list<std::pair<int, int>> runs)
{
    for (const auto& [value, count] : runs) head.insert(head.end(), count, value);
    return head;
}

TEST(FulmoraTest, CorrectionCurveMatchesTheStoredReferenceValues)
{
    EXPECT_EQ(storedCurve(2, 16),
              repeated({0, 0, 0, -156, -313, -470, -627, -784, -941, -1098, -1254, -1411, -1568},
                       {{-1599, 7}, {-1600, 21}}));
    EXPECT_EQ(storedCurve(0, 0), repeated({0, 0, 0, -115, -230}, {{-299, 4}, {-300, 24}, {-299, 8}}));
    EXPECT_EQ(storedCurve(11, 16), std::vector<int>(cFulmora::kCurvePoints, 0));
}

TEST(FulmoraTest, CorrectionCurveFollowsTheKnee)
{
    std::array<float, cFulmora::kCurvePoints> points{};
    cFulmora::computeInjCharacteristic(points.data(), 2, 16, false, 0.0f);
    EXPECT_NEAR(points[3], -0.1569f, 5e-5f);
    EXPECT_NEAR(points[4], -0.3137f, 5e-5f);
    EXPECT_NEAR(points[12], -1.5686f, 5e-5f);
    for (int i = 13; i < cFulmora::kCurvePoints; ++i) EXPECT_NEAR(points[i], -1.6f, 1e-5f) << i;

    // A given offset of c - 1 leaves no slope (h = 0): every point is that offset.
    const float threshold = cFulmora::railThreshold(3);
    cFulmora::computeInjCharacteristic(points.data(), 3, 0, true, threshold - 1.0f);
    for (int i = 0; i < cFulmora::kCurvePoints; ++i) EXPECT_NEAR(points[i], threshold - 1.0f, 1e-5f) << i;

    cFulmora::computeInjCharacteristic(nullptr, 2, 16, false, 0.0f);  // ignored, no crash
}

}  // namespace
