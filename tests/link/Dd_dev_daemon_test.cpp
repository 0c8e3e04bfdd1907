// The device daemon over a scripted memory-access layer and the real schema tree: the notification
// sequences of the connection, the login loop, the baud-rate step, the order and thresholds of the
// write and read passes, the stop in the middle of a pass, and that the tree is never locked while
// the link is in use. The same daemon against the controller simulator is in Dd_dev_daemon_sim_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Daemon_messages.h"
#include "Scripted_controller.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "link/Cm_ma_layer.h"
#include "link/Dd_dev_daemon.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_stop.h"
#include "support/Eventually.h"
#include "support/Recording_window.h"
#include "tree/Dm_tree_map.h"

using namespace fulmora;
using namespace std::chrono_literals;
using fulmora::testing::cRecordingWindow;
using fulmora::testing::cScriptedController;
using fulmora::testing::elementValue;
using fulmora::testing::eventually;
using fulmora::testing::postedTo;
using fulmora::testing::sPosted;
using fulmora::testing::waitForPosted;

namespace {

class DevDaemon : public ::testing::Test {
protected:
    void makeController(unsigned firmware, bool littleEndian = false)
    {
        controller = new cScriptedController(firmware, littleEndian);
    }

    void start(int wantedBaud = 9600)
    {
        if (!controller) makeController(1220300);
        daemon = std::make_unique<cDevDaemon>(&tree, new cTreeMap(&tree), controller, &capabilities);
        ASSERT_EQ(daemon->setWantedBaudRate(wantedBaud), kOk);
        daemon->setMessageId(0);
        daemon->connect(new cSimpleSignalSlot(window.handle()));
        ASSERT_EQ(daemon->resume(), kOk);
    }

    void TearDown() override
    {
        if (daemon) {
            daemon->stop(200, -1);
            daemon.reset();
        } else {
            delete controller;
        }
    }

    // Runs until the first configuration read is done and lowers the thresholds as the main window does.
    void connectAndLower()
    {
        start();
        ASSERT_GE(waitForPosted(window, ddConfigRead, 0), 0);
        daemon->setWriteThreshold(1);
        daemon->setReadThreshold(1);
    }

    template <typename F>
    void changeTree(F f)
    {
        tree.lock();
        f();
        tree.unlockAndSignal();
    }

    std::vector<std::string> transfersFrom(std::size_t from)
    {
        return controller->with([&] {
            return std::vector<std::string>(controller->log.begin() + std::min(from, controller->log.size()),
                                            controller->log.end());
        });
    }
    std::size_t transferCount()
    {
        return controller->with([&] { return controller->log.size(); });
    }

