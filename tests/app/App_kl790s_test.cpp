// The application object: the start-up defaults of the tree, the order in which init makes the
// shared objects and shutdown ends and deletes them (with stand-ins for the device daemon and the
// vendor library binding), and that shutdown runs twice. The live-data daemon's own loop is pinned in
// App_direct_vis_daemon_test, the settings keys in App_settings_test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/App_direct_vis_daemon.h"
#include "app/App_kl790s.h"
#include "app/App_settings.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "obd/Obd_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "platform/Pf_ini_file.h"
#include "platform/Pf_program_folder.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using fulmora::testing::cTempFolder;

namespace {

// ---- start-up defaults ----

struct sDefault {
    const char* path;
    unsigned width;  // bytes of one value
    long value;
};

// Every value the screens show before a controller has been read.
constexpr sDefault kDefaults[] = {
    {"controller.softwareVer", 4, 1220000},
    {"calib.changeOver.petToGasOverlapTime", 1, 0},
    {"calib.changeOver.gasToPetOverlapTime", 1, 0},
    {"calib.userMap", 1, 100},  // every one of the 15 x 6 cells
    {"display.currFuel", 1, 3},
    {"config.engine.displacement", 2, 1600},
    {"config.engine.nozzleDiameter", 1, 40},
    {"config.engine.cylCount", 1, 8},
    {"config.rpmSensor.coilCount", 1, 2},
    {"config.rpmSensor.type", 1, 1},
    {"config.lambdaSensor.type", 1, 1},
    {"calib.injOffset", 2, 0},
    {"calib.changeOver.rpmOn", 2, 1800},
    {"calib.changeOver.rpmOff", 2, 400},
    {"calib.changeOver.rpmCutOff", 2, 6000},
    {"calib.changeOver.railTempOff", 1, 10},
    {"calib.changeOver.railTempOn", 1, 25},
    {"calib.changeOver.reducerTempOff", 1, 10},
    {"calib.changeOver.reducerTempOn", 1, 30},
    {"calib.changeOver.pressOff", 1, 30},
    {"calib.changeOver.pressOn", 1, 80},
    {"calib.changeOver.petToGasDelay", 2, 30000},
    {"calib.changeOver.maxGasInjTime", 2, 0},
    {"config.pressSensor.sensorType", 1, 1},
    {"config.injector.type", 1, 9},
    {"config.gasLevelSensor.type", 1, 2},
    {"config.tempSensor.reducerSensorType", 1, 1},
    {"config.tempSensor.railSensorType", 1, 0},
    {"config.tpsSensor.connected", 1, 1},
    {"config.tpsSensor.min", 1, 0},
    {"config.tpsSensor.max", 1, 255},
    {"config.engine.pdMax", 2, 1000},
    {"config.engine.pgNom", 2, 100},
    {"calib.autoCalib.bMax", 2, 12000},
    {"calib.autoCalib.k", 2, 1000},
    {"calib.autoCalib.tau", 2, 0},
    {"calib.autoCalib.kB", 2, 0},
    {"controller.id", 1, 8},
};

// The value of item `index` of a leaf, from its raw bytes.
long itemValue(const std::vector<unsigned char>& bytes, unsigned width, std::size_t index)
{
    const unsigned char* item = bytes.data() + index * width;
    switch (width) {
    case 1: return item[0];
    case 2: { std::uint16_t v; std::memcpy(&v, item, 2); return v; }
    default: { std::uint32_t v; std::memcpy(&v, item, 4); return v; }
    }
}

// Checks every leaf of the tree: those of the table hold their default in every item, all others
// are still all zero bytes.
void expectDefaults(const cDevKL790s& device)
{
    std::vector<const cElement*> leaves;
    device.collectLeaves(leaves);
    std::size_t found = 0;
    for (const cElement* leaf : leaves) {
        SCOPED_TRACE(leaf->fullName());
        std::vector<unsigned char> bytes(leaf->size());
        leaf->storeRaw(bytes.data());
        const sDefault* row = nullptr;
        for (const sDefault& d : kDefaults)
            if (leaf->fullName() == d.path) row = &d;
        if (!row) {
            EXPECT_EQ(bytes, std::vector<unsigned char>(bytes.size(), 0));
            continue;
        }
        ++found;
        ASSERT_EQ(bytes.size() % row->width, 0u);
        if (row->width != bytes.size()) {
            EXPECT_EQ(std::string(row->path), "calib.userMap");
        }
        for (std::size_t i = 0; i < bytes.size() / row->width; ++i) EXPECT_EQ(itemValue(bytes, row->width, i), row->value);
    }
    EXPECT_EQ(found, std::size(kDefaults));
}

TEST(AppDefaults, EveryRowIsSetAndEveryOtherVariableIsZero)
{
    cDevKL790s device;
    applyDeviceDefaults(device);
    expectDefaults(device);
    std::vector<const cElement*> requested;
    device.collectWriteRequested(requested);
    device.collectReadRequested(requested);
    EXPECT_TRUE(requested.empty()) << "defaults must not be sent to the controller";
}

// ---- init and shutdown ----

// An OBD worker that runs until it is stopped and notes, when deleted, which workers still exist.
class cFakeObdWorker : public cObdDaemon {
public:
    cFakeObdWorker(std::vector<std::string>& events) : cObdDaemon(gPetEcu, "/nonexistent"), events(events)
    {
        setLogEnabled(false);
    }
    ~cFakeObdWorker() override
    {
        close();
        events.push_back("obd worker");
        EXPECT_NE(gVisDaemon, nullptr) << "the OBD worker ends first";
        EXPECT_NE(gDevDaemon, nullptr);
    }
    bool getDtcs(std::vector<sDtc>&) override { return false; }
    std::string protocolName() override { return {}; }

protected:
    int body() override
    {
        while (waitMs(10)) {
        }
        return 0;
    }

private:
    std::vector<std::string>& events;
};

// Stand-ins only ever handled as addresses.
alignas(8) char fakeDevDaemon;
alignas(8) char fakeObdModule;

class AppObject : public ::testing::Test {
protected:
    void SetUp() override { setProgramFolder(folder.path()); }
    void TearDown() override
    {
        setProgramFolder({});
        EXPECT_EQ(gIniFile, nullptr);
        EXPECT_EQ(gObdModule, nullptr);
        EXPECT_EQ(gDevice, nullptr);
        EXPECT_EQ(gCapabilities, nullptr);
        EXPECT_EQ(gPetEcu, nullptr);
        EXPECT_EQ(gVisDaemon, nullptr);
        EXPECT_EQ(gDevDaemon, nullptr);
        EXPECT_EQ(gObdDaemon, nullptr);
    }

