// The serial port on a pseudo-terminal: settings while open, exclusive open, raw bytes both ways,
// the cost of bytes already there, time-outs, hang-up, the stop request, draining stale input,
// the thread's priority per transfer and per exchange, the port list and its order.
// Frames over the port are in Cm_link_loopback_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stop_token>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Link_bytes.h"
#include "Pty_pair.h"
#include "link/Cm_io_comport.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_stop.h"
#include "support/Eventually.h"
#include "support/Temp_folder.h"
#include "support/Thread_state.h"

using namespace fulmora;
using namespace fulmora::testing;
using fulmora::testing::cPtyPair;

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

int currentNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

bool isWaitingInPoll(pid_t tid)
{
    const long call = blockedSystemCall(tid);
#ifdef SYS_poll
    if (call == SYS_poll) return true;
#endif
    return call == SYS_ppoll;
}

struct ComPortFixture : ::testing::Test {
    cPtyPair pty;
    cComPort port;

    // The controller link's settings.
    void configure(cComPort& p, int constant = 100, int multiplier = 100)
    {
        ASSERT_EQ(p.setPortName(pty.path()), kOk);
        ASSERT_EQ(p.setBaudRate(9600), kOk);
        ASSERT_EQ(p.setTimeouts(100, constant, multiplier), kOk);
    }
    void openPort(int constant = 100, int multiplier = 100)
    {
        configure(port, constant, multiplier);
        ASSERT_EQ(port.open(), kOk);
    }
};

TEST_F(ComPortFixture, SettingsHoldOnlyWhileClosed)
{
    EXPECT_EQ(port.close(), kErrPortClosed);
    openPort();
    EXPECT_EQ(port.setPortName("/dev/ttyUSB9"), kErrPortChanged);
    EXPECT_EQ(port.setBaudRate(38400), kErrPortChanged);
    EXPECT_EQ(port.setTimeouts(1, 2, 3), kErrPortChanged);
    EXPECT_EQ(port.portName(), pty.path());

    EXPECT_EQ(port.open(), kOk) << "open on an open port closes and reopens";
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.write(bufOf({0x5A})), kOk);
    EXPECT_EQ(pty.receive(1), tBytes{0x5A});

    EXPECT_EQ(port.close(), kOk);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.close(), kErrPortClosed);
    cDataBuf one(1u);
    EXPECT_EQ(port.read(one), kErrPortClosed);
    EXPECT_EQ(port.write(one), kErrPortClosed);
}

TEST_F(ComPortFixture, DevicesThatWillNotOpenLeaveThePortClosed)
{
    port.setBaudRate(9600);
    port.setTimeouts(100, 100, 100);
    port.setPortName("/dev/fulmora-no-such-port");
    EXPECT_EQ(port.open(), kErrArgument);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.setPortName(pty.path()), kOk) << "settings are accepted after a failed open";

    // A settings file may name an ordinary file: it is neither configured nor written to.
    const cTempFolder folder;
    const std::string file = (folder.path() / "not-a-port").string();
    { std::ofstream(file) << ""; }
    port.setPortName(file);
    EXPECT_EQ(port.open(), kErrArgument);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(std::filesystem::file_size(file), 0u);

    port.setPortName(pty.path());
    port.setBaudRate(12345);
    EXPECT_EQ(port.open(), kErrSystem) << "a rate the line cannot take";
}

TEST_F(ComPortFixture, OnePortAtATimeOnADevice)
{
    openPort();
    cComPort second;
    configure(second);
    EXPECT_EQ(second.open(), kErrArgument);
    EXPECT_FALSE(second.isOpen());
    port.close();
    EXPECT_EQ(second.open(), kOk);
}

TEST_F(ComPortFixture, EveryByteValuePassesUnchangedBothWays)
{
    openPort();
    tBytes all(256);
    for (unsigned i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);

    EXPECT_EQ(port.write(bufOf(all)), kOk);
    EXPECT_EQ(pty.receive(256), all) << "no output processing: CR, LF, XON, XOFF go as they are";

    pty.send(all);
    cDataBuf in(256u);
    EXPECT_EQ(port.read(in), kOk);
    EXPECT_EQ(bytesOf(in), all) << "no input processing, no echo";
    EXPECT_EQ(pty.receive(1, 50), tBytes{});
}

TEST_F(ComPortFixture, EmptyBufferTouchesNothing)
{
    openPort();
    pty.send({0x42});
    cDataBuf empty;
    EXPECT_EQ(port.read(empty), kErrArgument);
    EXPECT_EQ(port.write(empty), kErrArgument);
    cDataBuf one(1u);
    EXPECT_EQ(port.read(one), kOk);
    EXPECT_EQ(bytesOf(one), tBytes{0x42}) << "the waiting byte was still there";
}

