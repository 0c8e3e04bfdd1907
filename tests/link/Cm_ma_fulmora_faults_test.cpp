// The memory-access dialect against a controller model on a line that runs on a fake clock, where
// each answer may come late (up to 1.2 s, behind the ones before it), twice, or not at all, and a
// request may be lost on its way. Over many seeded runs of writes, refused writes, identifications,
// reads and logins, every result is a time-out or the answer the controller gave the call's last
// request, never another request's; a read's data is what the element holds.
// The fixed cases are in Cm_ma_fulmora_test, the real stack on the simulator in
// Cm_ma_fulmora_stack_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "Link_bytes.h"
#include "link/Cm_ma_fulmora_mib_rs_v1.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_clock.h"
#include "support/Scoped_global.h"

using namespace fulmora;
using fulmora::testing::bufOf;
using fulmora::testing::tBytes;

namespace {

constexpr std::int64_t kReplyTimeoutMs = 200;
// About how long a short frame takes at 9600 baud: what the drains listen for.
constexpr std::int64_t kQuietMs = 5;
const tBytes kVersionAddress = {5, 3, 0}, kPasswdAddress = {5, 9, 0}, kKAddress = {2, 5, 13};
const unsigned char kK[3] = {2, 5, 13}, kNowhere[3] = {9, 9, 9};
const std::string kPassword = "abc";

// Dialect 1's controller: a version, K, and a password that locks everything but the login.
struct sController {
    bool isLocked = false;
    tBytes k = {0x04, 0xD2};

    tBytes answer(const tBytes& request)
    {
        if (request.size() < 5 || request[1] != 0x02) return {};
        const tBytes address(request.begin() + 2, request.begin() + 5);
        const tBytes data(request.begin() + 5, request.end());
        if (request[0] == 0x10) {
            if (address == kPasswdAddress) {
                tBytes password(kPassword.begin(), kPassword.end());
                password.resize(8, 0);
                if (data == password) isLocked = false;
                return {0x11};
            }
            if (isLocked) return {0x66};
            if (address != kKAddress || data.size() != 2) return {0x67};
            k = data;
            return {0x11};
        }
        if (isLocked) return {0x66};
        tBytes reply(request.begin(), request.begin() + 5);
        reply[0] = 0x13;
        if (address == kVersionAddress) reply.insert(reply.end(), {0x00, 0x12, 0x9E, 0xCC});
        else if (address == kKAddress) reply.insert(reply.end(), k.begin(), k.end());
        else return {0x67};
        return reply;
    }
};

// How the line treats one request and its answer.
struct sFault {
    std::int64_t lateMs = 0;
    bool isTwice = false;
    bool isLost = false;          // the answer
    bool isRequestLost = false;   // the request: the controller never hears it
};

// The frame layer of a line to the controller model. Answers leave in order, each no earlier than
// its fault's delay after its request; receive() waits at most the reply time-out, on the clock.
class cFaultyLine : public cLinkLayer {
public:
    explicit cFaultyLine(cFakeClock& clock) : clock(clock) {}

    int send(const cDataBuf& payload) override
    {
        const sFault fault = faults.empty() ? sFault{} : faults.front();
        if (!faults.empty()) faults.pop_front();
        lastRequest = fulmora::testing::bytesOf(payload);
        lastAnswer = fault.isRequestLost ? tBytes{} : controller.answer(lastRequest);
        if (fault.isLost || lastAnswer.empty()) return kOk;
        lastDue = std::max(lastDue, clock.tickMs() + fault.lateMs);
        line.push_back({lastDue, lastAnswer});
        if (fault.isTwice) line.push_back({lastDue, lastAnswer});
        return kOk;
    }
    int receive(cDataBuf& payload) override
    {
        const std::int64_t now = clock.tickMs();
        if (line.empty() || line.front().dueMs > now + kReplyTimeoutMs) {
            clock.advance(kReplyTimeoutMs);
            return kErrTimeout;
        }
        clock.advance(std::max<std::int64_t>(0, line.front().dueMs - now));
        payload.assign(bufOf(line.front().bytes));
        line.pop_front();
        return kOk;
    }
    int discardInput(unsigned, eDrain drain) override
    {
        bool dropped = drain == eDrain::untilQuiet;
        std::int64_t quietFrom = clock.tickMs();
        while (!line.empty() && line.front().dueMs <= (dropped ? quietFrom + kQuietMs : quietFrom)) {
            quietFrom = std::max(quietFrom, line.front().dueMs);
            line.pop_front();
            dropped = true;
        }
        if (dropped) clock.advance(quietFrom + kQuietMs - clock.tickMs());
        return kOk;
    }