    // Stand-ins that note when they are called and check what exists at that moment.
    sAppWiring fakeWiring()
    {
        sAppWiring wiring;
        wiring.createObdModule = [this] {
            events.push_back("create obd module");
            EXPECT_NE(gIniFile, nullptr) << "the settings file comes first";
            EXPECT_EQ(gDevice, nullptr) << "the tree comes after the module";
            return reinterpret_cast<cObdModule*>(&fakeObdModule);
        };
        wiring.deleteObdModule = [this](cObdModule* module) {
            events.push_back("delete obd module");
            EXPECT_EQ(module, reinterpret_cast<cObdModule*>(&fakeObdModule));
            EXPECT_EQ(gCapabilities, nullptr);
            EXPECT_EQ(gDevice, nullptr);
            EXPECT_EQ(gPetEcu, nullptr);
            EXPECT_NE(gIniFile, nullptr) << "the settings file goes last";
        };
        wiring.stopAndDeleteDevDaemon = [this](cDevDaemon* daemon) {
            events.push_back("device daemon");
            EXPECT_EQ(daemon, reinterpret_cast<cDevDaemon*>(&fakeDevDaemon));
            EXPECT_EQ(gObdDaemon, nullptr);
            EXPECT_EQ(gVisDaemon, nullptr) << "the live-data daemon ends before the device daemon";
            EXPECT_NE(gDevice, nullptr) << "nothing a worker uses goes before the workers";
            EXPECT_NE(gCapabilities, nullptr);
            EXPECT_NE(gPetEcu, nullptr);
        };
        wiring.isDevDaemonReady = [](cDevDaemon*) { return true; };
        return wiring;
    }

