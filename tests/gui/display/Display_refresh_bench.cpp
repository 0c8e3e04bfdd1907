// Speed of the live display against the controller simulator pacing its replies at 9600 baud: the
// real device daemon over a byte-counting port, the real live-data daemon and the display window,
// shown offscreen so both halves of its refresh run. Over the measured time it counts the
// refreshes that show a live read completed since the refresh before, and sets them against the
// wire-bound rate: the lower of the tick rate and the live reads a second that one read's reply
// bytes allow at 9600 baud, 10 bits a byte (the simulator paces only its replies).
// A program, not a test: it prints its figures.
//
//     display_refresh_bench [seconds, default 30]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>

#include <QApplication>
#include <QTimer>

#include "Controller_sim.h"
#include "Counting_io.h"
#include "app/App_direct_vis_daemon.h"
#include "app/App_globals.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/display/Gui_display.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Bs_result.h"
#include "runtime/Ipc_window.h"
#include "runtime/Mt_thread.h"
#include "tree/Dm_tree_map.h"

using namespace fulmora;
using fulmora::testing::cCountingIo;
using fulmora::testing::countedDialect;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kBaud = 9600.0;
constexpr double kBitsPerByte = 10.0;

// A further listener of the device daemon, called on the daemon's thread as it posts: counts the
// completed read passes (ddRead 0) with the reply bytes received by then.
class cReadCounter : public cMessageSink {
public:
    explicit cReadCounter(cCountingIo& io) : io(io), handle(registerWindow(this)) {}
    ~cReadCounter() override { unregisterWindow(handle); }

    void deliver(const sWindowMessage& m) override
    {
        if (m.code == ddConfigRead && m.value == kOk) configRead = true;
        if (m.code != ddRead || m.value != kOk) return;
        std::lock_guard lock(mutex);
        ++reads;
        receivedAtLastRead = io.received.load();
    }
    std::size_t readCount()
    {
        std::lock_guard lock(mutex);
        return reads;
    }
    std::pair<std::size_t, std::size_t> readsAndBytes()
    {
        std::lock_guard lock(mutex);
        return {reads, receivedAtLastRead};
    }

    cCountingIo& io;
    tWindowHandle handle;
    std::atomic<bool> configRead{false};

private:
    std::mutex mutex;
    std::size_t reads = 0;
    std::size_t receivedAtLastRead = 0;
};

// The display window counting its refreshes and those that show a read completed since the one
// before. The count is taken before the refresh copies the tree, so a read counted is in the copy.
class cCountingDisplayForm : public TDisplayForm {
public:
    explicit cCountingDisplayForm(cReadCounter& counter) : counter(counter) {}
    void startCounting()
    {
        refreshes = 0;
        freshRefreshes = 0;
        seenReads = counter.readCount();
    }

    int refreshes = 0;
    int freshRefreshes = 0;

protected:
    void refreshLive() override
    {
        const std::size_t reads = counter.readCount();
        TDisplayForm::refreshLive();
        ++refreshes;
        if (reads != seenReads) ++freshRefreshes;
        seenReads = reads;
    }

private:
    cReadCounter& counter;
    std::size_t seenReads = 0;
};

bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30;

    fulmora::testing::cControllerSim sim({"--baud", "9600", "--firmware", "1220300"});
    if (!sim.isRunning()) {
        std::fprintf(stderr, "the controller simulator did not start\n");
        return 1;
    }
    cDevKL790s tree;
    cFulmora capabilities;
    cPetEcu petEcu;
    gDevice = &tree;
    gCapabilities = &capabilities;
    gPetEcu = &petEcu;

    cCountingIo* io = nullptr;
    cFulmoraMibRsV1* dialect = countedDialect(sim.path(), io);
    if (dialect == nullptr) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }
    cReadCounter counter(*io);
    cCountingDisplayForm form(counter);
    form.FormCreate();

    auto* devDaemon = new cDevDaemon(&tree, new cTreeMap(&tree), dialect, &capabilities);
    gDevDaemon = devDaemon;
    devDaemon->setMessageId(0);
    devDaemon->connect(new cSimpleSignalSlot(form.messageHandle()));
    devDaemon->connect(new cSimpleSignalSlot(counter.handle));
    auto* visDaemon = new cDirectVisDaemon(tree, [](cDevDaemon* daemon) { return daemon->isReady(); });
    visDaemon->setMessageId(1);
    visDaemon->connect(new cSimpleSignalSlot(form.messageHandle()));
    form.setVisActiveQuery([&visDaemon] { return visDaemon != nullptr && visDaemon->isActive(); });
    form.show();
    devDaemon->resume();
    visDaemon->resume();

    if (!waitUntil([&] { return counter.configRead.load(); }, std::chrono::seconds(120))) {
        std::fprintf(stderr, "no configuration read\n");
        return 1;
    }
    devDaemon->setWriteThreshold(kWindowRequest);
    devDaemon->setReadThreshold(kWindowRequest);
    // Lets the first live reads settle before measuring.
    waitUntil([&] { return form.refreshes >= 10; }, std::chrono::seconds(30));

    form.startCounting();
    const auto [readsFrom, bytesFrom] = counter.readsAndBytes();
    const auto start = Clock::now();
    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, &QCoreApplication::quit);
    QApplication::exec();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const auto [readsTo, bytesTo] = counter.readsAndBytes();

    stopAndFree(visDaemon);
    gDevDaemon = nullptr;
    stopAndFree(devDaemon);

    const std::size_t reads = readsTo - readsFrom;
    if (reads == 0) {
        std::fprintf(stderr, "no live read completed\n");
        return 1;
    }
    const double bytesPerRead = double(bytesTo - bytesFrom) / double(reads);
    const double tickRate = form.refreshes / elapsed;
    const double wireRate = kBaud / (bytesPerRead * kBitsPerByte);
    const double bound = std::min(tickRate, wireRate);
    const double measured = form.freshRefreshes / elapsed;
    std::printf("live display against the controller simulator at 9600 baud, %.1f s\n", elapsed);
    std::printf("  refreshes                 %9.2f /s (accepted ticks)\n", tickRate);
    std::printf("  live reads completed      %9.2f /s, %.1f reply bytes each\n", reads / elapsed, bytesPerRead);
    std::printf("  wire-bound read rate      %9.2f /s\n", wireRate);
    std::printf("  refreshes with a new read %9.2f /s\n", measured);
    std::printf("  wire-bound rate           %9.2f /s (lower of ticks and wire)\n", bound);
    std::printf("  ratio                     %9.3f\n", measured / bound);
    return 0;
}
