// The element tree: names, version ranges, presence, the common request and the collecting walks,
// copying, and the root's lock and change event. Leaf byte orders are pinned in Ds_variable_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <thread>
#include <utility>

#include "runtime/Bs_result.h"
#include "tree/Ds_tree_lock.h"
#include "Tree_fixture.h"

using namespace fulmora;
using namespace fulmora::test;

namespace {

std::vector<std::string> namesOf(const std::vector<cElement*>& elements)
{
    std::vector<std::string> names;
    for (const cElement* e : elements) names.push_back(e->fullName());
    return names;
}

// Three leaves whose first one exists only up to version 3, as a container whose first child
// disappears on newer controllers.
class cTrio : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> x{"x", this, {0, 3}};
    cVariable<unsigned char> y{"y", this};
    cVariable<unsigned char> z{"z", this};
};

// Tries the tree's lock from another thread without waiting.
int lockElsewhere(cFixtureTree& tree)
{
    int result = 1;
    std::thread([&] {
        result = tree.mutex()->lock(0);
        if (result == kOk) tree.unlock();
    }).join();
    return result;
}

}  // namespace

TEST(ElementTree, FullNamesAreDottedPathsBelowANamelessRoot)
{
    cFixtureTree tree;
    EXPECT_EQ(tree.fullName(), "");
    EXPECT_EQ(tree.a.fullName(), "a");
    EXPECT_EQ(tree.a.a1.fullName(), "a.a1");
    EXPECT_EQ(tree.a.n.n1.fullName(), "a.n.n1");
    EXPECT_EQ(tree.a.n.n1.name(), "n1");
    EXPECT_EQ(tree.a.n.n1.parent(), &tree.a.n);
}

