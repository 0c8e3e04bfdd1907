// The connection manager, the device daemon and the real link stack against the controller
// simulator when the line misbehaves: replies that come late, a reply that comes twice, a frame
// that no request asked for, while the live values are read as the live display asks for them.
// Each time the live values come back and an edit made as the fault begins reaches the controller
// (typed again at most once, where the reconnection dropped it), with at most one new
// identification; the times are printed.
// The simulator does not pace its replies at 9600 baud: what is pinned must not hang on how well a
// loaded machine keeps that pace (test_line_faults_program plays the same faults at 9600 baud).
// How each layer drops stale input is pinned in Cm_io_comport_test and Cm_ma_fulmora_test.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Controller_sim.h"
#include "Daemon_messages.h"
#include "device/Dev_kl790s_ds.h"
#include "link/Cm_connection_manager.h"
#include "link/Cm_io_comport.h"
#include "link/Dd_dev_daemon.h"
#include "runtime/Bs_result.h"
#include "support/Recording_window.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using namespace std::chrono_literals;
using fulmora::testing::cControllerSim;
using fulmora::testing::cRecordingWindow;
using fulmora::testing::cTempFolder;
using fulmora::testing::eventually;
using fulmora::testing::postedTo;
using fulmora::testing::sPosted;

namespace {

using Clock = std::chrono::steady_clock;

// The live display asks for its values this often, as the live-data daemon does.
constexpr auto kLiveTick = 100ms;

// The windows around the connection manager as the program has them: the restart timer fires when
// it is due, not at once.
class cFaultHost : public cConnectionHost {
public:
    void showEcuPortError(int) override {}
    void showInfoText(const std::string&) override {}
    void setConnectButtonVisible(bool) override {}
    void setEcuPortName(const std::string&) override {}
    bool isFlasherRunning() override { return false; }
    bool isTerminalMode() override { return false; }
    std::vector<tWindowHandle> deviceListeners() override { return {window.handle()}; }
    void scheduleAfter(int ms, std::function<void()> action) override
    {
        timers.push_back({Clock::now() + std::chrono::milliseconds(ms), std::move(action)});
    }

    cRecordingWindow window;
    std::vector<std::pair<Clock::time_point, std::function<void()>>> timers;
};

struct sFault {
    const char* name;
    std::vector<std::string> console;   // what the simulator is told, in order
    int heldMs;                         // the most the fault keeps replies off the line
};

void PrintTo(const sFault& fault, std::ostream* os) { *os << fault.name; }

class LineFaults : public ::testing::TestWithParam<sFault> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.isRunning());
        cComPort::sPortListSource source;
        source.ttyClassDir = folder.path().string();
        source.devDir = folder.path().string();
        source.extraPorts = {sim.path()};
        cComPort::setPortListSource(source);
        manager.refillPortList();
        ASSERT_TRUE(manager.selectItemText(sim.path()));
        manager.startFromScratch();
        ASSERT_TRUE(pump([&] { return rpm() == 850; }, 30s)) << "never connected";
    }

    void TearDown() override
    {
        if (daemon) {
            daemon->stop(200, -1);
            delete daemon;
        }
        cComPort::setPortListSource({});
    }

    // Hands each new message to the manager, lowers the thresholds once the configuration is read
    // (as the main window does), fires the restart timer when due and asks for the live values at
    // every tick, until done() or the deadline.
    bool pump(const std::function<bool()>& done, std::chrono::milliseconds timeout)
    {
        return eventually(
            [&] {
                const auto seen = postedTo(host.window);
                for (; handled < seen.size(); ++handled) {
                    manager.onDeviceMessage(seen[handled].code, seen[handled].value);
                    if (seen[handled] == sPosted{ddConfigRead, 0} && daemon) {
                        daemon->setWriteThreshold(kWindowRequest);
                        daemon->setReadThreshold(kWindowRequest);
                    }
                }
                for (auto it = host.timers.begin(); it != host.timers.end();) {
                    if (Clock::now() < it->first) {
                        ++it;
                        continue;
                    }
                    const auto action = std::move(it->second);
                    it = host.timers.erase(it);
                    action();
                }
                if (Clock::now() >= nextTick) {
                    nextTick = Clock::now() + kLiveTick;
                    tree.lock();
                    tree.display.setReadRequest(kWindowRequest);
                    tree.unlockAndSignal();
                }
                return done();
            },
            timeout);
    }

    // Sets k, as a fitter does in a window. When the link fails before the write went out, the
    // new attempt drops it and reads the controller's value back: seeing that after the
    // configuration read, the fitter types it again.
    void edit(unsigned k)
    {
        tree.lock();
        const bool lost = *tree.calib.autoCalib.k.value() != k;
        *tree.calib.autoCalib.k.value() = static_cast<unsigned short>(k);
        if (lost) ++edits;
        tree.unlockAndSignal();
        editedAfter = last({ddConfigRead, 0});
    }
    void keepEdit(unsigned k)
    {
        if (last({ddConfigRead, 0}) > editedAfter) edit(k);
    }

    unsigned rpm()
    {
        tree.lock();
        const unsigned value = *tree.display.rpm.value();
        tree.unlock();
        return value;
    }

    // The position of the last such message; -1 when none came.
    int last(const sPosted& message)
    {
        const auto seen = postedTo(host.window);
        for (std::size_t i = seen.size(); i-- > 0;)
            if (seen[i] == message) return int(i);
        return -1;
    }

    int count(int code, std::size_t from)
    {
        int n = 0;
        const auto seen = postedTo(host.window);
        for (std::size_t i = from; i < seen.size(); ++i) n += seen[i].code == code;
        return n;
    }

    // The simulator's log holds the write of k with this value, in either dialect's byte order.
    bool controllerGot(unsigned k)
    {
        char big[8], little[8];
        std::snprintf(big, sizeof big, "%02x%02x", k >> 8, k & 0xFF);
        std::snprintf(little, sizeof little, "%02x%02x", k & 0xFF, k >> 8);
        const std::string log = folder.read("requests.log");
        for (const char* bytes : {big, little}) {
            if (log.find(std::string("calib.autoCalib.k ") + bytes + " -> 11") != std::string::npos) return true;
        }
        return false;
    }

    cTempFolder folder;
    cControllerSim sim{{"--firmware", "1220300", "--commands", "--set", "display.rpm=850", "--log",
                        (folder / "requests.log").string()}};
    cDevKL790s tree;
    cFaultHost host;
    cDevDaemon* daemon = nullptr;
    cConnectionManager manager{&tree, nullptr, daemon, host, nullptr};
    std::size_t handled = 0;
    Clock::time_point nextTick;
    int editedAfter = -1;
    int edits = 0;
};

