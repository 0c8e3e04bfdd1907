#pragma once

#include <string>

#include "link/Cm_ma_fulmora.h"
#include "tree/Dm_tree_map_chunk.h"

namespace fulmora {

// Dialect 0 of the memory-access protocol: version byte 0x00, the controller's numbers
// little-endian. One request frame, one reply frame, no retry (the device daemon reconnects):
//
//   write  10 v a0 a1 a2 data...  ->  11 (acknowledged) | 66 (password required)
//   read   12 v a0 a1 a2          ->  13 v a0 a1 a2 data... | 66 | 67 (read refused)
//
// Stale input never answers a request: what the line holds when a request goes out is dropped;
// a reply that can only answer an earlier request (13 to a write, 11 to a read, 13 with another
// echo) is passed over while the transfer waits on for its own; after a time-out or a reply that
// does not fit, the line is drained until it has been quiet for a few byte times.
//
// A reply may come later than any drain, though, and 11, 66 and 67 carry no echo: nothing tells a
// late one from the answer to the request now waiting. So after a time-out, a reply that does not
// fit or a resynchronise(), the link is out of step, and only a read reply that echoes its request
// brings it back: the controller answers in order, so nothing older can follow that one.
//
//   in step --time-out, unfitting reply, port failure, resynchronise()--> out of step
//      ^                                                                      |
//      +-- 13 echoing its read; 66/67 to a read with the line quiet after it -+
//
// Out of step, a write (the login's and the random password's too) first sends the
// identification read and waits, through up to kSyncPatience reply time-outs, passing over
// whatever comes, for its answer; only then does the write go out. A 66 or 67 to a read is taken
// only when the line stays quiet for a reply time-out after it, as the answer of a read behind a
// late reply follows that reply at once. In step, every reply is taken as it comes: a healthy link
// sends and waits exactly as it would without this.
//
// An element's address is the first three entries of its chunk path (1-based positions among
// present siblings), 0 where the path is shorter. A few elements are addressed without the map:
// the software version (5.3.0), the password (5.9.0) and the random-password trigger (5.11.0).
// Dialect 1 derives from this class and changes only the version byte and the byte order, so
// everything built on writeMem and readMem speaks the dialect of the object.
class cFulmoraMibRsV0 : public cFulmoraLayer {
public:
    static constexpr unsigned char kWrite = 0x10;
    static constexpr unsigned char kWriteAck = 0x11;
    static constexpr unsigned char kRead = 0x12;
    static constexpr unsigned char kReadReply = 0x13;
    static constexpr unsigned char kPasswordRequired = 0x66;
    static constexpr unsigned char kReadRefused = 0x67;
    static constexpr unsigned char kSoftwareVerAddress[3] = {5, 3, 0};
    static constexpr unsigned char kPasswdAddress[3] = {5, 9, 0};
    static constexpr unsigned char kRandPasswdRequestAddress[3] = {5, 11, 0};
    static constexpr unsigned kPasswdLength = 8;

    // Reply time-outs the read that brings the link back in step waits through for its own answer:
    // with the port's 200 ms, a reply up to 2 s late still meets it.
    static constexpr unsigned kSyncPatience = 10;

    bool isDeviceLittleEndian() const override;
    int readSoftwareVer(unsigned& out) override;
    int ping() override;
    // Sends the first 8 characters, padded with zero bytes when shorter, then pings: the ping's
    // answer tells whether the controller took the password.
    int login(const std::string& password) override;
    // out is emptied first and stays empty on failure.
    int fetchRandomPassword(std::string& out) override;
    // The chunk's length() bytes at its address. kErrArgument for a chunk outside a chunk tree,
    // a stale chunk (its element changed size since the map's build) or an empty one.
    int writeChunk(const cDataMapChunk& chunk) override;
    int readChunk(cDataMapChunk& chunk) override;
    // Drains the line and leaves the link out of step.
    int resynchronise() override;
    bool isInStep() const { return inStep; }

    virtual void chunkAddress(unsigned char address[3], const cTreeMapChunk& chunk);
    // kOk, kErrArgument, kErrSystem, kErrUnexpected or kErrPassword.
    virtual int writeMem(const unsigned char address[3], const unsigned char* data, const unsigned& size);
    // kOk and size bytes in out, or kErrArgument, kErrSystem, kErrUnexpected, kErrPassword,
    // kErrRefused with out untouched. A reply shorter than asked is kErrUnexpected; extra bytes are
    // ignored.
    virtual int readMem(const unsigned char address[3], unsigned char* out, const unsigned& size);

protected:
    int writeMemAs(unsigned char version, const unsigned char address[3], const unsigned char* data,
                   const unsigned& size);
    // `patience`: the receive time-outs the read waits through for its answer.
    int readMemAs(unsigned char version, const unsigned char address[3], unsigned char* out,
                  const unsigned& size, unsigned patience = 1);

private:
    // One request out, one reply in; every failure but the port's own becomes kErrUnexpected. A
    // receive time-out ends the wait after `patience` of them.
    int exchange(const cDataBuf& request, cDataBuf& reply, unsigned patience);
    // The identification read in the dialect of `version`, when out of step: kOk once in step,
    // else the read's failure.
    int bringInStep(unsigned char version);
    // The transfer's result, after draining the line when it was kErrUnexpected.
    int afterTransfer(int result);

    // A fresh stack meets only what its own requests brought; the device daemon resynchronises
    // before its first.
    bool inStep = true;
    // The chunk's tree node when it can be transferred; null otherwise.
    static const cTreeMapChunk* transferable(const cDataMapChunk& chunk);
};

}  // namespace fulmora
