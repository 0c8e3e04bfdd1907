// The controller schema against the element table that the peers transcribed by hand: every element's
// name, kind, type, dimensions, size and version range, and for many firmware versions its presence,
// size, image offset and position path as the memory image lays them out; the image-size table; and
// worked addresses and offsets. The generic layout machinery is pinned in tests/tree.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "Schema_table.h"
#include "runtime/Bs_result.h"
#include "device/Dev_kl790s_ds.h"
#include "tree/Dm_tree_map.h"

using namespace fulmora;
using namespace fulmora::test;

namespace {

// Every element below the root, absent ones too, in tree order.
void collectAll(const cElement& element, std::vector<const cElement*>& out)
{
    const auto* container = dynamic_cast<const cContainer*>(&element);
    if (!container) return;
    for (const cElement* child : container->children()) {
        out.push_back(child);
        collectAll(*child, out);
    }
}

std::vector<const cElement*> allElements(const cDevKL790s& tree)
{
    std::vector<const cElement*> out;
    collectAll(tree, out);
    return out;
}

template <typename T>
std::string typeName()
{
    if constexpr (std::is_same_v<T, unsigned char>) return "uint8";
    if constexpr (std::is_same_v<T, signed char>) return "int8";
    if constexpr (std::is_same_v<T, unsigned short>) return "uint16";
    if constexpr (std::is_same_v<T, short>) return "int16";
    if constexpr (std::is_same_v<T, unsigned int>) return "uint32";
    return "?";
}

struct sLeafShape {
    std::string type;
    std::string dims;
};

// A scalar cVariable<A>, or an array that is a cArray converting item by item.
template <typename A>
bool matchShape(const cElement& leaf, sLeafShape& shape)
{
    using T = std::remove_all_extents_t<A>;
    if (!dynamic_cast<const cVariable<A>*>(&leaf)) return false;
    shape.type = typeName<T>();
    if constexpr (std::rank_v<A> == 0) {
        shape.dims = "-";
    } else {
        if (!dynamic_cast<const cArray<A, T>*>(&leaf)) shape.type = "array that is no cArray";
        shape.dims = std::to_string(std::extent_v<A, 0>);
        if constexpr (std::rank_v<A> == 2) shape.dims += "x" + std::to_string(std::extent_v<A, 1>);
    }
    return true;
}

template <typename... A>
sLeafShape shapeAmong(const cElement& leaf)
{
    sLeafShape shape{"unknown leaf type", "?"};
    (matchShape<A>(leaf, shape) || ...);
    return shape;
}

// The value types the controller's memory holds: five scalars and the array shapes of the schema.
sLeafShape leafShape(const cElement& leaf)
{
    using u8 = unsigned char;
    using u16 = unsigned short;
    return shapeAmong<u8, signed char, u16, short, unsigned, u8[4], u8[5], u8[8], u8[10], u8[15], u8[17], u8[20],
                      u8[22], u8[50], u8[99], u8[200], u8[15][6], u8[100][3], signed char[8], short[41], u16[4],
                      u16[8], u16[10], u16[75], u16[8][5], u16[15][6], u16[14][11], unsigned[3]>(leaf);
}

std::string className(const cElement& element)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(element).name(), nullptr, nullptr, &status), std::free);
    std::string text = status == 0 ? name.get() : typeid(element).name();
    const std::string prefix = "fulmora::";
    return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
}

std::string rangesText(const std::vector<std::pair<unsigned, unsigned>>& ranges)
{
    std::string text;
    for (const auto& [from, to] : ranges)
        text += (text.empty() ? "" : ",") + std::to_string(from) + ".." + std::to_string(to);
    return text;
}

// The C++ ranges in the table's notation: one range over every version is written as none.
std::string rangesText(const cElementVersions& versions)
{
    std::vector<std::pair<unsigned, unsigned>> ranges;
    for (const cElementVersion& range : versions.list()) ranges.emplace_back(range.from(), range.to());
    if (ranges.size() == 1 && ranges[0] == std::pair<unsigned, unsigned>{0, kNoUpperVersion}) ranges.clear();
    return rangesText(ranges);
}

std::vector<unsigned> pathOf(const cTreeMapChunk& chunk)
{
    std::vector<unsigned> path;
    chunk.path(path);
    return path;
}

unsigned presentLeafCount(cDevKL790s& tree)
{
    std::vector<cElement*> leaves;
    tree.collectLeaves(leaves);
    return unsigned(leaves.size());
}

const cElement* findByName(const cDevKL790s& tree, const std::string& fullName)
{
    for (const cElement* element : allElements(tree))
        if (element->fullName() == fullName) return element;
    return nullptr;
}

