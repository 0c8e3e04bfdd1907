#include "link/Cm_connection_manager.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "device/Dev_kl790s_ds.h"
#include "link/Cm_io_comport.h"
#include "link/Cm_link_hdlc.h"
#include "link/Cm_ma_fulmora_mib_rs_v0.h"
#include "link/Cm_ma_fulmora_mib_rs_v1.h"
#include "link/Dd_dev_daemon.h"
#include "platform/Pf_ini_file.h"
#include "runtime/Bs_result.h"
#include "runtime/Ipc_simple_signal.h"
#include "tree/Dm_tree_map.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

constexpr int kLinkBaudRate = 9600;
constexpr int kLinkTimeoutMs = 100;
constexpr int kRefusalsBeforeMessage = 2;
constexpr const char* kAutoText = "Auto";
constexpr const char* kWrongVersionText = "Wrong version. Please upgrade\nyour software from\n";

}  // namespace

// ---- the real parts ----

int cLinkFactory::enumeratePorts(std::vector<std::string>& out) { return cComPort::enumeratePorts(out); }

cIoLayer* cLinkFactory::makePort(const std::string& name)
{
    auto* port = new cComPort;
    port->setBaudRate(kLinkBaudRate);
    port->setTimeouts(kLinkTimeoutMs, kLinkTimeoutMs, kLinkTimeoutMs);
    if (!name.empty()) port->setPortName(name);
    return port;
}

cDevDaemon* cLinkFactory::makeDaemon(cDevKL790s* tree, cTreeMap* map, cMemAccessLayer* protocol,
                                     cFulmora* capabilities)
{
    return new cDevDaemon(tree, map, protocol, capabilities);
}

// ---- the manager ----

cConnectionManager::cConnectionManager(cDevKL790s* tree, cFulmora* capabilities, cDevDaemon*& daemonSlot,
                                       cConnectionHost& host, cIniFile* ini, cLinkFactory* factory)
    : tree(tree),
      capabilities(capabilities),
      daemon(daemonSlot),
      host(host),
      ini(ini),
      factory(factory),
      alive(std::make_shared<bool>(true))
{
    if (!this->factory) {
        ownFactory = std::make_unique<cLinkFactory>();
        this->factory = ownFactory.get();
    }
}

cConnectionManager::~cConnectionManager()
{
    *alive = false;
}

void cConnectionManager::refillPortList()
{
    const std::string shown = selectedText();
    items.clear();
    selected = -1;
    connection.ecuPortList.clear();
    factory->enumeratePorts(connection.ecuPortList);
    std::stable_sort(connection.ecuPortList.begin(), connection.ecuPortList.end(), comparePortNames);

    const std::string autoText = host.translate(kAutoText);
    items.push_back(autoText);
    items.insert(items.end(), connection.ecuPortList.begin(), connection.ecuPortList.end());
    for (std::size_t i = 0; i < connection.ecuPortList.size(); ++i) {
        if (connection.ecuPortList[i] != shown) continue;
        selected = int(i) + 1;
        connection.ecuPortIndex = selected;
    }
    if (shown == autoText) {
        selected = 0;
        connection.ecuPortIndex = 0;
    }
}

void cConnectionManager::selectItem(int index)
{
    selected = index >= 0 && index < int(items.size()) ? index : -1;
}

bool cConnectionManager::selectItemText(const std::string& text)
{
    const auto it = std::find(items.begin(), items.end(), text);
    if (it == items.end()) return false;
    selected = int(it - items.begin());
    return true;
}

std::string cConnectionManager::selectedText() const
{
    return selected >= 0 && selected < int(items.size()) ? items[selected] : std::string();
}

void cConnectionManager::startFromScratch()
{
    host.showEcuPortError(0);
    connection.useDialectV0 = false;
    connection.ecuAutoIndex = 0;
    if (host.isFlasherRunning()) return;
    connection.ecuPortIndex = selected;
    connectEcu(false);
}

void cConnectionManager::onReconnectTimer()
{
    reconnectPending = false;
    connectEcu(false);
}