    cDevKL790s tree;
    cFulmora capabilities;
    cRecordingWindow window;
    cScriptedController* controller = nullptr;   // owned by the daemon once it exists
    std::unique_ptr<cDevDaemon> daemon;
};

TEST_F(DevDaemon, IdentificationFailuresEndTheRun)
{
    const struct {
        const char* what;
        std::vector<int> results;
        std::vector<sPosted> expected;
    } cases[] = {
        {"never answers", {kErrUnexpected},
         {{dmStarted, 0}, {ddConnecting, 0}, {ddConnecting, 0}, {ddConnecting, 0}, {ddGaveUp, 0}, {dmFinished, 3}}},
        {"refuses the identification read", {kErrRefused},
         {{dmStarted, 0}, {ddConnecting, 0}, {ddGaveUp, kErrRefused}, {dmFinished, 3}}},
        {"the port fails", {kErrSystem},
         {{dmStarted, 0}, {ddConnecting, 0}, {ddIdentified, kErrSystem}, {dmFinished, kErrSystem}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cRecordingWindow own;
        auto* scripted = new cScriptedController(1220300, false);
        scripted->identResults.assign(c.results.begin(), c.results.end());
        scripted->repeatLastIdent = true;
        cDevDaemon d(&tree, new cTreeMap(&tree), scripted, &capabilities);
        d.connect(new cSimpleSignalSlot(own.handle()));
        d.resume();
        ASSERT_GE(waitForPosted(own, dmFinished), 0);
        EXPECT_EQ(postedTo(own), c.expected);
    }
}

TEST_F(DevDaemon, ConnectionReadsTheConfigurationByPriority)
{
    makeController(1220300);
    controller->with([&] {
        auto& m = controller->memory;
        *m.config.engine.displacement.value() = 1598;
        *m.calib.autoCalib.k.value() = 1234;
        m.calib.psiMap.items()[7] = 0xBEEF;
        *m.controller.id.value() = 0x34;   // type 3: its gas-pressure input depends on the emulation
        *m.config.engine.sensorEmulation.value() = 0x08;
        *m.controller.serialNo.value() = 0x01020304;
        m.controller.passwd.items()[0] = 'p';
        std::copy_n("WVWZZZ", 6, m.passport.vin.items());
        m.debug.rdInt.items()[0] = 77;   // not part of the configuration
    });
    start();
    ASSERT_GE(waitForPosted(window, ddConfigRead), 0);

    const auto seen = postedTo(window);
    const std::vector<sPosted> head = {
        {dmStarted, 0}, {ddConnecting, 0}, {ddIdentified, 0}, {ddIdentified, 0},
        {ddRead, elementValue(&tree.controller.sciBaudrate)}, {ddRead, 0}, {ddConfigReading, 0},
        {ddRead, elementValue(&tree.passport)}, {ddRead, elementValue(&tree.calib.changeOver)},
        {ddRead, elementValue(&tree.config.injector.injCharacteristic)}, {ddRead, elementValue(&tree.calib.psiMap)},
        {ddRead, elementValue(&tree.config.engine)}, {ddRead, elementValue(&tree.calib.userMap)},
        {ddRead, elementValue(&tree.controller.id)},
    };
    ASSERT_GT(seen.size(), head.size() + 2);
    EXPECT_EQ(std::vector<sPosted>(seen.begin(), seen.begin() + head.size()), head);
    EXPECT_EQ(seen[seen.size() - 2], (sPosted{ddRead, 0}));
    EXPECT_EQ(seen.back(), (sPosted{ddConfigRead, 0}));

    const auto lines = transfersFrom(0);
    for (const char* never : {"r:controller.passwd", "r:controller.passwdCmp", "r:debug", "r:debug.rdInt"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), never), 0) << never;
    // Containers whose parts all carry 100 go as one piece.
    for (const char* whole : {"r:display", "r:simul", "r:config.rpmSensor", "r:calib.autoCalib"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), whole), 1) << whole;

    tree.lock();
    EXPECT_EQ(*tree.config.engine.displacement.value(), 1598);
    EXPECT_EQ(*tree.calib.autoCalib.k.value(), 1234);
    EXPECT_EQ(tree.calib.psiMap.items()[7], 0xBEEF);
    EXPECT_EQ(*tree.controller.serialNo.value(), 0x01020304u);
    EXPECT_EQ(tree.controller.passwd.items()[0], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tree.passport.vin.items()), 6), "WVWZZZ");
    EXPECT_EQ(tree.debug.rdInt.items()[0], 0);
    EXPECT_EQ(tree.settingsState(), cDevKL790s::eSettingsState::kReadNotShown) << "whole, for the windows to show";
    tree.unlock();

    EXPECT_TRUE(daemon->isReady());
    EXPECT_EQ(daemon->readThreshold(), 1);
    EXPECT_EQ(daemon->writeThreshold(), 100);
    EXPECT_EQ(daemon->softwareVer(), 1220300u);
    EXPECT_EQ(capabilities.softwareVersion(), 1220300u);
    EXPECT_EQ(capabilities.type(), 3u);
    EXPECT_FALSE(capabilities.hasInput(2)) << "the emulation takes the gas-pressure input";
}

// A read cut in its middle leaves the tree part this controller's and part what it held before:
// the daemon becomes ready all the same, but notes no whole read.
TEST_F(DevDaemon, AReadCutShortIsNotNotedWhole)
{
    makeController(1220300);
    controller->failTransfer = 5;   // the fourth of the configuration read
    controller->failCode = kErrSystem;
    start();
    ASSERT_GE(waitForPosted(window, ddConfigRead, kErrSystem), 0);
    tree.lock();
    EXPECT_EQ(tree.settingsState(), cDevKL790s::eSettingsState::kCutShort);
    tree.unlock();
}

TEST_F(DevDaemon, OldFirmwareSkipsTheRateStepAndTheNewMaps)
{
    makeController(10900, true);
    start();
    ASSERT_GE(waitForPosted(window, ddConfigRead, 0), 0);
    const auto seen = postedTo(window);
    ASSERT_GT(seen.size(), 6u);
    EXPECT_EQ(seen[4], (sPosted{ddConfigReading, 0})) << "no rate step below 1101336";
    EXPECT_EQ(seen[5], (sPosted{ddRead, elementValue(&tree.config.engine)})) << "no passport, no maps";
    EXPECT_EQ(seen[6], (sPosted{ddRead, elementValue(&tree.controller.id)}));
}

