// Worker messages into windows (order across threads, vanished windows), the error box around
// the event loop, and the timer's enabled/interval rules. The dialogs' own handlers are pinned in
// their files.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

#include <stdexcept>
#include <thread>
#include <vector>

#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_listener.h"
#include "gui/kit/Gui_test_support.h"
#include "gui/kit/Gui_timer.h"
#include "runtime/Bs_result.h"
#include "runtime/Ipc_simple_signal.h"
#include "support/Eventually_qt.h"

using namespace fulmora;
using fulmora::testing::eventuallyHandlingEvents;

namespace {

struct sReceived {
    int message;
    int code;
    std::intptr_t value;
    bool operator==(const sReceived&) const = default;
};

class cListeningWindow : public QWidget, public cWorkerListener {
public:
    void onDeviceMessage(int code, std::intptr_t value) override
    {
        if (code == throwingCode) throw std::runtime_error("device handler failed");
        received.push_back({WM_DEVICE_DAEMON, code, value});
    }
    void onVisMessage(int code) override { received.push_back({WM_VIS_DAEMON, code, 0}); }
    void onObdMessage(int code, std::intptr_t value) override { received.push_back({WM_OBD_DAEMON, code, value}); }

    std::vector<sReceived> received;
    int throwingCode = -1;
};

class cErrorBoxRecorder {
public:
    cErrorBoxRecorder() { previous = setErrorBoxHandler([this](const QString& text) { texts.append(text); }); }
    ~cErrorBoxRecorder() { setErrorBoxHandler(previous); }
    QStringList texts;

private:
    tErrorBoxHandler previous;
};

}  // namespace

TEST(WorkerListener, MessagesOfThreeWorkersArriveOnTheUiThreadInPostingOrder)
{
    cListeningWindow window;
    cSimpleSignal signal;
    signal.append(new cSimpleSignalSlot(window.messageHandle()));
    std::vector<sReceived> expected;
    constexpr int kCount = 3000;
    for (int i = 0; i < kCount; ++i) {
        const int id = i % 3;
        expected.push_back({kWmUser + id, 2 + i % 7, id == 1 ? 0 : std::intptr_t(i) << 20});
    }
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i) {
            const int id = i % 3;
            signal.emit(id, 2 + i % 7, std::intptr_t(i) << 20);
        }
    });
    worker.join();
    EXPECT_TRUE(window.received.empty()) << "handlers must wait for the UI thread's event loop";
    ASSERT_TRUE(eventuallyHandlingEvents([&] { return window.received.size() >= expected.size(); }));
    EXPECT_EQ(window.received, expected);
}

TEST(WorkerListener, VanishedWindowIsHarmlessEvenWithMessagesQueued)
{
    auto* window = new cListeningWindow;
    const tWindowHandle handle = window->messageHandle();
    ASSERT_EQ(postWindowMessage(handle, WM_DEVICE_DAEMON, 9, 1), kOk);
    delete window;
    QCoreApplication::processEvents();
    EXPECT_EQ(postWindowMessage(handle, WM_DEVICE_DAEMON, 9, 1), kErrSystem);

    cListeningWindow later;
    EXPECT_NE(later.messageHandle(), handle);
}

TEST(ErrorBox, ThrowingHandlerIsShownAndLaterMessagesStillArrive)
{
    cErrorBoxRecorder errors;
    cListeningWindow window;
    window.throwingCode = 3;
    postWindowMessage(window.messageHandle(), WM_DEVICE_DAEMON, 3, 0);
    postWindowMessage(window.messageHandle(), WM_OBD_DAEMON, 4, 5);
    ASSERT_TRUE(eventuallyHandlingEvents([&] { return !window.received.empty(); }));
    EXPECT_EQ(errors.texts, QStringList{"device handler failed."});
    EXPECT_EQ(window.received, (std::vector<sReceived>{{WM_OBD_DAEMON, 4, 5}}));
}

TEST(ErrorBox, WithoutAHandlerItIsAModalMessageBoxWithTheText)
{
    QString shown;
    fulmora::testing::onModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    EXPECT_FALSE(runGuarded([] { throw std::runtime_error("Initialization error"); }));
    EXPECT_EQ(shown, "Initialization error.");
    EXPECT_TRUE(runGuarded([] {}));
}

TEST(Timer, RunsOnlyEnabledWithIntervalAndHandlerAndKeepsItsValues)
{
    cTimer timer(nullptr, 500, false);
    int fired = 0;
    timer.setOnTimer([&] { ++fired; });
    EXPECT_FALSE(timer.isRunning());
    timer.setEnabled(true);
    EXPECT_TRUE(timer.isRunning());
    timer.setInterval(5000);
    EXPECT_EQ(timer.interval(), 5000);
    EXPECT_TRUE(timer.isRunning());
    timer.setInterval(0);
    EXPECT_FALSE(timer.isRunning()) << "a zero interval stops it while it stays enabled";
    EXPECT_TRUE(timer.enabled());
    timer.trigger();
    EXPECT_EQ(fired, 1);
}
