// The OBD adapter start: adapter type and port table, waiting for the controller, the failure paths
// and their retry timer, the automatic port scan, "No OBD", the flasher gate, the ini writes and the
// status line. The host is a recording fake; the vendor worker runs on the stand-in library.
#include <gtest/gtest.h>

#include <memory>

#include "Amx_standin.h"
#include "obd/Obd_amx_daemon.h"
#include "obd/Obd_amx_module.h"
#include "obd/Obd_starter.h"
#include "platform/Pf_ini_file.h"
#include "runtime/Bs_result.h"
#include "support/Eventually.h"
#include "support/Recording_window.h"
#include "support/Scripted_port.h"

using namespace fulmora;
using fulmora::testing::cAmxProgramFolder;
using fulmora::testing::cScriptedPort;
using fulmora::testing::eventually;

namespace {

// An ELM-type worker stand-in: it keeps the port it was given and runs until stopped.
class cFakeElmWorker : public cObdDaemon {
public:
    cFakeElmWorker(std::unique_ptr<cIoLayer> port, cPetEcu* ecu, std::filesystem::path folder)
        : cObdDaemon(ecu, std::move(folder)), port(std::move(port))
    {
    }
    ~cFakeElmWorker() override { close(); }
    bool getDtcs(std::vector<sDtc>&) override { return true; }
    std::string protocolName() override { return {}; }

    std::unique_ptr<cIoLayer> port;

protected:
    int body() override
    {
        while (waitMs(10)) {
        }
        return 0;
    }
};

struct cFakeHost : cObdStarterHost {
    bool flasherRunning = false;
    bool deviceReady = true;
    std::vector<std::string> ports;
    int openResult = kOk;
    bool bluetoothOpen = false;
    int bluetoothOpenResult = kOk;
    std::vector<fulmora::testing::cRecordingWindow*> windows;
    std::filesystem::path folder;
    cPetEcu* ecu = nullptr;

    // What the start did.
    std::vector<int> timerStarts;
    std::vector<sObdPortSettings> madePorts;
    std::vector<int> comNumbers;
    std::vector<int> portErrors;
    std::vector<eObdStatus> statuses;
    std::vector<bool> controls;
    int bluetoothOpens = 0;
    int bluetoothCloses = 0;
    bool obdBluetooth = false;
    cFakeElmWorker* lastElm = nullptr;

    bool isFlasherRunning() override { return flasherRunning; }
    bool isDeviceReady() override { return deviceReady; }
    std::vector<std::string> enumeratePorts() override { return ports; }
    void startReconnectTimer(int intervalMs) override { timerStarts.push_back(intervalMs); }
    void setObdBluetooth(bool on) override { obdBluetooth = on; }
    bool isBluetoothOpen() override { return bluetoothOpen; }
    void closeBluetooth() override
    {
        ++bluetoothCloses;
        bluetoothOpen = false;
    }
    void setBluetoothComNumber(int number) override { comNumbers.push_back(number); }
    int openBluetooth() override
    {
        ++bluetoothOpens;
        bluetoothOpen = bluetoothOpenResult == kOk;
        return bluetoothOpenResult;
    }
    std::unique_ptr<cIoLayer> makePort(const sObdPortSettings& settings) override
    {
        madePorts.push_back(settings);
        auto port = std::make_unique<cScriptedPort>(openResult);
        port->readFailure = kErrSystem;
        port->writeResult = kErrSystem;
        return port;
    }
    std::unique_ptr<cObdDaemon> makeElmWorker(std::unique_ptr<cIoLayer> port, bool) override
    {
        auto worker = std::make_unique<cFakeElmWorker>(std::move(port), ecu, folder);
        lastElm = worker.get();
        return worker;
    }
    std::vector<tWindowHandle> listeners() override
    {
        std::vector<tWindowHandle> out;
        for (auto* w : windows) out.push_back(w->handle());
        return out;
    }
    void showObdPortError(int result) override { portErrors.push_back(result); }
    void showObdStatus(eObdStatus status) override { statuses.push_back(status); }
    void enableObdControls(bool on) override { controls.push_back(on); }
};

struct ObdStarterFixture : ::testing::Test {
    cAmxProgramFolder program;
    cObdModule module{program.path(), nullptr};
    cPetEcu ecu;
    cIniFile ini{program.path() / "Fulmora.ini"};
    fulmora::testing::cRecordingWindow first, second;
    cFakeHost host;
    std::unique_ptr<cObdStarter> starter;

    void SetUp() override
    {
        program.script("");
        host.windows = {&first, &second};
        host.folder = program.path();
        host.ecu = &ecu;
        starter = std::make_unique<cObdStarter>(&host, &module, &ecu, &ini, program.path());
    }
    void TearDown() override { starter.reset(); }

    static sObdChoice choice(int type, int portItem, const std::string& text)
    {
        sObdChoice c;
        c.adapterType = type;
        c.portItem = portItem;
        c.portText = text;
        c.logItem = 1;
        c.modeItem = 0;
        return c;
    }
};

}  // namespace