    cTempFolder folder;
    cTempFolder instanceFolder;
    std::vector<std::string> events;
};

TEST_F(AppObject, InitMakesTheSharedObjectsInOrder)
{
    cKL790sApp app(instanceFolder.path(), fakeWiring());
    ASSERT_EQ(app.init(), 0);
    EXPECT_EQ(events, std::vector<std::string>{"create obd module"});
    ASSERT_NE(gIniFile, nullptr);
    EXPECT_EQ(gIniFile->fileName(), folder.path() / "Fulmora.ini");
    EXPECT_EQ(gObdModule, reinterpret_cast<cObdModule*>(&fakeObdModule));
    ASSERT_NE(gDevice, nullptr);
    expectDefaults(*gDevice);
    EXPECT_NE(gCapabilities, nullptr);
    EXPECT_NE(gPetEcu, nullptr);
    ASSERT_NE(gVisDaemon, nullptr);
    // Held at its gate until the program entry has connected the windows and numbered it.
    EXPECT_TRUE(gVisDaemon->hasThread());
    EXPECT_FALSE(gVisDaemon->hasEnded());
    EXPECT_EQ(gVisDaemon->messageId(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Fulmora.ini")) << "opening writes nothing";
}

TEST_F(AppObject, ShutdownEndsTheWorkersBeforeDeletingWhatTheyUse)
{
    cKL790sApp app(instanceFolder.path(), fakeWiring());
    ASSERT_EQ(app.init(), 0);
    gVisDaemon->resume();
    gObdDaemon = new cFakeObdWorker(events);
    gObdDaemon->resume();
    gDevDaemon = reinterpret_cast<cDevDaemon*>(&fakeDevDaemon);
    events.clear();

    EXPECT_EQ(app.shutdown(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"obd worker", "device daemon", "delete obd module"}));

    events.clear();
    EXPECT_EQ(app.shutdown(), 0) << "a second run finds nothing to do";
    EXPECT_TRUE(events.empty());
}

TEST_F(AppObject, ShutdownWithoutWorkersStillDeletesAndFlushes)
{
    // The folder appears only after the value was set, so only the closing flush can store it.
    const auto later = folder.path() / "later";
    setProgramFolder(later);
    cKL790sApp app(instanceFolder.path(), fakeWiring());
    ASSERT_EQ(app.init(), 0);
    storeEcuInterface(*gIniFile, "/dev/ttyUSB0");
    ASSERT_FALSE(std::filesystem::exists(later / "Fulmora.ini"));
    std::filesystem::create_directory(later);
    events.clear();

    EXPECT_EQ(app.shutdown(), 0);
    EXPECT_EQ(events, std::vector<std::string>{"delete obd module"});
    EXPECT_EQ(readEcuInterface(cIniFile(later / "Fulmora.ini")), "/dev/ttyUSB0");
}

TEST_F(AppObject, ShutdownBeforeInitAndTheDestructorsRunDoNothingOrFinish)
{
    {
        cKL790sApp idle(instanceFolder.path(), fakeWiring());
        EXPECT_EQ(idle.shutdown(), 0);
    }
    EXPECT_TRUE(events.empty());
    {
        cKL790sApp app(instanceFolder.path(), fakeWiring());
        ASSERT_EQ(app.init(), 0);
        events.clear();
    }
    // The destructor ran the whole shut-down; TearDown checks that every pointer is empty.
    EXPECT_EQ(events, std::vector<std::string>{"delete obd module"});
}

}  // namespace