// Read or write system calls ("syscr:", "syscw:") the calling thread has made so far; -1 when the
// kernel does not count them.
long long callsOfThisThread(const std::string& kind)
{
    std::ifstream io("/proc/thread-self/io");
    for (std::string key; io >> key;) {
        long long value = 0;
        io >> value;
        if (key == kind) return value;
    }
    return -1;
}

TEST_F(ComPortFixture, TransfersCostASystemCallPerBurstNotPerByte)
{
    openPort();
    if (callsOfThisThread("syscr:") < 0) GTEST_SKIP() << "the kernel counts no system calls per thread";
    tBytes command(64);
    for (unsigned i = 0; i < command.size(); ++i) command[i] = static_cast<unsigned char>('A' + i % 26);
    const long long writesBefore = callsOfThisThread("syscw:");
    ASSERT_EQ(port.write(bufOf(command)), kOk);
    EXPECT_LT(callsOfThisThread("syscw:") - writesBefore, 8) << "not a system call per byte written";
    EXPECT_EQ(pty.receive(command.size()), command);

    const tBytes reply(command.rbegin(), command.rend());
    pty.send(reply);
    eventually([&] { return pty.unread() >= int(reply.size()); });
    ASSERT_EQ(pty.unread(), int(reply.size()));
    const long long readsBefore = callsOfThisThread("syscr:");
    tBytes got;
    cDataBuf one(1u);
    for (std::size_t i = 0; i < reply.size(); ++i) {
        ASSERT_EQ(port.read(one), kOk);
        got.push_back(one.at(0));
    }
    EXPECT_LT(callsOfThisThread("syscr:") - readsBefore, 8) << "not a system call per byte read";
    EXPECT_EQ(got, reply);

    // What the port has taken from the line and not handed out yet goes with the line's input.
    pty.send({0x01, 0x02, 0x03});
    eventually([&] { return pty.unread() >= 3; });
    ASSERT_EQ(port.read(one), kOk);
    EXPECT_EQ(one.at(0), 0x01);
    ASSERT_EQ(port.open(), kOk) << "open purges both directions";
    pty.send({0x04});
    ASSERT_EQ(port.read(one), kOk);
    EXPECT_EQ(one.at(0), 0x04) << "0x02 and 0x03 were purged";
}

TEST_F(ComPortFixture, SilentLineTimesOutAfterTheTotalTimeOutAndKeepsWhatArrived)
{
    openPort();
    cDataBuf one(1u);
    const auto start = Clock::now();
    EXPECT_EQ(port.read(one), kErrTimeout);
    const long long waited = msSince(start);
    EXPECT_GE(waited, 190) << "constant 100 + multiplier 100";
    EXPECT_LT(waited, 2000);

    pty.send({0x01, 0x02});
    cDataBuf three(3u);
    EXPECT_EQ(port.read(three), kErrTimeout);
    EXPECT_EQ(bytesOf(three), (tBytes{0x01, 0x02, 0x00}));
    EXPECT_TRUE(port.isOpen());
}

TEST_F(ComPortFixture, WriteThatTheLineStopsTakingTimesOut)
{
    openPort();
    // Far more than the terminal buffers while nobody reads the other end.
    const cDataBuf flood(1u << 20);
    const auto start = Clock::now();
    EXPECT_EQ(port.write(flood), kErrTimeout);
    const long long waited = msSince(start);
    EXPECT_GE(waited, 190) << "the last byte waited the whole time-out";
    EXPECT_LT(waited, 5000);
    EXPECT_TRUE(port.isOpen());
}

TEST_F(ComPortFixture, HangUpIsAPortFailure)
{
    openPort(100, 5000);
    pty.hangUp();
    cDataBuf one(1u);
    const auto start = Clock::now();
    EXPECT_EQ(port.read(one), kErrSystem);
    EXPECT_LT(msSince(start), 2000) << "not the 5 s time-out";
}

