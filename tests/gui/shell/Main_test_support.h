#pragma once

// The main window's and the options page's surroundings for window tests: recording stand-ins of
// the screens, a fake device daemon, a fake Bluetooth port and OBD worker, a private working folder
// with its settings file, and messages posted from a worker thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>

#include "app/App_globals.h"
#include "gui/calib/Gui_calib.h"
#include "gui/config/Gui_config.h"
#include "gui/datatransfer/Gui_data_ex.h"
#include "gui/diagnostics/Gui_diagnostics.h"
#include "gui/display/Gui_display.h"
#include "gui/kit/Gui_confirm.h"
#include "gui/kit/Gui_dev_access.h"
#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_links.h"
#include "gui/kit/Gui_listener.h"
#include "gui/kit/Gui_test_support.h"
#include "gui/shell/Gui_get_passwd.h"
#include "gui/shell/Gui_main.h"
#include "gui/shell/Gui_options.h"
#include "obd/Obd_bt_port.h"
#include "obd/Obd_daemon.h"
#include "obd/Obd_elm_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "platform/Pf_ini_file.h"
#include "runtime/Bs_result.h"
#include "runtime/Ipc_window.h"
#include "support/Scoped_global.h"
#include "support/Test_folders.h"
#include "support/Temp_folder.h"

namespace fulmora::testing {

using tCallLog = std::vector<std::string>;

class cFakeDevDaemon : public cDevDaemonAccess {
public:
    explicit cFakeDevDaemon(tCallLog& log) : log(log) {}
    const void* current() override { return exists ? identity : nullptr; }
    bool isReady() override { return exists && ready; }
    bool isIdentified() override { return exists && (identified || ready); }
    bool isRunning() override { return exists && !ended; }
    void setWriteThreshold(int p) override { log.push_back("write threshold " + std::to_string(p)); }
    void setReadThreshold(int p) override { log.push_back("read threshold " + std::to_string(p)); }
    void supplyPassword(const std::string& password) override { supplied.push_back(password); }
    void stopAndDelete() override
    {
        ++stopped;
        exists = false;
    }

    tCallLog& log;
    bool exists = false;
    bool ready = false;
    // Identified and the tree laid out, the configuration not read yet; ready implies it.
    bool identified = false;
    // The run has ended (after the rate step, a refused read, a port failure); the daemon stays current.
    bool ended = false;
    const void* identity = &exists;
    std::vector<std::string> supplied;
    int stopped = 0;
};

class cRecordingConfigForm : public TConfigForm {
public:
    explicit cRecordingConfigForm(tCallLog& log) : log(log) {}
    void EcuIFaceCBChange(QObject* sender) override { log.push_back(sender == EcuIFaceCB ? "connect from list" : "connect"); }
    void ObdIFaceCBChange(QObject* sender) override
    {
        log.push_back(sender == ObdIFaceCB ? "obd start from list" : sender == nullptr ? "obd restart" : "obd start");
    }
    void updateForm() override
    {
        log.push_back("config");
        if (whileRefreshing) whileRefreshing();
    }
    std::string obdPortName() const override { return obdPort; }

    tCallLog& log;
    std::string obdPort;
    // What the refresh stores of its own, as the real window does when the tree holds a value its
    // lists do not offer.
    std::function<void()> whileRefreshing;
};

template <class tBase>
class cRecordingScreen : public tBase {
public:
    cRecordingScreen(tCallLog& log, std::string name) : log(log), name(std::move(name)) {}
    void updateForm() override { log.push_back(name); }

    tCallLog& log;
    std::string name;
};

class cRecordingDisplayForm : public cRecordingScreen<TDisplayForm> {
public:
    explicit cRecordingDisplayForm(tCallLog& log) : cRecordingScreen(log, "display") {}
    void btnCaptureClick(QObject* sender) override { log.push_back(sender ? "capture with sender" : "capture"); }
    void btnStopClick(QObject* sender) override { log.push_back(sender ? "stop with sender" : "stop"); }
};

class cFakeBtPort : public cBtSerialPort {
public:
    void setComNumber(int n) override { number = n; }
    int comNumber() const override { return number; }
    int open() override
    {
        isPortOpen = true;
        return kOk;
    }
    int close() override
    {
        isPortOpen = false;
        return kOk;
    }
    bool isOpen() override { return isPortOpen; }
    int read(cDataBuf&) override { return kErrTimeout; }
    int write(const cDataBuf&) override { return kOk; }
    int discardInput(unsigned, eDrain) override { return kOk; }

