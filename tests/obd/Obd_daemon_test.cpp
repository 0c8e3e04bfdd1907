// OBD worker base: the stop-aware pause, the OBD log file, the request events and the timed hand-over
// of the trouble-code list. The ELM327-type worker's own behaviour is pinned in its own file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdlib.h>

#include "obd/Obd_daemon.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_clock.h"
#include "runtime/Mt_mutex_lock.h"
#include "support/Recording_window.h"
#include "support/Scoped_global.h"

using namespace fulmora;
using fulmora::testing::cScopedClock;
namespace fs = std::filesystem;

namespace {

class cTestObdDaemon : public cObdDaemon {
public:
    cTestObdDaemon(cPetEcu* ecu, fs::path folder) : cObdDaemon(ecu, std::move(folder)) {}
    ~cTestObdDaemon() override { close(); }

    bool getDtcs(std::vector<sDtc>& out) override { return copyDtcs(dtcs, out); }
    std::string protocolName() override { return {}; }
    std::tm logTime() override { return now; }

    using cObdDaemon::waitMs;
    using cObdDaemon::writeLog;
    using cObdDaemon::openLog;
    bool takeRefresh() { return refreshRequest.isSignalled(); }
    bool takeErase() { return eraseRequest.isSignalled(); }

    std::function<int(cTestObdDaemon&)> work = [](cTestObdDaemon&) { return 0; };
    std::vector<sDtc> dtcs;  // the worker's list, under dtcMutex
    std::tm now = at(2024, 3, 5, 14, 7, 9);
    cMutex* listMutex() { return &dtcMutex; }

    static std::tm at(int y, int mo, int d, int h, int mi, int s)
    {
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        return t;
    }

protected:
    int body() override { return work(*this); }
};

struct ObdDaemonFixture : ::testing::Test {
    fs::path folder;
    cPetEcu ecu;
    fulmora::testing::cRecordingWindow window;

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "obd-daemon-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    void start(cTestObdDaemon& daemon)
    {
        daemon.setMessageId(2);
        daemon.connect(new cSimpleSignalSlot(window.handle()));
        ASSERT_EQ(daemon.resume(), kOk);
    }

    static std::string contents(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::vector<fs::path> logFiles() const
    {
        std::vector<fs::path> files;
        if (fs::exists(folder / "log"))
            for (const auto& entry : fs::directory_iterator(folder / "log")) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
};

}  // namespace

TEST_F(ObdDaemonFixture, PauseSleepsInTenMillisecondStepsOnTheProgramClock)
{
    cFakeClock clock(0);
    const cScopedClock fakeTime(clock);
    cTestObdDaemon daemon(&ecu, folder);
    const struct {
        int ms;
        std::int64_t slept;
    } cases[] = {{5000, 5000}, {5, 0}, {0, 0}, {19, 10}, {-30, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        const std::int64_t before = clock.tickMs();
        EXPECT_TRUE(daemon.waitMs(c.ms));
        EXPECT_EQ(clock.tickMs() - before, c.slept);
    }
}

TEST_F(ObdDaemonFixture, StopDuringAPauseEndsItAtOnceWithoutFinished)
{
    cTestObdDaemon daemon(&ecu, folder);
    std::atomic<int> paused{-1};
    daemon.work = [&](cTestObdDaemon& self) {
        paused = self.waitMs(600000) ? 1 : 0;
        return 7;
    };
    start(daemon);
    ASSERT_TRUE(window.waitFor(1));
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(daemon.stop(5000, -1), kOk);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
    EXPECT_EQ(paused.load(), 0);
    ASSERT_EQ(window.messages().size(), 1u) << "a stopped worker posts no dmFinished";
    EXPECT_EQ(window.messages()[0].code, dmStarted);
}

TEST_F(ObdDaemonFixture, FirstLogLineCreatesTheFolderAndAFileNamedByItsTime)
{
    cTestObdDaemon daemon(&ecu, folder);
    daemon.writeLog("w: ATZ");
    daemon.now = cTestObdDaemon::at(2024, 3, 5, 14, 7, 30);
    daemon.writeLog("r: timeout");

    const auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], folder / "log" / "OBD LOG 2024-03-05 14-07-09");
    EXPECT_EQ(contents(files[0]), "w: ATZ\r\nr: timeout\r\n") << "appended and flushed per line";

