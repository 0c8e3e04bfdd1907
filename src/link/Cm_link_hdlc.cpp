#include "link/Cm_link_hdlc.h"

#include "link/Cm_checksum_crc16.h"
#include "runtime/Bs_result.h"

namespace fulmora {

namespace {

unsigned short frameCrc(std::span<const unsigned char> payload)
{
    cCrc16 crc(cHdlc::kCrcInitial);
    crc.update(cHdlc::kFlag);
    crc.update(payload.data(), static_cast<unsigned>(payload.size()));
    return crc.value();
}

void appendEscaped(std::vector<unsigned char>& out, unsigned char byte)
{
    if (byte == cHdlc::kFlag || byte == cHdlc::kEscape) {
        out.push_back(cHdlc::kEscape);
        out.push_back(static_cast<unsigned char>(byte ^ 0x20));
    } else {
        out.push_back(byte);
    }
}

// The checks all run before anything is produced, so a refused body leaves no partial output.
int unescapeBody(std::vector<unsigned char>& out, std::span<const unsigned char> body)
{
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == cHdlc::kFlag) return kErrBadFrame;
        if (body[i] != cHdlc::kEscape) continue;
        if (i + 1 == body.size()) return kErrBadFrame;
        if (body[i + 1] != 0x5D && body[i + 1] != 0x5E) return kErrBadFrame;
        ++i;
    }
    out.clear();
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == cHdlc::kEscape)
            out.push_back(static_cast<unsigned char>(body[++i] ^ 0x20));
        else
            out.push_back(body[i]);
    }
    return kOk;
}

void store(cDataBuf& out, std::span<const unsigned char> bytes)
{
    cDataBuf made(bytes.data(), static_cast<unsigned>(bytes.size()));
    out.assign(made);
}

int decode(std::vector<unsigned char>& payload, std::span<const unsigned char> frame)
{
    if (frame.size() < cHdlc::kMinFrameLength) return kErrBadFrame;
    if (frame.front() != cHdlc::kFlag || frame.back() != cHdlc::kFlag) return kErrBadFrame;
    std::vector<unsigned char> body;
    if (unescapeBody(body, frame.subspan(1, frame.size() - 2)) != kOk) return kErrBadFrame;
    if (body.size() < 2) return kErrBadFrame;
    const std::size_t n = body.size() - 2;
    const unsigned received = (unsigned{body[n]} << 8) | body[n + 1];
    if (frameCrc(std::span(body).first(n)) != received) return kErrBadFrame;
    body.resize(n);
    payload = std::move(body);
    return kOk;
}

}  // namespace

void cHdlc::escape(cDataBuf& out, const cDataBuf& in)
{
    std::vector<unsigned char> escaped;
    escaped.reserve(in.size() * 2);
    for (const unsigned char byte : in.view()) appendEscaped(escaped, byte);
    store(out, escaped);
}

int cHdlc::unescape(cDataBuf& out, const cDataBuf& in)
{
    std::vector<unsigned char> plain;
    if (unescapeBody(plain, in.view()) != kOk) return kErrBadFrame;
    store(out, plain);
    return kOk;
}

void cHdlc::encodeFrame(cDataBuf& frame, const cDataBuf& payload)
{
    const unsigned short crc = frameCrc(payload.view());
    std::vector<unsigned char> wire;
    wire.reserve(2 * payload.size() + 6);
    wire.push_back(kFlag);
    for (const unsigned char byte : payload.view()) appendEscaped(wire, byte);
    appendEscaped(wire, static_cast<unsigned char>(crc >> 8));
    appendEscaped(wire, static_cast<unsigned char>(crc & 0xFF));
    wire.push_back(kFlag);
    store(frame, wire);
}

int cHdlc::decodeFrame(cDataBuf& payload, const cDataBuf& frame)
{
    std::vector<unsigned char> plain;
    if (decode(plain, frame.view()) != kOk) return kErrBadFrame;
    store(payload, plain);
    return kOk;
}

int cHdlc::send(const cDataBuf& payload)
{
    if (!lower()) return kErrArgument;
    cDataBuf frame;
    encodeFrame(frame, payload);
    return lower()->write(frame);
}

int cHdlc::receive(cDataBuf& payload)
{
    if (!lower()) return kErrArgument;
    std::vector<unsigned char> frame;
    const int gathered = gather(frame);
    if (gathered != kOk) return gathered;
    std::vector<unsigned char> plain;
    if (decode(plain, frame) != kOk) return kErrBadFrame;
    store(payload, plain);
    return kOk;
}

int cHdlc::readByte(unsigned char& byte)
{
    cDataBuf one(1u);
    const int result = lower()->read(one);
    if (result != kOk) return result;
    byte = one.at(0);
    return kOk;
}

// Joined in the middle of a frame: skip to its closing flag, which must be followed at once by the
// opening flag of the next one.
int cHdlc::huntOpeningFlag(unsigned char first)
{
    unsigned char byte = first;
    for (unsigned hunted = 0; byte != kFlag; ++hunted) {
        if (hunted == kHuntLimit) return kErrBadFrame;
        if (const int result = readByte(byte); result != kOk) return result;
    }
    if (const int result = readByte(byte); result != kOk) return result;
    return byte == kFlag ? kOk : kErrBadFrame;
}

int cHdlc::gather(std::vector<unsigned char>& frame)
{
    unsigned char byte = 0;
    if (const int result = readByte(byte); result != kOk) return result;
    if (byte != kFlag) {
        if (const int result = huntOpeningFlag(byte); result != kOk) return result;
    }
    frame.push_back(kFlag);
    do {
        if (frame.size() == kMaxFrameLength) return kErrBadFrame;
        if (const int result = readByte(byte); result != kOk) return result;
        frame.push_back(byte);
    } while (byte != kFlag);
    return kOk;
}

}  // namespace fulmora
