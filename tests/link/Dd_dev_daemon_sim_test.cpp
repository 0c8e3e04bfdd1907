// The device daemon and the connection manager over the real link stack against the controller
// simulator on pseudo-terminals: a full connection in both dialects and at several firmware
// versions, a write from the tree, the password and the random password, the baud-rate step,
// refused identifications, a controller that goes away mid-read, and the automatic port choice
// (also when the cable is pulled and the controller comes back under a later name, and past a port
// that turned busy).
// The fine-grained sequences are pinned over scripted parts in Dd_dev_daemon_test and
// Cm_connection_manager_test.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "Controller_sim.h"
#include "Daemon_messages.h"
#include "Pty_pair.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "link/Cm_connection_manager.h"
#include "link/Cm_io_comport.h"
#include "link/Cm_link_hdlc.h"
#include "link/Cm_ma_fulmora_mib_rs_v0.h"
#include "link/Cm_ma_fulmora_mib_rs_v1.h"
#include "link/Dd_dev_daemon.h"
#include "platform/Pf_ini_file.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_stop.h"
#include "support/Recording_window.h"
#include "support/Temp_folder.h"
#include "tree/Dm_tree_map.h"

using namespace fulmora;
using namespace std::chrono_literals;
using fulmora::testing::cControllerSim;
using fulmora::testing::cPtyPair;
using fulmora::testing::cRecordingWindow;
using fulmora::testing::cTempFolder;
using fulmora::testing::elementValue;
using fulmora::testing::eventually;
using fulmora::testing::postedTo;
using fulmora::testing::sPosted;
using fulmora::testing::waitForPosted;

namespace {

// The stack the connection manager builds, opened on a path; null when the port does not open.
cMemAccessLayer* openStack(const std::string& path, int dialect)
{
    cLinkFactory factory;
    cIoLayer* port = factory.makePort(path);
    if (port->open() != kOk) {
        delete port;
        return nullptr;
    }
    auto* hdlc = new cHdlc;
    hdlc->setLower(port);
    cFulmoraMibRsV0* top = dialect == 0 ? new cFulmoraMibRsV0 : new cFulmoraMibRsV1;
    top->setLower(hdlc);
    return top;
}

std::vector<unsigned char> imageOf(const cElement& root)
{
    std::vector<unsigned char> out(root.size());
    root.storeRaw(out.data());
    return out;
}

// A daemon on its own over a simulator, reporting to one window.
struct sDirectLink {
    sDirectLink(cDevKL790s& tree, const std::vector<std::string>& options, int dialect) : sim(options)
    {
        if (!sim.isRunning()) return;
        cMemAccessLayer* stack = openStack(sim.path(), dialect);
        if (!stack) return;
        daemon = std::make_unique<cDevDaemon>(&tree, new cTreeMap(&tree), stack, &capabilities);
        daemon->connect(new cSimpleSignalSlot(window.handle()));
        daemon->resume();
    }
    ~sDirectLink()
    {
        if (daemon) daemon->stop(200, -1);
    }