TEST_F(ObdStarterFixture, OwnPortAdaptersOpenAtTheirRateAndStartAnElmWorker)
{
    struct {
        int type;
        int baud;
    } const cases[] = {{kObdCorvan, 38400}, {kObdVelmarElm, 9600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        host.madePorts.clear();
        starter->start(choice(c.type, 3, "/dev/ttyUSB1"), true);
        ASSERT_EQ(host.madePorts.size(), 1u);
        const sObdPortSettings& port = host.madePorts[0];
        EXPECT_EQ(port.name, "/dev/ttyUSB1");
        EXPECT_EQ(port.baudRate, c.baud);
        EXPECT_EQ(std::vector<int>({port.readInterval, port.totalConstant, port.totalMultiplier}),
                  std::vector<int>({100, 100, 100}));
        ASSERT_NE(starter->worker(), nullptr);
        ASSERT_EQ(starter->worker(), host.lastElm);
        EXPECT_EQ(static_cast<cScriptedPort*>(host.lastElm->port.get())->opens, 1);
        EXPECT_FALSE(host.obdBluetooth);
        EXPECT_EQ(starter->obdPortName(), "/dev/ttyUSB1");
        EXPECT_EQ(starter->obdPortIndex(), 3);
        EXPECT_TRUE(starter->worker()->isLogEnabled());
        // Both windows hear the new worker, under message number 2.
        ASSERT_TRUE(second.waitFor(1));
        EXPECT_EQ(second.messages().back().message, WM_OBD_DAEMON);
        EXPECT_EQ(second.messages().back().code, dmStarted);
        EXPECT_EQ(host.statuses.back(), eObdStatus::kUnavailable);  // the vendor library is not loaded
        EXPECT_TRUE(host.timerStarts.empty());
    }
    EXPECT_EQ(ini.readString("Config", "ObdInterface", ""), "/dev/ttyUSB1");
    EXPECT_EQ(ini.readInteger("Config", "ObdType", -1), kObdVelmarElm);
}

TEST_F(ObdStarterFixture, BluetoothAdapterTakesTheComNumberAndOpensThePortComponent)
{
    host.bluetoothOpen = true;  // left open by an earlier start: closed first
    starter->start(choice(kObdVelmarBluetooth, 4, "COM7"), true);
    EXPECT_TRUE(host.obdBluetooth);
    EXPECT_EQ(host.bluetoothCloses, 1);
    EXPECT_EQ(host.comNumbers, std::vector<int>{7});
    EXPECT_EQ(host.bluetoothOpens, 1);
    ASSERT_EQ(host.madePorts.size(), 1u);
    EXPECT_EQ(host.madePorts[0].name, "");  // the worker's own port stays unnamed and closed
    ASSERT_NE(host.lastElm, nullptr);
    EXPECT_EQ(static_cast<cScriptedPort*>(host.lastElm->port.get())->opens, 0);
}

TEST_F(ObdStarterFixture, FailedStartsArmTheReconnectTimer)
{
    struct {
        const char* name;
        int type;
        std::string port;
        bool ready;
        int openResult;
        int bluetoothOpenResult;
        std::vector<int> timer;
        std::vector<int> portErrors;
    } const cases[] = {
        {"controller not read yet", kObdCorvan, "/dev/ttyS0", false, kOk, kOk, {5000}, {}},
        {"bluetooth before the controller", kObdVelmarBluetooth, "COM5", false, kOk, kOk, {5000}, {}},
        {"own port will not open", kObdVelmarElm, "/dev/ttyS0", true, kErrArgument, kOk,
         {cObdStarterHost::kKeepInterval}, {kErrArgument}},
        {"port component will not open", kObdVelmarBluetooth, "COM5", true, kOk, kErrArgument, {2000}, {}},
        // No COM number in the name: reported on the OBD line, and nothing retries.
        {"bluetooth name without digit", kObdVelmarBluetooth, "USB", true, kOk, kOk, {}, {kErrArgument}},
        {"bluetooth name not a number", kObdVelmarBluetooth, "rfcomm7a", true, kOk, kOk, {}, {kErrArgument}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cFakeHost fresh;
        fresh.deviceReady = c.ready;
        fresh.openResult = c.openResult;
        fresh.bluetoothOpenResult = c.bluetoothOpenResult;
        fresh.ecu = &ecu;
        cObdStarter local(&fresh, &module, &ecu, nullptr, program.path());
        local.start(choice(c.type, 2, c.port), true);
        EXPECT_EQ(local.worker(), nullptr);
        EXPECT_EQ(fresh.timerStarts, c.timer);
        EXPECT_EQ(fresh.portErrors, c.portErrors);
        EXPECT_TRUE(fresh.statuses.empty());
        if (!c.ready) {
            EXPECT_EQ(fresh.bluetoothOpens, 0);
        }
    }
}

TEST_F(ObdStarterFixture, AutomaticScanTakesOnePortPerStartAndRereadsTheList)
{
    host.ports = {"COM4", "COM3"};
    host.deviceReady = false;
    starter->refillPortList();  // sorted for the list's items: COM3, COM4
    std::vector<std::string> taken;
    starter->start(choice(kObdCorvan, kObdPortAuto, "Auto"), true);
    taken.push_back(starter->obdPortName());
    for (int i = 0; i < 3; ++i) {
        // The timer's restarts come without a sender and keep the "Auto" choice.
        starter->start(choice(kObdCorvan, 5, "ignored"), false);
        taken.push_back(starter->obdPortName());
    }
    // The refilled list is sorted; once passed, the list is read again in the system's order.
    EXPECT_EQ(taken, (std::vector<std::string>{"COM3", "COM4", "COM4", "COM3"}));
    EXPECT_EQ(host.timerStarts, (std::vector<int>{5000, 5000, 5000, 5000}));
}

TEST_F(ObdStarterFixture, NoObdStopsTheWorkerInvalidatesTheValuesAndRecordsTheChoice)
{
    starter->start(choice(kObdCorvan, 2, "/dev/ttyS0"), true);
    ASSERT_NE(starter->worker(), nullptr);
    ecu.lock();
    ecu.setConnected(true);
    ecu.setAirFlowValid(true);
    ecu.setO2Voltage2Valid(true);
    ecu.setPidFlag(0x11, true);
    ecu.unlock();

    starter->setObdPortIndex(0);
    starter->start(choice(kObdCorvan, kObdPortNone, "No OBD"), true);
    EXPECT_EQ(starter->worker(), nullptr);
    EXPECT_FALSE(ecu.isConnected());
    EXPECT_FALSE(ecu.isAirFlowValid());
    EXPECT_FALSE(ecu.isO2Voltage2Valid());
    EXPECT_FALSE(ecu.pidFlag(0x11));
    EXPECT_EQ(ini.readString("Config", "ObdInterface", ""), "No OBD");
    // A worker stopped on purpose reports no end, so nothing restarts it.
    for (const auto& m : first.messages()) EXPECT_NE(m.code, dmFinished);
}

TEST_F(ObdStarterFixture, NothingHappensWhileTheFlasherRuns)
{
    starter->start(choice(kObdCorvan, 2, "/dev/ttyS0"), true);
    cObdDaemon* running = starter->worker();
    ASSERT_NE(running, nullptr);
    host.flasherRunning = true;
    host.madePorts.clear();
    starter->start(choice(kObdVelmarElm, kObdPortNone, "No OBD"), true);
    EXPECT_EQ(starter->worker(), running);
    EXPECT_FALSE(running->hasEnded());
    EXPECT_TRUE(host.madePorts.empty());
    EXPECT_EQ(ini.readInteger("Config", "ObdType", -1), kObdCorvan);
}

TEST_F(ObdStarterFixture, VendorAdapterStartsOnlyWithTheLibraryAndAutoMeansUsb)
{
    starter->start(choice(kObdRudoroz, 3, "COM3"), true);
    EXPECT_EQ(starter->worker(), nullptr);

    ASSERT_TRUE(loadObdModule(module, "en"));
    starter->setObdPortIndex(kObdPortAuto);
    starter->start(choice(kObdRudoroz, 3, "COM3"), true);
    ASSERT_NE(starter->worker(), nullptr);
    EXPECT_NE(dynamic_cast<cAmxObdDaemon*>(starter->worker()), nullptr);
    EXPECT_TRUE(host.madePorts.empty());
    // The vendor branch leaves the remembered port choice alone.
    EXPECT_EQ(starter->obdPortIndex(), kObdPortAuto);
    EXPECT_TRUE(eventually([&] { return program.called("connect USB|||log/|"); }));
    starter->stopWorker();
    module.unload();
}

TEST(ObdStarterNames, BluetoothComNumber)
{
    const struct {
        const char* name;
        bool ok;
        int number;
    } cases[] = {{"COM7", true, 7}, {"/dev/rfcomm12", true, 12}, {"COM", false, 0}, {"", false, 0},
                 {"rfcomm7a", false, 0}, {"COM99999999999", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int number = 0;
        EXPECT_EQ(bluetoothComNumber(c.name, number), c.ok);
        EXPECT_EQ(number, c.number);
    }
}

TEST_F(ObdStarterFixture, AProgramWideSlotIsSharedWithWhoeverElseStopsTheWorker)
{
    cObdDaemon* slot = nullptr;
    cObdStarter shared(&host, &module, &ecu, &ini, program.path(), slot);
    shared.start(choice(kObdCorvan, 3, "/dev/ttyUSB1"), true);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(shared.worker(), slot);

    // Shut-down (or the language change) stops and deletes it through the slot and empties it ...
    slot->stop(kWorkerStopMs, kForcedExitCode);
    delete slot;
    slot = nullptr;
    // ... and the starter neither stops it again nor deletes it on the next start or at its end.
    shared.start(choice(kObdCorvan, 3, "/dev/ttyUSB1"), true);
    ASSERT_NE(slot, nullptr);
    cObdDaemon* const second = slot;
    shared.start(choice(kObdCorvan, 0, "No OBD"), true);
    EXPECT_EQ(slot, nullptr) << "a start stops and deletes what it finds in the slot";
    EXPECT_NE(second, nullptr);
}
