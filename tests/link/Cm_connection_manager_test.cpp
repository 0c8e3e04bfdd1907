// The connection manager with scripted ports, quiet daemons and a fake restart timer: the port
// list's order and selection, the automatic scan over ports and dialects (a port that does not open
// passed over alone), the restart rules, the refusal count and its message,
// the flasher and terminal-mode gates and the EcuInterface setting. The manager against the
// controller simulator is in Dd_dev_daemon_sim_test.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Daemon_messages.h"
#include "device/Dev_kl790s_ds.h"
#include "link/Cm_connection_manager.h"
#include "link/Cm_io_layer.h"
#include "link/Cm_ma_fulmora_mib_rs_v1.h"
#include "link/Dd_dev_daemon.h"
#include "platform/Pf_ini_file.h"
#include "runtime/Bs_result.h"
#include "support/Recording_window.h"
#include "support/Scripted_port.h"
#include "support/Temp_folder.h"
#include "tree/Dm_tree_map.h"

using namespace fulmora;
using fulmora::testing::cRecordingWindow;
using fulmora::testing::cScriptedPort;
using fulmora::testing::cTempFolder;
using fulmora::testing::waitForPosted;

namespace {

// A daemon that ends at once: the scan tests only look at what each attempt was made of.
class cQuietDaemon : public cDevDaemon {
public:
    using cDevDaemon::cDevDaemon;
    ~cQuietDaemon() override { close(); }

protected:
    int body() override { return kOk; }
};

struct sAttempt {
    std::string port;
    int dialect;
    bool operator==(const sAttempt&) const = default;
};

void PrintTo(const sAttempt& a, std::ostream* os) { *os << a.port << "/d" << a.dialect; }

class cScriptedFactory : public cLinkFactory {
public:
    int enumeratePorts(std::vector<std::string>& out) override
    {
        out.insert(out.end(), systemPorts.begin(), systemPorts.end());
        return kOk;
    }
    cIoLayer* makePort(const std::string& name) override
    {
        lastPort = name;
        int result = name.empty() ? kErrArgument : kOk;
        auto scripted = openResults.find(name);
        if (scripted != openResults.end() && !scripted->second.empty()) {
            result = scripted->second.front();
            scripted->second.pop_front();
        }
        return new cScriptedPort(result);
    }
    cDevDaemon* makeDaemon(cDevKL790s* tree, cTreeMap* map, cMemAccessLayer* protocol, cFulmora* caps) override
    {
        attempts.push_back({lastPort, dynamic_cast<cFulmoraMibRsV1*>(protocol) ? 1 : 0});
        return new cQuietDaemon(tree, map, protocol, caps);
    }

    std::vector<std::string> systemPorts;
    std::map<std::string, std::deque<int>> openResults;
    std::vector<sAttempt> attempts;
    std::string lastPort;
};

class cFakeHost : public cConnectionHost {
public:
    void showEcuPortError(int result) override { portErrors.push_back(result); }
    void showInfoText(const std::string& text) override { infoTexts.push_back(text); }
    void setConnectButtonVisible(bool visible) override { connectVisible = visible; }
    void setEcuPortName(const std::string& name) override { portNames.push_back(name); }
    bool isFlasherRunning() override { return flasherRunning; }
    bool isTerminalMode() override { return terminalMode; }
    std::vector<tWindowHandle> deviceListeners() override { return listeners; }
    void scheduleAfter(int ms, std::function<void()> action) override { timers.push_back({ms, std::move(action)}); }

    std::vector<int> portErrors;
    std::vector<std::string> infoTexts;
    bool connectVisible = false;
    std::vector<std::string> portNames;
    bool flasherRunning = false;
    bool terminalMode = false;
    std::vector<tWindowHandle> listeners;
    std::deque<std::pair<int, std::function<void()>>> timers;
};

class ConnectionManager : public ::testing::Test {
protected:
    ConnectionManager() { factory.systemPorts = {"COM10", "COM2", "COM1"}; }
    ~ConnectionManager() override
    {
        if (daemon) {
            daemon->stop(200, -1);
            delete daemon;
        }
    }

    // The restart timer fires: true when one was running.
    bool fireTimer()
    {
        if (host.timers.empty()) return false;
        auto [ms, action] = std::move(host.timers.front());
        host.timers.pop_front();
        EXPECT_EQ(ms, 500);
        action();
        return true;
    }

    // Every daemon gives up on its three identification tries; the timer brings the next attempt.
    void giveUpAndRestart(int times)
    {
        for (int i = 0; i < times; ++i) {
            manager.onDeviceMessage(ddGaveUp, 0);
            ASSERT_TRUE(fireTimer());
        }
    }

    std::string storedChoice() { return cIniFile(folder / "Fulmora.ini").readString("Config", "EcuInterface", "-"); }