    cControllerSim sim;
    cFulmora capabilities;
    cRecordingWindow window;
    std::unique_ptr<cDevDaemon> daemon;
};

TEST(DevDaemonSimulator, FullConnectionMirrorsTheControllerAndWritesChanges)
{
    using tSetter = std::function<void(cDevKL790s&)>;
    struct sValue {
        std::string set;
        tSetter apply;
    };
    const std::vector<sValue> always = {
        {"config.engine.displacement=1598", [](cDevKL790s& t) { *t.config.engine.displacement.value() = 1598; }},
        {"display.rpm=850", [](cDevKL790s& t) { *t.display.rpm.value() = 850; }},
        {"controller.serialNo=16909060", [](cDevKL790s& t) { *t.controller.serialNo.value() = 16909060; }},
        {"simul.cycle=100000", [](cDevKL790s& t) { *t.simul.cycle.value() = 100000; }},
        {"controller.hardwareVer=4", [](cDevKL790s& t) { *t.controller.hardwareVer.value() = 4; }},
    };
    const std::vector<sValue> current = {
        {"calib.autoCalib.k=1234", [](cDevKL790s& t) { *t.calib.autoCalib.k.value() = 1234; }},
        {"calib.psiMap=1,2,770", [](cDevKL790s& t) {
             t.calib.psiMap.items()[0] = 1;
             t.calib.psiMap.items()[1] = 2;
             t.calib.psiMap.items()[2] = 770;
         }},
        {"passport.vin=text:WVWZZZ1JZ", [](cDevKL790s& t) { std::memcpy(t.passport.vin.items(), "WVWZZZ1JZ", 9); }},
        {"diagn.events=5,6,7", [](cDevKL790s& t) {
             t.diagn.events.items()[0] = 5;
             t.diagn.events.items()[1] = 6;
             t.diagn.events.items()[2] = 7;
         }},
    };
    const struct {
        const char* dialects;
        int dialect;
        unsigned firmware;
        bool hasCurrentValues;
    } cases[] = {{"1", 1, 1220300, true}, {"0", 0, 1101339, true}, {"0,1", 1, 10900, false}};

    cTempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("dialect ") + std::to_string(c.dialect) + ", firmware " + std::to_string(c.firmware));
        std::vector<std::string> options = {"--firmware", std::to_string(c.firmware), "--dialects", c.dialects,
                                            "--log", (folder / "requests.log").string()};
        cDevKL790s expected;
        expected.setVersion(c.firmware);
        *expected.controller.softwareVer.value() = c.firmware;
        if (c.firmware >= 1101332) *expected.controller.sciBaudrate.value() = 3;
        for (const auto* values : {&always, &current}) {
            if (values == &current && !c.hasCurrentValues) continue;
            for (const auto& v : *values) {
                options.insert(options.end(), {"--set", v.set});
                v.apply(expected);
            }
        }

        cDevKL790s tree;
        sDirectLink link(tree, options, c.dialect);
        ASSERT_TRUE(link.daemon);
        ASSERT_GE(waitForPosted(link.window, ddConfigRead, 0), 0);
        tree.lock();
        EXPECT_EQ(tree.size(), expected.size());
        EXPECT_TRUE(imageOf(tree) == imageOf(expected)) << "the tree holds the controller's memory";
        tree.unlock();
        EXPECT_EQ(link.capabilities.softwareVersion(), c.firmware);

        if (!c.hasCurrentValues) continue;
        link.daemon->setWriteThreshold(1);
        link.daemon->setReadThreshold(1);
        const std::size_t mark = postedTo(link.window).size();
        tree.lock();
        *tree.calib.autoCalib.k.value() = 4321;
        tree.unlockAndSignal();
        ASSERT_GE(waitForPosted(link.window, ddWritten, elementValue(&tree.calib.autoCalib.k), 10s, mark), 0);
        const std::string written = c.dialect == 1 ? "calib.autoCalib.k 10e1 -> 11" : "calib.autoCalib.k e110 -> 11";
        EXPECT_NE(folder.read("requests.log").find(written), std::string::npos) << written;
    }
}

TEST(DevDaemonSimulator, PasswordAndRandomPassword)
{
    cDevKL790s tree;
    sDirectLink link(tree, {"--firmware", "1220300", "--password", "secret", "--random-password", "35009a7e7d104100"}, 1);
    ASSERT_TRUE(link.daemon);
    auto& window = link.window;
    ASSERT_GE(waitForPosted(window, ddIdentified, kErrPassword), 0);

    // A reply that misses its window on a loaded machine ends the loop; the next attempt asks for
    // the password again and the request is repeated.
    for (int tries = 0;; ++tries) {
        const std::size_t before = postedTo(window).size();
        link.daemon->requestRandomPassword();
        const int fetched = waitForPosted(window, ddRandomPassword, {}, 10s, before);
        ASSERT_GE(fetched, 0);
        if (postedTo(window)[fetched].value == 0) break;
        ASSERT_LT(tries, 3);
        ASSERT_GE(waitForPosted(window, ddIdentified, kErrPassword, 10s, fetched), 0);
    }
    std::string random;
    EXPECT_EQ(link.daemon->randomPassword(random), kOk);
    EXPECT_EQ(random, std::string("\x35\x00\x9a\x7e\x7d\x10\x41\x00", 8)) << "flag and escape bytes come through";

    std::size_t mark = postedTo(window).size();
    link.daemon->supplyPassword("wrong");
    ASSERT_GE(waitForPosted(window, ddIdentified, kErrPassword, 10s, mark), 0);

    mark = postedTo(window).size();
    link.daemon->supplyPassword("secret");
    const int identified = waitForPosted(window, ddIdentified, 0, 10s, mark);
    ASSERT_GE(identified, 0);
    ASSERT_GE(waitForPosted(window, ddConfigRead, 0, 10s, identified), 0);
    tree.lock();
    EXPECT_EQ(*tree.controller.softwareVer.value(), 1220300u);
    tree.unlock();
}