TEST_F(DevDaemon, BaudRateStep)
{
    const struct {
        int code;
        int wanted;
        int written;   // -1: left alone
    } cases[] = {{3, 9600, -1}, {0, 9600, -1}, {4, 9600, 3}, {1, 2400, -1}, {3, 38400, 5}, {2, 9600, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ", wanted " + std::to_string(c.wanted));
        cRecordingWindow own;
        auto* scripted = new cScriptedController(1220300, false);
        *scripted->memory.controller.sciBaudrate.value() = static_cast<unsigned char>(c.code);
        cDevDaemon d(&tree, new cTreeMap(&tree), scripted, &capabilities);
        ASSERT_EQ(d.setWantedBaudRate(c.wanted), kOk);
        d.connect(new cSimpleSignalSlot(own.handle()));
        d.resume();
        if (c.written < 0) {
            ASSERT_GE(waitForPosted(own, ddConfigRead, 0), 0);
            EXPECT_EQ(waitForPosted(own, ddBaudChanged, {}, 0ms), -1);
        } else {
            ASSERT_GE(waitForPosted(own, dmFinished, 0), 0);
            const auto seen = postedTo(own);
            ASSERT_GE(seen.size(), 4u);
            EXPECT_EQ(std::vector<sPosted>(seen.end() - 4, seen.end()),
                      (std::vector<sPosted>{{ddWritten, elementValue(&tree.controller.sciBaudrate)},
                                            {ddWritten, 0}, {ddBaudChanged, 0}, {dmFinished, 0}}));
            EXPECT_EQ(scripted->with([&] { return int(*scripted->memory.controller.sciBaudrate.value()); }),
                      c.written);
        }
        d.stop(200, -1);
    }
    cDevDaemon d(&tree, new cTreeMap(&tree), new cScriptedController(1220300, false));
    EXPECT_EQ(d.setWantedBaudRate(57600), kErrArgument);
}

TEST_F(DevDaemon, LoginLoop)
{
    makeController(1220300);
    controller->password = "secret";
    start();
    ASSERT_GE(waitForPosted(window, ddIdentified, kErrPassword), 0);

    EXPECT_EQ(daemon->requestRandomPassword(), kOk);
    ASSERT_GE(waitForPosted(window, ddRandomPassword, 0), 0);
    std::string random;
    EXPECT_EQ(daemon->randomPassword(random), kOk);
    EXPECT_EQ(random, std::string("r4nd\0m!x", 8));

    std::size_t mark = postedTo(window).size();
    EXPECT_EQ(daemon->supplyPassword("wrong"), kOk);
    const int again = waitForPosted(window, ddIdentified, kErrPassword, 10s, mark);
    ASSERT_GE(again, 0) << "a wrong password leads to a new attempt that asks again";
    EXPECT_EQ(postedTo(window)[again - 1], (sPosted{ddConnecting, 0}));

    mark = postedTo(window).size();
    EXPECT_EQ(daemon->supplyPassword("secret"), kOk);
    const int read = waitForPosted(window, ddConfigRead, 0, 10s, mark);
    ASSERT_GE(read, 0);
    const auto seen = postedTo(window);
    EXPECT_EQ(std::vector<sPosted>(seen.begin() + mark, seen.begin() + mark + 5),
              (std::vector<sPosted>{{ddIdentified, 0}, {ddConnecting, 0}, {ddIdentified, 0}, {ddIdentified, 0},
                                    {ddRead, elementValue(&tree.controller.sciBaudrate)}}));
    EXPECT_EQ(transfersFrom(0).front(), "login");
}

TEST_F(DevDaemon, StopEndsTheLoginLoopSilently)
{
    makeController(1220300);
    controller->password = "secret";
    start();
    ASSERT_GE(waitForPosted(window, ddIdentified, kErrPassword), 0);
    EXPECT_EQ(daemon->stop(200, -1), kOk);
    EXPECT_EQ(daemon->exitCode(), kOk);
    EXPECT_EQ(postedTo(window).back(), (sPosted{ddIdentified, kErrPassword})) << "nothing after the stop";
}