class SchemaTest : public ::testing::Test {
protected:
    // Lays the tree out for a version; the map then holds every present element's chunk.
    void buildAt(unsigned version)
    {
        tree.setVersion(version);
        map.build();
    }

    unsigned offsetOf(const cElement& element) const
    {
        const cTreeMapChunk* chunk = map.findChunk(&element);
        return chunk ? unsigned(chunk->data() - map.image()) : ~0u;
    }

    std::string addressOf(const cElement& element) const
    {
        const cTreeMapChunk* chunk = map.findChunk(&element);
        return chunk ? dottedPath(pathOf(*chunk)) : "absent";
    }

    const std::vector<sTableRow> rows = readElementTable();
    cDevKL790s tree;
    cTreeMap map{&tree};
};

TEST_F(SchemaTest, DeclaresEveryElementOfTheTableInTreeOrder)
{
    const auto elements = allElements(tree);
    ASSERT_EQ(rows.size(), 241u);
    ASSERT_EQ(elements.size(), rows.size());

    std::set<std::string> containerClasses;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const sTableRow& row = rows[i];
        const cElement& element = *elements[i];
        SCOPED_TRACE(row.path);
        ASSERT_EQ(element.fullName(), row.path);
        const bool isContainer = dynamic_cast<const cContainer*>(&element) != nullptr;
        ASSERT_EQ(isContainer, row.isContainer);
        if (isContainer) {
            EXPECT_EQ(className(element), row.type);
            EXPECT_TRUE(element.versions().isEmpty());
            containerClasses.insert(className(element));
            continue;
        }
        const sLeafShape shape = leafShape(element);
        EXPECT_EQ(shape.type, row.type);
        EXPECT_EQ(shape.dims, row.dims);
        EXPECT_EQ(element.size(), row.bytes);  // a fresh tree has every leaf present
        ASSERT_EQ(element.versions().list().size(), 1u);
        EXPECT_EQ(rangesText(element.versions()), rangesText(row.ranges));
    }
    EXPECT_EQ(containerClasses.size(), 23u);
    EXPECT_EQ(className(tree), "cDevKL790s");
}

TEST_F(SchemaTest, FreshTreeHasEveryLeafPresent)
{
    map.build();
    EXPECT_EQ(presentLeafCount(tree), 218u);
    EXPECT_EQ(tree.size(), 5091u);
    EXPECT_EQ(map.imageSize(), 5091u);
}

// The reference columns of the table: address and offset at firmware 1220300, and each container's
// bytes there.
TEST_F(SchemaTest, MatchesTheTableAddressesAndOffsetsAt1220300)
{
    buildAt(1220300);
    const auto elements = allElements(tree);
    ASSERT_EQ(elements.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const sTableRow& row = rows[i];
        const cElement& element = *elements[i];
        SCOPED_TRACE(row.path);
        if (row.address1220300 == "-") {
            EXPECT_FALSE(element.isPresent());
            EXPECT_EQ(row.offset1220300, "-");
            continue;
        }
        ASSERT_TRUE(element.isPresent());
        std::vector<unsigned> address = pathOf(*map.findChunk(&element));
        address.resize(3, 0);
        EXPECT_EQ(dottedPath(address), row.address1220300);
        EXPECT_EQ(std::to_string(offsetOf(element)), row.offset1220300);
        EXPECT_EQ(element.size(), row.bytes);
    }
}

// Every version at which some element appears or disappears, and the one before it.
std::set<unsigned> boundaryVersions(const std::vector<sTableRow>& rows)
{
    std::set<unsigned> versions{0, 1, 1099999, 1200000, 1500700, kNoUpperVersion};
    for (const sTableRow& row : rows)
        for (const auto& [from, to] : row.ranges) {
            versions.insert(from);
            if (from > 0) versions.insert(from - 1);
            versions.insert(to);
            if (to < kNoUpperVersion) versions.insert(to + 1);
        }
    return versions;
}

TEST_F(SchemaTest, LaysOutEveryElementAsTheTableGivesAtEveryBoundaryVersion)
{
    for (unsigned version : boundaryVersions(rows)) {
        SCOPED_TRACE("version " + std::to_string(version));
        buildAt(version);
        const auto expected = layoutAt(rows, version);
        const auto elements = allElements(tree);
        ASSERT_EQ(elements.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].path);
            const cElement& element = *elements[i];
            ASSERT_EQ(element.isPresent(), expected[i].present);
            EXPECT_EQ(element.size(), expected[i].size);
            if (!expected[i].present) {
                EXPECT_EQ(map.findChunk(&element), nullptr);
                continue;
            }
            EXPECT_EQ(offsetOf(element), expected[i].offset);
            EXPECT_EQ(addressOf(element), dottedPath(expected[i].path));
        }
    }
}