TEST(DevDaemonSimulator, RateStepRewritesTheControllersSetting)
{
    cTempFolder folder;
    cDevKL790s tree;
    sDirectLink link(tree, {"--firmware", "1220300", "--baud-code", "4", "--log", (folder / "requests.log").string()}, 1);
    ASSERT_TRUE(link.daemon);
    ASSERT_GE(waitForPosted(link.window, dmFinished), 0);
    const auto seen = postedTo(link.window);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], (fulmora::testing::sPosted{ddBaudChanged, 0}));
    EXPECT_EQ(seen.back(), (fulmora::testing::sPosted{dmFinished, 0}));
    EXPECT_NE(folder.read("requests.log").find("controller.sciBaudrate 03 -> 11"), std::string::npos);
}

// The configuration window around a connection manager with the real ports and daemons: the
// daemon's messages go to the manager as the window hands them on, and the restart timer fires as
// soon as the test pumps.
class cTestHost : public cConnectionHost {
public:
    void showEcuPortError(int result) override { portErrors.push_back(result); }
    void showInfoText(const std::string& text) override { infoTexts.push_back(text); }
    void setConnectButtonVisible(bool visible) override { connectVisible = visible; }
    void setEcuPortName(const std::string& name) override { portNames.push_back(name); }
    bool isFlasherRunning() override { return false; }
    bool isTerminalMode() override { return false; }
    std::vector<tWindowHandle> deviceListeners() override { return {window.handle()}; }
    void scheduleAfter(int ms, std::function<void()> action) override { timers.push_back({ms, std::move(action)}); }

    cRecordingWindow window;
    std::vector<int> portErrors;
    std::vector<std::string> infoTexts;
    bool connectVisible = false;
    std::vector<std::string> portNames;
    std::deque<std::pair<int, std::function<void()>>> timers;
};

// A device daemon that lingers after reporting a refused identification until its stop request
// has landed. A worker at the lowest priority is often still on its way out of the body when the
// user-interface thread has handled ddGaveUp and asked it to stop; this makes that the rule.
class cLingeringDaemon : public cDevDaemon {
public:
    using cDevDaemon::cDevDaemon;
    ~cLingeringDaemon() override { close(); }

    void notify(int code, std::intptr_t value) override
    {
        cDevDaemon::notify(code, value);
        if (code != ddGaveUp || value != kErrRefused) return;
        const std::stop_token stop = currentStopToken();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stop.stop_requested() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }
};

// The real ports and stacks, with lingering daemons.
class cLingeringFactory : public cLinkFactory {
public:
    cDevDaemon* makeDaemon(cDevKL790s* tree, cTreeMap* map, cMemAccessLayer* protocol, cFulmora* caps) override
    {
        return new cLingeringDaemon(tree, map, protocol, caps);
    }
};

class ManagerSimulator : public ::testing::Test {
protected:
    ~ManagerSimulator() override
    {
        if (daemon) {
            daemon->stop(200, -1);
            delete daemon;
        }
        cComPort::setPortListSource({});
    }

    void usePorts(const std::vector<std::string>& ports)
    {
        cComPort::sPortListSource source;
        source.ttyClassDir = folder.path().string();
        source.devDir = folder.path().string();
        source.extraPorts = ports;
        cComPort::setPortListSource(source);
        manager.refillPortList();
    }

