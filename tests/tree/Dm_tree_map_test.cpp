// The memory image and its chunks: layout and position paths per version, the image in the
// controller's byte order, change marking, and refusals once presence changed after the build.
// Leaf conversions are pinned in Ds_variable_test.cpp.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/Bs_result.h"
#include "Tree_fixture.h"
#include "tree/Dm_tree_map.h"

using namespace fulmora;
using namespace fulmora::test;

namespace {

using Path = std::vector<unsigned>;

Path pathOf(const cTreeMapChunk* chunk)
{
    Path path;
    chunk->path(path);
    return path;
}

std::vector<std::string> writeRequested(cElement& root)
{
    std::vector<cElement*> leaves;
    root.collectLeaves(leaves);
    std::vector<std::string> names;
    for (const cElement* leaf : leaves)
        if (leaf->writeRequest() != 0) names.push_back(leaf->fullName());
    return names;
}

class TreeMapTest : public ::testing::Test {
protected:
    TreeMapTest() { fill(tree); }

    static void fill(cFixtureTree& t)
    {
        *t.a.a1.value() = 0xA1;
        *t.a.a2.value() = 0xA2A3;
        *t.a.n.n1.value() = 0x0102;
        *t.b.b1.value() = 0xB1;
        t.c.items()[0] = 0xC0C1;
        t.c.items()[1] = 0xC2C3;
    }

    void buildAt(unsigned version)
    {
        tree.setVersion(version);
        map.build();
        ASSERT_EQ(map.store(), kOk);
    }

    cFixtureTree tree{3, false};
    cTreeMap map{&tree};
};

}  // namespace

TEST_F(TreeMapTest, LayoutCountsOnlyPresentSiblings)
{
    const struct {
        unsigned version;
        const cElement* element;
        Path path;  // empty with offset -1: no chunk
        int offset;
    } cases[] = {
        {3, &tree, {}, 0},
        {3, &tree.a, {1}, 0},
        {3, &tree.a.a1, {1, 1}, 0},
        {3, &tree.a.a2, {}, -1},
        {3, &tree.a.n, {1, 2}, 1},
        {3, &tree.a.n.n1, {1, 2, 1}, 1},
        {3, &tree.b, {2}, 3},
        {3, &tree.b.b1, {2, 1}, 3},
        {3, &tree.c, {3}, 4},
        // At 5 a2 appears and moves n down; b disappears and moves c up.
        {5, &tree.a.a2, {1, 2}, 1},
        {5, &tree.a.n, {1, 3}, 3},
        {5, &tree.a.n.n1, {1, 3, 1}, 3},
        {5, &tree.b, {}, -1},
        {5, &tree.b.b1, {}, -1},
        {5, &tree.c, {2}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element->fullName() + " at " + std::to_string(c.version));
        buildAt(c.version);
        const cTreeMapChunk* chunk = map.findChunk(c.element);
        if (c.offset < 0) {
            EXPECT_EQ(chunk, nullptr);
            continue;
        }
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(pathOf(chunk), c.path);
        EXPECT_EQ(chunk->data() - map.image(), c.offset);
        EXPECT_EQ(chunk->length(), c.element->size());
    }
}

TEST_F(TreeMapTest, ChunkTreeMirrorsThePresentTree)
{
    buildAt(3);
    const cTreeMapChunk* root = map.rootChunk();
    EXPECT_EQ(root->index(), 1);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(root->children().size(), 3u);
    const cTreeMapChunk* b = map.findChunk(&tree.b);
    ASSERT_EQ(b->children().size(), 1u);  // one present child: one chunk, index 1
    EXPECT_EQ(b->children()[0]->index(), 1);
    EXPECT_EQ(b->children()[0]->parent(), b);
    EXPECT_TRUE(map.findChunk(&tree.c)->children().empty());
    EXPECT_EQ(map.imageSize(), 8u);
}

TEST_F(TreeMapTest, ImageHoldsPresentValuesInTheControllersOrder)
{
    buildAt(3);
    const std::vector<unsigned char> image(map.image(), map.image() + map.imageSize());
    EXPECT_EQ(image, (std::vector<unsigned char>{0xA1, 0x01, 0x02, 0xB1, 0xC0, 0xC1, 0xC2, 0xC3}));

    cFixtureTree fresh(3, false);
    cTreeMap other(&fresh);
    other.build();
    std::copy(image.begin(), image.end(), other.image());
    EXPECT_TRUE(other.differs());
    ASSERT_EQ(other.load(), kOk);
    EXPECT_FALSE(other.differs());
    EXPECT_EQ(*fresh.a.n.n1.value(), 0x0102);
    EXPECT_EQ(fresh.c.items()[1], 0xC2C3);
    EXPECT_EQ(*fresh.a.a2.value(), 0);  // absent: not in the image
}

TEST_F(TreeMapTest, MarkChangesRequestsExactlyTheChangedLeaves)
{
    buildAt(3);
    map.markChanges();
    EXPECT_TRUE(writeRequested(tree).empty());

    tree.c.items()[1] = 0x0001;
    map.markChanges();
    EXPECT_EQ(writeRequested(tree), (std::vector<std::string>{"c"}));
    EXPECT_EQ(tree.c.writeRequest(), 1);

    *tree.a.n.n1.value() = 0x0999;
    tree.a.n.n1.setWriteRequest(3);  // changed and already requested: keeps 3
    tree.b.b1.setWriteRequest(2);    // equal and requested: keeps 2
    map.markChanges();
    EXPECT_EQ(tree.a.n.n1.writeRequest(), 3);
    EXPECT_EQ(tree.b.b1.writeRequest(), 2);
    EXPECT_EQ(tree.a.a1.writeRequest(), 0);
}

