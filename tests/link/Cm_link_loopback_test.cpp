// The frame layer over the real serial port on a pseudo-terminal, the test playing the controller
// with exact bytes: a request and its reply, replies in one burst and byte by byte, noise and a bad
// CRC before a good frame, a reply that stops half-way, and the cap on a frame being gathered.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Link_bytes.h"
#include "Pty_pair.h"
#include "link/Cm_io_comport.h"
#include "link/Cm_link_hdlc.h"
#include "runtime/Bs_result.h"

using namespace fulmora;
using namespace fulmora::testing;
using fulmora::testing::cPtyPair;

namespace {

using Clock = std::chrono::steady_clock;

tBytes join(tBytes a, const tBytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const tBytes kReadD1 = {0x12, 0x02, 0x05, 0x03, 0x00};
const tBytes kReadD1Wire = {0x7E, 0x12, 0x02, 0x05, 0x03, 0x00, 0xE9, 0xBE, 0x7E};
// Version 1101334 in dialect 1: the CRC's high byte 7D goes escaped.
const tBytes kReplyD1 = {0x13, 0x02, 0x05, 0x03, 0x00, 0x00, 0x10, 0xCE, 0x16};
const tBytes kReplyD1Wire = {0x7E, 0x13, 0x02, 0x05, 0x03, 0x00, 0x00, 0x10, 0xCE, 0x16, 0x7D, 0x5D, 0x8F, 0x7E};
const tBytes kAckWire = {0x7E, 0x11, 0x48, 0x9A, 0x7E};

// The stack the connection manager builds, without the memory-access layer: the frame layer owns
// the port, as it does in the program.
struct LinkLoopback : ::testing::Test {
    cPtyPair pty;
    cComPort* port = new cComPort;
    cHdlc hdlc;
    cDataBuf payload = bufOf({0xEE});

    void SetUp() override
    {
        ASSERT_EQ(port->setPortName(pty.path()), kOk);
        ASSERT_EQ(port->setBaudRate(9600), kOk);
        ASSERT_EQ(port->setTimeouts(100, 100, 100), kOk);
        hdlc.setLower(port);
        ASSERT_EQ(port->open(), kOk);
    }
};

TEST_F(LinkLoopback, RequestOutReplyBack)
{
    std::thread controller([&] {
        if (pty.receive(kReadD1Wire.size()) == kReadD1Wire) pty.send(kReplyD1Wire);
    });
    ASSERT_EQ(hdlc.send(bufOf(kReadD1)), kOk);
    EXPECT_EQ(hdlc.receive(payload), kOk);
    controller.join();
    EXPECT_EQ(bytesOf(payload), kReplyD1);
}

TEST_F(LinkLoopback, RepliesInOneBurstAndByteByByte)
{
    pty.send(join(kReplyD1Wire, kAckWire));
    ASSERT_EQ(hdlc.receive(payload), kOk);
    EXPECT_EQ(bytesOf(payload), kReplyD1);
    ASSERT_EQ(hdlc.receive(payload), kOk);
    EXPECT_EQ(bytesOf(payload), tBytes{0x11});

    // Byte by byte the sender waits for each byte to be taken before the next; on a loaded machine
    // it can miss the 100 ms between bytes, which this case is not about.
    ASSERT_EQ(port->close(), kOk);
    ASSERT_EQ(port->setTimeouts(2000, 2000, 100), kOk);
    ASSERT_EQ(port->open(), kOk);
    bool handedOver = false;
    std::thread controller([&] { handedOver = pty.sendOneByOne(kReplyD1Wire); });
    EXPECT_EQ(hdlc.receive(payload), kOk);
    controller.join();
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(bytesOf(payload), kReplyD1);
}

TEST_F(LinkLoopback, NoiseAndABadCrcBeforeAGoodFrame)
{
    tBytes badCrc = kAckWire;
    std::swap(badCrc[2], badCrc[3]);
    pty.send(join(badCrc, kReplyD1Wire));
    EXPECT_EQ(hdlc.receive(payload), kErrBadFrame) << "CRC bytes swapped";
    EXPECT_EQ(bytesOf(payload), tBytes{0xEE});
    ASSERT_EQ(hdlc.receive(payload), kOk);
    EXPECT_EQ(bytesOf(payload), kReplyD1);

    // Noise joins the bad frame in the middle: the hunt's flag is followed by 11, not a flag. The
    // next call hunts past the rest of it and takes its closing flag and the reply's opening one.
    pty.send(join(join(tBytes{0x00, 0xFF, 0x13}, badCrc), kReplyD1Wire));
    EXPECT_EQ(hdlc.receive(payload), kErrBadFrame);
    ASSERT_EQ(hdlc.receive(payload), kOk);
    EXPECT_EQ(bytesOf(payload), kReplyD1);

    pty.send(join(tBytes{0x00, 0x55, 0x7E}, kAckWire));
    ASSERT_EQ(hdlc.receive(payload), kOk) << "noise, then 7E 7E: accepted from the second flag";
    EXPECT_EQ(bytesOf(payload), tBytes{0x11});
    EXPECT_EQ(pty.unread(), 0);
}

TEST_F(LinkLoopback, ReplyThatStopsHalfWayTimesOut)
{
    pty.send({0x7E, 0x13, 0x02, 0x05});
    const auto start = Clock::now();
    EXPECT_EQ(hdlc.receive(payload), kErrTimeout);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(190));
    EXPECT_EQ(bytesOf(payload), tBytes{0xEE});

    pty.send(kAckWire);
    ASSERT_EQ(hdlc.receive(payload), kOk) << "the next frame is received from its own flag";
    EXPECT_EQ(bytesOf(payload), tBytes{0x11});
}

TEST_F(LinkLoopback, OverLongFrameIsRefusedAndTheNextOneStillArrives)
{
    std::thread controller([&] { pty.send(join({0x7E}, tBytes(cHdlc::kMaxFrameLength - 1, 0x55))); });
    EXPECT_EQ(hdlc.receive(payload), kErrBadFrame);
    controller.join();
    EXPECT_EQ(pty.unread(), 0) << "nothing read past the cap, nothing left behind";

    pty.send(kAckWire);
    ASSERT_EQ(hdlc.receive(payload), kOk);
    EXPECT_EQ(bytesOf(payload), tBytes{0x11});
}

}  // namespace
