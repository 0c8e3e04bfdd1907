#pragma once

#include <string>

#include "link/Cm_link_layer.h"
#include "link/Cm_proto_layer.h"
#include "runtime/Bs_result.h"
#include "tree/Dm_map_chunk.h"

namespace fulmora {

// The top of the link stack: reads and writes parts of the controller's memory through the frame
// layer, identifies the controller, keeps the link alive and logs in. The device daemon is its only
// user, on its own thread; nothing here locks. Results: kOk, kErrArgument (no lower layer, nothing
// to send), kErrSystem (the port failed), kErrUnexpected (time-out, bad frame, missing or unexpected
// reply), kErrPassword (the controller wants the password), kErrRefused (the controller refuses a
// read). After a failed read the destination is untouched.
class cMemAccessLayer : public cProtoLayer<cLinkLayer> {
public:
    // A frame comes byte after byte: once the line has been this many byte times quiet, nothing
    // more of one is on its way. About 5 ms at 9600 baud, nothing a fitter notices.
    static constexpr unsigned kQuietByteTimes = 5;

    // The byte order of multi-byte values in the controller's memory.
    virtual bool isDeviceLittleEndian() const = 0;
    // Reads `controller.softwareVer`; out is left as it was on failure.
    virtual int readSoftwareVer(unsigned& out) = 0;
    // A request whose only purpose is to reach the controller.
    virtual int ping() = 0;
    // kOk when the controller accepts the password, kErrPassword when it still wants one.
    virtual int login(const std::string& password) = 0;
    // The controller's random password: 8 characters as they came, zero bytes included.
    virtual int fetchRandomPassword(std::string& out) = 0;
    // One element's bytes, from the memory image to the controller and back.
    virtual int writeChunk(const cDataMapChunk& chunk) = 0;
    virtual int readChunk(cDataMapChunk& chunk) = 0;
    // Drops whatever the line holds and brings until it has been quiet for kQuietByteTimes, so
    // that a reply to an earlier request is never taken for the answer to the next one. kOk, or
    // the transport's code (kErrArgument without a lower layer).
    virtual int resynchronise()
    {
        return lower() ? lower()->discardInput(kQuietByteTimes, eDrain::untilQuiet) : kErrArgument;
    }
};

}  // namespace fulmora