void cConnectionManager::startReconnectTimer()
{
    // A running timer keeps its time, as a timer that is enabled again does.
    if (reconnectPending) return;
    reconnectPending = true;
    std::weak_ptr<bool> stillAlive = alive;
    host.scheduleAfter(kReconnectDelayMs, [this, stillAlive] {
        const auto manager = stillAlive.lock();
        if (manager && *manager) onReconnectTimer();
    });
}

void cConnectionManager::dropDaemon()
{
    stopAndFree(daemon);
}

void cConnectionManager::connectEcu(bool afterRefusal)
{
    if (host.isFlasherRunning() || host.isTerminalMode()) return;
    dropDaemon();
    {
        // The live-data daemon may place requests at the same time.
        cTreeLock lock(*tree);
        tree->setByteOrder(false, false);
        tree->setVersion(0);
    }
    if (afterRefusal) {
        if (++connection.refusalCount > kRefusalsBeforeMessage) {
            host.showInfoText(host.translate(kWrongVersionText) + kMakerWebAddress + ".");
            host.setConnectButtonVisible(true);
            return;
        }
    } else {
        connection.refusalCount = 0;
    }

    cTreeMap* map = nullptr;
    cMemAccessLayer* protocol = nullptr;
    buildLinkStack(map, protocol);
    if (!map || !protocol) return;
    {
        cTreeLock lock(*tree);
        map->build();
        map->store();
    }
    daemon = factory->makeDaemon(tree, map, protocol, capabilities);
    daemon->setWantedBaudRate(wantedBaudRate);
    for (const tWindowHandle window : host.deviceListeners()) daemon->connect(new cSimpleSignalSlot(window));
    daemon->setMessageId(0);
    daemon->resume();
    storeChoice();
}

void cConnectionManager::storeChoice()
{
    if (!ini) return;
    // The settings file only remembers the choice: a failure leaves the attempt standing.
    try {
        ini->writeString("Config", "EcuInterface", selectedText());
        ini->updateFile();
    } catch (const std::exception&) {
    }
}

void cConnectionManager::buildLinkStack(cTreeMap*& map, cMemAccessLayer*& protocol)
{
    map = nullptr;
    protocol = nullptr;
    std::string name;
    bool movedPast = false;  // the automatic index already points past this attempt's port
    if (connection.ecuPortIndex != 0) {
        if (connection.ecuPortIndex > 0 && connection.ecuPortIndex < int(items.size()))
            name = items[connection.ecuPortIndex];
        host.setEcuPortName(name);
    } else {
        auto& list = connection.ecuPortList;
        if (connection.ecuAutoIndex >= list.size()) {
            list.clear();
            factory->enumeratePorts(list);
            connection.ecuAutoIndex = 0;
            host.setEcuPortName("");
        }
        if (connection.ecuAutoIndex < list.size()) {
            name = list[connection.ecuAutoIndex];
            host.setEcuPortName(name);
            if (connection.useDialectV0) {
                ++connection.ecuAutoIndex;
                movedPast = true;
            }
        }
    }

    std::unique_ptr<cIoLayer> port(factory->makePort(name));
    const int opened = port->open();
    if (opened != kOk) {
        host.showEcuPortError(opened);
        // Passed over alone: moving on once more would skip the next port without a try, and with
        // the dialect unchanged the same port in every round.
        if (!movedPast) ++connection.ecuAutoIndex;
        startReconnectTimer();
        return;
    }
    auto* hdlc = new cHdlc;
    hdlc->setLower(port.release());
    cFulmoraMibRsV0* dialect;
    if (connection.useDialectV0) {
        dialect = new cFulmoraMibRsV0;
        connection.useDialectV0 = false;
    } else {
        dialect = new cFulmoraMibRsV1;
        connection.useDialectV0 = true;
    }
    dialect->setLower(hdlc);
    protocol = dialect;
    map = new cTreeMap(tree);
}

void cConnectionManager::onDeviceMessage(int code, std::intptr_t value)
{
    if (code == dmFinished) {
        if (value != kOk && value != kGaveUp) startReconnectTimer();
    } else if (code == ddGaveUp) {
        if (value == kErrRefused)
            connectEcu(true);
        else
            startReconnectTimer();
    }
}

}  // namespace fulmora