TEST_F(TreeMapTest, ChunkStoreAndLoadMoveOneElement)
{
    buildAt(3);
    cTreeMapChunk* n = map.findChunk(&tree.a.n);
    *tree.a.n.n1.value() = 0xBEEF;
    EXPECT_FALSE(n->equals());
    ASSERT_EQ(n->store(), kOk);
    EXPECT_TRUE(n->equals());
    EXPECT_EQ(map.image()[1], 0xBE);
    EXPECT_EQ(map.image()[2], 0xEF);

    map.image()[3] = 0x5B;  // as if the controller sent b1
    ASSERT_EQ(map.findChunk(&tree.b.b1)->load(), kOk);
    EXPECT_EQ(*tree.b.b1.value(), 0x5B);
    EXPECT_FALSE(map.differs());
}

TEST_F(TreeMapTest, AReadKeepsTheLeavesAWindowChangedWhileItTravelled)
{
    buildAt(5);
    cTreeMapChunk* a = map.findChunk(&tree.a);
    const std::vector<unsigned char> before(a->data(), a->data() + a->length());
    // The controller's reply fills the image: every byte of the container is new.
    for (unsigned i = 0; i < a->length(); ++i) a->data()[i] ^= 0xFF;
    *tree.a.n.n1.value() = 0x0999;
    a->loadKeepingEdits(before.data());
    EXPECT_EQ(*tree.a.n.n1.value(), 0x0999) << "the edit stays for the next write pass";
    EXPECT_EQ(*tree.a.a1.value(), 0xA1 ^ 0xFF);
    EXPECT_EQ(*tree.a.a2.value(), 0xA2A3 ^ 0xFFFF);
    map.markChanges();
    EXPECT_EQ(writeRequested(tree), (std::vector<std::string>{tree.a.n.n1.fullName()}));
}

TEST(TreeMap, EmptyTreeGivesAnEmptyImage)
{
    cRoot bare;
    cRoot allAbsent;
    cVariable<unsigned short> late("late", &allAbsent, {10, 20});
    allAbsent.setVersion(5);
    for (cRoot* root : {&bare, &allAbsent}) {
        cTreeMap map(root);
        map.build();
        ASSERT_TRUE(map.isBuilt());
        EXPECT_EQ(map.imageSize(), 0u);
        EXPECT_TRUE(map.rootChunk()->children().empty());
        EXPECT_TRUE(pathOf(map.rootChunk()).empty());
        EXPECT_EQ(map.store(), kOk);
        map.markChanges();
        EXPECT_EQ(late.writeRequest(), 0);
        EXPECT_FALSE(map.differs());
    }
}

TEST(TreeMap, FindChunkAnswersNullForAnotherTreeAndBeforeTheBuild)
{
    cFixtureTree tree, stranger;
    cTreeMap map(&tree);
    EXPECT_EQ(map.findChunk(&tree.a), nullptr);
    EXPECT_EQ(map.load(), kErrArgument);
    EXPECT_EQ(map.store(), kErrArgument);
    EXPECT_FALSE(map.differs());
    map.markChanges();

    map.build();
    EXPECT_NE(map.findChunk(&tree.a.a1), nullptr);
    EXPECT_EQ(map.findChunk(&stranger.a.a1), nullptr);
    EXPECT_EQ(map.findChunk(nullptr), nullptr);

    cTreeMap rootless(nullptr);
    rootless.build();
    EXPECT_FALSE(rootless.isBuilt());
}

// A map is laid out for the presence it was built with. When the version changes and nobody
// rebuilds, a grown element would run past its place, or past the image: such transfers are refused
// and the image stays as it was.
TEST_F(TreeMapTest, ChangedPresenceAfterTheBuildIsRefused)
{
    buildAt(4);  // a = a1 + n (3 bytes), c (4 bytes)
    const std::vector<unsigned char> before(map.image(), map.image() + map.imageSize());
    tree.setVersion(5);  // a2 appears: a grows to 5 bytes, the root to 9
    *tree.a.a2.value() = 0x7777;

    cTreeMapChunk* a = map.findChunk(&tree.a);
    EXPECT_TRUE(a->isStale());
    EXPECT_EQ(a->length(), 3u);
    EXPECT_EQ(a->store(), kErrArgument);
    EXPECT_EQ(a->load(), kErrArgument);
    EXPECT_FALSE(a->equals());
    EXPECT_EQ(map.store(), kErrArgument);
    EXPECT_EQ(map.load(), kErrArgument);
    EXPECT_TRUE(map.differs());
    EXPECT_EQ(std::vector<unsigned char>(map.image(), map.image() + map.imageSize()), before);

    // Leaves that kept their size still have their place.
    cTreeMapChunk* c = map.findChunk(&tree.c);
    EXPECT_FALSE(c->isStale());
    EXPECT_EQ(c->store(), kOk);
    map.markChanges();
    EXPECT_TRUE(writeRequested(tree).empty());

    // A leaf that went absent is neither compared nor marked.
    tree.setVersion(0);  // c absent
    tree.c.items()[0] = 1;
    map.markChanges();
    EXPECT_EQ(tree.c.writeRequest(), 0);
    EXPECT_EQ(map.findChunk(&tree.c)->store(), kErrArgument);

    tree.setVersion(5);
    map.build();
    EXPECT_EQ(map.store(), kOk);
    EXPECT_EQ(map.imageSize(), 9u);
    EXPECT_EQ(map.image()[1], 0x77);
}
