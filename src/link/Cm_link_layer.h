#pragma once

#include "link/Cm_data_buf.h"
#include "link/Cm_io_layer.h"
#include "link/Cm_proto_layer.h"
#include "runtime/Bs_result.h"

namespace fulmora {

// A frame layer on a transport: one payload out as one frame, one received frame back as its
// payload. Fulfilled by cHdlc.
class cLinkLayer : public cProtoLayer<cIoLayer> {
public:
    // Wraps the payload into one frame and writes it: kErrArgument without a lower layer, else the
    // transport's result.
    virtual int send(const cDataBuf& payload) = 0;
    // Reads exactly one frame and replaces the buffer's contents with its payload: kErrArgument
    // without a lower layer, kErrBadFrame for a malformed frame, the transport's code when a byte
    // fails to arrive. On failure the buffer is left as it was.
    virtual int receive(cDataBuf& payload) = 0;
    // Drops stale input on the transport (cIoLayer::discardInput); a frame layer keeps nothing
    // between frames. kErrArgument without a lower layer.
    virtual int discardInput(unsigned quietByteTimes, eDrain drain)
    {
        return lower() ? lower()->discardInput(quietByteTimes, drain) : kErrArgument;
    }
};

}  // namespace fulmora
