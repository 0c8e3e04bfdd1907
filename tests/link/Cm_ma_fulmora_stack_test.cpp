// The whole link stack (dialect over cHdlc over cComPort) on pseudo-terminals: the exact request
// frames each dialect puts on the wire, then round trips against the controller simulator
// (identification, element reads and writes, login, random password, refusals, line noise). What
// each reply means in detail is pinned over a scripted frame layer in Cm_ma_fulmora_test.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Controller_sim.h"
#include "Engine_tree.h"
#include "Pty_pair.h"
#include "support/Eventually.h"
#include "link/Cm_io_comport.h"
#include "link/Cm_link_hdlc.h"
#include "link/Cm_ma_fulmora_mib_rs_v0.h"
#include "link/Cm_ma_fulmora_mib_rs_v1.h"
#include "runtime/Bs_result.h"
#include "tree/Dm_tree_map.h"

using namespace fulmora;
using fulmora::testing::cControllerSim;
using fulmora::testing::cPtyPair;
using fulmora::testing::cTestDevice;

namespace {

using tBytes = std::vector<unsigned char>;

// The stack as the connection manager builds it: the dialect owns the frame layer, which owns
// the port. nullptr when the port does not open.
std::unique_ptr<cFulmoraMibRsV0> openStack(const std::string& path, int dialect)
{
    auto* port = new cComPort;
    auto* hdlc = new cHdlc;
    hdlc->setLower(port);
    std::unique_ptr<cFulmoraMibRsV0> top =
        dialect == 0 ? std::make_unique<cFulmoraMibRsV0>() : std::make_unique<cFulmoraMibRsV1>();
    top->setLower(hdlc);
    if (port->setPortName(path) != kOk || port->setBaudRate(9600) != kOk || port->setTimeouts(100, 100, 100) != kOk ||
        port->open() != kOk)
        return nullptr;
    return top;
}

const tBytes kAckWire = {0x7E, 0x11, 0x48, 0x9A, 0x7E};

TEST(FulmoraWire, RequestFramesOfBothDialects)
{
    cPtyPair pty;
    auto d0 = openStack(pty.path(), 0);
    ASSERT_TRUE(d0);
    unsigned version = 0;
    EXPECT_EQ(d0->readSoftwareVer(version), kErrUnexpected) << "nobody answers";
    EXPECT_EQ(pty.receive(9), (tBytes{0x7E, 0x12, 0x00, 0x05, 0x03, 0x00, 0x04, 0xD6, 0x7E}));
    d0.reset();

    std::unique_ptr<cFulmoraMibRsV0> d1;
    const struct {
        const char* what;
        std::function<int()> call;
        int result;
        tBytes acknowledged;   // the request the line acknowledges
        tBytes unanswered;     // and the one it leaves without an answer
    } cases[] = {
        {"write of calib.autoCalib.k = 1234",
         [&] {
             const unsigned char address[3] = {2, 5, 13}, value[2] = {0x04, 0xD2};
             return d1->writeMem(address, value, 2);
         },
         kOk, {0x7E, 0x10, 0x02, 0x02, 0x05, 0x0D, 0x04, 0xD2, 0xA9, 0x3B, 0x7E}, {}},
        {"login padded with zero bytes, then the ping", [&] { return d1->login("abc"); }, kErrUnexpected,
         {0x7E, 0x10, 0x02, 0x05, 0x09, 0x00, 0x61, 0x62, 0x63, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0xA1, 0x7E},
         {0x7E, 0x12, 0x02, 0x05, 0x03, 0x00, 0xE9, 0xBE, 0x7E}},
        {"random-password trigger, then the read-back",
         [&] {
             std::string out;
             return d1->fetchRandomPassword(out);
         },
         kErrUnexpected, {0x7E, 0x10, 0x02, 0x05, 0x0B, 0x00, 0x01, 0xE0, 0xC7, 0x7E},
         {0x7E, 0x12, 0x02, 0x05, 0x09, 0x00, 0x06, 0x75, 0x7E}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A stack of its own for each: an unanswered request leaves a stack out of step, and its
        // next write would begin with the identification read.
        d1.reset();
        d1 = openStack(pty.path(), 1);
        ASSERT_TRUE(d1);
        // Answered once the request is out: an answer already waiting would be stale.
        auto result = std::async(std::launch::async, c.call);
        EXPECT_EQ(pty.receive(c.acknowledged.size()), c.acknowledged);
        pty.send(kAckWire);
        EXPECT_EQ(pty.receive(c.unanswered.size()), c.unanswered);
        EXPECT_EQ(result.get(), c.result);
        EXPECT_EQ(pty.receive(1, 50), tBytes{}) << "nothing more went out";
    }
}

tBytes frameOf(const tBytes& payload)
{
    cDataBuf frame;
    cHdlc::encodeFrame(frame, cDataBuf(payload.data(), static_cast<unsigned>(payload.size())));
    return {frame.view().begin(), frame.view().end()};
}

tBytes join(std::initializer_list<tBytes> parts)
{
    tBytes out;
    for (const tBytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(FulmoraWire, StaleInputNeverAnswersARequest)
{
    const tBytes request = {0x7E, 0x12, 0x02, 0x05, 0x03, 0x00, 0xE9, 0xBE, 0x7E};
    const tBytes own = frameOf({0x13, 0x02, 0x05, 0x03, 0x00, 0x00, 0x12, 0x9E, 0xCC});   // 1220300
    // The same address with other data: taken for the answer, it would show.
    const tBytes stale = frameOf({0x13, 0x02, 0x05, 0x03, 0x00, 0x00, 0x00, 0x00, 0x07});
    const tBytes otherAddress = frameOf({0x13, 0x02, 0x02, 0x05, 0x0D, 0x04, 0xD2});
    const struct {
        const char* what;
        tBytes before;   // on the line when the request goes out
        tBytes after;    // what the line brings once it is out
        int result;
    } cases[] = {
        {"an answer waiting before the request", stale, own, kOk},
        {"answers to earlier requests first", {}, join({otherAddress, kAckWire, own}), kOk},
        {"more answers to earlier requests than one transfer passes over", {},
         join({otherAddress, otherAddress, otherAddress, otherAddress, otherAddress, own}), kErrUnexpected},
        {"what follows an answer that does not fit", {}, join({frameOf({0x42}), stale}), kErrUnexpected},
    };
    cPtyPair pty;
    auto link = openStack(pty.path(), 1);
    ASSERT_TRUE(link);
    const auto read = [&](const tBytes& before, const tBytes& after, unsigned& version) {
        pty.send(before);
        EXPECT_TRUE(fulmora::testing::eventually([&] { return pty.unread() == int(before.size()); }));
        auto result = std::async(std::launch::async, [&] { return link->readSoftwareVer(version); });
        EXPECT_EQ(pty.receive(request.size()), request);
        pty.send(after);
        return result.get();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned version = 0;
        EXPECT_EQ(read(c.before, c.after, version), c.result);
        EXPECT_EQ(version, c.result == kOk ? 1220300u : 0u);
        version = 0;
        EXPECT_EQ(read({}, own, version), kOk) << "the next request meets nothing stale";
        EXPECT_EQ(version, 1220300u);
    }
}

// A simulator and a stack on its pseudo-terminal.
struct Simulated {
    Simulated(const std::vector<std::string>& options, int dialect) : sim(options)
    {
        if (sim.isRunning()) link = openStack(sim.path(), dialect);
    }
    cControllerSim sim;
    std::unique_ptr<cFulmoraMibRsV0> link;
};

TEST(FulmoraSimulator, IdentifiesOnlyInADialectTheControllerSpeaks)
{
    const struct {
        const char* spoken;
        int dialect;
        int result;
    } cases[] = {
        {"0", 0, kOk}, {"1", 1, kOk}, {"0,1", 0, kOk}, {"1", 0, kErrUnexpected}, {"0", 1, kErrUnexpected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("controller speaks ") + c.spoken + ", dialect " + std::to_string(c.dialect));
        Simulated s({"--firmware", "1101339", "--dialects", c.spoken}, c.dialect);
        ASSERT_TRUE(s.link);
        unsigned version = 42;
        EXPECT_EQ(s.link->readSoftwareVer(version), c.result);
        EXPECT_EQ(version, c.result == kOk ? 1101339u : 42u);
    }
}

// The engine tree at the simulator's firmware, laid out in the dialect's byte order.
struct SimulatedElements : ::testing::TestWithParam<int> {
    void SetUp() override
    {
        ASSERT_TRUE(s.link);
        tree.setVersion(1220300);
        tree.setByteOrder(s.link->isDeviceLittleEndian(), isHostLittleEndian());
        map.build();
        ASSERT_EQ(map.store(), kOk);
    }
    cTreeMapChunk& chunkOf(const cElement& element) { return *map.findChunk(&element); }

    Simulated s{{"--firmware", "1220300", "--set", "config.engine.displacement=1598", "--set",
                 "config.engine.pgNom=40000", "--set", "config.rpmSensor.coilCount=4"},
                GetParam()};
    cTestDevice tree;
    cTreeMap map{&tree};
};

TEST_P(SimulatedElements, ReadAContainerWholeAndWriteALeaf)
{
    auto& engine = tree.config.engine;
    ASSERT_EQ(s.link->readChunk(chunkOf(engine)), kOk);
    ASSERT_EQ(map.load(), kOk);
    EXPECT_EQ(*engine.displacement.value(), 1598);
    EXPECT_EQ(*engine.pgNom.value(), 40000);
    EXPECT_EQ(*tree.config.rpmSensor.coilCount.value(), 0) << "outside the chunk read";

    *engine.pdMax.value() = 0x1234;
    ASSERT_EQ(chunkOf(engine.pdMax).store(), kOk);
    ASSERT_EQ(s.link->writeChunk(chunkOf(engine.pdMax)), kOk);

    *engine.pdMax.value() = 0;
    ASSERT_EQ(chunkOf(engine.pdMax).store(), kOk);
    ASSERT_EQ(s.link->readChunk(chunkOf(engine.pdMax)), kOk);
    ASSERT_EQ(chunkOf(engine.pdMax).load(), kOk);
    EXPECT_EQ(*engine.pdMax.value(), 0x1234);

    ASSERT_EQ(s.link->readChunk(chunkOf(tree.config.rpmSensor.coilCount)), kOk);
    ASSERT_EQ(map.load(), kOk);
    EXPECT_EQ(*tree.config.rpmSensor.coilCount.value(), 4);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, SimulatedElements, ::testing::Values(0, 1),
                         [](const auto& info) { return "dialect" + std::to_string(info.param); });

TEST(FulmoraSimulator, PasswordRefusalLoginAndRandomPassword)
{
    // "abc" counts as abc and five zero bytes on the controller's side too.
    Simulated s({"--password", "abc", "--random-password", "3500fa7e7d104100"}, 1);
    ASSERT_TRUE(s.link);
    unsigned version = 0;
    EXPECT_EQ(s.link->readSoftwareVer(version), kErrPassword);
    EXPECT_EQ(s.link->ping(), kErrPassword);

    std::string random;
    EXPECT_EQ(s.link->fetchRandomPassword(random), kOk);
    EXPECT_EQ(random, std::string("\x35\x00\xFA\x7E\x7D\x10\x41\x00", 8));

    EXPECT_EQ(s.link->login("abd"), kErrPassword);
    EXPECT_EQ(s.link->login("abc"), kOk);
    EXPECT_EQ(s.link->readSoftwareVer(version), kOk);
    EXPECT_EQ(version, 1220300u);
}

TEST(FulmoraSimulator, RefusedIdentification)
{
    Simulated s({"--refuse-ident"}, 0);
    ASSERT_TRUE(s.link);
    unsigned version = 42;
    EXPECT_EQ(s.link->readSoftwareVer(version), kErrRefused);
    EXPECT_EQ(s.link->ping(), kErrRefused);
    EXPECT_EQ(version, 42u);
}

// Replies later than the link waits, in both dialects: a reply late by 150 ms still meets its
// request; later ones must not answer the request after it, whose answer (11, 66, 67) carries no
// echo that could tell the two apart.
class LateReplies : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    int dialect() const { return std::get<0>(GetParam()); }
    std::string late() const { return "1:" + std::to_string(std::get<1>(GetParam())); }
    // calib.autoCalib.k, as the simulator's table places it.
    static constexpr unsigned char kK[3] = {2, 5, 13};
    static constexpr unsigned char kNowhere[3] = {9, 9, 9};
};

TEST_P(LateReplies, AWriteAfterALateAcknowledgementReportsItsOwnRefusal)
{
    Simulated s({"--firmware", "1220300", "--late", late()}, dialect());
    ASSERT_TRUE(s.link);
    const unsigned char k[2] = {0x05, 0x4D}, byte = 1;
    const int first = s.link->writeMem(kK, k, 2);
    EXPECT_TRUE(first == kOk || first == kErrUnexpected) << first;
    EXPECT_EQ(s.link->writeMem(kNowhere, &byte, 1), kErrUnexpected) << "the controller refused it";
    unsigned char back[2] = {};
    EXPECT_EQ(s.link->readMem(kK, back, 2), kOk);
    EXPECT_EQ(tBytes(back, back + 2), tBytes(k, k + 2)) << "the first write reached the controller";
}

TEST_P(LateReplies, TheLoginAfterALatePasswordRequestIsTaken)
{
    Simulated s({"--firmware", "1220300", "--password", "abc", "--late", late()}, dialect());
    ASSERT_TRUE(s.link);
    const unsigned char k[2] = {0x05, 0x4D};
    const int first = s.link->writeMem(kK, k, 2);
    EXPECT_TRUE(first == kErrPassword || first == kErrUnexpected) << first;
    EXPECT_EQ(s.link->login("abc"), kOk);
    unsigned version = 0;
    EXPECT_EQ(s.link->readSoftwareVer(version), kOk) << "no password asked for";
    EXPECT_EQ(version, 1220300u);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, LateReplies,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Values(150, 300, 450, 1000)),
                         [](const auto& info) {
                             return "dialect" + std::to_string(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "ms";
                         });

// Two or three replies late in a row, as from a controller busy writing its memory: the read that
// should bring the link back in step may itself be late. A result may be a time-out, never another
// request's answer; once the line has been quiet the link works again.
class RepliesLateInARow : public ::testing::TestWithParam<std::tuple<int, int, int>> {
protected:
    int dialect() const { return std::get<0>(GetParam()); }
    std::string late() const
    {
        return std::to_string(std::get<1>(GetParam())) + ":" + std::to_string(std::get<2>(GetParam()));
    }
    // Asks until the controller answers, as the device daemon does after a pause.
    static bool identifies(cFulmoraMibRsV0& link)
    {
        unsigned version = 0;
        return fulmora::testing::eventually([&] { return link.readSoftwareVer(version) == kOk && version == 1220300u; });
    }
    static constexpr unsigned char kK[3] = {2, 5, 13};
    static constexpr unsigned char kNowhere[3] = {9, 9, 9};
};

TEST_P(RepliesLateInARow, TheRightPasswordIsNeverReportedWrong)
{
    Simulated s({"--firmware", "1220300", "--password", "abc", "--late", late()}, dialect());
    ASSERT_TRUE(s.link);
    const unsigned char k[2] = {0x05, 0x4D};
    const int first = s.link->writeMem(kK, k, 2);
    EXPECT_TRUE(first == kErrPassword || first == kErrUnexpected) << first;
    const int login = s.link->login("abc");
    EXPECT_TRUE(login == kOk || login == kErrUnexpected) << login;
    EXPECT_TRUE(identifies(*s.link)) << "the controller took the password";
}

TEST_P(RepliesLateInARow, AnAnsweredIdentificationIsNeverRefused)
{
    Simulated s({"--firmware", "1220300", "--late", late()}, dialect());
    ASSERT_TRUE(s.link);
    const unsigned char byte = 1;
    EXPECT_EQ(s.link->writeMem(kNowhere, &byte, 1), kErrUnexpected);
    unsigned version = 0;
    const int identification = s.link->readSoftwareVer(version);
    EXPECT_TRUE(identification == kOk || identification == kErrUnexpected) << identification;
    EXPECT_EQ(version, identification == kOk ? 1220300u : 0u);
    EXPECT_TRUE(identifies(*s.link));
}

TEST_P(RepliesLateInARow, ARefusedWriteIsNeverReportedDone)
{
    Simulated s({"--firmware", "1220300", "--late", late()}, dialect());
    ASSERT_TRUE(s.link);
    const unsigned char k[2] = {0x05, 0x4D}, byte = 1;
    const int first = s.link->writeMem(kK, k, 2);
    EXPECT_TRUE(first == kOk || first == kErrUnexpected) << first;
    EXPECT_EQ(s.link->writeMem(kNowhere, &byte, 1), kErrUnexpected) << "refused, or no answer in time";
    unsigned char back[2] = {};
    EXPECT_TRUE(fulmora::testing::eventually([&] { return s.link->readMem(kK, back, 2) == kOk; }));
    EXPECT_EQ(tBytes(back, back + 2), tBytes(k, k + 2)) << "the first write reached the controller";
}

INSTANTIATE_TEST_SUITE_P(BothDialects, RepliesLateInARow,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Values(2, 3),
                                            ::testing::Values(250, 350, 1000)),
                         [](const auto& info) {
                             return "dialect" + std::to_string(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "x" +
                                    std::to_string(std::get<2>(info.param)) + "ms";
                         });

// The first late reply sent twice: its copy looks just like the answer of the read after it.
class LateRepliesOneSentTwice : public RepliesLateInARow {};

TEST_P(LateRepliesOneSentTwice, TheRightPasswordIsNeverReportedWrong)
{
    Simulated s({"--firmware", "1220300", "--password", "abc", "--late", late(), "--twice", "1"}, dialect());
    ASSERT_TRUE(s.link);
    const unsigned char k[2] = {0x05, 0x4D};
    (void)s.link->writeMem(kK, k, 2);
    const int login = s.link->login("abc");
    EXPECT_TRUE(login == kOk || login == kErrUnexpected) << login;
    EXPECT_TRUE(identifies(*s.link));
}

INSTANTIATE_TEST_SUITE_P(BothDialects, LateRepliesOneSentTwice,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Values(2), ::testing::Values(250, 350)),
                         [](const auto& info) {
                             return "dialect" + std::to_string(std::get<0>(info.param)) + "_2x" +
                                    std::to_string(std::get<2>(info.param)) + "ms";
                         });

TEST(FulmoraSimulator, NoiseBeforeEachReply)
{
    Simulated noisy({"--noise", "40", "--firmware", "1101339"}, 1);
    ASSERT_TRUE(noisy.link);
    for (int i = 0; i < 3; ++i) {
        unsigned version = 0;
        EXPECT_EQ(noisy.link->readSoftwareVer(version), kOk);
        EXPECT_EQ(version, 1101339u);
    }

    // Without the flag that ends the noise, the reply's opening flag is taken for the end of a
    // frame joined in the middle: the reply is lost.
    Simulated joined({"--noise", "40", "--noise-without-flag"}, 0);
    ASSERT_TRUE(joined.link);
    unsigned version = 42;
    EXPECT_EQ(joined.link->readSoftwareVer(version), kErrUnexpected);
    EXPECT_EQ(version, 42u);
}

}  // namespace