    // Hands every new message to the manager and fires the restart timer, until done() or the deadline.
    bool pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s)
    {
        return eventually(
            [&] {
                const auto seen = postedTo(host.window);
                for (; handled < seen.size(); ++handled)
                    manager.onDeviceMessage(seen[handled].code, seen[handled].value);
                if (done()) return true;
                if (!host.timers.empty()) {
                    auto [ms, action] = std::move(host.timers.front());
                    host.timers.pop_front();
                    delays.push_back(ms);
                    action();
                }
                return false;
            },
            timeout);
    }

    // A name of our own for a port: the sorted list's order does not hang on pseudo-terminal numbers,
    // and the test can take the name away or point it elsewhere, as a pulled cable or a replugged
    // adapter does.
    std::string name(const std::string& port, const std::string& target)
    {
        const std::filesystem::path path = folder.path() / port;
        std::filesystem::remove(path);
        std::filesystem::create_symlink(target, path);
        return path.string();
    }

    // The live display's requests, which keep a connected daemon talking to the controller.
    void askLiveValues()
    {
        tree.lock();
        tree.display.setReadRequest(1);
        tree.unlockAndSignal();
    }

    bool posted(int code, std::intptr_t value, std::size_t from = 0)
    {
        const auto seen = postedTo(host.window);
        for (std::size_t i = from; i < seen.size(); ++i)
            if (seen[i].code == code && seen[i].value == value) return true;
        return false;
    }

    cTempFolder folder;
    cIniFile ini{folder / "Fulmora.ini"};
    cDevKL790s tree;
    cTestHost host;
    cDevDaemon* daemon = nullptr;
    cLingeringFactory factory;
    cConnectionManager manager{&tree, nullptr, daemon, host, &ini, &factory};
    std::size_t handled = 0;
    std::vector<int> delays;
};

