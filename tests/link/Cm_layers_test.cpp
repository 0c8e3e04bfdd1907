// The byte buffer's storage rules and the ownership cascade of a layer stack. The serial port and
// the frame layer have their own files.
#include <gtest/gtest.h>

#include <vector>

#include "link/Cm_data_buf.h"
#include "link/Cm_link_layer.h"
#include "runtime/Bs_result.h"
#include "support/Scripted_port.h"

using namespace fulmora;
using fulmora::testing::cScriptedPort;

namespace {

std::vector<unsigned char> bytesOf(const cDataBuf& buf) { return {buf.view().begin(), buf.view().end()}; }

TEST(DataBuf, SizeZeroMeansNoStorage)
{
    cDataBuf made(0u);
    EXPECT_EQ(made.data(), nullptr);
    EXPECT_EQ(made.size(), 0u);

    cDataBuf resized(8u);
    resized.resize(0);
    EXPECT_EQ(resized.data(), nullptr);
    EXPECT_EQ(resized.size(), 0u);

    const unsigned char bytes[] = {1, 2, 3};
    cDataBuf filled(bytes, 3);
    filled.assign(cDataBuf());
    EXPECT_EQ(filled.data(), nullptr) << "an empty source leaves the target with no storage";
    EXPECT_EQ(filled.size(), 0u);
}

TEST(DataBuf, NewStorageIsZeroFilledAndNeverKeepsOldBytes)
{
    cDataBuf fromNull(nullptr, 4);
    EXPECT_EQ(bytesOf(fromNull), (std::vector<unsigned char>{0, 0, 0, 0})) << "null data still gives 4 bytes";

    const unsigned char bytes[] = {0xAA, 0xBB};
    cDataBuf buf(bytes, 2);
    buf.resize(3);
    EXPECT_EQ(bytesOf(buf), (std::vector<unsigned char>{0, 0, 0}));
}

TEST(DataBuf, AssignCopiesAndSelfAssignmentKeepsContents)
{
    const unsigned char bytes[] = {0x7E, 0x12, 0x00};
    cDataBuf source(bytes, 3);
    cDataBuf target(10u);
    target.assign(source);
    EXPECT_EQ(bytesOf(target), bytesOf(source));
    EXPECT_NE(target.data(), source.data());

    target.assign(target);
    EXPECT_EQ(bytesOf(target), (std::vector<unsigned char>{0x7E, 0x12, 0x00}));
}

// Layers that record their own end, so a test sees exactly which parts of a stack were deleted.
struct sEnds {
    int port = 0;
    int portClosedOpen = 0;  // the port was still open when it went
    int link = 0;
    int top = 0;
};

class cFakeLink : public cLinkLayer {
public:
    explicit cFakeLink(sEnds& ends) : ends(ends) {}
    ~cFakeLink() override { ++ends.link; }
    int send(const cDataBuf&) override { return kOk; }
    int receive(cDataBuf&) override { return kOk; }

private:
    sEnds& ends;
};

class cFakeTop : public cProtoLayer<cLinkLayer> {
public:
    explicit cFakeTop(sEnds& ends) : ends(ends) {}
    ~cFakeTop() override { ++ends.top; }

private:
    sEnds& ends;
};

cFakeTop* buildStack(sEnds& ends, cScriptedPort*& port, cFakeLink*& link)
{
    port = new cScriptedPort;
    port->onEnd = [&ends](bool wasOpen) {
        ends.portClosedOpen += wasOpen;
        ++ends.port;
    };
    port->open();
    link = new cFakeLink(ends);
    link->setLower(port);
    auto* top = new cFakeTop(ends);
    top->setLower(link);
    return top;
}

TEST(LayerStack, DeletingTheTopDeletesEveryLayerAndClosesThePort)
{
    sEnds ends;
    cScriptedPort* port = nullptr;
    cFakeLink* link = nullptr;
    delete buildStack(ends, port, link);
    EXPECT_EQ(ends.top, 1);
    EXPECT_EQ(ends.link, 1);
    EXPECT_EQ(ends.port, 1);
    EXPECT_EQ(ends.portClosedOpen, 1);
}

TEST(LayerStack, TopThatDoesNotOwnLeavesTheRestAlone)
{
    sEnds ends;
    cScriptedPort* port = nullptr;
    cFakeLink* link = nullptr;
    cFakeTop* top = buildStack(ends, port, link);
    top->owning = false;
    delete top;
    EXPECT_EQ(ends.top, 1);
    EXPECT_EQ(ends.link, 0);
    EXPECT_TRUE(port->isOpen());

    delete link;
    EXPECT_EQ(ends.port, 1);
    EXPECT_EQ(ends.portClosedOpen, 1);
}

}  // namespace
