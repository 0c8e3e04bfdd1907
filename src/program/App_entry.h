#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class QWidget;

namespace fulmora {

class cEvent;
class cKL790sApp;
class cWorkerListener;
class TSplashForm;

// Fixed texts of the start-up.
inline constexpr const char* kInternalLogName = "log/internal.log";
inline constexpr const char* kInitializationError = "Initialization error";
inline constexpr const char* kApplicationTitle = "Fulmora";
// A bare name: looked for relative to the working folder.

// One window that start-up creates: `construct` makes it and sets its program-wide pointer (an
// exception there ends start-up), `formCreate` is its creation handler when it has one outside the
// constructor (an exception there is shown in the error box and start-up goes on), `forget` empties
// the pointer when the window is destroyed at the end of the run.
struct sWindowStep {
    std::string name;
    std::function<QWidget*()> construct;
    std::function<void(QWidget*)> formCreate;
    std::function<void()> forget;
    // The window's message receiver when it listens to the workers; empty otherwise.
    std::function<cWorkerListener*(QWidget*)> listener;
};

// A step for the window class T kept in `pointer`; `make` builds it (plain `new T` by default,
// so a window without a default constructor must be given one).
template <class T>
sWindowStep windowStep(std::string name, T*& pointer, std::function<T*()> make = {})
{
    sWindowStep step;
    step.name = std::move(name);
    step.construct = [&pointer, make = std::move(make)]() -> QWidget* {
        if constexpr (std::is_default_constructible_v<T>)
            pointer = make ? make() : new T;
        else
            pointer = make();
        return pointer;
    };
    step.forget = [&pointer] { pointer = nullptr; };
    if constexpr (std::is_base_of_v<cWorkerListener, T>) {
        step.listener = [](QWidget* window) -> cWorkerListener* { return static_cast<T*>(window); };
    }
    return step;
}

// The windows that hear the live-data daemon, in the order its notifications reach them.
inline const std::vector<std::string>& visListenerOrder()
{
    static const std::vector<std::string> order = {
        "MainForm",  "OptionsForm", "ConfigForm", "CalibForm", "DisplayForm", "AutoIdleForm",
        "AutoDriveForm", "DiagForm", "DebugForm", "PrecalibForm", "WatchForm"};
    return order;
}

// What one run of the program is made of. The program fills it with programEnvironment(); tests
// replace the application object, the windows, the language step and the loop.
struct sProgramEnv {
    // The start-up event; the program makes an unnamed manual-reset one, non-signalled. An event
    // without a handle (or an exception) is a failed start.
    std::function<cEvent*()> createAdapterEvent;
    std::function<cKL790sApp*()> createApp;
    // The main window and the simulator panel: one splash step for both.
    std::vector<sWindowStep> firstWindows;
    // The windows that follow, in their fixed order; one splash step each.
    std::vector<sWindowStep> windows;
    // Applies the language shown in the main window to every window (its language change with no
    // sender).
    std::function<void()> applyLanguage;
    // Runs the message loop until the main window closes.
    std::function<void()> runLoop;
    // Sees the splash window right after it is shown (tests read its bar).
    std::function<void(TSplashForm*)> onSplash;
    // Called with the result of every splash step, 1 to 27.
    std::function<void(int step, TSplashForm*)> onSplashStep;
};

// The program's own environment: the real application object, every window in its order, the main
// window's language change and QApplication::exec.
sProgramEnv programEnvironment();

// The whole run: start-up, the message loop, shut-down. Needs a QApplication (the program's
// cApplication). Answers the program's exit code: the first shut-down's result, or 0 when start-up
// ended before the application object was made or when another instance runs.
int runProgram(sProgramEnv& env);

}  // namespace fulmora