// Each row holds from its version up to the next row's version.
TEST_F(SchemaTest, ImageSizeAndPresentLeavesFollowTheSizeTable)
{
    const auto sizes = readImageSizes();
    ASSERT_EQ(sizes.size(), 24u);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const unsigned last = i + 1 < sizes.size() ? sizes[i + 1].fromVersion - 1 : kNoUpperVersion;
        for (unsigned version : {sizes[i].fromVersion, last}) {
            SCOPED_TRACE("version " + std::to_string(version));
            buildAt(version);
            EXPECT_EQ(map.imageSize(), sizes[i].imageBytes);
            EXPECT_EQ(presentLeafCount(tree), sizes[i].presentLeaves);
        }
    }
}

// Worked addresses and offsets, stated independently of the table: the fixed protocol addresses, the
// old and new generations of calib, and the elements whose positions move with the firmware.
TEST_F(SchemaTest, PlacesElementsAtTheirWorkedAddresses)
{
    struct sCase {
        const char* element;
        unsigned version;
        const char* address;  // the position path, "absent" when not present
        unsigned offset;      // 0: not checked
    };
    const sCase cases[] = {
        {"calib.autoCalib.k", 1220300, "2.5.13", 592},
        {"calib.autoCalib.k", 10803, "2.4.13", 254},
        {"calib.autoCalib.k", 10900, "2.4.13", 254},
        {"calib.autoCalib.k", 11001, "2.3.13", 70},
        {"calib.autoCalib.k", 1099999, "2.3.13", 70},
        {"calib.autoCalib.k", 1100000, "2.5.13", 488},
        {"controller.softwareVer", 0, "5.3", 485},
        {"controller.softwareVer", 10900, "5.3", 485},
        {"controller.softwareVer", 11001, "5.3", 101},
        {"controller.softwareVer", 1100000, "5.3", 572},
        {"controller.softwareVer", 1220300, "5.3", 702},
        {"controller.sciBaudrate", 1101332, "5.19", 834},
        {"controller.sciBaudrate", 1101336, "5.22", 860},
        {"controller.sciBaudrate", 1101339, "5.23", 863},
        {"diagn2.events.events10", 1101346, "11.9.13", 4228},
        {"config.injector.injCharacteristic", 1100043, "1.8.11", 44},
        {"config.injector.injCharacteristic", 1220300, "1.8.12", 49},
        {"calib.coeffs", 0, "2.2", 55},
        {"controller.passwd", 0, "5.9", 521},
        {"drivePetrol", 0, "8", 693},
        {"driveRpm", 0, "10", 993},
        // The engine's positions shift with pipeDiam, pipeLen and sensorEmulation, absent on the
        // five-digit firmware.
        {"config.engine.dummy", 10803, "1.1.6", 6},
        {"config.engine.pdMax", 10900, "1.1.6", 6},
        {"config.engine.pgNom", 10900, "1.1.7", 8},
        {"config.engine.pipeLen", 1101400, "1.1.6", 6},
        {"config.engine.injType", 1101400, "1.1.7", 7},
        {"config.engine.sensorEmulation", 1101401, "1.1.6", 6},
        {"config.engine.injType", 1101401, "1.1.7", 7},
        {"config.injector.impedance", 11000, "1.8.9", 36},
        {"config.injector.impedance", 11001, "absent", 0},
        {"config.gasLevelSensor.fuelTank", 1210008, "absent", 0},
        {"config.gasLevelSensor.fuelTank", 1210009, "1.5.9", 30},
        {"calib.changeOver.overlappingTime", 10900, "2.1.13", 0},
        {"calib.changeOver.petToGasDelay", 10900, "2.1.10", 0},
        {"calib.changeOver.petToGasDelay", 1100043, "2.1.11", 0},
        {"calib.changeOver.overlappingPhaseTime", 1100100, "2.1.16", 0},
        {"calib.advanced", 1101341, "2.6", 0},
        {"display.statusOld", 10900, "3.16", 0},
        {"display.statusOld", 1100000, "3.17", 0},
        {"display.ezPhase", 11000, "3.17", 0},
        {"display.ezPhase", 1100000, "3.18", 0},
        {"display.ezPhase", 1101336, "3.21", 0},
        {"display.ezPhase", 1101337, "3.22", 0},
        {"diagn.obsEvents", 11000, "4.1", 0},
        {"diagn.events", 1100000, "4.1", 0},
        {"controller.dummy", 1101331, "5.19", 0},
        {"controller.descString", 1101338, "5.21", 0},
        {"diagn2.injStack", 10901, "11.1", 0},
        {"diagn2.dummy", 10901, "11.3", 0},
        {"diagn2.injStack", 1100035, "11.3", 0},
        {"simul.rpm", 1100035, "6.2", 0},
        {"simul.rpm", 1100036, "6.3", 0},
        {"simul.rpm", 1100049, "6.5", 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " at " + std::to_string(c.version));
        buildAt(c.version);
        const cElement* element = findByName(tree, c.element);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(addressOf(*element), c.address);
        if (c.offset != 0) {
            EXPECT_EQ(offsetOf(*element), c.offset);
        }
    }
}

