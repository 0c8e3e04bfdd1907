#include "link/Cm_ma_fulmora_mib_rs_v0.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "runtime/Bs_result.h"

namespace fulmora {

namespace {

constexpr unsigned char kVersionByte = 0x00;
constexpr unsigned kHeaderLength = 5;   // request code, version byte, three address bytes
// Replies to earlier requests that one transfer passes over while it waits for its own; more than
// this is no late reply but a line out of order.
constexpr unsigned kMaxStaleReplies = 4;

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

int linkFailure(int result) { return result == kErrSystem ? kErrSystem : kErrUnexpected; }

// A reply that cannot answer this request and so answers an earlier one, left on the line by a
// time-out or sent twice: a read reply to a write, an acknowledgement to a read, or a read reply
// whose echo names another address or dialect. Whatever else comes is this request's answer.
bool answersEarlierRequest(const cDataBuf& request, const cDataBuf& reply)
{
    if (reply.size() == 0) return false;
    const unsigned char code = reply.at(0);
    if (request.at(0) == cFulmoraMibRsV0::kWrite) return code == cFulmoraMibRsV0::kReadReply;
    if (code == cFulmoraMibRsV0::kWriteAck) return true;
    return code == cFulmoraMibRsV0::kReadReply && reply.size() >= kHeaderLength &&
           std::memcmp(reply.data() + 1, request.data() + 1, kHeaderLength - 1) != 0;
}

// A read reply whose echo names this read: nothing older than it can follow.
bool echoesRequest(const cDataBuf& request, const cDataBuf& reply)
{
    return request.at(0) == cFulmoraMibRsV0::kRead && reply.size() >= kHeaderLength &&
           reply.at(0) == cFulmoraMibRsV0::kReadReply &&
           std::memcmp(reply.data() + 1, request.data() + 1, kHeaderLength - 1) == 0;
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

int cFulmoraMibRsV0::exchange(const cDataBuf& outgoing, cDataBuf& reply, unsigned patience)
{
    // What came while no request waited answers nothing asked now; a frame caught arriving is
    // dropped to its end. Costs nothing on a line that holds nothing.
    (void)lower()->discardInput(kQuietByteTimes, eDrain::held);
    int result = lower()->send(outgoing);
    if (result != kOk) return linkFailure(result);
    // A reply that a time-out left behind often arrives just after the next request went out: it
    // is passed over while this transfer waits, byte by byte as ever, for its own. Out of step, an
    // answer without an echo waits in `unconfirmed` until the line has been quiet after it.
    cDataBuf unconfirmed;
    bool isUnconfirmed = false;
    for (unsigned stale = 0, quiet = 0;;) {
        cDataBuf frame;
        result = lower()->receive(frame);
        if (result == kErrTimeout && isUnconfirmed) {
            reply.assign(unconfirmed);
            inStep = true;
            return kOk;
        }
        if (result == kErrTimeout && ++quiet < patience) continue;
        if (result != kOk) return linkFailure(result);
        // Whatever follows an unconfirmed answer shows it was a late one.
        isUnconfirmed = false;
        if (answersEarlierRequest(outgoing, frame)) {
            if (++stale > kMaxStaleReplies) return kErrUnexpected;
            continue;
        }
        if (frame.size() == 0) return kErrUnexpected;
        if (echoesRequest(outgoing, frame)) {
            inStep = true;
        } else if (!inStep) {
            unconfirmed.assign(frame);
            isUnconfirmed = true;
            continue;
        }
        reply.assign(frame);
        return kOk;
    }
}

int cFulmoraMibRsV0::bringInStep(unsigned char version)
{
    if (inStep) return kOk;
    unsigned char bytes[4];
    const int result = readMemAs(version, kSoftwareVerAddress, bytes, sizeof bytes, kSyncPatience);
    // A 66 or 67 confirmed by the quiet after it is the controller's answer: in step all the same.
    return inStep ? kOk : result;
}

int cFulmoraMibRsV0::afterTransfer(int result)
{
    // The missing or unfitting reply may still be on its way, or more like it: none of it may
    // meet the next request.
    if (result == kErrUnexpected) (void)resynchronise();
    if (result == kErrSystem) inStep = false;
    return result;
}

int cFulmoraMibRsV0::resynchronise()
{
    inStep = false;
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
    const int result = exchange(outgoing, reply, 1);
    wipe(outgoing);
    return afterTransfer(result == kOk ? writeResult(reply) : result);
}

int cFulmoraMibRsV0::readMemAs(unsigned char version, const unsigned char address[3], unsigned char* out,
                               const unsigned& size, unsigned patience)
{
    if (!address || !out || size == 0 || !lower()) return kErrArgument;
    cDataBuf outgoing;
    buildRequest(outgoing, kRead, version, address, nullptr, 0);
    cDataBuf reply;
    const int result = exchange(outgoing, reply, patience);
    return afterTransfer(result == kOk ? readResult(outgoing, reply, out, size) : result);
}

}  // namespace fulmora