TEST_P(LineFaults, LiveValuesComeBackAndAnEditReachesTheController)
{
    const sFault& fault = GetParam();
    const std::size_t mark = postedTo(host.window).size();
    const unsigned k = 1357;
    const auto began = Clock::now();
    for (const std::string& line : fault.console) ASSERT_TRUE(sim.command(line));
    ASSERT_TRUE(sim.command("set display.rpm=2345"));
    edit(k);

    ASSERT_TRUE(pump(
        [&] {
            keepEdit(k);
            return rpm() == 2345;
        },
        20s))
        << "the live values never came back";
    const auto back = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
    std::printf("[ line fault ] %-30s live values back after %5lld ms; %d identification tries, %d new "
                "configuration reads\n",
                fault.name, static_cast<long long>(back), count(ddConnecting, mark), count(ddConfigReading, mark));
    EXPECT_LE(count(ddConfigReading, mark), 1) << "at most one new identification";
    // Within 2 s of the line being clear again; a daemon whose three identification tries all met
    // held replies gave up, and the restart timer adds its delay.
    const int gaveUp = count(ddGaveUp, mark) > 0 ? kReconnectDelayMs : 0;
    EXPECT_LE(back, fault.heldMs + gaveUp + 2000);

    ASSERT_TRUE(pump(
        [&] {
            keepEdit(k);
            return controllerGot(k);
        },
        10s))
        << "the edit never reached the controller";
    EXPECT_LE(edits, 2) << "typed again at most once";
    // Once more through a pass: the edit stands in the tree.
    const std::size_t now = postedTo(host.window).size();
    ASSERT_TRUE(pump([&] { return count(ddRead, now) > 0; }, 10s));
    tree.lock();
    EXPECT_EQ(*tree.calib.autoCalib.k.value(), k);
    tree.unlock();
}

INSTANTIATE_TEST_SUITE_P(
    Simulator, LineFaults,
    ::testing::Values(sFault{"one reply 300 ms late", {"late 1 300"}, 300},
                      sFault{"three replies 500 ms late", {"late 3 500"}, 1500},
                      sFault{"one reply 450 ms late", {"late 1 450"}, 450},
                      sFault{"one reply 1 s late", {"late 1 1000"}, 1000},
                      sFault{"one reply 2 s late", {"late 1 2000"}, 2000},
                      sFault{"one reply twice", {"twice"}, 0},
                      sFault{"a frame no request asked for", {"stray"}, 0}),
    [](const ::testing::TestParamInfo<sFault>& info) {
        std::string name;
        for (const char c : std::string(info.param.name)) {
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        }
        return name;
    });

}  // namespace
