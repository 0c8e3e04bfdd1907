// The memory-access dialects over a scripted frame layer: the request payloads of both dialects,
// what each reply or link failure turns into and when the line is drained, the replies to earlier
// requests that a transfer passes over, the login and random-password sequences and the chunk
// transfers. The full stack against the controller simulator is in Cm_ma_fulmora_sim_test.
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Engine_tree.h"
#include "link/Cm_ma_fulmora_mib_rs_v0.h"
#include "link/Cm_ma_fulmora_mib_rs_v1.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_clock.h"
#include "support/Scoped_global.h"
#include "tree/Dm_tree_map.h"

using namespace fulmora;
using fulmora::testing::cTestDevice;

namespace {

using tBytes = std::vector<unsigned char>;

// One reply of the scripted controller: a link result, and the payload when it is kOk.
struct sReply {
    int result = kOk;
    tBytes payload;
};

// A frame layer that records every payload sent and every drain of the line, and answers from a
// script; with an empty script receive() times out, as a silent line does. A send can be made to
// fail. Each time-out moves the clock, when it has one, by the port's reply time-out.
class cScriptedLink : public cLinkLayer {
public:
    int discardInput(unsigned, eDrain drain) override
    {
        drains.push_back(drain);
        return kOk;
    }
    int send(const cDataBuf& payload) override
    {
        sent.emplace_back(payload.view().begin(), payload.view().end());
        return sendResult;
    }
    int receive(cDataBuf& payload) override
    {
        const sReply reply = replies.empty() ? sReply{kErrTimeout, {}} : replies.front();
        if (!replies.empty()) replies.pop_front();
        if (reply.result == kErrTimeout && clock) clock->advance(kReplyTimeoutMs);
        if (reply.result == kOk) payload.assign(cDataBuf(reply.payload.data(), unsigned(reply.payload.size())));
        return reply.result;
    }