TEST_F(ComPortFixture, StopRequestEndsATransferOrADrainAtOnce)
{
    const struct {
        const char* what;
        int baud;
        std::function<int(cComPort&)> call;
    } cases[] = {
        {"a read waiting 10 s for its byte", 9600,
         [](cComPort& p) {
             cDataBuf one(1u);
             return p.read(one);
         }},
        {"a drain waiting 2 s for quiet", 1200,
         [](cComPort& p) { return p.discardInput(cComPort::kDrainLimitBytes, eDrain::untilQuiet); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cComPort p;
        configure(p, 100, 10000);
        ASSERT_EQ(p.setBaudRate(c.baud), kOk);
        ASSERT_EQ(p.open(), kOk);
        std::stop_source stop;
        std::atomic<pid_t> tid{0};
        int result = 1;
        long long took = 0;
        std::thread worker([&] {
            setCurrentStopToken(stop.get_token());
            tid = gettid();
            const auto start = Clock::now();
            result = c.call(p);
            took = msSince(start);
        });
        // The stop must find the transfer asleep in its wait, not before it.
        const bool blocked = eventually([&] { return tid != 0 && isWaitingInPoll(tid); });
        stop.request_stop();
        worker.join();
        ASSERT_TRUE(blocked) << "the call never waited on the line";
        EXPECT_EQ(result, kErrSystem);
        EXPECT_LT(took, 1500) << "not the whole wait";

        // The stop belonged to that worker: the next user of the port is not cut short.
        pty.send({0x33});
        cDataBuf one(1u);
        EXPECT_EQ(p.read(one), kOk);
        EXPECT_EQ(bytesOf(one), tBytes{0x33});
    }
}

// 20 byte times at 1200 baud are 167 ms: long beside the gaps the test's own sender leaves.
constexpr unsigned kLongQuiet = 20;

TEST_F(ComPortFixture, DrainDropsWhatTheLineHoldsAndWhatFollowsUntilItIsQuiet)
{
    configure(port);
    ASSERT_EQ(port.setBaudRate(1200), kOk);
    ASSERT_EQ(port.open(), kOk);
    // Nothing held: the drain that listens only after something returns at once.
    auto start = Clock::now();
    EXPECT_EQ(port.discardInput(kLongQuiet, eDrain::held), kOk);
    EXPECT_LT(msSince(start), 100);

    // Bytes already read ahead by the port and bytes still in the line's buffer.
    pty.send({0x01, 0x02, 0x03});
    cDataBuf one(1u);
    ASSERT_EQ(port.read(one), kOk);
    pty.send({0x04});
    ASSERT_TRUE(eventually([&] { return pty.unread() == 1; }));
    EXPECT_EQ(port.discardInput(1, eDrain::held), kOk);
    pty.send({0x05});
    ASSERT_EQ(port.read(one), kOk);
    EXPECT_EQ(bytesOf(one), tBytes{0x05}) << "0x02 to 0x04 were dropped";

    // A frame still arriving is dropped to its end, however long it takes.
    pty.send({0x10});
    ASSERT_TRUE(eventually([&] { return pty.unread() == 1; }));
    std::thread sender([&] {
        for (unsigned char b = 0x11; b < 0x19; ++b) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            pty.send({b});
        }
    });
    start = Clock::now();
    EXPECT_EQ(port.discardInput(kLongQuiet, eDrain::held), kOk);
    const long long took = msSince(start);
    sender.join();
    EXPECT_GE(took, 80 + 160) << "the bytes, then the quiet";
    EXPECT_EQ(pty.unread(), 0);

    // Listening from the start, a byte that comes a moment later goes too.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pty.send({0x20});
    });
    EXPECT_EQ(port.discardInput(kLongQuiet, eDrain::untilQuiet), kOk);
    late.join();
    EXPECT_EQ(pty.unread(), 0);
    pty.send({0x21});
    ASSERT_EQ(port.read(one), kOk);
    EXPECT_EQ(bytesOf(one), tBytes{0x21});
}

TEST_F(ComPortFixture, DrainLeavesALineThatNeverGoesQuiet)
{
    openPort();
    std::atomic<bool> talking{true};
    // Each byte as soon as the port took the one before: the line is never quiet, and the sender
    // gives up at once when the port stops reading, so it never blocks on a full line.
    std::thread babble([&] {
        while (talking) pty.sendOneByOne(tBytes(64, 0x55), 50);
    });
    const auto start = Clock::now();
    const int result = port.discardInput(100, eDrain::untilQuiet);
    const long long took = msSince(start);
    talking = false;
    babble.join();
    EXPECT_EQ(result, kErrTimeout);
    EXPECT_GE(took, 260) << "256 byte times at 9600 baud";
    EXPECT_LT(took, 2000);
}