    cDevKL790s tree;
    cTempFolder folder;
    cIniFile ini{folder / "Fulmora.ini"};
    cFakeHost host;
    cScriptedFactory factory;
    cDevDaemon* daemon = nullptr;
    cConnectionManager manager{&tree, nullptr, daemon, host, &ini, &factory};
};

TEST_F(ConnectionManager, PortListIsSortedAndKeepsTheShownEntry)
{
    manager.refillPortList();
    EXPECT_EQ(manager.portItems(), (std::vector<std::string>{"Auto", "COM1", "COM2", "COM10"}));
    EXPECT_EQ(manager.selectedItem(), -1);

    ASSERT_TRUE(manager.selectItemText("COM2"));
    factory.systemPorts = {"COM2", "COM1"};
    manager.refillPortList();
    EXPECT_EQ(manager.selectedText(), "COM2");
    EXPECT_EQ(manager.state().ecuPortIndex, 2);

    manager.selectItem(0);
    manager.refillPortList();
    EXPECT_EQ(manager.selectedItem(), 0);
    EXPECT_EQ(manager.state().ecuPortIndex, 0);

    // The chosen port vanished: nothing is selected and the index stays.
    manager.selectItemText("COM2");
    manager.startFromScratch();
    factory.systemPorts = {"COM1"};
    manager.refillPortList();
    EXPECT_EQ(manager.selectedItem(), -1);
    EXPECT_EQ(manager.state().ecuPortIndex, 2);
}

TEST_F(ConnectionManager, AutoScanTriesEachPortInBothDialects)
{
    manager.refillPortList();
    manager.selectItem(0);
    manager.startFromScratch();
    giveUpAndRestart(8);
    // Past the end the system's list is read again, unsorted.
    EXPECT_EQ(factory.attempts, (std::vector<sAttempt>{{"COM1", 1}, {"COM1", 0}, {"COM2", 1}, {"COM2", 0},
                                                       {"COM10", 1}, {"COM10", 0}, {"COM10", 1}, {"COM10", 0},
                                                       {"COM2", 1}}));
    EXPECT_EQ(storedChoice(), "Auto");
    EXPECT_EQ(host.portErrors, std::vector<int>{0}) << "only the start from scratch cleared the line";
}

TEST_F(ConnectionManager, PortThatDoesNotOpenIsPassedOverAlone)
{
    factory.systemPorts = {"COM1", "COM2", "COM3"};
    // COM1 opens for dialect 1 but not for dialect 0, nor ever again (its cable was pulled): the
    // scan goes on at COM2 with the dialect COM1 would have had, and reaches every other port in
    // both dialects round after round.
    factory.openResults["COM1"] = {kOk, kErrArgument, kErrArgument, kErrArgument};
    manager.refillPortList();
    manager.selectItem(0);
    manager.startFromScratch();
    giveUpAndRestart(1);
    EXPECT_EQ(host.portErrors, (std::vector<int>{0, kErrArgument}));
    EXPECT_TRUE(manager.state().useDialectV0) << "a port that does not open keeps the dialect";
    ASSERT_TRUE(fireTimer());
    giveUpAndRestart(3);       // the last of them reads the list again and finds COM1 closed
    ASSERT_TRUE(fireTimer());
    giveUpAndRestart(1);
    EXPECT_EQ(factory.attempts, (std::vector<sAttempt>{{"COM1", 1}, {"COM2", 0}, {"COM3", 1}, {"COM3", 0},
                                                       {"COM2", 1}, {"COM2", 0}}));
    EXPECT_EQ(host.portNames, (std::vector<std::string>{"COM1", "COM1", "COM2", "COM3", "COM3", "",
                                                        "COM1", "COM2", "COM2"}));
}

TEST_F(ConnectionManager, NoPortsAtAllRetriesWithAnUnnamedPort)
{
    factory.systemPorts = {};
    manager.refillPortList();
    manager.selectItem(0);
    manager.startFromScratch();
    ASSERT_TRUE(fireTimer());
    EXPECT_EQ(host.portErrors, (std::vector<int>{0, kErrArgument, kErrArgument}));
    EXPECT_EQ(host.timers.size(), 1u);
    EXPECT_TRUE(factory.attempts.empty());
    EXPECT_EQ(daemon, nullptr);
    EXPECT_EQ(storedChoice(), "-") << "an attempt whose port did not open stores nothing";
}

TEST_F(ConnectionManager, ChosenPortAlternatesDialectsOverOpenedAttempts)
{
    cRecordingWindow mainWindow, configWindow;
    host.listeners = {mainWindow.handle(), configWindow.handle()};
    factory.openResults["COM2"] = {kOk, kErrSystem, kOk, kOk};
    manager.refillPortList();
    manager.selectItemText("COM2");
    manager.startFromScratch();
    manager.onDeviceMessage(ddGaveUp, 0);
    ASSERT_TRUE(fireTimer());   // COM2 does not open
    ASSERT_TRUE(fireTimer());
    giveUpAndRestart(1);
    EXPECT_EQ(factory.attempts, (std::vector<sAttempt>{{"COM2", 1}, {"COM2", 0}, {"COM2", 1}}));
    EXPECT_EQ(storedChoice(), "COM2");
    for (auto* window : {&mainWindow, &configWindow}) EXPECT_GE(waitForPosted(*window, dmStarted), 0);
}

TEST_F(ConnectionManager, RestartRules)
{
    const struct {
        int code;
        std::intptr_t value;
        std::size_t timers;
        std::size_t attempts;   // made at once
    } cases[] = {
        {dmFinished, 0, 0, 0},  {dmFinished, 3, 0, 0},  {dmFinished, kErrSystem, 1, 0}, {dmFinished, kErrRefused, 1, 0},
        {ddGaveUp, 0, 1, 0},    {ddGaveUp, kErrRefused, 0, 1}, {ddConfigRead, kErrTimeout, 0, 0},
    };
    manager.refillPortList();
    manager.selectItemText("COM1");
    manager.startFromScratch();
    for (const auto& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ", value " + std::to_string(c.value));
        const std::size_t before = factory.attempts.size();
        manager.onDeviceMessage(c.code, c.value);
        EXPECT_EQ(host.timers.size(), c.timers);
        EXPECT_EQ(factory.attempts.size() - before, c.attempts);
        EXPECT_EQ(manager.isReconnectPending(), c.timers > 0);
        // A second report while the timer runs does not start it again.
        manager.onDeviceMessage(c.code, c.value);
        EXPECT_LE(host.timers.size(), 1u);
        while (fireTimer()) {
        }
    }
}