TEST_F(DevDaemon, WritePassOrderAndThreshold)
{
    makeController(1220300);
    connectAndLower();
    auto& engine = tree.config.engine;

    // Requests 5, 3, 5 in tree order A, B, C: highest first, equal ones in tree order.
    std::size_t mark = transferCount();
    std::size_t posted = postedTo(window).size();
    changeTree([&] {
        engine.cylCount.setWriteRequest(5);
        engine.displacement.setWriteRequest(3);
        engine.engineType.setWriteRequest(5);
    });
    ASSERT_GE(waitForPosted(window, ddWritten, 0, 5s, posted), 0);
    EXPECT_EQ(transfersFrom(mark), (std::vector<std::string>{"w:config.engine.cylCount", "w:config.engine.engineType",
                                                             "w:config.engine.displacement"}));

    // Below the threshold a changed leaf only gets request 1 and waits.
    daemon->setWriteThreshold(100);
    mark = transferCount();
    changeTree([&] { *engine.displacement.value() = 2000; });
    ASSERT_TRUE(eventually([&] {
        tree.lock();
        const int request = engine.displacement.writeRequest();
        tree.unlock();
        return request == 1;
    })) << "the change was never marked";
    EXPECT_EQ(transferCount(), mark);

    daemon->setWriteThreshold(1);
    posted = postedTo(window).size();
    changeTree([] {});
    ASSERT_GE(waitForPosted(window, ddWritten, elementValue(&engine.displacement), 5s, posted), 0);
    EXPECT_EQ(controller->with([&] { return *controller->memory.config.engine.displacement.value(); }), 2000);
}

TEST_F(DevDaemon, ReadPassServesContainersWholeOrPartByPart)
{
    makeController(1220300);
    connectAndLower();
    auto& rpm = tree.config.rpmSensor;
    controller->with([&] { *controller->memory.config.rpmSensor.coilCount.value() = 4; });

    std::size_t mark = transferCount();
    std::size_t posted = postedTo(window).size();
    changeTree([&] { rpm.setReadRequest(100); });
    ASSERT_GE(waitForPosted(window, ddRead, 0, 5s, posted), 0);
    EXPECT_EQ(transfersFrom(mark), std::vector<std::string>{"r:config.rpmSensor"});
    EXPECT_EQ(postedTo(window)[posted], (sPosted{ddRead, elementValue(&rpm)}));

    mark = transferCount();
    posted = postedTo(window).size();
    changeTree([&] {
        rpm.setReadRequest(100);
        rpm.coilCount.setReadRequest(101);
    });
    ASSERT_GE(waitForPosted(window, ddRead, 0, 5s, posted), 0);
    EXPECT_EQ(transfersFrom(mark), (std::vector<std::string>{"r:config.rpmSensor.coilCount", "r:config.rpmSensor.type"}));

    // Written, and the read request goes with the write.
    mark = transferCount();
    posted = postedTo(window).size();
    changeTree([&] {
        rpm.type.setWriteRequest(5);
        rpm.type.setReadRequest(5);
    });
    ASSERT_GE(waitForPosted(window, ddWritten, 0, 5s, posted), 0);
    EXPECT_EQ(transfersFrom(mark), std::vector<std::string>{"w:config.rpmSensor.type"});
    tree.lock();
    EXPECT_EQ(*rpm.coilCount.value(), 4);
    EXPECT_EQ(rpm.type.readRequest(), 0);
    tree.unlock();
}

TEST_F(DevDaemon, FailedWriteEndsThePassAndStartsAgain)
{
    makeController(1220300);
    connectAndLower();
    auto& engine = tree.config.engine;
    const std::size_t mark = transferCount();
    const std::size_t posted = postedTo(window).size();
    controller->with([&] { controller->failTransfer = int(controller->log.size()) + 1; });
    changeTree([&] {
        engine.cylCount.setWriteRequest(7);
        engine.displacement.setWriteRequest(6);
        engine.engineType.setWriteRequest(5);
    });
    const int reconnect = waitForPosted(window, ddConnecting, 0, 5s, posted);
    ASSERT_GE(reconnect, 0) << "a link failure starts a new attempt";
    const auto seen = postedTo(window);
    EXPECT_EQ(std::vector<sPosted>(seen.begin() + posted, seen.begin() + reconnect),
              (std::vector<sPosted>{{ddWritten, elementValue(&engine.cylCount)}}));
    auto lines = transfersFrom(mark);
    lines.erase(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("r:"); }),
                lines.end());
    EXPECT_EQ(lines, std::vector<std::string>{"w:config.engine.cylCount"}) << "nothing written after the failure";
    ASSERT_GE(waitForPosted(window, ddConfigRead, 0, 5s, reconnect), 0) << "and reads the configuration again";
    tree.lock();
    EXPECT_EQ(engine.engineType.writeRequest(), 0) << "requests are cleared at the new attempt";
    tree.unlock();
    EXPECT_EQ(controller->with([&] { return controller->resyncs; }), (std::vector<std::size_t>{0, mark + 1}))
        << "each attempt begins on a drained line";
}

