#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "link/Cm_data_buf.h"
#include "link/Cm_ma_fulmora.h"
#include "tree/Dm_tree_map_chunk.h"

namespace fulmora {

// Dialect 0 of the memory-access protocol: version byte 0x00, the controller's numbers
// little-endian. One request frame, one reply frame, no retry (the device daemon reconnects):
//
//   write  10 v a0 a1 a2 data...  ->  11 (acknowledged) | 66 (password required)
//   read   12 v a0 a1 a2          ->  13 v a0 a1 a2 data... | 66 | 67 (read refused)
//
// Stale input never answers a request. The controller answers in order, so the link keeps the
// requests it sent that are still unanswered, oldest first, and gives each frame that comes to the
// oldest one that can take it, the ones before it being lost: an echoing 13 to the oldest read of
// that element, an 11 to the oldest write, a 66 or 67 to the oldest request of all. What no request
// can take (13 to a write, 11 to a read, 13 with another echo: a frame sent twice or unasked) is
// passed over while the transfer waits on for its own. A request unanswered for kLateReplyLimitMs
// is taken as lost.
//
// While no request is unanswered, what the line holds when a request goes out is dropped. After a
// reply that fits nothing, or more stale ones than a late reply leaves, frames cannot be counted:
// the count is forgotten and the line drained until quiet for a few byte times. A time-out drains
// nothing: the late answer is counted when it comes.
//
// The link is in step when nothing is unanswered and no reply it cannot count may come (one to an
// earlier stack on the same line, or after a drain):
//
//   in step --time-out, unfitting reply, port failure, resynchronise()--> out of step
//      ^                                                                       |
//      +----- this request's own answer: everything sent before it is answered or lost ------+
//
// Out of step:
// - a write (the login's and the random password's too) first sends the identification read and
//   waits, through up to kSyncPatience reply time-outs, for that read's own answer; only then does
//   the write go out;
// - a frame like the one just before it, back to back, may be its copy: it passes no request over
//   as lost and, but for an echo to the oldest request (a read of its element), answers no earlier
//   request; as the request's own answer it is unconfirmed. So is an answer of its own that passes
//   earlier requests over as lost;
// - an unconfirmed answer (a 66 or 67, a possible copy, or one passing requests over) is taken only
//   when the line stays quiet after it: for a reply time-out, as the answer of a request queued
//   behind a late reply follows that reply at once; and when earlier requests were unanswered as it
//   was sent, until kLateReplyLimitMs after that, as a late reply sent twice looks just like it;
// - a read takes the echo that an earlier read of its element brought as its data (no write went
//   out since) and stays unanswered itself; the read that brings the link in step takes it only
//   when nothing else came within its patience (that earlier read's own answer may have been lost).
// In step, every reply is taken as it comes: a healthy link sends and waits exactly as it would
// without this.
//
// A lost request or reply leaves one request too many counted: until it is taken as lost, the next
// answer without an echo is given to it and the request waiting times out. A result may be a
// time-out, never another request's answer. Two faults together remain that frames cannot tell
// apart: a 66 or 67 sent twice among unanswered requests one of whose answers is lost, and a read
// reply sent twice while reads of its element are late, which can leave one of their replies on
// its way after a write to that element and give a later read the value from before the write.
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
    // A reply later than this is taken as lost: as long as the read above waits.
    static constexpr std::int64_t kLateReplyLimitMs = 2000;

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
    // Leaves the link out of step. Drains the line unless requests are unanswered: their answers
    // are then counted as they come.
    int resynchronise() override;
    bool isInStep() const { return !isUnsure && unanswered.empty(); }

    virtual void chunkAddress(unsigned char address[3], const cTreeMapChunk& chunk);
    // kOk, kErrArgument, kErrSystem, kErrUnexpected or kErrPassword.
    virtual int writeMem(const unsigned char address[3], const unsigned char* data, const unsigned& size);
    // kOk and size bytes in out, or kErrArgument, kErrSystem, kErrUnexpected, kErrPassword,
    // kErrRefused with out untouched. A reply shorter than asked is kErrUnexpected; extra bytes are
    // ignored.
    virtual int readMem(const unsigned char address[3], unsigned char* out, const unsigned& size);

protected:
    // What answers a transfer: also the echo that an earlier read of the same element brought, or
    // only the request's own answer.
    enum class eAnswer { sameRead, own };

    int writeMemAs(unsigned char version, const unsigned char address[3], const unsigned char* data,
                   const unsigned& size);
    // `patience`: the receive time-outs the read waits through for its answer.
    int readMemAs(unsigned char version, const unsigned char address[3], unsigned char* out,
                  const unsigned& size, unsigned patience = 1, eAnswer answer = eAnswer::sameRead);

private:
    // Code, dialect byte and address of a request.
    using tHeader = std::array<unsigned char, 5>;
    struct sUnanswered {
        tHeader header;
        std::int64_t sentAtMs;
    };
    // Whom a frame answers: an earlier request (of the same element as the one in transfer), nobody
    // (a frame no request brings, or what may be a copy of the frame before), or the request in
    // transfer (with earlier ones still unanswered before it).
    enum class eFrom { earlier, earlierSameRead, stale, copy, current, currentPassingOver };

    // One request out, one reply in. kErrTimeout after `patience` receive time-outs without an
    // answer (the request stays counted), kErrSystem when the port failed, kErrUnexpected for a
    // line whose frames cannot be counted.
    int exchange(const cDataBuf& request, cDataBuf& reply, unsigned patience, eAnswer answer);
    // Counts the request as unanswered; when it went out.
    std::int64_t noteSent(const cDataBuf& request);
    // Whether the frame is like the one received just before it, back to back; it becomes the last.
    // Out of step such a frame may be a copy of that one, sent twice; but a request queued behind a
    // late one may bring the same answer at once, too.
    bool isLikeLastFrame(const cDataBuf& frame);
    // Gives the frame to the oldest unanswered request that can take it, the one in transfer (the
    // last) included, and forgets the requests before it: the controller answers in order. A
    // frame that may be a copy of the one before it passes no request over as lost.
    eFrom answererOf(const cDataBuf& frame, bool mayBeACopy);
    // The request in transfer is answered, and so everything sent before it.
    void answered();
    // Drops requests unanswered for longer than kLateReplyLimitMs, keeping the last `keep`.
    void forgetLost(std::size_t keep);
    // The identification read in the dialect of `version`, when out of step: kOk once in step,
    // else the read's failure.
    int bringInStep(unsigned char version);
    // The transfer's result for the caller (a time-out is kErrUnexpected), after forgetting the
    // count and draining the line when the line could not be counted.
    int afterTransfer(int result);

    // Sent and not answered yet, oldest first; during a transfer its request is the last.
    std::deque<sUnanswered> unanswered;
    // The frame received last and when, unless a drain came since: a frame like it may be its copy.
    cDataBuf lastFrame;
    std::int64_t lastFrameAtMs = 0;
    // Replies the link cannot count may still come. A fresh stack meets only what its own requests
    // brought; the device daemon resynchronises before its first.
    bool isUnsure = false;
    // The chunk's tree node when it can be transferred; null otherwise.
    static const cTreeMapChunk* transferable(const cDataMapChunk& chunk);
};

}  // namespace fulmora