    sController controller;
    std::deque<sFault> faults;
    tBytes lastRequest, lastAnswer;

private:
    struct sFrame {
        std::int64_t dueMs;
        tBytes bytes;
    };
    cFakeClock& clock;
    std::deque<sFrame> line;
    std::int64_t lastDue = 0;
};

// The result the controller's answer to the call's last request stands for.
int resultOf(const tBytes& request, const tBytes& answer)
{
    if (answer.empty()) return kErrUnexpected;
    switch (answer[0]) {
    case 0x11: return request[0] == 0x10 ? kOk : kErrUnexpected;
    case 0x13: return request[0] == 0x12 ? kOk : kErrUnexpected;
    case 0x66: return kErrPassword;
    case 0x67: return request[0] == 0x12 ? kErrRefused : kErrUnexpected;
    default: return kErrUnexpected;
    }
}

TEST(FulmoraLineFaults, EveryResultIsATimeOutOrTheLastRequestsOwnAnswer)
{
    cFakeClock clock;
    const fulmora::testing::cScopedClock useClock(clock);
    for (unsigned seed = 1; seed <= 5000; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto chance = [&](unsigned percent) { return random() % 100 < percent; };
        cFulmoraMibRsV1 dialect;
        auto* line = new cFaultyLine(clock);   // owned by the dialect
        dialect.setLower(line);
        dialect.resynchronise();
        line->controller.isLocked = chance(30);
        for (int call = 0; call < 40; ++call) {
            // Faults come in runs, as from a controller busy for a while, once the link is in step
            // again. A run sends copies or loses answers, not both: among answers without an echo
            // (66, 67) a copy and a lost one leave the same frames on the line as none of either.
            if (dialect.isInStep() && line->faults.empty() && chance(25)) {
                const bool isCopying = chance(50);
                for (int i = 1 + int(random() % 3); i > 0; --i) {
                    sFault fault;
                    fault.lateMs = chance(80) ? 210 + std::int64_t(random() % 990) : 0;
                    (isCopying ? fault.isTwice : chance(50) ? fault.isLost : fault.isRequestLost) = chance(30);
                    line->faults.push_back(fault);
                }
            }
            unsigned version = 0;
            unsigned char out[2] = {};
            const unsigned char value[2] = {static_cast<unsigned char>(random()), static_cast<unsigned char>(random())};
            const unsigned kind = random() % 6;
            SCOPED_TRACE("call " + std::to_string(call) + ", kind " + std::to_string(kind));
            int result = kOk;
            switch (kind) {
            case 0: result = dialect.writeMem(kK, value, 2); break;
            case 1: result = dialect.writeMem(kNowhere, value, 1); break;
            case 2: result = dialect.readSoftwareVer(version); break;
            case 3: result = dialect.readMem(kK, out, 2); break;
            case 4: result = dialect.readMem(kNowhere, out, 1); break;
            default: result = dialect.login(kPassword); break;
            }
            // A read may take what an earlier read of its element brought: its data is checked.
            const bool isReadOfData = result == kOk && (kind == 2 || kind == 3);
            if (result != kErrUnexpected && !isReadOfData) {
                EXPECT_EQ(result, resultOf(line->lastRequest, line->lastAnswer)) << "another request's answer";
            }
            if (isReadOfData && kind == 2) {
                EXPECT_EQ(version, 1220300u);
            }
            if (isReadOfData && kind == 3) {
                EXPECT_EQ(tBytes(out, out + 2), line->controller.k) << "K as it was before a write";
            }
            if (::testing::Test::HasFailure()) return;
            // Now and then the line rests, as between a fitter's actions.
            if (chance(20)) clock.advance(cFulmoraMibRsV0::kLateReplyLimitMs);
        }
        // Once the line is healthy and has rested, the link identifies at once.
        line->faults.clear();
        clock.advance(cFulmoraMibRsV0::kLateReplyLimitMs);
        unsigned version = 0;
        const int identification = dialect.readSoftwareVer(version);
        EXPECT_EQ(identification, line->controller.isLocked ? kErrPassword : kOk);
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
