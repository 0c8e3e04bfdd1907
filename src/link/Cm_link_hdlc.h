#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "link/Cm_link_layer.h"

namespace fulmora {

// The controller's frame layer: one payload per HDLC-style frame on the serial port.
//
//   7E | payload, CRC high, CRC low (7E -> 7D 5E, 7D -> 7D 5D, nothing else escaped) | 7E
//
// The CRC (cCrc16 from 0xE4E4) covers the byte 7E and then the unescaped payload. One receive()
// gathers exactly one frame, one byte at a time:
//
//   first byte --7E--------------------------------------------> gather
//       | other                                                    | bytes until a 7E, which closes
//       v                                                          v
//     hunt --7E--> next byte --7E (opening flag)--> gather       decode --ok--> payload, kOk
//       |              | other: kErrBadFrame                       | form or CRC error: kErrBadFrame
//       | 257 bytes without 7E: kErrBadFrame
//       gather past kMaxFrameLength bytes: kErrBadFrame
//
// A flag found while hunting closes a frame joined in the middle, so the next byte must open a new
// one. A failed byte read ends the call with the port's code. On every failure the caller's buffer
// is left as it was and what was gathered is dropped; the next call resynchronises.
// Used by one thread at a time (the device daemon); holds no state between calls.
class cHdlc : public cLinkLayer {
public:
    static constexpr unsigned char kFlag = 0x7E;
    static constexpr unsigned char kEscape = 0x7D;
    static constexpr unsigned short kCrcInitial = 0xE4E4;
    static constexpr unsigned kHuntLimit = 257;
    static constexpr unsigned kMinFrameLength = 5;
    // A noisy line that never sends a flag must not grow a frame without bound; every reply of the
    // controller is far below this.
    static constexpr unsigned kMaxFrameLength = 64 * 1024;

    int send(const cDataBuf& payload) override;
    int receive(cDataBuf& payload) override;

    static void encodeFrame(cDataBuf& frame, const cDataBuf& payload);
    // kOk and the payload, or kErrBadFrame with the payload untouched. payload and frame may be
    // the same buffer.
    static int decodeFrame(cDataBuf& payload, const cDataBuf& frame);
    static void escape(cDataBuf& out, const cDataBuf& in);
    // kOk, or kErrBadFrame (a bare 7E, a 7D at the end, 7D before anything but 5D/5E) with out
    // untouched. out and in may be the same buffer.
    static int unescape(cDataBuf& out, const cDataBuf& in);

private:
    int readByte(unsigned char& byte);
    int huntOpeningFlag(unsigned char first);
    int gather(std::vector<unsigned char>& frame);
};

}  // namespace fulmora
