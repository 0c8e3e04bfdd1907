// The program entry in-process, offscreen, with recording windows and application object: the
// order of start-up (windows, splash bar, language step, the live-data daemon's eleven listeners),
// its failure paths and the order of shut-down. The application object's own shut-down order is
// pinned in App_kl790s_test; the real windows' table and the whole program against the simulator in
// App_program_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "app/App_direct_vis_daemon.h"
#include "app/App_globals.h"
#include "app/App_kl790s.h"
#include "app/App_vis_daemon.h"
#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_listener.h"
#include "gui/shell/Gui_splash.h"
#include "platform/Ipc_single_instance.h"
#include "platform/Pf_program_folder.h"
#include "program/App_entry.h"
#include "runtime/Ipc_simple_signal.h"
#include "runtime/Mt_event.h"
#include "support/Eventually_qt.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using fulmora::testing::cTempFolder;
using fulmora::testing::eventuallyHandlingEvents;

namespace {

const std::vector<std::string> kFirstWindows = {"MainForm", "SimulForm"};
const std::vector<std::string> kWindows = {
    "DisplayForm", "CalibForm", "FormMapEditor", "AutoIdleForm", "AutoDriveForm", "DataExForm",
    "ChooseFileForm", "ChooseDirForm", "InfoForm", "ConfirmForm", "SetPasswdForm",
    "SetPasswdProgressForm", "GetPasswdForm", "DiagForm", "DebugForm", "GasInjConfigForm", "SchForm",
    "PrecalibForm", "WatchForm", "WatchEditForm", "LogOptionsForm", "VpowForm", "ServiceAlertForm",
    "OptionsForm", "FormInjector", "ConfigForm"};

// Every window listens, so the test sees which ones the live-data daemon actually reaches.
class cRecordingWindow : public QWidget, public cWorkerListener {
public:
    cRecordingWindow(std::string name, std::vector<std::string>& events, std::vector<std::string>& visLog)
        : name(std::move(name)), events(events), visLog(visLog)
    {
        events.push_back("create " + this->name);
    }
    ~cRecordingWindow() override { events.push_back("destroy " + name); }

    void onVisMessage(int code) override
    {
        visCodes.push_back(code);
        visLog.push_back(name + " " + std::to_string(code));
    }

    const std::string name;
    std::vector<int> visCodes;

private:
    std::vector<std::string>& events;
    std::vector<std::string>& visLog;
};

alignas(8) char fakeDevDaemon;

class cRecordingApp : public cKL790sApp {
public:
    cRecordingApp(const std::filesystem::path& instanceFolder, std::vector<std::string>& events, int initResult)
        : cKL790sApp(instanceFolder, wiring(events)), events(events), initResult(initResult)
    {
        events.push_back("create app");
    }
    ~cRecordingApp() override { events.push_back("delete app"); }

    int init() override
    {
        events.push_back("init");
        EXPECT_NE(gAdapterEvent, nullptr) << "the start-up event comes first";
        return initResult == 0 ? cKL790sApp::init() : initResult;
    }
    int shutdown() override
    {
        events.push_back("shutdown");
        if (gAdapterEvent) {
            EXPECT_FALSE(gAdapterEvent->hasHandle()) << "the event is closed before";
        }
        return cKL790sApp::shutdown();
    }

private:
    static sAppWiring wiring(std::vector<std::string>& events)
    {
        sAppWiring wiring;
        wiring.stopAndDeleteDevDaemon = [&events](cDevDaemon*) { events.push_back("stop device daemon"); };
        wiring.isDevDaemonReady = [](cDevDaemon*) { return false; };
        return wiring;
    }