    static constexpr std::int64_t kReplyTimeoutMs = 200;
    cFakeClock* clock = nullptr;
    std::vector<tBytes> sent;
    std::vector<eDrain> drains;
    std::deque<sReply> replies;
    int sendResult = kOk;
};

const unsigned char kAddress[3] = {1, 2, 0};

template <class Dialect>
struct Stack {
    Stack() { dialect.setLower(link); }
    cScriptedLink* link = new cScriptedLink;   // owned by the dialect
    Dialect dialect;
};

// A stack whose line's time-outs move a fake clock, for what the link decides by the time: how long
// a reply may be late, how long an unconfirmed answer waits.
struct ClockedStack : Stack<cFulmoraMibRsV1> {
    ClockedStack() { link->clock = &clock; }
    // An identification that no reply answers in time: its reply is on its way.
    void identifyInVain()
    {
        unsigned found = 0;
        link->replies = {{kErrTimeout, {}}};
        ASSERT_EQ(dialect.readSoftwareVer(found), kErrUnexpected);
    }
    cFakeClock clock;
    fulmora::testing::cScopedClock useClock{clock};
};

TEST(FulmoraDialects, RequestPayloads)
{
    Stack<cFulmoraMibRsV0> d0;
    Stack<cFulmoraMibRsV1> d1;
    const unsigned char five = 0x05;
    unsigned char out[4];

    d1.link->replies = {{kOk, {0x11}}, {kOk, {0x11}}};
    EXPECT_EQ(d1.dialect.writeMem(kAddress, &five, 1), kOk);
    unsigned char word[2] = {0x7E, 0x7D};
    EXPECT_EQ(d1.dialect.writeMem(kAddress, word, 2), kOk);
    d1.dialect.readMem(kAddress, out, 4);
    EXPECT_EQ(d1.link->sent, (std::vector<tBytes>{{0x10, 0x02, 0x01, 0x02, 0x00, 0x05},
                                                  {0x10, 0x02, 0x01, 0x02, 0x00, 0x7E, 0x7D},
                                                  {0x12, 0x02, 0x01, 0x02, 0x00}}));

    d0.link->replies = {{kOk, {0x11}}};
    EXPECT_EQ(d0.dialect.writeMem(kAddress, &five, 1), kOk);
    d0.dialect.readMem(kAddress, out, 4);
    EXPECT_EQ(d0.link->sent, (std::vector<tBytes>{{0x10, 0x00, 0x01, 0x02, 0x00, 0x05}, {0x12, 0x00, 0x01, 0x02, 0x00}}));
}

// kErrUnexpected after the request's own answer did not come in time: as it may still come, and
// is then counted, nothing is drained.
constexpr int kTimesOut = 1;

struct sOutcome {
    const char* what;
    sReply reply;
    int write;   // what writeMem answers
    int read;    // what readMem (2 bytes at 1.2.0, dialect 1) answers
};

// A send that fails is covered separately; here the request went out and this came back.
const sOutcome kOutcomes[] = {
    {"acknowledged", {kOk, {0x11}}, kOk, kTimesOut},
    {"acknowledged with trailing bytes", {kOk, {0x11, 0x00, 0x42}}, kOk, kTimesOut},
    {"password required", {kOk, {0x66}}, kErrPassword, kErrPassword},
    {"read refused", {kOk, {0x67}}, kErrUnexpected, kErrRefused},
    {"read reply", {kOk, {0x13, 0x02, 0x01, 0x02, 0x00, 0xAB, 0xCD}}, kTimesOut, kOk},
    {"read reply with extra bytes", {kOk, {0x13, 0x02, 0x01, 0x02, 0x00, 0xAB, 0xCD, 0xEF}}, kTimesOut, kOk},
    {"echo of another address", {kOk, {0x13, 0x02, 0x01, 0x03, 0x00, 0xAB, 0xCD}}, kTimesOut, kTimesOut},
    {"echo of the other dialect", {kOk, {0x13, 0x00, 0x01, 0x02, 0x00, 0xAB, 0xCD}}, kTimesOut, kTimesOut},
    {"read reply one byte short", {kOk, {0x13, 0x02, 0x01, 0x02, 0x00, 0xAB}}, kTimesOut, kErrUnexpected},
    {"bare read-reply code", {kOk, {0x13}}, kTimesOut, kErrUnexpected},
    {"unknown code", {kOk, {0x42}}, kErrUnexpected, kErrUnexpected},
    {"empty reply", {kOk, {}}, kErrUnexpected, kErrUnexpected},
    {"malformed frame", {kErrBadFrame, {}}, kErrUnexpected, kErrUnexpected},
    {"time-out", {kErrTimeout, {}}, kTimesOut, kTimesOut},
    {"port closed", {kErrPortClosed, {}}, kErrUnexpected, kErrUnexpected},
    {"port failure", {kErrSystem, {}}, kErrSystem, kErrSystem},
};

int resultOf(int outcome) { return outcome == kTimesOut ? kErrUnexpected : outcome; }

// What the line holds is dropped before each request; after a reply that does not fit, the line
// is drained until quiet, since more of the same may follow.
std::vector<eDrain> drainsFor(int outcome)
{
    if (outcome == kErrUnexpected) return {eDrain::held, eDrain::untilQuiet};
    return {eDrain::held};
}

TEST(FulmoraDialects, WhatEachReplyMeans)
{
    for (const auto& c : kOutcomes) {
        SCOPED_TRACE(c.what);
        Stack<cFulmoraMibRsV1> writing;
        writing.link->replies = {c.reply};
        const unsigned char data[2] = {1, 2};
        EXPECT_EQ(writing.dialect.writeMem(kAddress, data, 2), resultOf(c.write));
        EXPECT_EQ(writing.link->drains, drainsFor(c.write));

        Stack<cFulmoraMibRsV1> reading;
        reading.link->replies = {c.reply};
        unsigned char out[2] = {0x55, 0x55};
        EXPECT_EQ(reading.dialect.readMem(kAddress, out, 2), resultOf(c.read));
        const tBytes expected = c.read == kOk ? tBytes{0xAB, 0xCD} : tBytes{0x55, 0x55};
        EXPECT_EQ(tBytes(out, out + 2), expected) << "a failed read leaves the output alone";
        EXPECT_EQ(reading.link->drains, drainsFor(c.read));
    }
}

TEST(FulmoraDialects, RepliesToEarlierRequestsArePassedOver)
{
    const sReply ack = {kOk, {0x11}};
    const sReply otherAddress = {kOk, {0x13, 0x02, 0x01, 0x03, 0x00, 0x01, 0x02}};
    const sReply otherDialect = {kOk, {0x13, 0x00, 0x01, 0x02, 0x00, 0x01, 0x02}};
    const sReply own = {kOk, {0x13, 0x02, 0x01, 0x02, 0x00, 0xAB, 0xCD}};
    const struct {
        const char* what;
        bool write;
        std::deque<sReply> replies;
        int result;
    } cases[] = {
        {"a read passes over acknowledgements and other echoes", false, {ack, otherAddress, otherDialect, own}, kOk},
        {"a write passes over read replies", true, {own, otherAddress, ack}, kOk},
        {"four are passed over, a fifth is one too many", false,
         {otherAddress, otherAddress, otherAddress, otherAddress, otherAddress, own}, kErrUnexpected},
        {"no reply of its own comes", false, {otherAddress}, kErrUnexpected},
        // 66 and 67 may answer any request: they are taken.
        {"password required after a stale reply", true, {own, {kOk, {0x66}}}, kErrPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stack<cFulmoraMibRsV1> s;
        s.link->replies = c.replies;
        unsigned char bytes[2] = {0x55, 0x55};
        EXPECT_EQ(c.write ? s.dialect.writeMem(kAddress, bytes, 2) : s.dialect.readMem(kAddress, bytes, 2), c.result);
        EXPECT_EQ(s.link->sent.size(), 1u) << "one request, however many replies";
        const tBytes expected = c.result == kOk && !c.write ? tBytes{0xAB, 0xCD} : tBytes{0x55, 0x55};
        EXPECT_EQ(tBytes(bytes, bytes + 2), expected);
    }
}

// After a time-out the line is out of step: 11, 66 and 67 carry no echo, so only the order the
// controller answers in tells a late one from the answer now awaited. Each frame goes to the oldest
// unanswered request that can take it; a write first waits for the identification read's own
// answer; a request's own 66 or 67 is taken only with the line quiet after it. Replies late one
// after another (a controller busy writing its memory) give a time-out at worst, never another
// request's answer. In step, nothing changes.
TEST(FulmoraDialects, OutOfStepEachAnswerGoesToTheOldestUnansweredRequest)
{
    const sReply timeOut = {kErrTimeout, {}};
    const sReply ack = {kOk, {0x11}}, passwordRequired = {kOk, {0x66}}, refused = {kOk, {0x67}};
    const sReply version = {kOk, {0x13, 0x02, 0x05, 0x03, 0x00, 0x00, 0x10, 0xCE, 0x18}};
    const tBytes identification = {0x12, 0x02, 0x05, 0x03, 0x00};
    const tBytes writeB = {0x10, 0x02, 0x01, 0x02, 0x00, 0x01, 0x02};
    const tBytes login = {0x10, 0x02, 0x05, 0x09, 0x00, 'a', 'b', 'c', 0, 0, 0, 0, 0};
    enum eCall { kWriteB, kLogin, kIdentify };
    const auto join = [](std::initializer_list<std::deque<sReply>> parts) {
        std::deque<sReply> out;
        for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    // The line quiet for so long: a time-out each reply time-out.
    const auto quietFor = [&](std::int64_t ms) {
        return std::deque<sReply>(std::size_t(ms / cScriptedLink::kReplyTimeoutMs), timeOut);
    };
    const std::int64_t lateLimit = cFulmoraMibRsV0::kLateReplyLimitMs;
    const std::deque<sReply> manyTimeOuts(cFulmoraMibRsV0::kSyncPatience - 1, timeOut);
    const std::deque<sReply> lateAfterTimeOuts = join({manyTimeOuts, {ack, version, refused}});
    const struct {
        const char* what;
        eCall call;
        std::deque<sReply> replies;   // after the write that timed out
        int result;
        std::vector<tBytes> sent;     // after that write
        std::int64_t pauseMs = 0;     // between that write and the call
    } cases[] = {
        {"a late 11 before a refused write", kWriteB, {ack, version, refused}, kErrUnexpected,
         {identification, writeB}},
        // The identification's own 66 is believed once its own answer would have come however
        // late: the second 66 might be the write's sent twice.
        {"a late 66 before the login, the controller still locked", kLogin,
         join({{passwordRequired, passwordRequired}, quietFor(lateLimit), {ack, version}}), kOk,
         {identification, login, identification}},
        {"two late in a row: the write's 66, then the identification's own before the login", kLogin,
         join({{passwordRequired, timeOut, passwordRequired}, quietFor(lateLimit - 200), {ack, version}}), kOk,
         {identification, login, identification}},
        {"two late in a row, the write's 66 sent twice", kLogin,
         join({{passwordRequired, passwordRequired, timeOut, passwordRequired}, quietFor(lateLimit - 200), {ack, version}}),
         kOk, {identification, login, identification}},
        {"three late in a row: the login's own answer comes after its wait", kLogin,
         {passwordRequired, timeOut, passwordRequired}, kErrUnexpected, {identification, login}},
        {"a late 66 before the identification", kIdentify, {passwordRequired, version}, kOk, {identification}},
        {"a late 67 before the identification", kIdentify, {refused, version}, kOk, {identification}},
        {"a late 67 doubled before the identification", kIdentify, {refused, refused, version}, kOk, {identification}},
        {"a late 67, the identification's own answer later than its wait", kIdentify, {refused, timeOut},
         kErrUnexpected, {identification}},
        {"a late 66, then the identification's own 66 and the line quiet after it", kIdentify,
         {passwordRequired, passwordRequired}, kErrPassword, {identification}},
        {"the write's answer lost: the identification's own 67 once the write's is past its time", kIdentify,
         {refused, timeOut}, kErrRefused, {identification}, cFulmoraMibRsV0::kLateReplyLimitMs},
        {"a reply late by many time-outs still meets the identification read", kWriteB, lateAfterTimeOuts,
         kErrUnexpected, {identification, writeB}},
        {"no answer within the patience: the write is not sent", kWriteB, manyTimeOuts, kErrUnexpected,
         {identification}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClockedStack s;
        s.link->replies = {timeOut};
        unsigned char bytes[2] = {0x01, 0x02};
        ASSERT_EQ(s.dialect.writeMem(kAddress, bytes, 2), kErrUnexpected);
        EXPECT_FALSE(s.dialect.isInStep());
        s.link->sent.clear();
        s.link->replies = c.replies;
        s.clock.advance(c.pauseMs);
        unsigned found = 0;
        const int result = c.call == kWriteB  ? s.dialect.writeMem(kAddress, bytes, 2)
                           : c.call == kLogin ? s.dialect.login("abc")
                                              : s.dialect.readSoftwareVer(found);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(s.link->sent, c.sent);
        EXPECT_TRUE(s.link->replies.empty()) << "every reply was heard";
        if (c.call == kIdentify) {
            EXPECT_EQ(found, result == kOk ? 1101336u : 0u);
        }
    }

    // In step, an answer is taken as it comes: no confirmation is waited for, nothing extra is sent.
    Stack<cFulmoraMibRsV1> healthy;
    healthy.link->replies = {passwordRequired, version};
    unsigned found = 0;
    EXPECT_EQ(healthy.dialect.readSoftwareVer(found), kErrPassword);
    EXPECT_EQ(healthy.link->replies.size(), 1u);
    EXPECT_TRUE(healthy.dialect.isInStep());

    // The device daemon resynchronises before it identifies: what the line then brings is out of step.
    Stack<cFulmoraMibRsV1> resynchronised;
    resynchronised.dialect.resynchronise();
    resynchronised.link->replies = {refused, version};
    EXPECT_EQ(resynchronised.dialect.readSoftwareVer(found), kOk);
    EXPECT_TRUE(resynchronised.dialect.isInStep());
}

// An identification that timed out leaves its reply on its way: the next identification takes it
// as its data, as it reads the same, and stays unanswered itself. A write then waits for the read
// that brings the link in step to get its own answer; only when nothing else came within that
// read's patience does the echo it saw count as its own (the earlier read's may have been lost).
TEST(FulmoraDialects, AnEarlierReadOfTheSameElementAnswersAReadButNotTheWaitForStep)
{
    const sReply timeOut = {kErrTimeout, {}}, ack = {kOk, {0x11}};
    const sReply version = {kOk, {0x13, 0x02, 0x05, 0x03, 0x00, 0x00, 0x10, 0xCE, 0x18}};
    std::deque<sReply> ownAfterPatience = {timeOut, version};
    ownAfterPatience.insert(ownAfterPatience.end(), cFulmoraMibRsV0::kSyncPatience - 1, timeOut);
    ownAfterPatience.push_back(ack);
    const struct {
        const char* what;
        std::deque<sReply> replies;   // for the write
    } cases[] = {
        {"the second identification's own reply comes, then the sync read's", {timeOut, version, timeOut, version, ack}},
        {"one echo, then nothing within the sync read's patience", ownAfterPatience},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClockedStack s;
        s.identifyInVain();
        unsigned found = 0;
        s.link->replies = {version};
        EXPECT_EQ(s.dialect.readSoftwareVer(found), kOk);
        EXPECT_EQ(found, 1101336u);
        EXPECT_FALSE(s.dialect.isInStep()) << "its own reply is still on its way";

        s.link->sent.clear();
        s.link->replies = c.replies;
        unsigned char bytes[2] = {0x01, 0x02};
        EXPECT_EQ(s.dialect.writeMem(kAddress, bytes, 2), kOk);
        EXPECT_EQ(s.link->sent,
                  (std::vector<tBytes>{{0x12, 0x02, 0x05, 0x03, 0x00}, {0x10, 0x02, 0x01, 0x02, 0x00, 0x01, 0x02}}));
        EXPECT_TRUE(s.link->replies.empty());
        EXPECT_TRUE(s.dialect.isInStep());
    }
}

// After one late reply, reads of one element repeated back to back each get their data although
// every reply is like the one before it and so might be a copy: they stay one reply behind until
// a read of another element brings the link in step.
TEST(FulmoraDialects, ReadsOfOneElementKeepUpAfterALateReply)
{
    const sReply version = {kOk, {0x13, 0x02, 0x05, 0x03, 0x00, 0x00, 0x10, 0xCE, 0x18}};
    const sReply k = {kOk, {0x13, 0x02, 0x01, 0x02, 0x00, 0xAB, 0xCD}};
    ClockedStack s;
    s.identifyInVain();
    unsigned found = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        s.link->replies = {version};
        found = 0;
        EXPECT_EQ(s.dialect.readSoftwareVer(found), kOk);
        EXPECT_EQ(found, 1101336u);
    }
    s.link->replies = {version, k};
    unsigned char out[2] = {};
    EXPECT_EQ(s.dialect.readMem(kAddress, out, 2), kOk);
    EXPECT_EQ(tBytes(out, out + 2), (tBytes{0xAB, 0xCD}));
    EXPECT_TRUE(s.dialect.isInStep());
}

TEST(FulmoraDialects, FailedSendIsMappedAndNothingAwaited)
{
    for (const auto& [sendResult, expected] : {std::pair{kErrSystem, kErrSystem}, std::pair{kErrTimeout, kErrUnexpected},
                                               std::pair{kErrPortClosed, kErrUnexpected}}) {
        Stack<cFulmoraMibRsV0> s;
        s.link->sendResult = sendResult;
        s.link->replies = {{kOk, {0x11}}};
        const unsigned char data = 1;
        EXPECT_EQ(s.dialect.writeMem(kAddress, &data, 1), expected);
        EXPECT_EQ(s.link->replies.size(), 1u) << "no reply is read after a failed send";
    }
}

TEST(FulmoraDialects, BadArgumentsSendNothing)
{
    Stack<cFulmoraMibRsV0> s;
    unsigned char byte = 0;
    EXPECT_EQ(s.dialect.writeMem(kAddress, nullptr, 1), kErrArgument);
    EXPECT_EQ(s.dialect.writeMem(kAddress, &byte, 0), kErrArgument);
    EXPECT_EQ(s.dialect.readMem(kAddress, nullptr, 1), kErrArgument);
    EXPECT_EQ(s.dialect.readMem(kAddress, &byte, 0), kErrArgument);
    EXPECT_TRUE(s.link->sent.empty());

    cFulmoraMibRsV1 alone;
    EXPECT_EQ(alone.writeMem(kAddress, &byte, 1), kErrArgument);
    EXPECT_EQ(alone.readMem(kAddress, &byte, 1), kErrArgument);
    unsigned version = 7;
    EXPECT_EQ(alone.readSoftwareVer(version), kErrArgument);
    EXPECT_EQ(version, 7u);
}

TEST(FulmoraDialects, SoftwareVersionInEachByteOrder)
{
    Stack<cFulmoraMibRsV0> d0;
    Stack<cFulmoraMibRsV1> d1;
    EXPECT_TRUE(d0.dialect.isDeviceLittleEndian());
    EXPECT_FALSE(d1.dialect.isDeviceLittleEndian());

    d0.link->replies = {{kOk, {0x13, 0x00, 0x05, 0x03, 0x00, 0x18, 0xCE, 0x10, 0x00}}, {kOk, {0x67}}};
    d1.link->replies = {{kOk, {0x13, 0x02, 0x05, 0x03, 0x00, 0x00, 0x10, 0xCE, 0x18}}, {kOk, {0x66}}};
    unsigned v0 = 0, v1 = 0;
    EXPECT_EQ(d0.dialect.readSoftwareVer(v0), kOk);
    EXPECT_EQ(d1.dialect.readSoftwareVer(v1), kOk);
    EXPECT_EQ(v0, 1101336u);
    EXPECT_EQ(v1, 1101336u);
    EXPECT_EQ(d0.link->sent.front(), (tBytes{0x12, 0x00, 0x05, 0x03, 0x00}));

    EXPECT_EQ(d0.dialect.readSoftwareVer(v0), kErrRefused);
    EXPECT_EQ(d1.dialect.readSoftwareVer(v1), kErrPassword);
    EXPECT_EQ(v0, 1101336u) << "a failed identification leaves the version alone";
    EXPECT_EQ(v1, 1101336u);
}

TEST(FulmoraDialects, LoginSendsEightBytesThenPings)
{
    const tBytes ack = {0x11};
    const tBytes version = {0x13, 0x02, 0x05, 0x03, 0x00, 0x00, 0x10, 0xCE, 0x18};
    struct {
        std::string password;
        tBytes sentBytes;
    } const cases[] = {
        {"ABCDEFGHIJ", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {"ABCDEFGH", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {"abc", {'a', 'b', 'c', 0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
        {std::string("a\0b", 3), {'a', 0, 'b', 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.size());
        Stack<cFulmoraMibRsV1> s;
        s.link->replies = {{kOk, ack}, {kOk, version}};
        EXPECT_EQ(s.dialect.login(c.password), kOk);
        tBytes login = {0x10, 0x02, 0x05, 0x09, 0x00};
        login.insert(login.end(), c.sentBytes.begin(), c.sentBytes.end());
        EXPECT_EQ(s.link->sent, (std::vector<tBytes>{login, {0x12, 0x02, 0x05, 0x03, 0x00}}));
    }

    Stack<cFulmoraMibRsV0> refused;
    refused.link->replies = {{kOk, ack}, {kOk, {0x66}}};
    EXPECT_EQ(refused.dialect.login("wrong"), kErrPassword) << "the ping after a wrong password";

    Stack<cFulmoraMibRsV0> broken;
    broken.link->replies = {{kErrSystem, {}}};
    EXPECT_EQ(broken.dialect.login("secret"), kErrSystem);
    EXPECT_EQ(broken.link->sent.size(), 1u) << "no ping after a failed login write";
}

TEST(FulmoraDialects, RandomPasswordKeepsAllEightBytes)
{
    Stack<cFulmoraMibRsV1> s;
    const tBytes secret = {0x35, 0x00, 0x9A, 0x7E, 0x7D, 0x10, 0x41, 0x00};
    tBytes reply = {0x13, 0x02, 0x05, 0x09, 0x00};
    reply.insert(reply.end(), secret.begin(), secret.end());
    s.link->replies = {{kOk, {0x11}}, {kOk, reply}};
    std::string out = "old";
    EXPECT_EQ(s.dialect.fetchRandomPassword(out), kOk);
    EXPECT_EQ(tBytes(out.begin(), out.end()), secret);
    EXPECT_EQ(s.link->sent, (std::vector<tBytes>{{0x10, 0x02, 0x05, 0x0B, 0x00, 0x01}, {0x12, 0x02, 0x05, 0x09, 0x00}}));

    for (const sReply& failing : {sReply{kOk, {0x66}}, sReply{kErrSystem, {}}}) {
        Stack<cFulmoraMibRsV0> t;
        t.link->replies = {failing};
        out = "old";
        EXPECT_EQ(t.dialect.fetchRandomPassword(out), failing.result == kOk ? kErrPassword : kErrSystem);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(t.link->sent.size(), 1u) << "no read-back after a failed trigger";
    }

    Stack<cFulmoraMibRsV0> noReadBack;
    noReadBack.link->replies = {{kOk, {0x11}}, {kOk, {0x67}}};
    out = "old";
    EXPECT_EQ(noReadBack.dialect.fetchRandomPassword(out), kErrRefused);
    EXPECT_TRUE(out.empty());
}

// Chunks of the small engine tree at firmware 1220300, where config.engine.displacement is 1.1.2.
struct FulmoraChunks : ::testing::Test {
    void SetUp() override
    {
        tree.setVersion(1220300);
        tree.setByteOrder(false, isHostLittleEndian());
        map.build();
        *tree.config.engine.displacement.value() = 1598;
        ASSERT_EQ(map.store(), kOk);
    }
    cTreeMapChunk& chunkOf(const cElement& element) { return *map.findChunk(&element); }

    cTestDevice tree;
    cTreeMap map{&tree};
    Stack<cFulmoraMibRsV1> s;
};

TEST_F(FulmoraChunks, AddressFromThePathOfPresentElements)
{
    unsigned char address[3];
    const struct {
        const cElement* element;
        tBytes address;
    } cases[] = {
        {&tree.config, {1, 0, 0}},
        {&tree.config.engine, {1, 1, 0}},
        {&tree.config.engine.displacement, {1, 1, 2}},
        {&tree.config.engine.sensorEmulation, {1, 1, 6}},   // pipeLen before it is absent
        {&tree.config.engine.pgNom, {1, 1, 9}},
        {&tree.config.rpmSensor.coilCount, {1, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element->fullName());
        s.dialect.chunkAddress(address, chunkOf(*c.element));
        EXPECT_EQ(tBytes(address, address + 3), c.address);
    }
}

TEST_F(FulmoraChunks, WriteSendsTheImageBytesAndReadFillsThem)
{
    s.link->replies = {{kOk, {0x11}}, {kOk, {0x13, 0x02, 0x01, 0x01, 0x02, 0x07, 0xD0}}};
    cTreeMapChunk& displacement = chunkOf(tree.config.engine.displacement);
    EXPECT_EQ(s.dialect.writeChunk(displacement), kOk);
    EXPECT_EQ(s.link->sent.back(), (tBytes{0x10, 0x02, 0x01, 0x01, 0x02, 0x06, 0x3E})) << "1598 big-endian";

    EXPECT_EQ(s.dialect.readChunk(displacement), kOk);
    EXPECT_EQ(s.link->sent.back(), (tBytes{0x12, 0x02, 0x01, 0x01, 0x02}));
    ASSERT_EQ(displacement.load(), kOk);
    EXPECT_EQ(*tree.config.engine.displacement.value(), 2000);
}

TEST_F(FulmoraChunks, WrongEchoLeavesTheImageAlone)
{
    s.link->replies = {{kOk, {0x13, 0x02, 0x01, 0x01, 0x03, 0x07, 0xD0}}};
    cTreeMapChunk& displacement = chunkOf(tree.config.engine.displacement);
    EXPECT_EQ(s.dialect.readChunk(displacement), kErrUnexpected);
    EXPECT_TRUE(displacement.equals());
}

TEST_F(FulmoraChunks, StaleChunkAndMissingLinkAreRefused)
{
    cTreeMapChunk& sensorEmulation = chunkOf(tree.config.engine.sensorEmulation);
    tree.setVersion(1101339);   // sensorEmulation goes; the map is not rebuilt
    EXPECT_EQ(s.dialect.writeChunk(sensorEmulation), kErrArgument);
    EXPECT_EQ(s.dialect.readChunk(sensorEmulation), kErrArgument);
    EXPECT_TRUE(s.link->sent.empty());

    cFulmoraMibRsV0 alone;
    EXPECT_EQ(alone.writeChunk(chunkOf(tree.config.engine.cylCount)), kErrArgument);
    EXPECT_EQ(alone.readChunk(chunkOf(tree.config.engine.cylCount)), kErrArgument);
}

}  // namespace