TEST_F(DevDaemon, AChangeMadeBeforeTheConfigurationReadReachesAnElementGivesWayToTheController)
{
    makeController(1220300);
    controller->with([&] { *controller->memory.controller.control.value() = 0x80; });
    // The diagnostics window's capture request, as its timer may place it once the version is
    // read and before controller.control is: bit 7 kept from what the tree holds, bit 2 set.
    controller->onTransfer = [&](int, const std::string& name) {
        if (name != "controller.softwareVer") return;
        tree.lock();
        auto& control = *tree.controller.control.value();
        control = static_cast<unsigned char>((control & 0x80) | 0x04);
        tree.controller.control.setWriteRequest(kWindowRequest);
        tree.unlockAndSignal();
    };
    connectAndLower();
    changeTree([] {});
    ASSERT_TRUE(eventually([&] {
        const auto lines = transfersFrom(0);
        return std::find(lines.begin(), lines.end(), "w:controller.control") != lines.end();
    }));
    EXPECT_EQ(controller->with([&] { return *controller->memory.controller.control.value(); }), 0x80)
        << "the controller's bit 7 stays";
    tree.lock();
    EXPECT_EQ(*tree.controller.control.value(), 0x80);
    tree.unlock();
}

TEST_F(DevDaemon, TreeIsNeverLockedDuringATransfer)
{
    makeController(1220300);
    std::atomic<int> lockedDuringTransfer{0}, probes{0};
    controller->onTransfer = [&](int, const std::string&) {
        std::thread probe([&] {
            if (tree.mutex()->lock(0) == kOk)
                tree.mutex()->unlock();
            else
                ++lockedDuringTransfer;
            ++probes;
        });
        probe.join();
    };
    connectAndLower();
    const std::size_t posted = postedTo(window).size();
    changeTree([&] {
        tree.config.engine.cylCount.setWriteRequest(5);
        tree.display.setReadRequest(100);
    });
    ASSERT_GE(waitForPosted(window, ddRead, 0, 5s, posted), 0);
    EXPECT_GT(probes.load(), 20);
    EXPECT_EQ(lockedDuringTransfer.load(), 0);
}

TEST_F(DevDaemon, StopBetweenTransfersClosesThePass)
{
    makeController(1220300);
    controller->onTransfer = [&](int index, const std::string&) {
        if (index == 4) daemon->requestStop();
    };
    start();
    ASSERT_GE(waitForPosted(window, ddConfigRead), 0);
    ASSERT_TRUE(eventually([&] { return daemon->hasEnded(); })) << "the poll phase saw no stop";
    const auto seen = postedTo(window);
    ASSERT_GE(seen.size(), 3u);
    // The stop came during the fifth transfer, which finished: its element is read, then the pass
    // closes, the configuration read ends as done and the run ends with 0 without dmFinished.
    EXPECT_EQ(std::vector<sPosted>(seen.end() - 3, seen.end()),
              (std::vector<sPosted>{{ddRead, elementValue(&tree.calib.psiMap)}, {ddRead, 0}, {ddConfigRead, 0}}));
    EXPECT_EQ(daemon->exitCode(), kOk);
}

TEST_F(DevDaemon, StopCutsATransferShortAndLeavesTheTreeAlone)
{
    makeController(1220300);
    controller->with([&] { *controller->memory.calib.autoCalib.k.value() = 999; });
    controller->cutOnStop = true;
    std::atomic<bool> blocked{false};
    controller->onTransfer = [&](int, const std::string& name) {
        if (name != "calib.autoCalib") return;
        blocked = true;
        // A transfer that the line never finishes, as the port's read waits on the stop request.
        while (!currentStopToken().stop_requested()) std::this_thread::sleep_for(1ms);
    };
    start();
    ASSERT_TRUE(eventually([&] { return blocked.load(); }));
    EXPECT_EQ(daemon->stop(200, -1), kOk);
    EXPECT_EQ(waitForPosted(window, dmFinished, {}, 0ms), -1);
    tree.lock();
    EXPECT_EQ(*tree.calib.autoCalib.k.value(), 0) << "a cut transfer loads nothing";
    tree.unlock();
}

TEST_F(DevDaemon, EmptySignalsWakeThePings)
{
    makeController(1220300);
    connectAndLower();
    const std::size_t posted = postedTo(window).size();
    changeTree([&] { tree.display.setReadRequest(100); });
    ASSERT_GE(waitForPosted(window, ddRead, 0, 5s, posted), 0);
    EXPECT_EQ(controller->with([&] { return controller->pings; }), 0) << "served passes are not idle";

    changeTree([] {});
    ASSERT_TRUE(eventually([&] { return controller->with([&] { return controller->pings; }) > 0; }))
        << "one empty pass starts the pings";
}

}  // namespace