    int number = 3;
    bool isPortOpen = false;
};

// An OBD worker that runs until it is stopped.
class cFakeObdWorker : public cObdDaemon {
public:
    cFakeObdWorker(cPetEcu* ecu, std::filesystem::path folder) : cObdDaemon(ecu, std::move(folder)) {}
    ~cFakeObdWorker() override { close(); }
    bool getDtcs(std::vector<sDtc>&) override { return false; }
    std::string protocolName() override { return "ISO 9141"; }

protected:
    int body() override
    {
        while (waitMs(10)) {
        }
        return 0;
    }
};

// Posts from a thread of its own, as a worker does, and lets the window handle what arrived. A
// modal window the handler opens gets `modalAction` once it runs (queued after the message, as
// the handler runs first).
inline void postFromWorker(tWindowHandle window, int message, int code, std::intptr_t value,
                           std::function<void(QWidget*)> modalAction = {})
{
    std::thread worker([&] { postWindowMessage(window, message, code, value); });
    worker.join();
    if (modalAction) onModal(std::move(modalAction));
    QCoreApplication::sendPostedEvents();
}

// Every window the main window reaches, recording into one call log, in a private working folder
// with its own settings file. Tests make the main window with makeMainForm() once they have set
// up what its creation reads.
class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture()
    {
        previousFolder = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(folder.path().string()));
        setLocaleFolder(QString::fromStdString(builtLocaleFolder().string()));
        useLanguage(QStringLiteral("en"));
        ini = std::make_unique<cIniFile>(folder.path() / "Fulmora.ini");
        gIniFile = ini.get();
        previousErrorBox = setErrorBoxHandler([this](const QString& text) { errorBoxes.append(text); });
        previousLinkOpener = setLinkOpener([this](const QString& url) { links.append(url); });

        ConfigForm = config = new cRecordingConfigForm(log);
        CalibForm = new cRecordingScreen<TCalibForm>(log, "calib");
        DisplayForm = display = new cRecordingDisplayForm(log);
        DiagForm = new cRecordingScreen<TDiagForm>(log, "diag");
        DataExForm = new cRecordingScreen<TDataExForm>(log, "dataex");
        ConfirmForm = new TConfirmForm;
        GetPasswdForm = new TGetPasswdForm;
        auto port = std::make_unique<cFakeBtPort>();
        btPort = port.get();
        OptionsForm = options = new TOptionsForm(nullptr, std::move(port), &devDaemon);
        services.loadVendorLibrary = [this](const std::string& code) {
            libraryLoads.push_back(code);
            return libraryAnswers(code);
        };
        services.loadDtcTable = [this](const std::string& code) {
            dtcLoads.push_back(code);
            return true;
        };
    }

    ~MainWindowFixture() override
    {
        delete MainForm;
        delete OptionsForm;
        for (QWidget* w : std::initializer_list<QWidget*>{ConfigForm, CalibForm, DisplayForm, DiagForm, DataExForm,
                                                           ConfirmForm, GetPasswdForm})
            delete w;
        ConfigForm = nullptr;
        CalibForm = nullptr;
        DisplayForm = nullptr;
        DiagForm = nullptr;
        DataExForm = nullptr;
        ConfirmForm = nullptr;
        GetPasswdForm = nullptr;
        if (gObdDaemon != nullptr) {
            gObdDaemon->stop(200, -1);
            delete gObdDaemon;
            gObdDaemon = nullptr;
        }
        gObdBluetooth.store(false);
        setLinkOpener(previousLinkOpener);
        setErrorBoxHandler(previousErrorBox);
        useLanguage(QStringLiteral("en"));
        QDir::setCurrent(previousFolder);
    }

    TMainForm& makeMainForm()
    {
        MainForm = new TMainForm(nullptr, &devDaemon, services);
        return *MainForm;
    }

    void deviceMessage(int code, std::intptr_t value, std::function<void(QWidget*)> modalAction = {})
    {
        postFromWorker(MainForm->messageHandle(), WM_DEVICE_DAEMON, code, value, std::move(modalAction));
    }
    void obdMessage(QWidget* window, int code, std::intptr_t value)
    {
        auto* listener = dynamic_cast<cWorkerListener*>(window);
        postFromWorker(listener->messageHandle(), WM_OBD_DAEMON, code, value);
    }
    void writeFile(const std::string& name, const std::string& text = "")
    {
        std::filesystem::create_directories((folder.path() / name).parent_path());
        std::ofstream(folder.path() / name) << text;
    }

    cTempFolder folder;
    QString previousFolder;
    std::unique_ptr<cIniFile> ini;
    cScopedGlobal<cIniFile*> iniGlobal{gIniFile, nullptr};
    cScopedGlobal<bool> formsCreatedGlobal{gFormsCreated, false};
    tCallLog log;
    cFakeDevDaemon devDaemon{log};
    cRecordingConfigForm* config;
    cRecordingDisplayForm* display;
    TOptionsForm* options;
    cFakeBtPort* btPort;
    sLanguageServices services;
    std::function<bool(const std::string&)> libraryAnswers = [](const std::string&) { return true; };
    std::vector<std::string> libraryLoads;
    std::vector<std::string> dtcLoads;
    QStringList errorBoxes;
    QStringList links;
    tErrorBoxHandler previousErrorBox;
    tLinkOpener previousLinkOpener;
    cPetEcu petEcu;
};

}  // namespace fulmora::testing