TEST_F(ComPortFixture, ThreadPriorityIsRaisedDuringATransferAndRestoredAfter)
{
    openPort(20, 20);
    std::atomic<pid_t> tid{0};
    std::atomic<bool> mayRaise{false};
    std::atomic<bool> readStarted{false};
    int niceAfterTimeout = 0;
    int niceAfterRead = 0;
    int niceAfterWrite = 0;
    std::thread worker([&] {
        // Raising needs rights; lowering the thread to "below normal" never does.
        mayRaise = setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -15) == 0;
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
        tid = gettid();
        cDataBuf one(1u);
        port.read(one);
        niceAfterTimeout = currentNice();
        readStarted = true;
        while (port.read(one) == kErrTimeout) {}
        niceAfterRead = currentNice();
        port.write(one);
        niceAfterWrite = currentNice();
    });
    EXPECT_TRUE(eventually([&] { return readStarted.load(); }));
    if (mayRaise) {
        eventually([&] { return getpriority(PRIO_PROCESS, static_cast<id_t>(tid.load())) == -15; });
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(tid.load())), -15) << "time critical while reading";
    }
    pty.send({0x01});
    worker.join();
    EXPECT_EQ(niceAfterTimeout, 5);
    EXPECT_EQ(niceAfterRead, 5);
    EXPECT_EQ(niceAfterWrite, 5);
}

TEST_F(ComPortFixture, ExchangeKeepsThePriorityRaisedAcrossItsTransfersAndRestoresItOnce)
{
    openPort(20, 20);
    bool mayRaise = false;
    int niceInside = 0;
    int niceAfter = 0;
    std::thread worker([&] {
        mayRaise = setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -15) == 0;
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
        {
            const cComPort::cExchangeScope exchange;
            port.write(bufOf({0x30}));
            cDataBuf one(1u);
            port.read(one);
            niceInside = currentNice();
        }
        niceAfter = currentNice();
    });
    worker.join();
    if (mayRaise) {
        EXPECT_EQ(niceInside, -15) << "the transfers left the exchange's priority alone";
    }
    EXPECT_EQ(niceAfter, 5);
}

// Each test of the list runs as a process of its own, in parallel: each gets a private folder.
struct PortList : ::testing::Test {
    cTempFolder folder;
    std::filesystem::path root = folder.path();

    ~PortList() override { cComPort::setPortListSource({}); }
    void make(const std::filesystem::path& dir) { std::filesystem::create_directories(root / dir); }
};

TEST_F(PortList, MissingSourceLeavesTheListAsItWas)
{
    cComPort::setPortListSource({(root / "absent").string(), (root / "dev").string(), {"/dev/pts/99"}});
    std::vector<std::string> ports = {"kept"};
    EXPECT_EQ(cComPort::enumeratePorts(ports), kErrSystem);
    EXPECT_EQ(ports, std::vector<std::string>{"kept"});
}

TEST_F(PortList, RealDevicesRfcommAndExtraPathsAreAppended)
{
    make("class/ttyUSB10/device");
    make("class/ttyUSB0/device");
    make("class/tty3");  // a virtual console: no device behind it
    make("dev");
    std::ofstream((root / "dev/rfcomm0").string()) << "";
    std::ofstream((root / "dev/ttyUSB0").string()) << "";
    const std::string dev = (root / "dev").string();
    cComPort::setPortListSource({(root / "class").string(), dev, {"/dev/pts/7"}});

    std::vector<std::string> ports = {"kept"};
    EXPECT_EQ(cComPort::enumeratePorts(ports), kOk);
    EXPECT_EQ(ports, (std::vector<std::string>{"kept", dev + "/ttyUSB0", dev + "/ttyUSB10", dev + "/rfcomm0", "/dev/pts/7"}));
}

TEST(PortNames, SortByTextThenTrailingNumber)
{
    std::vector<std::string> names = {"COM10", "/dev/ttyUSB10", "COM2", "/dev/ttyS1", "/dev/ttyUSB2",
                                      "COM", "/dev/rfcomm0", "COM02", "/dev/ttyUSB"};
    std::stable_sort(names.begin(), names.end(), comparePortNames);
    EXPECT_EQ(names, (std::vector<std::string>{"/dev/rfcomm0", "/dev/ttyS1", "/dev/ttyUSB", "/dev/ttyUSB2",
                                               "/dev/ttyUSB10", "COM", "COM2", "COM02", "COM10"}))
        << "COM2 and COM02 have equal keys and keep their order";
    EXPECT_FALSE(comparePortNames("COM2", "COM2"));
    EXPECT_TRUE(comparePortNames("COM99999999999999999999", "COM100000000000000000000")) << "no overflow";
}

}  // namespace