TEST_F(ConnectionManager, ThreeRefusalsInDirectSuccessionStopTheAttempts)
{
    manager.refillPortList();
    manager.selectItemText("COM1");
    manager.startFromScratch();
    manager.onDeviceMessage(ddGaveUp, kErrRefused);
    manager.onDeviceMessage(ddGaveUp, kErrRefused);
    giveUpAndRestart(1);   // a timer attempt in between starts the count again
    manager.onDeviceMessage(ddGaveUp, kErrRefused);
    manager.onDeviceMessage(ddGaveUp, kErrRefused);
    EXPECT_TRUE(host.infoTexts.empty());
    EXPECT_EQ(factory.attempts.size(), 6u);

    manager.onDeviceMessage(ddGaveUp, kErrRefused);
    EXPECT_EQ(host.infoTexts,
              std::vector<std::string>{"Wrong version. Please upgrade\nyour software from\n" + std::string(kMakerWebAddress) + "."});
    EXPECT_TRUE(host.connectVisible);
    EXPECT_EQ(daemon, nullptr) << "the old daemon is gone and no new one is made";
    EXPECT_EQ(factory.attempts.size(), 6u);
    EXPECT_TRUE(host.timers.empty());

    manager.startFromScratch();   // the Connect button
    EXPECT_EQ(manager.state().refusalCount, 0);
    EXPECT_EQ(factory.attempts.size(), 7u);
}

TEST_F(ConnectionManager, FlasherAndTerminalModeStartNothing)
{
    manager.refillPortList();
    manager.selectItem(0);
    manager.startFromScratch();
    manager.onDeviceMessage(ddGaveUp, 0);
    ASSERT_TRUE(fireTimer());
    ASSERT_EQ(factory.attempts.size(), 2u);

    host.flasherRunning = true;
    manager.startFromScratch();
    EXPECT_EQ(host.portErrors, (std::vector<int>{0, 0})) << "the status line is cleared all the same";
    EXPECT_FALSE(manager.state().useDialectV0);
    EXPECT_EQ(manager.state().ecuAutoIndex, 0u);
    EXPECT_EQ(factory.attempts.size(), 2u);
    EXPECT_NE(daemon, nullptr) << "stopping the daemon before flashing is the flashing window's part";

    host.flasherRunning = false;
    host.terminalMode = true;
    manager.onDeviceMessage(ddGaveUp, 0);
    ASSERT_TRUE(fireTimer());
    manager.startFromScratch();
    EXPECT_EQ(factory.attempts.size(), 2u);
}

TEST_F(ConnectionManager, AttemptResetsTheTreeLayoutBeforeBuildingTheImage)
{
    tree.setVersion(1220300);
    tree.setByteOrder(false, true);
    manager.refillPortList();
    manager.selectItemText("COM1");
    manager.startFromScratch();
    ASSERT_NE(daemon, nullptr);
    cDevKL790s atZero;
    atZero.setVersion(0);
    tree.lock();
    EXPECT_EQ(tree.size(), atZero.size());
    EXPECT_FALSE(tree.controller.softwareVer.deviceLittleEndianFlag());
    EXPECT_FALSE(tree.controller.softwareVer.hostLittleEndianFlag());
    tree.unlock();
}

}  // namespace
