// The adapter start's automatic port scan on real serial ports: a silent pseudo-terminal first, the
// ELM327 emulator second, real ELM-type workers on both. The start's own table and failure paths
// are pinned with a fake host in Obd_starter_test.cpp; the worker's exchange in Obd_elm_daemon_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "Amx_standin.h"
#include "Elm_test_support.h"
#include "obd/Obd_amx_module.h"
#include "obd/Obd_starter.h"
#include "platform/Pf_ini_file.h"
#include "runtime/Mt_clock.h"
#include "support/Eventually.h"
#include "support/Recording_window.h"
#include "support/Scoped_global.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

using Posted = std::vector<std::pair<int, std::intptr_t>>;

// A pseudo-terminal whose far end the test holds and never answers: a port with no adapter on it.
class cSilentTerminal {
public:
    cSilentTerminal()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        if (const char* name = ptsname(master)) slavePath = name;
    }
    ~cSilentTerminal()
    {
        if (master >= 0) ::close(master);
    }
    const std::string& path() const { return slavePath; }
    // Everything the program wrote to the port so far.
    std::string written()
    {
        std::string out;
        const int flags = fcntl(master, F_GETFL);
        fcntl(master, F_SETFL, flags | O_NONBLOCK);
        char buf[256];
        for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
        fcntl(master, F_SETFL, flags);
        return out;
    }

private:
    int master = -1;
    std::string slavePath;
};

// The configuration window's side as the program wires it: real serial ports and real ELM-type
// workers; the reconnect timer is only recorded, the test fires it by starting again.
struct cScanHost : cObdStarterHost {
    std::vector<std::string> ports;
    tWindowHandle window = 0;
    cPetEcu* ecu = nullptr;
    std::filesystem::path folder;

    std::vector<sObdPortSettings> madePorts;
    std::vector<int> timerStarts;
    std::vector<int> portErrors;
    std::vector<eObdStatus> statuses;

    bool isFlasherRunning() override { return false; }
    bool isDeviceReady() override { return true; }
    std::vector<std::string> enumeratePorts() override { return ports; }
    void startReconnectTimer(int intervalMs) override { timerStarts.push_back(intervalMs); }
    void setObdBluetooth(bool) override {}
    bool isBluetoothOpen() override { return false; }
    void closeBluetooth() override {}
    void setBluetoothComNumber(int) override {}
    int openBluetooth() override { return kOk; }
    std::unique_ptr<cIoLayer> makePort(const sObdPortSettings& settings) override
    {
        madePorts.push_back(settings);
        return makeObdComPort(settings);
    }
    std::unique_ptr<cObdDaemon> makeElmWorker(std::unique_ptr<cIoLayer> port, bool bluetooth) override
    {
        return std::make_unique<cElmObdDaemon>(static_cast<cComPort*>(port.release()), ecu, nullptr, bluetooth,
                                               folder);
    }
    std::vector<tWindowHandle> listeners() override { return {window}; }
    void showObdPortError(int result) override { portErrors.push_back(result); }
    void showObdStatus(eObdStatus status) override { statuses.push_back(status); }
    void enableObdControls(bool) override {}
};

struct ObdStarterScan : ::testing::Test {
    cAmxProgramFolder program;
    cObdModule module{program.path(), nullptr};
    cPetEcu ecu;
    cIniFile ini{program.path() / "Fulmora.ini"};
    cFakeClock clock{0};
    cScopedClock fakeTime{clock};
    cRecordingWindow window;
    cScanHost host;
    // Both ports outlive the workers on them: the starter is deleted first, in TearDown.
    cSilentTerminal silent;
    std::unique_ptr<cElmEmulator> emulator;
    std::unique_ptr<cObdStarter> starter;

    void SetUp() override
    {
        program.script("");
        ASSERT_TRUE(loadObdModule(module, "en"));
        host.window = window.handle();
        host.ecu = &ecu;
        host.folder = program.path();
        starter = std::make_unique<cObdStarter>(&host, &module, &ecu, &ini, program.path());
        // The window's creation remembers the adapter type's index as the port choice.
        starter->setObdPortIndex(kObdCorvan);
    }
    void TearDown() override
    {
        starter.reset();
        module.unload();
    }

