#include "app/App_kl790s.h"

#include <algorithm>
#include <exception>

#include "app/App_direct_vis_daemon.h"
#include "app/App_settings.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "obd/Obd_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "platform/Pf_ini_file.h"

namespace fulmora {

cKL790sApp::cKL790sApp(sAppWiring wiring) : wiring(std::move(wiring)) {}

cKL790sApp::cKL790sApp(std::filesystem::path singleInstanceFolder, sAppWiring wiring)
    : cApp(std::move(singleInstanceFolder)), wiring(std::move(wiring))
{
}

cKL790sApp::~cKL790sApp() { shutdown(); }

int cKL790sApp::init()
{
    gIniFile = new cIniFile(iniFilePath());
    if (wiring.createObdModule) gObdModule = wiring.createObdModule();
    gDevice = new cDevKL790s;
    setDeviceDefaults();
    gCapabilities = new cFulmora;
    gPetEcu = new cPetEcu;
    gVisDaemon = new cDirectVisDaemon(*gDevice, wiring.isDevDaemonReady);
    return 0;
}

int cKL790sApp::shutdown()
{
    stopWorkers();
    deleteSharedObjects();
    return closeIniFile();
}

void cKL790sApp::setDeviceDefaults()
{
    if (gDevice) applyDeviceDefaults(*gDevice);
}

void cKL790sApp::stopWorkers()
{
    stopAndFree(gObdDaemon);
    stopAndFree(gVisDaemon);
    if (gDevDaemon) {
        if (wiring.stopAndDeleteDevDaemon) wiring.stopAndDeleteDevDaemon(gDevDaemon);
        gDevDaemon = nullptr;
    }
}

void cKL790sApp::deleteSharedObjects()
{
    delete gCapabilities;
    gCapabilities = nullptr;
    delete gDevice;
    gDevice = nullptr;
    delete gPetEcu;
    gPetEcu = nullptr;
    if (gObdModule) {
        if (wiring.deleteObdModule) wiring.deleteObdModule(gObdModule);
        gObdModule = nullptr;
    }
}

int cKL790sApp::closeIniFile()
{
    if (!gIniFile) return 0;
    try {
        gIniFile->updateFile();
    } catch (const std::exception&) {
    }
    delete gIniFile;
    gIniFile = nullptr;
    return 0;
}

void applyDeviceDefaults(cDevKL790s& device)
{
    auto& config = device.config;
    auto& changeOver = device.calib.changeOver;
    auto& autoCalib = device.calib.autoCalib;

    *device.controller.softwareVer.value() = 1220000;
    *changeOver.petToGasOverlapTime.value() = 0;
    *changeOver.gasToPetOverlapTime.value() = 0;
    std::fill_n(device.calib.userMap.items(), device.calib.userMap.kItemCount, static_cast<unsigned char>(100));
    *device.display.currFuel.value() = 3;
    *config.engine.displacement.value() = 1600;
    *config.engine.nozzleDiameter.value() = 40;
    *config.engine.cylCount.value() = 8;
    *config.rpmSensor.coilCount.value() = 2;
    *config.rpmSensor.type.value() = 1;
    *config.lambdaSensor.type.value() = 1;
    *device.calib.injOffset.value() = 0;
    *changeOver.rpmOn.value() = 1800;
    *changeOver.rpmOff.value() = 400;
    *changeOver.rpmCutOff.value() = 6000;
    *changeOver.railTempOff.value() = 10;
    *changeOver.railTempOn.value() = 25;
    *changeOver.reducerTempOff.value() = 10;
    *changeOver.reducerTempOn.value() = 30;
    *changeOver.pressOff.value() = 30;
    *changeOver.pressOn.value() = 80;
    *changeOver.petToGasDelay.value() = 30000;
    *changeOver.maxGasInjTime.value() = 0;
    *config.pressSensor.sensorType.value() = 1;
    *config.injector.type.value() = 9;
    *config.gasLevelSensor.type.value() = 2;
    *config.tempSensor.reducerSensorType.value() = 1;
    *config.tempSensor.railSensorType.value() = 0;
    *config.tpsSensor.connected.value() = 1;
    *config.tpsSensor.min.value() = 0;
    *config.tpsSensor.max.value() = 255;
    *config.engine.pdMax.value() = 1000;
    *config.engine.pgNom.value() = 100;
    *autoCalib.bMax.value() = 12000;
    *autoCalib.k.value() = 1000;
    *autoCalib.tau.value() = 0;
    *autoCalib.kB.value() = 0;
    *device.controller.id.value() = 8;
}

}  // namespace fulmora
