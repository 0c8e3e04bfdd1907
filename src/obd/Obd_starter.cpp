#include "obd/Obd_starter.h"

#include <algorithm>
#include <charconv>

#include "link/Cm_io_comport.h"
#include "obd/Obd_amx_daemon.h"
#include "obd/Obd_amx_module.h"
#include "platform/Pf_ini_file.h"
#include "runtime/Bs_result.h"
#include "runtime/Ipc_simple_signal_slot.h"
#include "runtime/Mt_mutex_lock.h"

namespace fulmora {

namespace {

constexpr int kCorvanBaud = 38400;
constexpr int kVelmarElmBaud = 9600;
constexpr const char* kVendorAutoPort = "USB";

}  // namespace

bool bluetoothComNumber(const std::string& portName, int& number)
{
    const std::size_t digit = portName.find_first_of("0123456789");
    if (digit == std::string::npos) return false;
    const char* end = portName.data() + portName.size();
    int parsed = 0;
    const auto [stop, error] = std::from_chars(portName.data() + digit, end, parsed);
    if (error != std::errc{} || stop != end) return false;
    number = parsed;
    return true;
}

std::unique_ptr<cIoLayer> makeObdComPort(const sObdPortSettings& settings)
{
    auto port = std::make_unique<cComPort>();
    if (!settings.name.empty()) {
        port->setPortName(settings.name);
        port->setBaudRate(settings.baudRate);
        port->setTimeouts(settings.readInterval, settings.totalConstant, settings.totalMultiplier);
    }
    return port;
}

cObdStarter::cObdStarter(cObdStarterHost* host, cObdModule* module, cPetEcu* petEcu, cIniFile* ini,
                         std::filesystem::path programFolder)
    : host(host), module(module), petEcu(petEcu), ini(ini), programFolder(std::move(programFolder)), current(ownSlot)
{
}

cObdStarter::cObdStarter(cObdStarterHost* host, cObdModule* module, cPetEcu* petEcu, cIniFile* ini,
                         std::filesystem::path programFolder, cObdDaemon*& workerSlot)
    : host(host), module(module), petEcu(petEcu), ini(ini), programFolder(std::move(programFolder)),
      current(workerSlot)
{
}

cObdStarter::~cObdStarter() { stopWorker(); }

void cObdStarter::stopWorker()
{
    stopAndFree(current);
}

const std::vector<std::string>& cObdStarter::refillPortList()
{
    portList = host->enumeratePorts();
    std::stable_sort(portList.begin(), portList.end(), comparePortNames);
    return portList;
}

void cObdStarter::setTrimMode(int modeItem)
{
    if (petEcu) petEcu->setTrimMode(static_cast<std::uint8_t>(modeItem));
}

void cObdStarter::setLogChoice(int logItem)
{
    if (current) current->setLogEnabled(logItem != 0);
}

void cObdStarter::start(const sObdChoice& choice, bool hasSender)
{
    // The flashing program owns the car's diagnostics line meanwhile: not even the old worker moves.
    if (host->isFlasherRunning()) return;
    stopWorker();
    resetPetEcu();
    storeChoice(choice);
    if (choice.portItem != kObdPortNone) {
        if (isElmAdapter(choice.adapterType)) {
            current = startElm(choice, hasSender).release();
            // Abandoned or waiting for a retry: the status line stays as the failed step left it.
            if (!current) return;
        } else if (module && module->isLoaded()) {
            const std::string port = portIndex == kObdPortAuto ? kVendorAutoPort : choice.portText;
            auto worker = std::make_unique<cAmxObdDaemon>(module, port, petEcu, programFolder);
            cObdModule::setDaemon(worker.get());
            current = worker.release();
        }
        if (current) runWorker(choice);
    }
    const bool libraryLoaded = module && module->isLoaded();
    if (!libraryLoaded && isElmAdapter(choice.adapterType)) {
        host->showObdStatus(eObdStatus::kUnavailable);
        host->enableObdControls(false);
    } else if (portIndex == kObdPortNone) {
        host->showObdStatus(eObdStatus::kDisabled);
        host->enableObdControls(false);
    }
}

void cObdStarter::resetPetEcu()
{
    if (!petEcu) return;
    cMutexLock lock(petEcu->mutex());
    petEcu->markAllInvalid(true);
}

void cObdStarter::storeChoice(const sObdChoice& choice)
{
    if (!ini) return;
    // A settings file that cannot be written keeps the choice for this run; the adapter starts.
    ini->writeString("Config", "ObdInterface", choice.portText);
    ini->writeInteger("Config", "ObdType", choice.adapterType);
    ini->updateFile();
}

void cObdStarter::nextAutoPort()
{
    if (autoIndex >= portList.size()) {
        // The scan starts over on the system's own order, unsorted.
        portList = host->enumeratePorts();
        autoIndex = 0;
        portName.clear();
    }
    if (autoIndex < portList.size()) portName = portList[autoIndex++];
}

std::unique_ptr<cObdDaemon> cObdStarter::startElm(const sObdChoice& choice, bool hasSender)
{
    if (hasSender) portIndex = choice.portItem;
    if (portIndex == kObdPortAuto)
        nextAutoPort();
    else
        portName = choice.portText;

    const bool bluetooth = choice.adapterType == kObdVelmarBluetooth;
    host->setObdBluetooth(bluetooth);
    if (bluetooth && host->isBluetoothOpen()) host->closeBluetooth();

    sObdPortSettings settings;
    if (bluetooth) {
        int number = 0;
        if (!bluetoothComNumber(portName, number)) {
            // No port can be named from this choice: say so on the OBD line; nothing retries.
            host->showObdPortError(kErrArgument);
            return nullptr;
        }
        host->setBluetoothComNumber(number);
    } else {
        settings.name = portName;
        settings.baudRate = choice.adapterType == kObdCorvan ? kCorvanBaud : kVelmarElmBaud;
        settings.readInterval = settings.totalConstant = settings.totalMultiplier = kOwnPortTimeoutMs;
    }
    std::unique_ptr<cIoLayer> port = host->makePort(settings);

    // The adapter shares the car's diagnostics with the controller's start-up: wait for its
    // configuration read before opening anything.
    if (!host->isDeviceReady()) {
        host->startReconnectTimer(kWaitForControllerMs);
        return nullptr;
    }
    if (bluetooth) {
        if (!host->isBluetoothOpen() && host->openBluetooth() != kOk) {
            host->startReconnectTimer(kBluetoothRetryMs);
            return nullptr;
        }
    } else if (const int result = port->open(); result != kOk) {
        host->showObdPortError(result);
        host->startReconnectTimer(cObdStarterHost::kKeepInterval);
        return nullptr;
    }
    return host->makeElmWorker(std::move(port), bluetooth);
}

void cObdStarter::runWorker(const sObdChoice& choice)
{
    current->setLogEnabled(choice.logItem == 1);
    if (petEcu) petEcu->setTrimMode(static_cast<std::uint8_t>(choice.modeItem));
    for (const tWindowHandle window : host->listeners()) current->connect(new cSimpleSignalSlot(window));
    current->setMessageId(kObdMessageId);
    current->resume();
    host->showObdStatus(eObdStatus::kCleared);
    host->enableObdControls(true);
}

}  // namespace fulmora