    std::vector<std::string>& events;
    const int initResult;
};

class ProgramEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        setProgramFolder(programFolderForTest.path());
        previousBox = setErrorBoxHandler([this](const QString& text) { errorTexts.push_back(text.toStdString()); });
        env.createApp = [this] { return new cRecordingApp(instanceFolder.path(), events, initResult); };
        for (const auto& name : kFirstWindows) env.firstWindows.push_back(step(name));
        for (const auto& name : kWindows) env.windows.push_back(step(name));
        env.applyLanguage = [this] {
            events.push_back("language");
            EXPECT_TRUE(gFormsCreated);
        };
        env.onSplashStep = [this](int, TSplashForm* splash) { splashPositions.push_back(splash->progress()); };
        env.onSplash = [this](TSplashForm* splash) {
            events.push_back("splash");
            splashWindow = splash;
        };
    }
    void TearDown() override
    {
        setErrorBoxHandler(previousBox);
        setProgramFolder({});
        EXPECT_EQ(gApp, nullptr);
        EXPECT_EQ(gAdapterEvent, nullptr);
        EXPECT_EQ(gVisDaemon, nullptr);
        EXPECT_FALSE(gFormsCreated);
        for (const auto& [name, window] : windows) EXPECT_EQ(window, nullptr) << name << " is forgotten";
    }

    sWindowStep step(const std::string& name)
    {
        sWindowStep step;
        step.name = name;
        step.construct = [this, name]() -> QWidget* {
            if (name == throwingConstructor) throw std::runtime_error("cannot make " + name);
            auto* window = new cRecordingWindow(name, events, visLog);
            windows[name] = window;
            return window;
        };
        step.formCreate = [this, name](QWidget*) {
            events.push_back("formCreate " + name);
            if (name == throwingFormCreate) throw std::runtime_error("sensor table missing");
            events.push_back("formCreate done " + name);
        };
        step.forget = [this, name] { windows[name] = nullptr; };
        step.listener = [](QWidget* window) -> cWorkerListener* { return static_cast<cRecordingWindow*>(window); };
        return step;
    }

    std::vector<std::string> eventsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const auto& event : events) {
            if (event.rfind(prefix, 0) == 0) found.push_back(event.substr(prefix.size()));
        }
        return found;
    }
    std::ptrdiff_t position(const std::string& event) const
    {
        return std::find(events.begin(), events.end(), event) - events.begin();
    }

    cTempFolder programFolderForTest;
    cTempFolder instanceFolder;
    sProgramEnv env;
    tErrorBoxHandler previousBox;
    std::vector<std::string> events;
    std::vector<std::string> errorTexts;
    std::vector<std::string> visLog;
    std::vector<int> splashPositions;
    std::map<std::string, cRecordingWindow*> windows;
    TSplashForm* splashWindow = nullptr;
    std::string throwingConstructor;
    std::string throwingFormCreate;
    int initResult = 0;
};

TEST_F(ProgramEntry, CreatesTheWindowsInOrderBehindTheSplashThenAppliesTheLanguage)
{
    bool splashHiddenAtLoop = false;
    env.runLoop = [&] {
        events.push_back("loop");
        splashHiddenAtLoop = splashWindow && !splashWindow->isVisible();
        EXPECT_TRUE(windows["MainForm"]->isVisible()) << "the loop shows the main window";
    };

    EXPECT_EQ(runProgram(env), 0);

    std::vector<std::string> expectedWindows = kFirstWindows;
    expectedWindows.insert(expectedWindows.end(), kWindows.begin(), kWindows.end());
    EXPECT_EQ(eventsStartingWith("create "), [&] {
        auto expected = expectedWindows;
        expected.insert(expected.begin(), "app");
        return expected;
    }());
    EXPECT_LT(position("create app"), position("splash"));
    EXPECT_LT(position("splash"), position("init"));
    EXPECT_LT(position("init"), position("create MainForm"));
    EXPECT_LT(position("create ConfigForm"), position("language"));
    EXPECT_LT(position("language"), position("loop"));
    EXPECT_LT(position("loop"), position("shutdown"));
    EXPECT_TRUE(splashHiddenAtLoop);
    EXPECT_TRUE(errorTexts.empty());

    // The splash bar: 0..16, one step after the first two windows and one per later window.
    ASSERT_EQ(splashPositions.size(), 27u);
    for (std::size_t i = 0; i < splashPositions.size(); ++i) {
        EXPECT_EQ(splashPositions[i], std::min<int>(static_cast<int>(i) + 1, TSplashForm::kSteps)) << "step " << i + 1;
    }
}

TEST_F(ProgramEntry, TheLiveDataDaemonReachesItsElevenListenersInOrderAndNoOtherWindow)
{
    env.runLoop = [&] {
        ASSERT_NE(gVisDaemon, nullptr);
        EXPECT_EQ(gVisDaemon->messageId(), 1);
        const auto everyListenerTickedTwice = [&] {
            for (const auto& name : visListenerOrder()) {
                const auto& codes = windows[name]->visCodes;
                if (std::count(codes.begin(), codes.end(), vdTick) < 2) return false;
            }
            return true;
        };
        EXPECT_TRUE(eventuallyHandlingEvents(everyListenerTickedTwice));
    };

    EXPECT_EQ(runProgram(env), 0);

    // Posts arrive in posting order across windows, so the first eleven tell the connection order.
    ASSERT_GE(visLog.size(), visListenerOrder().size());
    for (std::size_t i = 0; i < visListenerOrder().size(); ++i) {
        EXPECT_EQ(visLog[i], visListenerOrder()[i] + " " + std::to_string(dmStarted)) << "post " << i;
    }
    for (const auto& entry : visLog) {
        const std::string name = entry.substr(0, entry.find(' '));
        EXPECT_NE(std::find(visListenerOrder().begin(), visListenerOrder().end(), name), visListenerOrder().end())
            << name << " is not a listener";
    }
}

