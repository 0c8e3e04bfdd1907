#pragma once

#include "link/Cm_basic_proto_layer.h"
#include "link/Cm_data_buf.h"

namespace fulmora {

// How long cIoLayer::discardInput() listens once it has dropped what the line holds.
enum class eDrain {
    // Only when the line held something: a frame caught in flight is dropped to its end.
    held,
    // Always: a reply that is only just late is dropped too.
    untilQuiet,
};

// A transport that moves raw bytes, fulfilled by the serial port. Results: kOk, or kErrPortClosed
// (not open), kErrArgument (empty buffer, or a transport that will not open), kErrTimeout (a byte
// did not arrive in time), kErrSystem (the transport failed).
class cIoLayer : public cBasicProtoLayer {
public:
    // Opens with the settings given before.
    virtual int open() = 0;
    // kErrPortClosed when not open.
    virtual int close() = 0;
    virtual bool isOpen() = 0;
    // Fills the whole buffer, as many bytes as its current size; the caller sizes it first. Bytes
    // that arrived before a failure stay in the buffer.
    virtual int read(cDataBuf& buf) = 0;
    // Sends the whole buffer.
    virtual int write(const cDataBuf& buf) = 0;
    // Drops what the line holds, so that it cannot be taken for the answer to what is sent next,
    // and then every byte that follows until the line has been quiet for quietByteTimes bytes at
    // its rate (see eDrain). A line that never goes quiet is left after a bounded time, with
    // kErrTimeout. kOk; kErrPortClosed; kErrSystem when the line failed or the calling thread's
    // stop request cut the wait short.
    virtual int discardInput(unsigned quietByteTimes, eDrain drain) = 0;
};

}  // namespace fulmora