    static sObdChoice autoChoice()
    {
        sObdChoice c;
        c.adapterType = kObdCorvan;
        c.portItem = kObdPortAuto;
        c.portText = "Auto";
        c.logItem = 0;
        c.modeItem = 0;
        return c;
    }
    // The notifications since the last dmStarted.
    Posted lastWorkerPosted()
    {
        Posted out;
        for (const auto& m : window.messages()) {
            if (m.code == dmStarted) out.clear();
            out.emplace_back(m.code, m.value);
        }
        return out;
    }
    bool waitForCode(int code, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        return eventually(
            [&] {
                for (const auto& m : window.messages())
                    if (m.code == code) return true;
                return false;
            },
            timeout);
    }
};

}  // namespace

TEST_F(ObdStarterScan, SilentFirstPortGivesUpAndTheRestartTakesTheEmulatorOnTheSecond)
{
    emulator = std::make_unique<cElmEmulator>(std::vector<std::string>{});
    ASSERT_FALSE(silent.path().empty());
    ASSERT_FALSE(emulator->path().empty());
    host.ports = {silent.path(), emulator->path()};

    // The user picks "Auto": the scan takes the first port of the system's list.
    starter->start(autoChoice(), true);
    ASSERT_NE(starter->worker(), nullptr);
    EXPECT_EQ(starter->obdPortName(), silent.path());
    EXPECT_EQ(starter->obdPortIndex(), kObdPortAuto);
    ASSERT_EQ(host.madePorts.size(), 1u);
    EXPECT_EQ(host.madePorts[0].name, silent.path());
    EXPECT_EQ(host.madePorts[0].baudRate, 38400);

    // Nobody answers the reset: three attempts, then the worker gives up and ends with 0.
    ASSERT_TRUE(waitForCode(dmFinished));
    const Posted gaveUp = {{dmStarted, 0},
                           {odAdapterDetect, 0}, {odAdapterDetect, kErrTimeout},
                           {odAdapterDetect, 0}, {odAdapterDetect, kErrTimeout},
                           {odAdapterDetect, 0}, {odAdapterDetect, kErrTimeout},
                           {odGaveUp, 0}, {dmFinished, 0}};
    EXPECT_EQ(lastWorkerPosted(), gaveUp);
    EXPECT_EQ(silent.written(), "ATZ\r\nATZ\r\nATZ\r\n");
    EXPECT_TRUE(host.timerStarts.empty());

    // The options page answers odGaveUp with its reconnect timer, whose start comes without a
    // sender: the scan moves on to the second port, where the adapter answers.
    starter->start(autoChoice(), false);
    ASSERT_NE(starter->worker(), nullptr);
    EXPECT_EQ(starter->obdPortName(), emulator->path());
    ASSERT_EQ(host.madePorts.size(), 2u);
    EXPECT_EQ(host.madePorts[1].name, emulator->path());
    EXPECT_EQ(host.madePorts[1].baudRate, 38400);
    EXPECT_EQ(std::vector<int>({host.madePorts[1].readInterval, host.madePorts[1].totalConstant,
                                host.madePorts[1].totalMultiplier}),
              std::vector<int>({100, 100, 100}));

    ASSERT_TRUE(waitForCode(odConnected));
    const Posted connected = {{dmStarted, 0},
                              {odAdapterDetect, 0}, {odAdapterDetect, 0x80000105},
                              {odConnecting, 0}, {odConnected, 0}};
    const Posted posted = lastWorkerPosted();
    ASSERT_GE(posted.size(), connected.size());
    EXPECT_EQ(Posted(posted.begin(), posted.begin() + static_cast<long>(connected.size())), connected);
    EXPECT_TRUE(eventually([&] { return ecu.isConnected(); }));
    const std::vector<std::string> wire = emulator->commands();
    ASSERT_GE(wire.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(wire.begin(), wire.begin() + 5),
              (std::vector<std::string>{"ATZ", "AT L1", "ATSP0", "0100", "ATDPN"}));

    EXPECT_TRUE(host.timerStarts.empty());
    EXPECT_TRUE(host.portErrors.empty());
    EXPECT_EQ(host.statuses, (std::vector<eObdStatus>{eObdStatus::kCleared, eObdStatus::kCleared}));
    // The ini file keeps the list's choice, "Auto", not the port the scan landed on.
    EXPECT_EQ(ini.readString("Config", "ObdInterface", ""), "Auto");
    EXPECT_EQ(ini.readInteger("Config", "ObdType", -1), kObdCorvan);
}