TEST(ElementTree, VersionRangesAreInclusiveAndUnsigned)
{
    cElementVersions twoRanges(0, 3);
    twoRanges.add(cElementVersion(7, 9));
    const struct {
        cElementVersions versions;
        unsigned version;
        bool contained;
    } cases[] = {
        {cElementVersions(0, kNoUpperVersion), 0, true},
        {cElementVersions(0, kNoUpperVersion), kNoUpperVersion, true},
        {cElementVersions(1100000, kNoUpperVersion), 11000, false},
        {cElementVersions(1100000, kNoUpperVersion), 1100000, true},
        {cElementVersions(), 0, true},
        {cElementVersions(), kNoUpperVersion, true},
        {cElementVersions(10901, 1100034), 10900, false},
        {cElementVersions(10901, 1100034), 1100034, true},
        {cElementVersions(10901, 1100034), 1100035, false},
        {twoRanges, 5, false},
        {twoRanges, 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(c.versions.contains(c.version), c.contained);
    }
}

TEST(ElementTree, PresenceAndSizeFollowTheVersion)
{
    cFixtureTree tree;
    const struct {
        unsigned version;
        bool a2, b, c;
        unsigned sizeA, sizeRoot;
    } cases[] = {
        {0, false, true, false, 3, 4},
        {3, false, true, true, 3, 8},
        {4, false, false, true, 3, 7},
        {5, true, false, true, 5, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(tree.setVersion(c.version), true);
        EXPECT_EQ(tree.a.a2.setVersion(c.version), c.a2);
        EXPECT_EQ(tree.a.a2.isPresent(), c.a2);
        EXPECT_EQ(tree.a.a2.size(), c.a2 ? 2u : 0u);
        EXPECT_EQ(tree.b.isPresent(), c.b);
        EXPECT_EQ(tree.b.size(), c.b ? 1u : 0u);
        EXPECT_EQ(tree.c.isPresent(), c.c);
        EXPECT_EQ(tree.a.size(), c.sizeA);
        EXPECT_EQ(tree.size(), c.sizeRoot);
    }
}

TEST(ElementTree, ContainerWithoutPresentChildIsSkippedByEveryWalk)
{
    cFixtureTree tree(4);  // b1 absent, so b is
    *tree.b.b1.value() = 0x77;
    std::vector<cElement*> children, leaves;
    tree.collectChildren(children);
    tree.collectLeaves(leaves);
    EXPECT_EQ(namesOf(children), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(namesOf(leaves), (std::vector<std::string>{"a.a1", "a.n.n1", "c"}));

    std::vector<unsigned char> image(tree.size() + 1, 0xEE);  // one guard byte past the end
    tree.store(image.data());
    EXPECT_EQ(image.back(), 0xEE);
    EXPECT_EQ(std::count(image.begin(), image.end(), 0x77), 0);
    EXPECT_FALSE(tree.b.differs(image.data()));
    EXPECT_FALSE(tree.differs(image.data()));
}

TEST(ElementTree, ContainerWithoutChildrenIsAbsentAndRequestsNothing)
{
    cContainer lone("lone", nullptr);
    EXPECT_FALSE(lone.isPresent());
    EXPECT_EQ(lone.size(), 0u);
    EXPECT_EQ(lone.writeRequest(), 0);
    EXPECT_EQ(lone.readRequest(), 0);
}

TEST(ElementTree, CommonRequestTakesTheFirstChildEvenWhenAbsent)
{
    const struct {
        const char* what;
        unsigned version;  // x is absent above 3
        int x, y, z;
        int common;
        std::vector<std::string> collected;
    } cases[] = {
        {"all present, all 2", 0, 2, 2, 2, 2, {"t"}},
        {"present children 2 and 5", 0, 2, 2, 5, 0, {"t.x", "t.y", "t.z"}},
        {"present children 1 and 0", 0, 1, 1, 0, 0, {"t.x", "t.y"}},
        {"absent first 0, present 1", 4, 0, 1, 1, 0, {"t.y", "t.z"}},
        {"absent first 1, present 1", 4, 1, 1, 1, 1, {"t"}},
        {"absent first 3, present 1", 4, 3, 1, 1, 0, {"t.y", "t.z"}},
        {"nothing requested", 0, 0, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cRoot root;
        cTrio t("t", &root);
        root.setVersion(c.version);
        t.x.setWriteRequest(c.x);  // a leaf keeps a request whether present or not
        t.y.setWriteRequest(c.y);
        t.z.setWriteRequest(c.z);
        t.x.setReadRequest(c.x);
        t.y.setReadRequest(c.y);
        t.z.setReadRequest(c.z);
        EXPECT_EQ(t.writeRequest(), c.common);
        EXPECT_EQ(t.readRequest(), c.common);

        std::vector<cElement*> writes{&root};  // the walks append, never clear
        t.collectWriteRequested(writes);
        writes.erase(writes.begin());
        EXPECT_EQ(namesOf(writes), c.collected);
        std::vector<const cElement*> reads;
        std::as_const(t).collectReadRequested(reads);
        EXPECT_EQ(reads.size(), c.collected.size());
    }
}

TEST(ElementTree, ContainerRequestReachesOnlyPresentChildren)
{
    cFixtureTree tree(5);  // b1 absent
    tree.b.b1.setWriteRequest(7);
    tree.setWriteRequest(3);
    tree.setReadRequest(2);
    EXPECT_EQ(tree.a.a1.writeRequest(), 3);
    EXPECT_EQ(tree.a.n.n1.readRequest(), 2);
    EXPECT_EQ(tree.c.writeRequest(), 3);
    EXPECT_EQ(tree.b.b1.writeRequest(), 7);
    EXPECT_EQ(tree.b.b1.readRequest(), 0);

    // Clearing through the container does not reach the absent leaf either, and no walk sees it.
    tree.setWriteRequest(0);
    EXPECT_EQ(tree.b.b1.writeRequest(), 7);
    std::vector<cElement*> writes;
    tree.collectWriteRequested(writes);
    EXPECT_TRUE(writes.empty());
}

TEST(ElementTree, ClearAllRequestsReachesAbsentLeavesToo)
{
    cFixtureTree tree(3);
    tree.b.b1.setWriteRequest(7);
    tree.setReadRequest(2);
    tree.setVersion(5);  // a later controller without b1
    tree.c.setWriteRequest(4);
    clearAllRequests(tree);
    tree.setVersion(3);  // b1 back: no stale request comes with it
    std::vector<cElement*> writes, reads;
    tree.collectWriteRequested(writes);
    tree.collectReadRequested(reads);
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(reads.empty());
}

TEST(ElementTree, CollectingWalksGoDepthFirstInDeclarationOrder)
{
    cFixtureTree tree(5);
    tree.a.a2.setWriteRequest(1);
    tree.a.n.n1.setWriteRequest(1);
    tree.c.setWriteRequest(4);
    std::vector<cElement*> leaves, writes;
    tree.collectLeaves(leaves);
    tree.collectWriteRequested(writes);
    EXPECT_EQ(namesOf(leaves), (std::vector<std::string>{"a.a1", "a.a2", "a.n.n1", "c"}));
    // n's only child carries 1, so n travels as one piece.
    EXPECT_EQ(namesOf(writes), (std::vector<std::string>{"a.a2", "a.n", "c"}));
}

TEST(ElementTree, CopyFromMakesAFullSnapshotButKeepsByteOrder)
{
    cFixtureTree shared(5, false);
    *shared.a.a1.value() = 0x11;
    *shared.a.a2.value() = 0x2222;
    *shared.b.b1.value() = 0x33;  // absent at 5, copied all the same
    shared.c.items()[1] = 0x4444;
    shared.a.n.n1.setReadRequest(2);
    shared.b.b1.setWriteRequest(6);

    cFixtureTree snapshot(0, true);
    snapshot.copyFrom(shared);
    EXPECT_EQ(*snapshot.a.a1.value(), 0x11);
    EXPECT_EQ(*snapshot.a.a2.value(), 0x2222);
    EXPECT_EQ(*snapshot.b.b1.value(), 0x33);
    EXPECT_EQ(snapshot.c.items()[1], 0x4444);
    EXPECT_EQ(snapshot.a.n.n1.readRequest(), 2);
    EXPECT_EQ(snapshot.b.b1.writeRequest(), 6);
    EXPECT_TRUE(snapshot.a.a2.isPresent());
    EXPECT_FALSE(snapshot.b.isPresent());
    EXPECT_EQ(snapshot.size(), shared.size());
    EXPECT_TRUE(snapshot.a.a1.deviceLittleEndianFlag());
    EXPECT_EQ(snapshot.a.a1.hostLittleEndianFlag(), isHostLittleEndian());
}

TEST(ElementTree, CopyFromAnotherShapeChangesNothing)
{
    cFixtureTree target(3);
    *target.a.a1.value() = 0x5A;
    target.a.a1.setWriteRequest(2);

    cRoot otherRoot;  // a root of another class
    cVariable<unsigned char> a1("a1", &otherRoot);
    target.copyFrom(otherRoot);

    cPartA sameClassOtherShape("a", nullptr);  // same class, different shape underneath
    cVariable<unsigned char> extra("extra", &sameClassOtherShape.n);
    target.a.copyFrom(sameClassOtherShape);

    cVariable<unsigned short> wider("a1", nullptr);
    *wider.value() = 0xFFFF;
    target.a.a1.copyFrom(wider);
    target.a.a1.copyFrom(target.a);

    EXPECT_EQ(*target.a.a1.value(), 0x5A);
    EXPECT_EQ(target.a.a1.writeRequest(), 2);
    EXPECT_TRUE(target.b.isPresent());
}

TEST(ElementTree, ArrayAndVariableOfOneTypeCopyIntoEachOther)
{
    cArray<unsigned short[2], unsigned short> array("c", nullptr);
    cVariable<unsigned short[2]> plain("c", nullptr);
    array.items()[0] = 0x1234;
    plain.copyFrom(array);
    EXPECT_EQ((*plain.value())[0], 0x1234);
}

TEST(ElementTree, ValuesStartAtZero)
{
    cFixtureTree tree;
    EXPECT_EQ(*tree.a.a1.value(), 0);
    EXPECT_EQ(*tree.a.n.n1.value(), 0);
    EXPECT_EQ(tree.c.items()[0] | tree.c.items()[1], 0);
}

TEST(ElementTree, ElementDestroyedBeforeItsContainerLeavesIt)
{
    cRoot root;
    cVariable<unsigned char> kept("kept", &root);
    {
        cVariable<unsigned short> brief("brief", &root);
        EXPECT_EQ(root.size(), 3u);
    }
    EXPECT_EQ(root.children().size(), 1u);
    EXPECT_EQ(root.size(), 1u);
}

TEST(ElementTree, HostByteOrderMatchesTheMachine)
{
    EXPECT_EQ(isHostLittleEndian(), std::endian::native == std::endian::little);
}

TEST(TreeRoot, LockIsRecursiveAndUnlockAndSignalReleasesBeforeSignalling)
{
    cFixtureTree tree;
    ASSERT_EQ(tree.lock(), kOk);
    ASSERT_EQ(tree.lock(), kOk);
    tree.unlock();
    EXPECT_EQ(lockElsewhere(tree), kErrTimeout);

    EXPECT_NE(tree.unlockAndSignal(), 0);
    EXPECT_EQ(lockElsewhere(tree), kOk);
    EXPECT_EQ(tree.changedEvent()->wait(0), kOk);
    EXPECT_EQ(tree.changedEvent()->wait(0), kErrTimeout);  // auto-reset
}

TEST(TreeRoot, ScopeGuardsReleaseAndOnlyTheEditGuardSignals)
{
    cFixtureTree tree;
    {
        const cTreeLock lock(tree);
        EXPECT_TRUE(lock.isHeld());
        EXPECT_EQ(lockElsewhere(tree), kErrTimeout);
    }
    EXPECT_EQ(lockElsewhere(tree), kOk);
    EXPECT_EQ(tree.changedEvent()->wait(0), kErrTimeout) << "reading wakes no daemon";
    {
        const cTreeEdit edit(tree);
        EXPECT_TRUE(edit.isHeld());
        EXPECT_EQ(tree.changedEvent()->wait(0), kErrTimeout) << "signalled only when released";
    }
    EXPECT_EQ(lockElsewhere(tree), kOk);
    EXPECT_EQ(tree.changedEvent()->wait(0), kOk);
}

TEST(TreeRoot, DaemonWakesOnceForSeveralChanges)
{
    cFixtureTree tree;
    for (int i = 0; i < 3; ++i) {
        tree.lock();
        *tree.a.a1.value() = static_cast<unsigned char>(i);
        tree.unlockAndSignal();
    }
    std::thread daemon([&] {
        EXPECT_EQ(tree.changedEvent()->wait(5000), kOk);
        EXPECT_EQ(tree.changedEvent()->wait(0), kErrTimeout);
    });
    daemon.join();
}