TEST_F(SchemaTest, ContainerSizesFollowTheFirmware)
{
    struct sCase {
        const cElement* element;
        unsigned version;
        unsigned bytes;
    };
    const sCase cases[] = {
        {&tree.calib, 11000, 223},           {&tree.calib, 1100000, 444},
        {&tree.calib.changeOver, 10900, 18}, {&tree.calib.changeOver, 1100000, 19},
        {&tree.calib.autoCalib, 10900, 23},  {&tree.calib.autoCalib, 1100000, 25},
        {&tree.display, 10900, 21},          {&tree.display, 11000, 21},
        {&tree.display, 1100000, 22},        {&tree.display, 1101336, 25},
        {&tree.display, 1101337, 27},        {&tree.display, 1220300, 29},
        {&tree.diagn2, 10900, 0},            {&tree.diagn2, 10901, 86},
        {&tree.diagn2, 1100034, 86},         {&tree.diagn2, 1100035, 118},
        {&tree.diagn2, 1100901, 114},        {&tree.diagn2, 1101000, 118},
        {&tree.diagn2, 1101346, 3122},       {&tree.diagn2.events, 1101346, 3004},
        {&tree.simul, 11000, 18},            {&tree.simul, 1100000, 14},
        {&tree.simul, 1100036, 21},          {&tree.simul, 1100049, 23},
        {&tree.debug, 1101299, 24},          {&tree.debug, 1101300, 54},
        {&tree.debug, 1101336, 55},          {&tree.algorithm, 1100000, 34},
        {&tree.algorithm, 1101337, 50},      {&tree.raw, 1101400, 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.element->fullName() + " at " + std::to_string(c.version));
        tree.setVersion(c.version);
        EXPECT_EQ(c.element->size(), c.bytes);
        EXPECT_EQ(c.element->isPresent(), c.bytes != 0);
    }
}

// Numbers travel in the controller's byte order, byte fields as they are.
TEST_F(SchemaTest, ImageHoldsValuesInTheControllerByteOrder)
{
    tree.setVersion(1220300);
    tree.setByteOrder(false, isHostLittleEndian());
    *tree.calib.autoCalib.k.value() = 1234;
    *tree.controller.softwareVer.value() = 1220300;
    tree.controller.passwd.items()[0] = 'P';
    tree.controller.passwd.items()[1] = 'W';
    map.build();
    ASSERT_EQ(map.store(), kOk);

    const unsigned char* image = map.image();
    EXPECT_EQ(image[592], 0x04);
    EXPECT_EQ(image[593], 0xD2);
    EXPECT_EQ(std::vector<unsigned char>(image + 702, image + 706),
              (std::vector<unsigned char>{0x00, 0x12, 0x9E, 0xCC}));
    EXPECT_EQ(image[738], 'P');
    EXPECT_EQ(image[739], 'W');
}

// Windows work on a snapshot: a local tree of the same class filled under the lock.
TEST_F(SchemaTest, SnapshotCopiesPresenceAndValues)
{
    tree.setVersion(10900);
    *tree.calib.autoCalib.k.value() = 1024;
    tree.calib.coeffs.items()[89] = 777;
    tree.diagn2.events.events10.items()[299] = 9;

    cDevKL790s snapshot;
    snapshot.copyFrom(tree);
    EXPECT_EQ(*snapshot.calib.autoCalib.k.value(), 1024);
    EXPECT_EQ(snapshot.calib.coeffs.items()[89], 777);
    EXPECT_EQ(snapshot.diagn2.events.events10.items()[299], 9);
    EXPECT_FALSE(snapshot.calib.userMap.isPresent());
    EXPECT_EQ(snapshot.size(), 1143u);
}

}  // namespace
