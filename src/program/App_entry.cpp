#include "program/App_entry.h"

#include <map>
#include <stdexcept>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "app/App_direct_vis_daemon.h"
#include "app/App_globals.h"
#include "app/App_kl790s.h"
#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_listener.h"
#include "gui/shell/Gui_splash.h"
#include "runtime/Bs_log.h"
#include "runtime/Ipc_simple_signal_slot.h"
#include "runtime/Mt_event.h"

namespace fulmora {

namespace {

constexpr int kVisDaemonMessageNumber = 1;

struct sCreatedWindow {
    QPointer<QWidget> window;
    const sWindowStep* step;
};

// The windows of one run, kept so the end of the run destroys them after the workers are gone.
class cStartup {
public:
    explicit cStartup(sProgramEnv& env) : env(env) {}
    ~cStartup() { destroyWindows(); }

    int run();

private:
    void startUp();
    void makeAdapterEvent();
    void showSplash();
    void createFirstWindows();
    void createWindows();
    void create(const sWindowStep& step);
    void advanceSplash();
    void connectVisListeners();
    void startVisDaemon();
    void runLoop();
    int shutDown();
    void destroyWindows();

    sProgramEnv& env;
    std::unique_ptr<TSplashForm> splash;
    std::vector<sCreatedWindow> created;
    int splashStep = 0;
};

int cStartup::run()
{
    try {
        startUp();
    } catch (const std::exception& e) {
        showErrorBox(QString::fromUtf8(e.what()));
    }
    return shutDown();
}

void cStartup::startUp()
{
    cLog::instance().setFileName(kInternalLogName);
    makeAdapterEvent();
    gApp = env.createApp ? env.createApp() : new cKL790sApp;
    if (!gApp->acquireSingleInstance(kSingleInstanceName)) {
        gApp->signalFirstInstance();
        return;
    }
    showSplash();
    if (gApp->init() != 0) return;
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    qApp->setProperty("helpFile", QString::fromUtf8(kHelpFileName));
    createFirstWindows();
    createWindows();
    if (env.applyLanguage) env.applyLanguage();
    connectVisListeners();
    startVisDaemon();
    runLoop();
}

void cStartup::makeAdapterEvent()
{
    std::unique_ptr<cEvent> event(env.createAdapterEvent ? env.createAdapterEvent() : new cEvent(true, false));
    if (!event || !event->hasHandle()) throw std::runtime_error(kInitializationError);
    gAdapterEvent = event.release();
}

void cStartup::showSplash()
{
    splash = std::make_unique<TSplashForm>();
    splash->setAttribute(Qt::WA_QuitOnClose, false);
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();
    if (env.onSplash) env.onSplash(splash.get());
}

void cStartup::createFirstWindows()
{
    for (const auto& step : env.firstWindows) create(step);
    advanceSplash();
}

void cStartup::createWindows()
{
    for (const auto& step : env.windows) {
        create(step);
        advanceSplash();
    }
    splash->close();
    gFormsCreated = true;
    QCoreApplication::processEvents();
}

void cStartup::create(const sWindowStep& step)
{
    QWidget* window = step.construct();
    created.push_back({window, &step});
    if (window && window->objectName().isEmpty()) window->setObjectName(QString::fromStdString(step.name));
    // Only the main window ends the loop when it closes; the others are hidden, not gone.
    const bool isMainWindow = created.size() == 1;
    if (window && !isMainWindow) window->setAttribute(Qt::WA_QuitOnClose, false);
    if (window && step.formCreate) runGuarded([&] { step.formCreate(window); });
}

void cStartup::advanceSplash()
{
    ++splashStep;
    splash->setProgress(splashStep);
    if (env.onSplashStep) env.onSplashStep(splashStep, splash.get());
    QCoreApplication::processEvents();
}

void cStartup::connectVisListeners()
{
    if (!gVisDaemon) return;
    std::map<std::string, cWorkerListener*> listeners;
    for (const auto& window : created) {
        if (window.window && window.step->listener) listeners[window.step->name] = window.step->listener(window.window);
    }
    for (const auto& name : visListenerOrder()) {
        const auto found = listeners.find(name);
        if (found == listeners.end() || !found->second) continue;
        gVisDaemon->connect(new cSimpleSignalSlot(found->second->messageHandle()));
    }
}

void cStartup::startVisDaemon()
{
    if (!gVisDaemon) return;
    gVisDaemon->setMessageId(kVisDaemonMessageNumber);
    gVisDaemon->resume();
}

void cStartup::runLoop()
{
    // The main window shows as the loop begins, once every window is made and connected.
    if (!created.empty() && created.front().window) created.front().window->show();
    if (env.runLoop) env.runLoop();
}

int cStartup::shutDown()
{
    if (gAdapterEvent && gAdapterEvent->hasHandle()) gAdapterEvent->close();
    int result = 0;
    if (gApp) {
        result = gApp->shutdown();
        delete gApp;  // its own shut-down finds nothing left and gives up the single-instance name
        gApp = nullptr;
    }
    delete gAdapterEvent;
    gAdapterEvent = nullptr;
    return result;
}

void cStartup::destroyWindows()
{
    for (auto window = created.rbegin(); window != created.rend(); ++window) {
        delete window->window.data();
        if (window->step->forget) window->step->forget();
    }
    created.clear();
    splash.reset();
    gFormsCreated = false;
}

}  // namespace

int runProgram(sProgramEnv& env)
{
    cStartup startup(env);
    return startup.run();
}

}  // namespace fulmora
