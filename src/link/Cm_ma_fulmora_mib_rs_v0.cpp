#include "link/Cm_ma_fulmora_mib_rs_v0.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "runtime/Bs_result.h"
#include "runtime/Mt_clock.h"

namespace fulmora {

namespace {

constexpr unsigned char kVersionByte = 0x00;
constexpr unsigned kHeaderLength = 5;   // request code, version byte, three address bytes
// Replies to earlier requests that one transfer passes over while it waits for its own; more than
// this is no late reply but a line out of order.
constexpr unsigned kMaxStaleReplies = 4;
// Requests the link keeps count of at most: far more than fit in kLateReplyLimitMs of time-outs.
constexpr std::size_t kMaxUnanswered = 16;
// Frames one transfer hears at most: every unanswered request answered twice, and stale ones.
constexpr unsigned kMaxFrames = 2 * kMaxUnanswered + kMaxStaleReplies;
// A reply sent twice comes back to back; after as long as a reply time-out, a frame like the one
// before it is no copy.
constexpr std::int64_t kCopyGapMs = 200;

void buildRequest(cDataBuf& made, unsigned char code, unsigned char version, const unsigned char address[3],
                  const unsigned char* data, unsigned size)
{
    made.resize(kHeaderLength + size);
    made.at(0) = code;
    made.at(1) = version;
    std::memcpy(made.data() + 2, address, 3);
    if (size) std::memcpy(made.data() + kHeaderLength, data, size);
}

// A write may carry the password; its copy does not outlive the request.
void wipe(cDataBuf& buf)
{
    if (buf.data()) std::memset(buf.data(), 0, buf.size());
}

// Every failure but the port's own is one of the line.
int linkFailure(int result) { return result == kErrSystem ? kErrSystem : kErrUnexpected; }

bool isAnEcho(const cDataBuf& frame)
{
    return frame.size() >= kHeaderLength && frame.at(0) == cFulmoraMibRsV0::kReadReply;
}

// What the controller sends as an answer. Anything else is noise that happened to pass the CRC.
bool isAnAnswer(const cDataBuf& frame)
{
    switch (frame.at(0)) {
    case cFulmoraMibRsV0::kWriteAck:
    case cFulmoraMibRsV0::kPasswordRequired:
    case cFulmoraMibRsV0::kReadRefused: return true;
    default: return isAnEcho(frame);
    }
}

int writeResult(const cDataBuf& reply)
{
    switch (reply.at(0)) {
    case cFulmoraMibRsV0::kWriteAck: return kOk;
    case cFulmoraMibRsV0::kPasswordRequired: return kErrPassword;
    default: return kErrUnexpected;
    }
}

int readResult(const cDataBuf& request, const cDataBuf& reply, unsigned char* out, unsigned size)
{
    switch (reply.at(0)) {
    case cFulmoraMibRsV0::kReadReply:
        break;
    case cFulmoraMibRsV0::kPasswordRequired: return kErrPassword;
    case cFulmoraMibRsV0::kReadRefused: return kErrRefused;
    default: return kErrUnexpected;
    }
    // The echo must name what was asked for, and a short reply is refused whole rather than
    // copied in part.
    if (reply.size() < kHeaderLength + size) return kErrUnexpected;
    if (std::memcmp(reply.data() + 1, request.data() + 1, kHeaderLength - 1) != 0) return kErrUnexpected;
    std::memcpy(out, reply.data() + kHeaderLength, size);
    return kOk;
}

}  // namespace

bool cFulmoraMibRsV0::isDeviceLittleEndian() const { return true; }

int cFulmoraMibRsV0::readSoftwareVer(unsigned& out)
{
    unsigned char bytes[4];
    const int result = readMem(kSoftwareVerAddress, bytes, sizeof bytes);
    if (result != kOk) return result;
    out = unsigned(bytes[0]) | unsigned(bytes[1]) << 8 | unsigned(bytes[2]) << 16 | unsigned(bytes[3]) << 24;
    return kOk;
}

int cFulmoraMibRsV0::ping()
{
    unsigned char bytes[4];
    return readMem(kSoftwareVerAddress, bytes, sizeof bytes);
}

int cFulmoraMibRsV0::login(const std::string& password)
{
    // The controller compares all eight bytes, so a shorter password needs a defined padding.
    std::array<unsigned char, kPasswdLength> bytes{};
    std::memcpy(bytes.data(), password.data(), std::min<std::size_t>(password.size(), kPasswdLength));
    const int result = writeMem(kPasswdAddress, bytes.data(), kPasswdLength);
    std::memset(bytes.data(), 0, bytes.size());
    if (result != kOk) return result;
    return ping();
}

int cFulmoraMibRsV0::fetchRandomPassword(std::string& out)
{
    out.clear();
    const unsigned char trigger = 0x01;
    int result = writeMem(kRandPasswdRequestAddress, &trigger, 1);
    if (result != kOk) return result;
    std::array<unsigned char, kPasswdLength> bytes{};
    result = readMem(kPasswdAddress, bytes.data(), kPasswdLength);
    if (result == kOk) out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::memset(bytes.data(), 0, bytes.size());
    return result;
}

const cTreeMapChunk* cFulmoraMibRsV0::transferable(const cDataMapChunk& chunk)
{
    const auto* node = dynamic_cast<const cTreeMapChunk*>(&chunk);
    if (!node || node->isStale() || node->length() == 0) return nullptr;
    return node;
}

int cFulmoraMibRsV0::writeChunk(const cDataMapChunk& chunk)
{
    const cTreeMapChunk* node = transferable(chunk);
    if (!node || !lower()) return kErrArgument;
    unsigned char address[3];
    chunkAddress(address, *node);
    return writeMem(address, node->data(), node->length());
}

int cFulmoraMibRsV0::readChunk(cDataMapChunk& chunk)
{
    const cTreeMapChunk* node = transferable(chunk);
    if (!node || !lower()) return kErrArgument;
    unsigned char address[3];
    chunkAddress(address, *node);
    return readMem(address, chunk.data(), node->length());
}

void cFulmoraMibRsV0::chunkAddress(unsigned char address[3], const cTreeMapChunk& chunk)
{
    std::vector<unsigned> path;
    chunk.path(path);
    for (std::size_t i = 0; i < 3; ++i)
        address[i] = i < path.size() ? static_cast<unsigned char>(path[i] & 0xFF) : 0;
}

int cFulmoraMibRsV0::writeMem(const unsigned char address[3], const unsigned char* data, const unsigned& size)
{
    return writeMemAs(kVersionByte, address, data, size);
}

int cFulmoraMibRsV0::readMem(const unsigned char address[3], unsigned char* out, const unsigned& size)
{
    return readMemAs(kVersionByte, address, out, size);
}

int cFulmoraMibRsV0::exchange(const cDataBuf& outgoing, cDataBuf& reply, unsigned patience, eAnswer answer)
{
    forgetLost(0);
    // What came while no request waited answers nothing asked now; a frame caught arriving is
    // dropped to its end. Costs nothing on a line that holds nothing. While requests are
    // unanswered it may be their answer, and is counted instead.
    if (unanswered.empty()) {
        (void)lower()->discardInput(kQuietByteTimes, eDrain::held);
        lastFrame.resize(0);
    }
    const bool wasInStep = isInStep();
    // Replies known to be on their way, one of which may come twice: a copy cannot be told from
    // this request's own answer until this request's own would have come.
    const bool isAfterLateReplies = !unanswered.empty();
    int result = lower()->send(outgoing);
    if (result != kOk) return linkFailure(result);
    const std::int64_t sentAtMs = noteSent(outgoing);
    // Replies to earlier requests are passed over while this transfer waits, byte by byte as ever,
    // for its own. Out of step, its own answer without an echo, and any answer that may be a copy,
    // waits in `unconfirmed` until the line has been quiet after it: for a reply time-out, or
    // after late replies until this request's own answer would have come however late.
    cDataBuf unconfirmed, sameRead;
    bool isUnconfirmed = false;
    for (unsigned stale = 0, quiet = 0, frames = 0;;) {
        cDataBuf frame;
        result = lower()->receive(frame);
        if (result == kErrTimeout && isUnconfirmed) {
            if (isAfterLateReplies && ++quiet < kSyncPatience && tickMs() - sentAtMs < kLateReplyLimitMs) continue;
            reply.assign(unconfirmed);
            if (isAnAnswer(reply)) answered();
            return kOk;
        }
        if (result == kErrTimeout) {
            forgetLost(1);
            if (++quiet < patience) continue;
            if (sameRead.size() == 0) return kErrTimeout;
            // An echo of this element came, given to an earlier read of it whose own answer may
            // have been lost. Either it was this one's, or this one's is later than any reply
            // comes, as is everything sent before it: nothing can follow.
            reply.assign(sameRead);
            answered();
            return kOk;
        }
        if (result != kOk) return linkFailure(result);
        // Whatever follows an unconfirmed answer shows it was a late one.
        isUnconfirmed = false;
        if (frame.size() == 0 || ++frames > kMaxFrames) return kErrUnexpected;
        const bool mayBeACopy = isLikeLastFrame(frame) && !wasInStep;
        const eFrom from = answererOf(frame, mayBeACopy);
        switch (from) {
        case eFrom::earlier:
            continue;
        case eFrom::earlierSameRead:
            if (answer == eAnswer::own) {
                sameRead.assign(frame);
                continue;
            }
            reply.assign(frame);
            return kOk;
        case eFrom::copy:
            continue;
        case eFrom::stale:
            if (++stale > kMaxStaleReplies) return kErrUnexpected;
            continue;
        case eFrom::current:
        case eFrom::currentPassingOver:
            break;
        }
        if (mayBeACopy || from == eFrom::currentPassingOver || (!wasInStep && !isAnEcho(frame))) {
            unconfirmed.assign(frame);
            isUnconfirmed = true;
            continue;
        }
        reply.assign(frame);
        // A frame that fits no request answers nothing for certain.
        if (isAnAnswer(frame)) answered();
        return kOk;
    }
}

std::int64_t cFulmoraMibRsV0::noteSent(const cDataBuf& request)
{
    if (unanswered.size() == kMaxUnanswered) unanswered.pop_front();
    sUnanswered sent{{}, tickMs()};
    std::memcpy(sent.header.data(), request.data(), sent.header.size());
    unanswered.push_back(sent);
    return sent.sentAtMs;
}

bool cFulmoraMibRsV0::isLikeLastFrame(const cDataBuf& frame)
{
    const std::int64_t now = tickMs();
    const bool isLike = now - lastFrameAtMs < kCopyGapMs && frame.size() == lastFrame.size() &&
                        std::equal(frame.view().begin(), frame.view().end(), lastFrame.view().begin());
    lastFrame.assign(frame);
    lastFrameAtMs = now;
    return isLike;
}

cFulmoraMibRsV0::eFrom cFulmoraMibRsV0::answererOf(const cDataBuf& frame, bool mayBeACopy)
{
    const std::size_t last = unanswered.size() - 1;
    const tHeader& current = unanswered[last].header;
    const unsigned char code = frame.at(0);
    // No request brings a frame of another kind, or a 13 too short to echo: it is the transfer's
    // unfitting reply (a write passes the 13 over, as every read reply), and counting it as an
    // earlier request's answer would give the next answer to the wrong request.
    const bool isKnown = code == kWriteAck || code == kPasswordRequired || code == kReadRefused || isAnEcho(frame);
    if (!isKnown) return code == kReadReply && current[0] == kWrite ? eFrom::stale : eFrom::current;
    tHeader echo{kRead};
    if (code == kReadReply) std::memcpy(echo.data() + 1, frame.data() + 1, echo.size() - 1);
    // The oldest unanswered request that can take it; the ones before it are lost.
    std::size_t taker = 0;
    const auto takes = [&](const tHeader& h) {
        if (code == kReadReply) return h == echo;
        if (code == kWriteAck) return h[0] == kWrite;
        return true;
    };
    while (taker <= last && !takes(unanswered[taker].header)) ++taker;
    // What may be a copy passes no request over as lost, and an answer without an echo that may be
    // one answers no earlier request: their answers may still come, and the next request's would be
    // given to the one before. Only the request in transfer may take it, unconfirmed. An echo that
    // may be a copy still answers the oldest request when that one reads its element: a read
    // repeated with its reply queued behind a late one brings the same frame at once, and taking it
    // for a copy would leave every answer after it one request behind.
    if (taker > last) return eFrom::stale;
    if (mayBeACopy && taker != last && (taker != 0 || code != kReadReply)) return eFrom::copy;
    // Its own answer passing earlier requests over as lost stands only unconfirmed: a copy counted
    // earlier may have put the count one ahead.
    if (taker == last) return taker == 0 ? eFrom::current : eFrom::currentPassingOver;
    unanswered.erase(unanswered.begin(), unanswered.begin() + std::ptrdiff_t(taker) + 1);
    return code == kReadReply && echo == current ? eFrom::earlierSameRead : eFrom::earlier;
}

void cFulmoraMibRsV0::answered()
{
    unanswered.clear();
    isUnsure = false;
}

void cFulmoraMibRsV0::forgetLost(std::size_t keep)
{
    const std::int64_t now = tickMs();
    while (unanswered.size() > keep && now - unanswered.front().sentAtMs > kLateReplyLimitMs) unanswered.pop_front();
}

int cFulmoraMibRsV0::bringInStep(unsigned char version)
{
    if (isInStep()) return kOk;
    unsigned char bytes[4];
    const int result = readMemAs(version, kSoftwareVerAddress, bytes, sizeof bytes, kSyncPatience, eAnswer::own);
    // A 66 or 67 confirmed by the quiet after it is the controller's answer: in step all the same.
    return isInStep() ? kOk : result;
}

int cFulmoraMibRsV0::afterTransfer(int result)
{
    switch (result) {
    case kErrTimeout:
        // The answer may still come, and is counted when it does.
        isUnsure = true;
        return kErrUnexpected;
    case kErrUnexpected:
        // A frame that fits no request, or more stale ones than a late reply leaves: what the line
        // brings cannot be counted. None of it, or more like it, may meet the next request.
        unanswered.clear();
        (void)resynchronise();
        return result;
    case kErrSystem:
        isUnsure = true;
        return result;
    default:
        return result;
    }
}

int cFulmoraMibRsV0::resynchronise()
{
    isUnsure = true;
    forgetLost(0);
    // Draining would drop the answers of unanswered requests uncounted, and the next request's
    // answer would then be given to one of them.
    if (!unanswered.empty()) return lower() ? kOk : kErrArgument;
    lastFrame.resize(0);
    return cFulmoraLayer::resynchronise();
}

int cFulmoraMibRsV0::writeMemAs(unsigned char version, const unsigned char address[3], const unsigned char* data,
                                const unsigned& size)
{
    if (!address || !data || size == 0 || !lower()) return kErrArgument;
    if (const int sync = bringInStep(version); sync != kOk) return sync;
    cDataBuf outgoing;
    buildRequest(outgoing, kWrite, version, address, data, size);
    cDataBuf reply;
    const int result = exchange(outgoing, reply, 1, eAnswer::own);
    wipe(outgoing);
    return afterTransfer(result == kOk ? writeResult(reply) : result);
}

int cFulmoraMibRsV0::readMemAs(unsigned char version, const unsigned char address[3], unsigned char* out,
                               const unsigned& size, unsigned patience, eAnswer answer)
{
    if (!address || !out || size == 0 || !lower()) return kErrArgument;
    cDataBuf outgoing;
    buildRequest(outgoing, kRead, version, address, nullptr, 0);
    cDataBuf reply;
    const int result = exchange(outgoing, reply, patience, answer);
    return afterTransfer(result == kOk ? readResult(outgoing, reply, out, size) : result);
}

}  // namespace fulmora
