// Speed of the device daemon against the controller simulator pacing its replies at 9600 baud:
// the identification, the full configuration read and repeated reads of the live values
// (`display`), each against the wire-time floor of the bytes that the requests and replies put on
// the line (10 bits a byte); then how long the live values take to come back after one reply comes
// 300 or 450 ms late and after three in a row come 300 ms late (later ones outlast the daemon's
// three identification tries, and the connection manager's restart, which this program leaves out,
// takes over: see the line-fault test).
// A program, not a test: it prints its figures.
//
//     devdaemon_bench [configuration reads, default 3] [display reads, default 100]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Controller_sim.h"
#include "Counting_io.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "link/Dd_dev_daemon.h"
#include "runtime/Bs_result.h"
#include "runtime/Ipc_window.h"
#include "support/Eventually.h"
#include "tree/Dm_tree_map.h"

using namespace fulmora;
using fulmora::testing::cCountingIo;
using fulmora::testing::countedDialect;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kBaud = 9600.0;
constexpr double kBitsPerByte = 10.0;

struct sMark {
    int code;
    std::intptr_t value;
    Clock::time_point at;
    std::size_t sent;
    std::size_t received;
};

// A window that stamps each notification with the time and the byte counts as it is posted.
class cStampingWindow : public cMessageSink {
public:
    explicit cStampingWindow(cCountingIo*& io) : io(io), handle(registerWindow(this)) {}
    ~cStampingWindow() override { unregisterWindow(handle); }

    void deliver(const sWindowMessage& m) override
    {
        const sMark mark{m.code, m.value, Clock::now(), io ? io->sent.load() : 0, io ? io->received.load() : 0};
        std::lock_guard lock(mutex);
        marks.push_back(mark);
    }

    // The first mark from position `from` on with this code and value.
    bool waitFor(int code, std::intptr_t value, std::size_t from, sMark& out,
                 std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        return fulmora::testing::eventually(
            [&] {
                std::lock_guard lock(mutex);
                for (std::size_t i = from; i < marks.size(); ++i)
                    if (marks[i].code == code && marks[i].value == value) {
                        out = marks[i];
                        return true;
                    }
                return false;
            },
            timeout);
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return marks.size();
    }

    cCountingIo*& io;
    tWindowHandle handle;

private:
    std::mutex mutex;
    std::vector<sMark> marks;
};

double floorSeconds(std::size_t bytes) { return double(bytes) * kBitsPerByte / kBaud; }

void report(const char* what, double seconds, std::size_t sent, std::size_t received)
{
    const double all = floorSeconds(sent + received);
    const double replies = floorSeconds(received);
    std::printf("%s\n", what);
    std::printf("  measured                %9.3f s\n", seconds);
    std::printf("  bytes                   %9zu out, %zu in\n", sent, received);
    std::printf("  floor, both directions  %9.3f s   ratio %.3f\n", all, seconds / all);
    std::printf("  floor, replies only     %9.3f s   ratio %.3f\n", replies, seconds / replies);
}

}  // namespace

