#include "gui/config/Gui_config_links.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "app/App_globals.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_timer.h"
#include "gui/shell/Gui_main_calls.h"
#include "gui/shell/Gui_options.h"
#include "link/Cm_io_comport.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_elm_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "platform/Pf_program_folder.h"
#include "runtime/Bs_result.h"

namespace fulmora {

namespace {

constexpr const char* kNoObd = designText("No OBD");
constexpr const char* kAuto = designText("Auto");
constexpr const char* kUsb = designText("USB");

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// Puts `items` into `box` and selects `selected` (-1: none) without firing its change handler.
void showItems(QComboBox* box, const std::vector<QString>& items, int selected)
{
    const QSignalBlocker blocker(box);
    box->clear();
    for (const QString& item : items) box->addItem(item);
    box->setCurrentIndex(selected);
}

}  // namespace

cConfigLinks::cConfigLinks(sControls controls, sGates gates, cLinkFactory* factory)
    : controls(std::move(controls)), gates(std::move(gates))
{
    manager = std::make_unique<cConnectionManager>(gDevice, gCapabilities, gDevDaemon, *this, gIniFile, factory);
    obd = std::make_unique<cObdStarter>(this, gObdModule, gPetEcu, gIniFile, programFolder(), gObdDaemon);
    this->controls.ReconnectTM->setOnTimer([this] { onReconnectTimer(); });
}

// The workers stay in their program-wide slots: shut-down ends them before the windows go.
cConfigLinks::~cConfigLinks() = default;

void cConfigLinks::EcuIFaceCBDropDown()
{
    manager->refillPortList();
    showEcuPortItems();
}

void cConfigLinks::showEcuPortItems()
{
    std::vector<QString> items;
    for (const auto& item : manager->portItems()) items.push_back(fromStd(item));
    showItems(controls.EcuIFaceCB, items, manager->selectedItem());
}

void cConfigLinks::EcuIFaceCBChange()
{
    manager->selectItem(controls.EcuIFaceCB->currentIndex());
    manager->startFromScratch();
}

void cConfigLinks::ObdIFaceCBDropDown()
{
    const QString shown = controls.ObdIFaceCB->currentText();
    std::vector<QString> items = {fulmora::translate(kNoObd), fulmora::translate(kAuto)};
    for (const auto& port : obd->refillPortList()) items.push_back(fromStd(port));
    items.push_back(fulmora::translate(kUsb));
    int selected = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == shown) selected = static_cast<int>(i);
    }
    showItems(controls.ObdIFaceCB, items, selected);
}

void cConfigLinks::ObdIFaceCBChange(bool hasSender)
{
    sObdChoice choice;
    choice.adapterType = controls.ObdTypeCB->currentIndex();
    choice.portItem = controls.ObdIFaceCB->currentIndex();
    choice.portText = controls.ObdIFaceCB->currentText().toStdString();
    choice.logItem = controls.ObdLogCB->currentIndex();
    choice.modeItem = controls.ObdModeCB->currentIndex();
    obd->start(choice, hasSender);
}

void cConfigLinks::ObdModeCBChange() { obd->setTrimMode(controls.ObdModeCB->currentIndex()); }

void cConfigLinks::ObdLogCBChange() { obd->setLogChoice(controls.ObdLogCB->currentIndex()); }

void cConfigLinks::onDeviceMessage(int code, std::intptr_t value)
{
    manager->onDeviceMessage(code, value);
}

void cConfigLinks::onReconnectTimer()
{
    controls.ReconnectTM->setEnabled(false);
    auto restart = std::move(pendingRestart);
    pendingRestart = nullptr;
    if (restart) restart();
}

// ---- what the connection manager asks of the windows ----

void cConfigLinks::showEcuPortError(int result)
{
    mainwindow::showEcuPortError(result);
}

void cConfigLinks::showInfoText(const std::string& text)
{
    if (InfoForm) InfoForm->showText(fromStd(text));
}

void cConfigLinks::setConnectButtonVisible(bool visible)
{
    mainwindow::setConnectButtonVisible(visible);
}

void cConfigLinks::setEcuPortName(const std::string& name)
{
    if (OptionsForm) OptionsForm->ecuPortName = name;
}

bool cConfigLinks::isFlasherRunning() { return gates.isFlasherRunning && gates.isFlasherRunning(); }

bool cConfigLinks::isTerminalMode() { return gates.isTerminalMode && gates.isTerminalMode(); }

std::vector<tWindowHandle> cConfigLinks::deviceListeners() { return deviceListenerHandles(); }

void cConfigLinks::scheduleAfter(int ms, std::function<void()> action)
{
    // ReconnectTM carries the restart, so its enabled flag tells the main window one is pending.
    pendingRestart = std::move(action);
    controls.ReconnectTM->setInterval(ms);
    controls.ReconnectTM->setEnabled(true);
}

std::string cConfigLinks::translate(const std::string& text) { return fulmora::translate(fromStd(text)).toStdString(); }

// ---- what the OBD adapter start asks of the windows ----

bool cConfigLinks::isDeviceReady() { return gDevDaemon && gDevDaemon->isReady(); }

std::vector<std::string> cConfigLinks::enumeratePorts()
{
    std::vector<std::string> ports;
    cComPort::enumeratePorts(ports);
    return ports;
}

void cConfigLinks::startReconnectTimer(int intervalMs)
{
    if (OptionsForm) OptionsForm->startReconnectTimer(intervalMs);
}

void cConfigLinks::setObdBluetooth(bool on) { gObdBluetooth.store(on); }

bool cConfigLinks::isBluetoothOpen() { return OptionsForm && OptionsForm->isBluetoothOpen(); }

void cConfigLinks::closeBluetooth()
{
    if (OptionsForm) OptionsForm->closeBluetooth();
}

void cConfigLinks::setBluetoothComNumber(int number)
{
    if (OptionsForm) OptionsForm->setBluetoothComNumber(number);
}

int cConfigLinks::openBluetooth()
{
    return OptionsForm ? OptionsForm->openBluetooth() : kErrArgument;
}

std::unique_ptr<cIoLayer> cConfigLinks::makePort(const sObdPortSettings& settings) { return makeObdComPort(settings); }

std::unique_ptr<cObdDaemon> cConfigLinks::makeElmWorker(std::unique_ptr<cIoLayer> port, bool bluetooth)
{
    auto* comPort = dynamic_cast<cComPort*>(port.get());
    if (!comPort) return nullptr;
    port.release();  // the worker owns its port
    cBtSerialPort* btPort = OptionsForm ? OptionsForm->ApdComPort.get() : nullptr;
    return std::make_unique<cElmObdDaemon>(comPort, gPetEcu, btPort, bluetooth, programFolder());
}

std::vector<tWindowHandle> cConfigLinks::listeners() { return liveListenerHandles(); }

void cConfigLinks::showObdPortError(int result)
{
    mainwindow::showObdPortError(result);
}

void cConfigLinks::showObdStatus(eObdStatus status) { mainwindow::showObdStatus(status); }

void cConfigLinks::enableObdControls(bool on)
{
    for (QWidget* control : controls.obdControls) control->setEnabled(on);
}

}  // namespace fulmora
