#pragma once

#include "link/Cm_basic_proto_layer.h"
#include "link/Cm_data_buf.h"

namespace fulmora {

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
};

}  // namespace fulmora
