// The frame layer on a scripted transport: CRC known answers, byte-exact frames with escapes,
// refused frames, resynchronisation after noise and the cap on a frame being gathered. The same
// frames over a real pseudo-terminal are in Cm_link_loopback_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Link_bytes.h"
#include "link/Cm_checksum_crc16.h"
#include "link/Cm_link_hdlc.h"
#include "runtime/Bs_result.h"
#include "support/Scripted_port.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

TEST(Crc16, CatalogueChecksOfTheEngine)
{
    const char* check = "123456789";
    const struct {
        unsigned short initial;
        unsigned short expected;
    } cases[] = {
        {0x0000, 0x31C3},  // CRC-16/XMODEM
        {0xFFFF, 0x29B1},  // CRC-16/IBM-3740
        {0xE4E4, 0x95EF},  // the controller's start value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initial);
        cCrc16 crc(c.initial);
        crc.update(reinterpret_cast<const unsigned char*>(check), 9);
        EXPECT_EQ(crc.value(), c.expected);
    }
    cCrc16 untouched(0xE4E4);
    untouched.update(nullptr, 9);
    EXPECT_EQ(untouched.value(), 0xE4E4);
}

struct sWorkedFrame {
    const char* meaning;
    tBytes payload;
    tBytes wire;
};

// CRC from 0xE4E4 over 7E and the payload, high byte first, escaped with the body.
const sWorkedFrame kWorkedFrames[] = {
    {"abc", {0x61, 0x62, 0x63}, {0x7E, 0x61, 0x62, 0x63, 0x4F, 0x13, 0x7E}},
    {"dialect-0 version read", {0x12, 0x00, 0x05, 0x03, 0x00}, {0x7E, 0x12, 0x00, 0x05, 0x03, 0x00, 0x04, 0xD6, 0x7E}},
    {"dialect-1 version read", {0x12, 0x02, 0x05, 0x03, 0x00}, {0x7E, 0x12, 0x02, 0x05, 0x03, 0x00, 0xE9, 0xBE, 0x7E}},
    {"dialect-1 version reply 1101339",
     {0x13, 0x02, 0x05, 0x03, 0x00, 0x00, 0x10, 0xCE, 0x1B},
     {0x7E, 0x13, 0x02, 0x05, 0x03, 0x00, 0x00, 0x10, 0xCE, 0x1B, 0xAC, 0x22, 0x7E}},
    {"dialect-0 version reply 1101339",
     {0x13, 0x00, 0x05, 0x03, 0x00, 0x1B, 0xCE, 0x10, 0x00},
     {0x7E, 0x13, 0x00, 0x05, 0x03, 0x00, 0x1B, 0xCE, 0x10, 0x00, 0xCD, 0xDB, 0x7E}},
    {"CRC high byte escaped",
     {0x13, 0x02, 0x05, 0x03, 0x00, 0x00, 0x10, 0xCE, 0x16},
     {0x7E, 0x13, 0x02, 0x05, 0x03, 0x00, 0x00, 0x10, 0xCE, 0x16, 0x7D, 0x5D, 0x8F, 0x7E}},
    {"flag and escape in the payload", {0x7E, 0x7D}, {0x7E, 0x7D, 0x5E, 0x7D, 0x5D, 0xE7, 0xE2, 0x7E}},
    {"dialect-1 write of 5 at 1.2.0", {0x10, 0x02, 0x01, 0x02, 0x00, 0x05}, {0x7E, 0x10, 0x02, 0x01, 0x02, 0x00, 0x05, 0xF4, 0x23, 0x7E}},
    {"write acknowledged", {0x11}, {0x7E, 0x11, 0x48, 0x9A, 0x7E}},
    {"password required", {0x66}, {0x7E, 0x66, 0x46, 0xEA, 0x7E}},
    {"read refused", {0x67}, {0x7E, 0x67, 0x56, 0xCB, 0x7E}},
    {"control bytes go plain", {0x00, 0x11, 0x13, 0x1F}, {0x7E, 0x00, 0x11, 0x13, 0x1F, 0xEF, 0x92, 0x7E}},
};