TEST_F(ProgramEntry, ShutDownEndsTheWorkersThenDeletesTheAppThenTheWindows)
{
    env.runLoop = [&] {
        events.push_back("loop");
        // A connection attempt of the configuration window leaves its daemon here.
        gDevDaemon = reinterpret_cast<cDevDaemon*>(&fakeDevDaemon);
    };

    EXPECT_EQ(runProgram(env), 0);

    const auto tail = std::vector<std::string>(events.begin() + position("loop") + 1, events.begin() + position("loop") + 5);
    EXPECT_EQ(tail, (std::vector<std::string>{"shutdown", "stop device daemon", "delete app", "destroy ConfigForm"}));
    EXPECT_EQ(eventsStartingWith("destroy ").back(), "MainForm") << "windows go in reverse order of creation";
    EXPECT_EQ(gDevDaemon, nullptr);
}

TEST_F(ProgramEntry, AFailedStartUpEventShowsTheErrorAndMakesNoAppObject)
{
    env.createAdapterEvent = [] { return new cEvent; };  // never created: no handle

    EXPECT_EQ(runProgram(env), 0);

    EXPECT_EQ(errorTexts, std::vector<std::string>{"Initialization error."});
    EXPECT_TRUE(events.empty()) << "no app object, no splash, no window";
}

TEST_F(ProgramEntry, ASecondInstanceSignalsTheFirstAndEndsAtOnce)
{
    cSingleInstance first(instanceFolder.path());
    ASSERT_TRUE(first.acquire(kSingleInstanceName));

    EXPECT_EQ(runProgram(env), 0);

    EXPECT_EQ(events, (std::vector<std::string>{"create app", "shutdown", "delete app"}));
    EXPECT_TRUE(errorTexts.empty());
    EXPECT_TRUE(eventuallyHandlingEvents([&] { return first.wasSignalled(); }, std::chrono::seconds(2)));
}

TEST_F(ProgramEntry, AFailedInitCreatesNoWindowAndLeavesTheSplashUp)
{
    initResult = -4;
    bool splashVisibleAtShutdown = false;
    env.createApp = [this, &splashVisibleAtShutdown] {
        struct cApp : cRecordingApp {
            cApp(const std::filesystem::path& folder, std::vector<std::string>& events, bool& visible, TSplashForm*& splash)
                : cRecordingApp(folder, events, -4), visible(visible), splash(splash)
            {
            }
            int shutdown() override
            {
                if (splash) visible = visible || splash->isVisible();
                return cRecordingApp::shutdown();
            }
            bool& visible;
            TSplashForm*& splash;
        };
        return new cApp(instanceFolder.path(), events, splashVisibleAtShutdown, splashWindow);
    };

    EXPECT_EQ(runProgram(env), 0);

    EXPECT_TRUE(eventsStartingWith("create ") == std::vector<std::string>{"app"});
    EXPECT_EQ(eventsStartingWith("language").size(), 0u);
    EXPECT_TRUE(splashVisibleAtShutdown);
    EXPECT_TRUE(errorTexts.empty());
}

TEST_F(ProgramEntry, AFailingCreationHandlerIsShownAndStartUpGoesOn)
{
    throwingFormCreate = "AutoIdleForm";
    env.runLoop = [&] { events.push_back("loop"); };

    EXPECT_EQ(runProgram(env), 0);

    EXPECT_EQ(errorTexts, std::vector<std::string>{"sensor table missing."});
    EXPECT_EQ(eventsStartingWith("create ").size(), 1u + 28u) << "every window is still made";
    EXPECT_EQ(position("formCreate done AutoIdleForm"), static_cast<std::ptrdiff_t>(events.size())) << "the rest of its handler is skipped";
    EXPECT_LT(position("language"), position("loop"));
}

TEST_F(ProgramEntry, AFailingConstructorEndsStartUpAndShutsDown)
{
    throwingConstructor = "DataExForm";
    env.runLoop = [&] { events.push_back("loop"); };

    EXPECT_EQ(runProgram(env), 0);

    EXPECT_EQ(errorTexts, std::vector<std::string>{"cannot make DataExForm."});
    EXPECT_EQ(eventsStartingWith("create ").back(), "AutoDriveForm");
    EXPECT_EQ(eventsStartingWith("language").size(), 0u);
    EXPECT_EQ(eventsStartingWith("loop").size(), 0u);
    EXPECT_LT(position("shutdown"), position("destroy AutoDriveForm"));
}

}  // namespace