    daemon.now = cTestObdDaemon::at(2024, 12, 31, 9, 5, 0);
    daemon.openLog();
    daemon.writeLog("next");
    ASSERT_EQ(logFiles().size(), 2u);
    EXPECT_EQ(contents(folder / "log" / "OBD LOG 2024-12-31 09-05-00"), "next\r\n");
}

TEST_F(ObdDaemonFixture, LogChoiceOffWritesNothingAndOnAgainStartsANewFile)
{
    cTestObdDaemon daemon(&ecu, folder);
    daemon.setLogEnabled(false);
    daemon.writeLog("lost");
    EXPECT_FALSE(fs::exists(folder / "log")) << "no folder, no file while the log is off";

    daemon.setLogEnabled(true);
    daemon.writeLog("one");
    daemon.setLogEnabled(false);
    daemon.writeLog("two");
    daemon.now = cTestObdDaemon::at(2024, 3, 5, 14, 8, 0);
    daemon.setLogEnabled(true);
    daemon.writeLog("three");

    const auto files = logFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(contents(files[0]), "one\r\n");
    EXPECT_EQ(contents(files[1]), "three\r\n");
    EXPECT_EQ(files[1].filename(), "OBD LOG 2024-03-05 14-08-00");
}

TEST_F(ObdDaemonFixture, LogFolderThatCannotBeMadeTurnsLoggingOff)
{
    // A plain file where the program folder should be: no folder can be made under it, even as root.
    const fs::path notAFolder = folder / "program";
    std::ofstream(notAFolder) << "x";
    cTestObdDaemon daemon(&ecu, notAFolder);
    daemon.writeLog("line");
    EXPECT_FALSE(daemon.isLogEnabled());
    EXPECT_EQ(contents(notAFolder), "x");
    daemon.writeLog("again");  // harmless
}

TEST_F(ObdDaemonFixture, RequestsBeforeTheWorkerLooksCollapseIntoOne)
{
    cTestObdDaemon daemon(&ecu, folder);
    EXPECT_FALSE(daemon.takeRefresh());
    daemon.requestRefreshDtcs();
    daemon.requestRefreshDtcs();
    EXPECT_TRUE(daemon.takeRefresh());
    EXPECT_FALSE(daemon.takeRefresh());
    EXPECT_FALSE(daemon.takeErase()) << "the two requests are separate events";
    daemon.requestEraseDtcs();
    EXPECT_TRUE(daemon.takeErase());
    EXPECT_FALSE(daemon.takeRefresh());
}

TEST_F(ObdDaemonFixture, ListHeldByTheWorkerPastTheWaitLeavesTheCallersCopyAlone)
{
    cTestObdDaemon daemon(&ecu, folder);
    cEvent holding(true, false);
    cEvent release(true, false);
    daemon.work = [&](cTestObdDaemon& self) {
        cMutexLock lock(self.listMutex(), cObdDaemon::kDtcMutexWaitMs);
        self.dtcs = {{1, "", "P0133", {{"O2 sensor slow", ""}}, false, {}}};
        holding.set();
        release.wait(10000);
        return 0;
    };
    start(daemon);
    ASSERT_EQ(holding.wait(5000), kOk);

    std::vector<cObdDaemon::sDtc> out(2);
    out[0].code = "C0300";
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(daemon.getDtcs(out));
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(290));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].code, "C0300");

    release.set();
    ASSERT_TRUE(window.waitFor(2));
    ASSERT_TRUE(daemon.getDtcs(out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].code, "P0133");
    EXPECT_EQ(out[0].descriptions.at(0).text, "O2 sensor slow");
}