TEST(HdlcFrames, EncodeAndDecodeTheWorkedFrames)
{
    for (const auto& f : kWorkedFrames) {
        SCOPED_TRACE(f.meaning);
        cDataBuf frame;
        cHdlc::encodeFrame(frame, bufOf(f.payload));
        EXPECT_EQ(bytesOf(frame), f.wire);

        cDataBuf same = bufOf(f.wire);
        ASSERT_EQ(cHdlc::decodeFrame(same, same), kOk) << "input and output may be one buffer";
        EXPECT_EQ(bytesOf(same), f.payload);
    }
}

// The empty payload's CRC 0xC6F3 needs no escape, so its 4-byte frame is always refused.
TEST(HdlcFrames, EmptyPayloadFrameIsTooShort)
{
    cDataBuf frame;
    cHdlc::encodeFrame(frame, cDataBuf());
    EXPECT_EQ(bytesOf(frame), (tBytes{0x7E, 0xC6, 0xF3, 0x7E}));
    cDataBuf payload = bufOf({0xAA});
    EXPECT_EQ(cHdlc::decodeFrame(payload, frame), kErrBadFrame);
    EXPECT_EQ(bytesOf(payload), tBytes{0xAA});
}

TEST(HdlcFrames, DecodeRefusesMalformedFramesAndKeepsThePayload)
{
    const struct {
        const char* fault;
        tBytes frame;
    } cases[] = {
        {"4 bytes", {0x7E, 0x11, 0x48, 0x7E}},
        {"no opening flag", {0x7F, 0x11, 0x48, 0x9A, 0x7E}},
        {"no closing flag", {0x7E, 0x11, 0x48, 0x9A, 0x7F}},
        {"bare flag inside", {0x7E, 0x11, 0x7E, 0x48, 0x9A, 0x7E}},
        {"escape before the closing flag", {0x7E, 0x11, 0x48, 0x9A, 0x7D, 0x7E}},
        {"escape before 5F", {0x7E, 0x7D, 0x5F, 0x48, 0x9A, 0x7E}},
        {"CRC bytes swapped", {0x7E, 0x11, 0x9A, 0x48, 0x7E}},
        {"payload byte changed", {0x7E, 0x12, 0x48, 0x9A, 0x7E}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        cDataBuf payload = bufOf({0x55, 0x66});
        EXPECT_EQ(cHdlc::decodeFrame(payload, bufOf(c.frame)), kErrBadFrame);
        EXPECT_EQ(bytesOf(payload), (tBytes{0x55, 0x66}));
    }
}

TEST(HdlcFrames, UnescapeChecksEverythingBeforeItProduces)
{
    cDataBuf out = bufOf({0x01});
    EXPECT_EQ(cHdlc::unescape(out, bufOf({0x7D, 0x5E, 0x7D, 0x5D, 0x20})), kOk);
    EXPECT_EQ(bytesOf(out), (tBytes{0x7E, 0x7D, 0x20}));
    EXPECT_EQ(cHdlc::unescape(out, bufOf({0x7D, 0x5E, 0x7D})), kErrBadFrame);
    EXPECT_EQ(bytesOf(out), (tBytes{0x7E, 0x7D, 0x20}));

    cDataBuf escaped;
    cHdlc::escape(escaped, bufOf({0x7E, 0x10, 0x7D}));
    EXPECT_EQ(bytesOf(escaped), (tBytes{0x7D, 0x5E, 0x10, 0x7D, 0x5D}));
}

struct HdlcReceive : ::testing::Test {
    cScriptedPort* port = new cScriptedPort;
    cHdlc hdlc;
    cDataBuf payload = bufOf({0xEE});

    HdlcReceive() { hdlc.setLower(port); }
    void TearDown() override { EXPECT_LE(port->largestRead, 1u) << "the frame layer reads one byte at a time"; }
    int receive() { return hdlc.receive(payload); }
};

TEST_F(HdlcReceive, SendWritesOneWholeFrameAndPassesTheResultOn)
{
    EXPECT_EQ(hdlc.send(bufOf({0x12, 0x02, 0x05, 0x03, 0x00})), kOk);
    EXPECT_EQ(port->writtenBytes(), (tBytes{0x7E, 0x12, 0x02, 0x05, 0x03, 0x00, 0xE9, 0xBE, 0x7E}));
    port->writeResult = kErrSystem;
    EXPECT_EQ(hdlc.send(bufOf({0x11})), kErrSystem);

    cHdlc alone;
    EXPECT_EQ(alone.send(bufOf({0x11})), kErrArgument);
    EXPECT_EQ(alone.receive(payload), kErrArgument);
}

TEST_F(HdlcReceive, ReadsFramesBackToBack)
{
    for (const auto& f : kWorkedFrames) port->feed(f.wire);
    for (const auto& f : kWorkedFrames) {
        SCOPED_TRACE(f.meaning);
        ASSERT_EQ(receive(), kOk);
        EXPECT_EQ(bytesOf(payload), f.payload);
    }
    EXPECT_EQ(port->steps.size(), 0u) << "nothing read past a closing flag";
}

tBytes noiseThenFlag(std::size_t noise)
{
    tBytes bytes(noise, 0x55);
    bytes.push_back(0x7E);
    return bytes;
}

TEST_F(HdlcReceive, NoiseBeforeAFrame)
{
    const tBytes frame = {0x7E, 0x11, 0x48, 0x9A, 0x7E};
    const struct {
        const char* stream;
        tBytes noise;
        int result;
    } cases[] = {
        {"noise, 7E 7E 11...: accepted from the second flag", {0x00, 0xFF, 0x13, 0x7E}, kOk},
        {"noise, 7E 11...: the flag closed a joined frame", {0x00, 0xFF, 0x13}, kErrBadFrame},
        {"7E 7E at the start: a 2-byte frame", {0x7E}, kErrBadFrame},
        {"257 bytes of noise: the hunt's last byte is the flag", noiseThenFlag(257), kOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        port->steps.clear();
        port->feed(c.noise);
        port->feed(frame);
        payload.assign(bufOf({0xEE}));
        EXPECT_EQ(receive(), c.result);
        EXPECT_EQ(bytesOf(payload), c.result == kOk ? tBytes{0x11} : tBytes{0xEE});
    }
}

TEST_F(HdlcReceive, HuntGivesUpAfter257BytesWithoutAFlag)
{
    port->feed(tBytes(300, 0x55));
    EXPECT_EQ(receive(), kErrBadFrame);
    EXPECT_EQ(port->reads, 258);
}

TEST_F(HdlcReceive, PortFailureMidFrameIsPassedOnAndKeepsTheCallersBuffer)
{
    const tBytes wire = {0x7E, 0x12, 0x02, 0x05, 0x03, 0x00, 0xE9, 0xBE, 0x7E};
    for (const int failure : {kErrTimeout, kErrSystem, kErrPortClosed}) {
        for (std::size_t k = 0; k < wire.size(); ++k) {
            SCOPED_TRACE(::testing::Message() << "failure " << failure << " at byte " << k);
            port->steps.clear();
            port->feed(tBytes(wire.begin(), wire.begin() + static_cast<long>(k)));
            port->readFailure = failure;
            payload.assign(bufOf({0xEE}));
            EXPECT_EQ(receive(), failure);
            EXPECT_EQ(bytesOf(payload), tBytes{0xEE});
        }
    }
}

TEST_F(HdlcReceive, FrameIsCappedAt64KiB)
{
    // The largest frame accepted fills the cap exactly: flags, payload and a CRC that needs no escape.
    tBytes big(cHdlc::kMaxFrameLength - 4, 0x31);
    cDataBuf frame;
    for (;; ++big[0]) {
        cHdlc::encodeFrame(frame, bufOf(big));
        if (frame.size() == cHdlc::kMaxFrameLength) break;
    }
    port->feed(bytesOf(frame));
    ASSERT_EQ(receive(), kOk);
    EXPECT_EQ(bytesOf(payload), big);

    port->reads = 0;
    port->feed({0x7E});
    port->feed(tBytes(cHdlc::kMaxFrameLength, 0x55));
    payload.assign(bufOf({0xEE}));
    EXPECT_EQ(receive(), kErrBadFrame);
    EXPECT_EQ(port->reads, int(cHdlc::kMaxFrameLength)) << "no byte read past the cap";
    EXPECT_EQ(bytesOf(payload), tBytes{0xEE});
}

}  // namespace