int main(int argc, char** argv)
{
    const int configurationReads = argc > 1 ? std::atoi(argv[1]) : 3;
    const int displayReads = argc > 2 ? std::atoi(argv[2]) : 100;

    fulmora::testing::cControllerSim sim({"--baud", "9600", "--firmware", "1220300", "--dialects", "1", "--commands"});
    if (!sim.isRunning()) {
        std::fprintf(stderr, "the controller simulator did not start\n");
        return 1;
    }
    std::printf("controller simulator at 9600 baud (replies paced; requests cross the pseudo-terminal at once)\n");

    cDevKL790s tree;
    cFulmora capabilities;
    cCountingIo* io = nullptr;
    cStampingWindow window(io);

    double identSeconds = 0, configSeconds = 0;
    std::size_t identSent = 0, identReceived = 0, configSent = 0, configReceived = 0;
    std::unique_ptr<cDevDaemon> daemon;
    for (int run = 0; run < configurationReads; ++run) {
        if (daemon) daemon->stop(200, -1);
        daemon.reset();
        cFulmoraMibRsV1* dialect = countedDialect(sim.path(), io);
        if (dialect == nullptr) {
            std::fprintf(stderr, "the port did not open\n");
            return 1;
        }
        const std::size_t from = window.count();
        daemon = std::make_unique<cDevDaemon>(&tree, new cTreeMap(&tree), dialect, &capabilities);
        daemon->connect(new cSimpleSignalSlot(window.handle));
        daemon->resume();
        sMark began, identified, start, end;
        if (!window.waitFor(dmStarted, 0, from, began) || !window.waitFor(ddIdentified, 0, from, identified) ||
            !window.waitFor(ddConfigReading, 0, from, start) || !window.waitFor(ddConfigRead, 0, from, end)) {
            std::fprintf(stderr, "no configuration read\n");
            return 1;
        }
        identSeconds += std::chrono::duration<double>(identified.at - began.at).count();
        identSent += identified.sent - began.sent;
        identReceived += identified.received - began.received;
        configSeconds += std::chrono::duration<double>(end.at - start.at).count();
        configSent += end.sent - start.sent;
        configReceived += end.received - start.received;
    }
    report(("identification from the daemon's start, mean of " + std::to_string(configurationReads)).c_str(),
           identSeconds / configurationReads, identSent / configurationReads, identReceived / configurationReads);
    report(("full configuration read, mean of " + std::to_string(configurationReads)).c_str(),
           configSeconds / configurationReads, configSent / configurationReads, configReceived / configurationReads);

    daemon->setWriteThreshold(1);
    daemon->setReadThreshold(1);
    sMark first{}, last{};
    for (int i = 0; i < displayReads; ++i) {
        const std::size_t from = window.count();
        tree.lock();
        tree.display.setReadRequest(100);
        tree.unlockAndSignal();
        sMark done;
        if (!window.waitFor(ddRead, 0, from, done)) {
            std::fprintf(stderr, "display read %d did not end\n", i);
            return 1;
        }
        if (i == 0) first = done;
        last = done;
    }
    // Timed from the end of the first read to the end of the last, so each counted read includes the
    // hand-over from the window's signal to the daemon.
    const int counted = displayReads - 1;
    const double seconds = std::chrono::duration<double>(last.at - first.at).count();
    const std::size_t sent = last.sent - first.sent, received = last.received - first.received;
    report(("repeated display reads, " + std::to_string(counted) + " reads").c_str(), seconds, sent, received);
    std::printf("  rate                    %9.1f reads/s, floor %.1f (both directions), %.1f (replies only)\n",
                counted / seconds, counted / floorSeconds(sent + received), counted / floorSeconds(received));

    for (const auto& [lateCount, lateMs] : {std::pair{1, 300}, std::pair{1, 450}, std::pair{3, 300}}) {
        const std::string late = std::to_string(lateCount) + (lateCount == 1 ? " reply " : " replies ") +
                                 std::to_string(lateMs) + " ms late";
        sim.command("late " + std::to_string(lateCount) + " " + std::to_string(lateMs));
        // The simulator takes the command from its console between requests; none is waiting now.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::size_t from = window.count();
        const auto began = Clock::now();
        // The live display asks every 100 ms, as a window does, until the live values are read
        // again: by the new connection's configuration read, or by a pass after it.
        sMark back{};
        bool isBack = false;
        while (!isBack && Clock::now() - began < std::chrono::seconds(30)) {
            tree.lock();
            tree.display.setReadRequest(kWindowRequest);
            tree.unlockAndSignal();
            isBack = window.waitFor(ddRead, reinterpret_cast<std::intptr_t>(&tree.display), from, back,
                                    std::chrono::milliseconds(100));
        }
        if (!isBack) {
            std::fprintf(stderr, "the live values did not come back after %s\n", late.c_str());
            return 1;
        }
        sMark none{};
        const bool reconnected = window.waitFor(ddConnecting, 0, from, none, std::chrono::milliseconds(0));
        std::printf("%s\n  live values back after  %9.3f s%s\n", late.c_str(),
                    std::chrono::duration<double>(back.at - began).count(), reconnected ? ", one new connection" : "");
    }
    daemon->stop(200, -1);
    return 0;
}