TEST_F(ManagerSimulator, ThreeRefusalsEndInTheUpgradeMessage)
{
    cControllerSim sim({"--refuse-ident"});
    ASSERT_TRUE(sim.isRunning());
    usePorts({sim.path()});
    ASSERT_TRUE(manager.selectItemText(sim.path()));
    manager.startFromScratch();
    ASSERT_TRUE(pump([&] { return !host.infoTexts.empty(); }));
    EXPECT_EQ(host.infoTexts.front().rfind("Wrong version. Please upgrade\nyour software from\n", 0), 0u);
    EXPECT_TRUE(host.connectVisible);
    EXPECT_EQ(daemon, nullptr);
    EXPECT_EQ(host.portNames.size(), 3u);
    EXPECT_TRUE(delays.empty()) << "refusals restart at once, not through the timer";
    // Each daemon was stopped by the manager right after its refusal, and still reports the end
    // its body reached by itself. An identification that met no answer in time (a simulator still
    // starting on a loaded machine) is tried again, as with a real controller: one more
    // "connecting" before the refusal is the daemon's own rule, not a fault.
    const std::vector<sPosted> refused = {{dmStarted, 0}, {ddConnecting, 0}, {ddGaveUp, kErrRefused}, {dmFinished, 3}};
    std::vector<sPosted> expected;
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), refused.begin(), refused.end());
    std::vector<sPosted> seen;
    int tries = 0;
    for (const sPosted& p : postedTo(host.window)) {
        const bool again = p.code == ddConnecting && !seen.empty() && seen.back().code == ddConnecting;
        tries = p.code == ddConnecting ? tries + 1 : 0;
        EXPECT_LE(tries, 3) << "a daemon tries its identification three times at the most";
        if (!again) seen.push_back(p);
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(ManagerSimulator, ControllerGoneMidReadRestartsAfterTheDelay)
{
    auto sim = std::make_unique<cControllerSim>(std::vector<std::string>{"--baud", "9600"});
    ASSERT_TRUE(sim->isRunning());
    const std::string path = sim->path();
    usePorts({path});
    ASSERT_TRUE(manager.selectItemText(path));
    manager.startFromScratch();
    // A few elements into the configuration read, the controller goes away.
    ASSERT_TRUE(pump([&] {
        const auto seen = postedTo(host.window);
        const int reading = waitForPosted(host.window, ddConfigReading, 0, 0ms);
        return reading >= 0 && seen.size() > std::size_t(reading) + 3;
    }));
    sim.reset();
    ASSERT_TRUE(pump([&] { return waitForPosted(host.window, dmFinished, {}, 0ms) >= 0; }));
    const auto seen = postedTo(host.window);
    const int finished = waitForPosted(host.window, dmFinished, {}, 0ms);
    EXPECT_LT(seen[finished].value, 0) << "the daemon ends with the link's failure";
    EXPECT_EQ(seen[finished - 1].code, ddConfigRead);
    EXPECT_LT(seen[finished - 1].value, 0);

    const std::size_t attempts = host.portNames.size();
    ASSERT_TRUE(pump([&] { return host.portNames.size() > attempts; }));
    EXPECT_EQ(delays, std::vector<int>{500});
    EXPECT_EQ(host.portNames.back(), path);
}

TEST_F(ManagerSimulator, AutomaticChoiceFindsTheControllerOnTheSecondPort)
{
    cPtyPair silent;
    cControllerSim sim({"--dialects", "0", "--firmware", "1101339"});
    ASSERT_TRUE(sim.isRunning());
    // Pseudo-terminal numbers come in any order; names of our own fix which port the sorted list
    // offers first.
    const std::string first = (folder.path() / "port1").string();
    const std::string second = (folder.path() / "port2").string();
    std::filesystem::create_symlink(silent.path(), first);
    std::filesystem::create_symlink(sim.path(), second);
    usePorts({second, first});
    manager.selectItem(0);
    manager.startFromScratch();
    ASSERT_TRUE(pump([&] { return posted(ddConfigRead, 0); }, 30s));
    // A machine under heavy load may miss the 200 ms reply window once and scan a round more.
    ASSERT_GE(host.portNames.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(host.portNames.begin(), host.portNames.begin() + 4),
              (std::vector<std::string>{first, first, second, second}));
    EXPECT_EQ(host.portNames.size() % 4, 0u);
    EXPECT_EQ(delays, std::vector<int>(host.portNames.size() - 1, 500));
    EXPECT_EQ(ini.readString("Config", "EcuInterface", "-"), "Auto");
    ASSERT_NE(daemon, nullptr);
    EXPECT_EQ(daemon->softwareVer(), 1101339u);
}

TEST_F(ManagerSimulator, AutomaticChoiceFollowsTheControllerToALaterNameAfterTheCableIsPulled)
{
    auto before = std::make_unique<cControllerSim>();
    cControllerSim after;
    ASSERT_TRUE(before->isRunning());
    ASSERT_TRUE(after.isRunning());
    const std::string first = name("port1", before->path());
    const std::string second = name("port2", after.path());
    usePorts({first, second});
    manager.selectItem(0);
    manager.startFromScratch();
    ASSERT_TRUE(pump([&] { return posted(ddConfigRead, 0); }, 30s));
    ASSERT_EQ(host.portNames.back(), first);
    // The live display's thresholds and requests keep the line busy, as in the program.
    daemon->setReadThreshold(1);

    // The cable is pulled and the controller comes back under the later name. The attempt whose
    // port is gone was the first one's other dialect; the port after it still gets its try.
    const std::size_t pulled = postedTo(host.window).size();
    const std::size_t attempts = host.portNames.size();
    std::filesystem::remove(first);
    before.reset();
    ASSERT_TRUE(pump([&] {
        askLiveValues();
        return posted(ddConfigRead, 0, pulled);
    }, 20s)) << "never reconnected";
    ASSERT_GE(host.portNames.size(), attempts + 2);
    EXPECT_EQ(std::vector<std::string>(host.portNames.begin() + attempts, host.portNames.begin() + attempts + 2),
              (std::vector<std::string>{first, second}));
    EXPECT_EQ(host.portNames.back(), second);
}

TEST_F(ManagerSimulator, AutomaticChoiceReachesTheControllerBehindAPortThatTurnedBusy)
{
    cPtyPair silent;
    cPtyPair taken;
    cControllerSim sim;
    ASSERT_TRUE(sim.isRunning());
    // Another program holds this line.
    cComPort other;
    other.setPortName(taken.path());
    other.setBaudRate(9600);
    other.setTimeouts(100, 100, 100);
    ASSERT_EQ(other.open(), kOk);

    const std::string first = name("port1", silent.path());
    const std::string second = name("port2", sim.path());
    usePorts({first, second});
    manager.selectItem(0);
    manager.startFromScratch();
    ASSERT_EQ(host.portNames, std::vector<std::string>{first});
    // While the first attempt still waits on the silent line, the name comes to stand for the busy
    // one: the attempt with the other dialect does not open it.
    name("port1", taken.path());
    ASSERT_TRUE(pump([&] { return posted(ddConfigRead, 0); }, 30s)) << "the controller was never tried";
    ASSERT_GE(host.portNames.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(host.portNames.begin(), host.portNames.begin() + 3),
              (std::vector<std::string>{first, first, second}));
    EXPECT_EQ(host.portErrors, (std::vector<int>{0, kErrArgument}));
    EXPECT_EQ(host.portNames.back(), second);
}

}  // namespace
