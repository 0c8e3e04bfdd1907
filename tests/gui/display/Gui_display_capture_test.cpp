// The live display's capture and grapher feed: start and stop, the files they write tick by tick,
// their shared time base and their failures; the grapher is a stand-in script that records how it
// was started. The line formats live with the format tests, the options dialog with its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QTest>

#include "app/App_globals.h"
#include "app/App_settings.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/display/Gui_display.h"
#include "gui/display/Gui_display_grapher.h"
#include "gui/display/Gui_log_options.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_reading_stage.h"
#include "gui/kit/Gui_test_support.h"
#include "obd/Obd_petrol_ecu.h"
#include "platform/Pf_ini_file.h"
#include "runtime/Mt_clock.h"
#include "support/Eventually_qt.h"
#include "support/Scoped_global.h"
#include "support/Temp_folder.h"

namespace fulmora {
namespace {

using testing::cScopedClock;
using testing::cScopedGlobal;
using testing::eventuallyHandlingEvents;
using testing::onModal;

class cCaptureDisplayForm : public TDisplayForm {
public:
    using TDisplayForm::refreshLive;
};

// Points the user's runtime folder (where the grapher feed goes) at a test folder for one scope.
class cScopedRuntimeFolder {
public:
    explicit cScopedRuntimeFolder(const std::filesystem::path& folder)
    {
        if (const char* value = std::getenv("XDG_RUNTIME_DIR")) previous = value;
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~cScopedRuntimeFolder()
    {
        if (previous) setenv("XDG_RUNTIME_DIR", previous->c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
    }

private:
    std::optional<std::string> previous;
};

// Makes every later write to the open file at `path` fail as on a full disk. The descriptor is
// found by its file, not its name: a temporary file renamed into place keeps its first name there.
void fillDeviceUnder(const std::filesystem::path& path)
{
    struct stat file {};
    ASSERT_EQ(::stat(path.c_str(), &file), 0);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int descriptor = std::stoi(entry.path().filename().string());
        struct stat open {};
        if (::fstat(descriptor, &open) != 0 || open.st_dev != file.st_dev || open.st_ino != file.st_ino) continue;
        const int full = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        ASSERT_GE(::dup2(full, descriptor), 0);
        ::close(full);
        return;
    }
    FAIL() << "no descriptor open on " << path;
}

const std::string kHeader =
    "; %*  //\r\n; Company: \r\n; Mechanic: \r\n; Contact: \r\n; Comment: \r\n;\r\n;\r\n;\r\n"
    "TimeStr\tTime\tPhase\tSter\tStatus1\tStatus2\tRPM\tTPS\tPetrol_inj\tGas_inj\tPress\tLambda1\tT_gas\t"
    "T_redukt\tBattery_Voltage\tECU_Temp\tShTrim\tLnTrim\tK\tmap\tobdMap\traw_gas_press\tratio\tmpow\t"
    "rawGas\tlitCntr\tcntr1\tcntr2\r\n";

class DisplayCaptureTest : public ::testing::Test {
protected:
    DisplayCaptureTest()
    {
        QLocale::setDefault(QLocale::c());
        device.setVersion(1220300);
        *device.controller.softwareVer.value() = 1220300;
        std::filesystem::create_directory(runtime / "stand in");
        runtime.write("stand in/grapher",
                      "#!/bin/sh\nhere=$(dirname \"$0\")\n"
                      "{ printf '%s\\n' \"$@\"; head -n 1 \"$2\"; } > \"$here/record.part\" && "
                      "mv \"$here/record.part\" \"$here/record.txt\"\n");
        std::filesystem::permissions(grapher, std::filesystem::perms::owner_all);
        ini.writeString(kIniSection, "GrapherPath", grapher.string());
        form.FormCreate();
        options->FormCreate();
        form.setCaptureHooks({[this](const QString& proposal) {
                                  proposals.push_back(proposal);
                                  return chosenPath;
                              },
                              [this] { return wallStart.addMSecs(clock.tickMs() - 1000); },
                              [this]() -> std::vector<std::uint8_t> {
                                  if (!imageFailure.empty()) throw std::runtime_error(imageFailure);
                                  return {0xA5, 0x00, 0xFF};
                              }});
    }
    ~DisplayCaptureTest() override
    {
        form.btnStopClick(nullptr);
        delete options;
        delete info;
    }

    // Starts a capture, answering the options dialog with `interval`.
    void start(const QString& interval = QStringLiteral("0.1"))
    {
        onModal([interval](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("LogIntED"));
            edit->setText(interval);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        form.btnCaptureClick(nullptr);
    }
    // The one message a failure queues, read and closed.
    QString nextMessage()
    {
        QString text;
        onModal([&text](QWidget* modal) {
            text = modal->findChild<QLabel*>(QStringLiteral("TextLL"))->text();
            QTest::keyClick(modal, Qt::Key_Return);
        });
        QCoreApplication::processEvents();
        return text;
    }
    void tickAfter(std::int64_t ms)
    {
        clock.advance(ms);
        form.refreshLive();
    }
    // Whether a further message was queued by now; it is closed if so.
    bool hasQueuedMessage()
    {
        bool isShown = false;
        QTimer::singleShot(0, [&isShown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                isShown = true;
                QTest::keyClick(modal, Qt::Key_Return);
            }
        });
        QCoreApplication::processEvents();
        return isShown;
    }
    // What the stand-in grapher recorded when it started: its arguments, one a line, then the
    // feed's first line; taken away, so that the next start records anew.
    std::string grapherRecord()
    {
        const auto record = runtime / "stand in" / "record.txt";
        if (!eventuallyHandlingEvents([&] { return std::filesystem::exists(record); })) return {};
        const std::string text = runtime.read("stand in/record.txt");
        std::filesystem::remove(record);
        return text;
    }
    std::string feed() const { return runtime.read("fulmora/temp.dat"); }
    std::uint32_t grapherFace() const { return designFromColor(form.GrapherBtn->faceColor()); }

    testing::cTempFolder folder;
    QString chosenPath = QString::fromStdString((folder / "run.dat").string());
    std::vector<QString> proposals;
    std::string imageFailure;
    const QDateTime wallStart{QDate(2024, 1, 2), QTime(3, 4, 5)};
    cFakeClock clock{1000};
    cScopedClock clockScope{clock};
    testing::cTempFolder runtime;
    cScopedRuntimeFolder runtimeScope{runtime.path()};
    const std::filesystem::path grapher = runtime / "stand in" / "grapher";
    const std::filesystem::path feedPath = runtime / "fulmora" / kGrapherFeedName;
    cIniFile ini{runtime / "Fulmora.ini"};
    cScopedGlobal<cIniFile*> iniGlobal{gIniFile, &ini};
    cDevKL790s device;
    cPetEcu petEcu;
    cFulmora capabilities;
    cScopedGlobal<cDevKL790s*> deviceGlobal{gDevice, &device};
    cScopedGlobal<cPetEcu*> petEcuGlobal{gPetEcu, &petEcu};
    cScopedGlobal<cFulmora*> capabilitiesGlobal{gCapabilities, &capabilities};
    TInfoForm* info = new TInfoForm;
    cScopedGlobal<TInfoForm*> infoGlobal{InfoForm, info};
    TLogOptionsForm* options = new TLogOptionsForm;
    cScopedGlobal<TLogOptionsForm*> optionsGlobal{LogOptionsForm, options};
    cScopedGlobal<int> phaseGlobal{gPhaseNumber, 0};
    cCaptureDisplayForm form;
};

TEST_F(DisplayCaptureTest, WritesTheHeaderThenALinePerIntervalUntilStop)
{
    *device.display.rpm.value() = 2500;
    start();
    ASSERT_TRUE(form.isCapturing());
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0], "-2024-01-02-030405");
    EXPECT_EQ(folder.read("run.dat"), kHeader);

    tickAfter(99);
    EXPECT_EQ(folder.read("run.dat"), kHeader);
    EXPECT_EQ(form.DurationLL->text(), "00:00:00");
    gPhaseNumber = 1;
    tickAfter(904);
    EXPECT_EQ(form.DurationLL->text(), "00:00:01");
    EXPECT_EQ(form.PhaseLL->text(), "Phase: 1");
    EXPECT_EQ(folder.read("run.dat"),
              kHeader + "\"00:00:01\"\t1003\t1\t0\t0\t0\t2500\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t1\t1\t0\t0\t0"
                        "\t0\t0\t\r\n");

    form.btnStopClick(nullptr);
    EXPECT_FALSE(form.isCapturing());
    EXPECT_EQ(gPhaseNumber, 0);
    EXPECT_EQ(form.PhaseLL->text(), "Phase: 0");
    EXPECT_EQ(form.DurationLL->text(), "00:00:00");
    EXPECT_EQ(form.StatsSH->brushColor(), QColor(1, 64, 167));
    const std::string written = folder.read("run.dat");
    tickAfter(1000);
    EXPECT_EQ(folder.read("run.dat"), written);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(DisplayCaptureTest, IntervalIsTruncatedFromTheDialogsFloat)
{
    start(QStringLiteral("0.7"));
    ASSERT_TRUE(form.isCapturing());
    EXPECT_EQ(form.StatsSH->brushColor(), QColor(255, 0, 0));
    tickAfter(698);
    EXPECT_EQ(folder.read("run.dat"), kHeader);
    tickAfter(1);
    EXPECT_NE(folder.read("run.dat"), kHeader);
}

TEST_F(DisplayCaptureTest, CancelledDialogsAndASecondStartChangeNothing)
{
    chosenPath.clear();
    form.btnCaptureClick(nullptr);
    EXPECT_FALSE(form.isCapturing());

    chosenPath = QString::fromStdString((folder / "run.dat").string());
    onModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    form.btnCaptureClick(nullptr);
    EXPECT_FALSE(form.isCapturing());
    EXPECT_FALSE(std::filesystem::exists(folder / "run.dat"));

    start();
    ASSERT_TRUE(form.isCapturing());
    form.btnCaptureClick(nullptr);
    EXPECT_EQ(proposals.size(), 3u);
}

TEST_F(DisplayCaptureTest, FailedStartsLeaveTheChosenFileAndStayIdle)
{
    folder.write("run.dat", "kept");
    imageFailure = "bad settings key";
    start();
    EXPECT_FALSE(form.isCapturing());
    EXPECT_EQ(nextMessage(), "bad settings key");
    EXPECT_EQ(folder.read("run.dat"), "kept");

    imageFailure.clear();
    chosenPath = QString::fromStdString((folder / "missing" / "run.dat").string());
    start();
    EXPECT_FALSE(form.isCapturing());
    EXPECT_TRUE(nextMessage().contains(chosenPath));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    chosenPath = QString::fromStdString((folder / "run.dat").string());
    start();
    EXPECT_TRUE(form.isCapturing());
}

TEST_F(DisplayCaptureTest, AWriteFailingAfterTheStartStopsTheCaptureAndSaysSoOnce)
{
    start();
    ASSERT_TRUE(form.isCapturing());
    fillDeviceUnder(folder / "run.dat");
    gPhaseNumber = 3;
    tickAfter(100);
    EXPECT_FALSE(form.isCapturing());
    EXPECT_EQ(gPhaseNumber, 0);
    EXPECT_EQ(form.PhaseLL->text(), "Phase: 0");
    EXPECT_EQ(form.StatsSH->brushColor(), QColor(1, 64, 167));
    EXPECT_TRUE(nextMessage().contains(chosenPath));
    tickAfter(100);
    tickAfter(100);
    EXPECT_FALSE(hasQueuedMessage());
    EXPECT_EQ(folder.read("run.dat"), kHeader);

    // The capture is idle again, so F7 or the button starts a new one.
    start();
    EXPECT_TRUE(form.isCapturing());
}

// ---- the controller's configuration read ----

// The header's settings line and notes come from the settings the windows show: no capture starts
// while a read runs, nor after one until the windows have shown it (it ended a moment ago, or was
// cut short), whichever way it is started; each refusal tells the fitter and leaves the chosen file
// and the capture as they were.
TEST_F(DisplayCaptureTest, NoCaptureStartsUntilTheWindowsShowTheSettingsRead)
{
    testing::cStageDevDaemon daemon;
    testing::cToldMessages messageBox;
    folder.write("run.dat", "kept");
    const auto isUntouched = [this] {
        return !form.isCapturing() && folder.read("run.dat") == "kept" &&
               std::distance(std::filesystem::directory_iterator(folder.path()), {}) == 1;
    };

    // Refused before the dialogs.
    daemon.stage = eControllerStage::kReading;
    form.btnCaptureClick(nullptr);
    EXPECT_TRUE(proposals.empty());
    EXPECT_TRUE(isUntouched());
    EXPECT_EQ(messageBox.told, std::vector<QString>{readingText()});

    // A read that begins while the options dialog is open refuses its confirmation, and the
    // interval confirmed there is not taken.
    daemon.stage = eControllerStage::kRead;
    onModal([&daemon](QWidget* modal) {
        daemon.stage = eControllerStage::kReading;
        auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("LogIntED"));
        edit->setText(QStringLiteral("0.7"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    form.btnCaptureClick(nullptr);
    EXPECT_EQ(proposals.size(), 1u);
    EXPECT_TRUE(isUntouched());
    EXPECT_EQ(messageBox.told.size(), 2u);

    // A read that ended whole before the windows have shown what it read, and one cut short (no
    // controller while the program retries), which has its own message.
    daemon.stage = eControllerStage::kRead;
    device.beginConfigurationRead();
    device.endConfigurationRead();
    form.btnCaptureClick(nullptr);
    daemon.stage = eControllerStage::kNone;
    device.beginConfigurationRead();
    form.btnCaptureClick(nullptr);
    EXPECT_EQ(proposals.size(), 1u);
    EXPECT_TRUE(isUntouched());
    EXPECT_EQ(messageBox.told, (std::vector<QString>{readingText(), readingText(), readingText(), cutShortText()}));

    // Once a read has ended whole and the windows show it the capture starts as ever, the dialog
    // offering the interval it had.
    device.endConfigurationRead();
    ASSERT_TRUE(device.markReadShown());
    onModal([](QWidget* modal) {
        QTest::keyClick(modal->findChild<QLineEdit*>(QStringLiteral("LogIntED")), Qt::Key_Return);
    });
    form.btnCaptureClick(nullptr);
    ASSERT_TRUE(form.isCapturing());
    EXPECT_EQ(folder.read("run.dat"), kHeader);
    tickAfter(99);
    EXPECT_EQ(folder.read("run.dat"), kHeader);
    tickAfter(1);
    EXPECT_NE(folder.read("run.dat"), kHeader);
    EXPECT_EQ(messageBox.told.size(), 4u);
}

// ---- the grapher feed ----

const std::string kFeedHeader = "TimeStr\tTime\tPhase\t1-Auto/2-Gas/3-Petrol\t"
                                "    tp       Tg      Tred     Tecu    time    RPM     EZ    Starter\t"
                                "GasLev   Perr    Agent   tpFul    tgLg    KEY RPMmn RPMmx\t"
                                "TPS [V]\tPressure [bar]\tT.gas [\u00B0C]\tT.reducer [\u00B0C]\tECU temperature [\u00B0C]\t"
                                "Battery voltage [V]\tLambda\tRPM\tPetrol\tGas\tShTrim\tLnTrim\r\n";

std::string feedLine(const char* elapsed, int time, int phase)
{
    return "\"" + std::string(elapsed) + "\"\t" + std::to_string(time) + "\t" + std::to_string(phase) +
           "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t2500\t0\t0\t0\t0\t0\t0\t0\t1\t1\t0\t0\t0\t0\t0\t\r\n";
}

TEST_F(DisplayCaptureTest, GrapherStartsOnAPrivateFeedThatGrowsEveryTick)
{
    *device.display.rpm.value() = 2500;
    EXPECT_FALSE(form.GrapherBtn->isHidden());
    EXPECT_EQ(grapherFace(), 0x000000u);
    gPhaseNumber = 4;
    form.GrapherBtn->click();
    ASSERT_TRUE(form.isFeeding());
    EXPECT_EQ(grapherFace(), 0x00FFFFu);
    EXPECT_EQ(gPhaseNumber, 0);
    EXPECT_EQ(grapherRecord(), "-f\n" + feedPath.string() + "\n--play\n" + kFeedHeader);
    EXPECT_EQ(std::filesystem::status(feedPath.parent_path()).permissions(), std::filesystem::perms::owner_all);

    tickAfter(10);
    tickAfter(1001);
    EXPECT_EQ(form.DurationLL->text(), "00:00:01");
    EXPECT_EQ(feed(), kFeedHeader + feedLine("00:00:00", 10, 0) + feedLine("00:00:01", 1011, 0));

    // A second press closes the feed and leaves the file; a third one starts afresh.
    form.GrapherBtn->click();
    EXPECT_FALSE(form.isFeeding());
    EXPECT_EQ(grapherFace(), 0x000000u);
    tickAfter(10);
    EXPECT_EQ(feed(), kFeedHeader + feedLine("00:00:00", 10, 0) + feedLine("00:00:01", 1011, 0));
    form.GrapherBtn->click();
    EXPECT_EQ(grapherRecord(), "-f\n" + feedPath.string() + "\n--play\n" + kFeedHeader);
    EXPECT_EQ(feed(), kFeedHeader);
}

TEST_F(DisplayCaptureTest, CaptureAndFeedShareOneTimeBase)
{
    *device.display.rpm.value() = 2500;
    form.GrapherBtn->click();
    ASSERT_TRUE(form.isFeeding());
    EXPECT_FALSE(grapherRecord().empty());
    gPhaseNumber = 2;
    clock.advance(500);
    start();
    ASSERT_TRUE(form.isCapturing());
    EXPECT_EQ(gPhaseNumber, 2);
    EXPECT_EQ(form.StatsSH->brushColor(), QColor(1, 64, 167)) << "joining the feed leaves the indicators alone";
    EXPECT_EQ(form.TempoVrTB->palette().color(QPalette::Window), QColor(1, 64, 167));
    tickAfter(600);
    EXPECT_EQ(folder.read("run.dat"),
              kHeader + "\"00:00:01\"\t1100\t2\t0\t0\t0\t2500\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t1\t1"
                        "\t0\t0\t0\t0\t0\t\r\n");
    EXPECT_EQ(feed(), kFeedHeader + feedLine("00:00:01", 1100, 2));

    // The capture's stop sets the phase back; the feed's time goes on.
    form.btnStopClick(nullptr);
    tickAfter(100);
    EXPECT_EQ(feed(), kFeedHeader + feedLine("00:00:01", 1100, 2) + feedLine("00:00:01", 1200, 0));
    EXPECT_EQ(form.PhaseLL->text(), "Phase: 0");
    EXPECT_EQ(form.DurationLL->text(), "00:00:01");

    // A feed opened while a capture runs continues the capture's time.
    form.GrapherBtn->click();
    start();
    gPhaseNumber = 1;
    clock.advance(300);
    form.GrapherBtn->click();
    EXPECT_FALSE(grapherRecord().empty());
    EXPECT_EQ(gPhaseNumber, 1);
    tickAfter(100);
    EXPECT_EQ(feed(), kFeedHeader + feedLine("00:00:00", 400, 1));
}

TEST_F(DisplayCaptureTest, AGrapherThatCannotStartIsNamedThenTheFeedCloses)
{
    const struct {
        std::string program;
        QString message;
    } cases[] = {{kDefaultGrapherPath, "KXGrapher.exe not found."},
                 {(runtime / "no grapher" / "grapher").string(), "grapher not found."},
                 {(runtime / "stand in").string(), "stand in not found."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        ini.writeString(kIniSection, "GrapherPath", c.program);
        QString text;
        bool wasFeedingMeanwhile = false;
        onModal([&](QWidget* modal) {
            text = modal->findChild<QLabel*>(QStringLiteral("TextLL"))->text();
            wasFeedingMeanwhile = form.isFeeding();
            QTest::keyClick(modal, Qt::Key_Return);
        });
        form.GrapherBtn->click();
        EXPECT_EQ(text, c.message);
        EXPECT_TRUE(wasFeedingMeanwhile);
        EXPECT_FALSE(form.isFeeding());
        EXPECT_EQ(grapherFace(), 0x000000u);
        EXPECT_EQ(feed(), kFeedHeader);
    }

    // A folder where the program should be is no grapher either.
    cCaptureDisplayForm withoutGrapher;
    withoutGrapher.FormCreate();
    EXPECT_TRUE(withoutGrapher.GrapherBtn->isHidden());
}

TEST_F(DisplayCaptureTest, NoPrivateFolderForTheFeedEndsThePressSilently)
{
    runtime.write("fulmora", "");
    form.GrapherBtn->click();
    EXPECT_FALSE(form.isFeeding());
    EXPECT_EQ(grapherFace(), 0x000000u);
    EXPECT_FALSE(hasQueuedMessage());
    EXPECT_FALSE(std::filesystem::exists(runtime / "stand in" / "record.txt"));
}

TEST_F(DisplayCaptureTest, AFeedWriteFailingClosesTheFeedAndSaysSoOnce)
{
    form.GrapherBtn->click();
    ASSERT_TRUE(form.isFeeding());
    EXPECT_FALSE(grapherRecord().empty());
    start();
    fillDeviceUnder(feedPath);
    tickAfter(100);
    EXPECT_FALSE(form.isFeeding());
    EXPECT_EQ(grapherFace(), 0x000000u);
    EXPECT_TRUE(form.isCapturing());
    EXPECT_TRUE(nextMessage().contains(QString::fromStdString(feedPath.string())));
    tickAfter(100);
    EXPECT_FALSE(hasQueuedMessage());
    EXPECT_EQ(feed(), kFeedHeader);
}

TEST(GrapherFeedFolder, IsAPrivateFolderOfThisUserOrNone)
{
    testing::cTempFolder base;
    const auto folder = base / "fulmora";
    EXPECT_EQ(grapherFeedFolder({}), std::nullopt);
    EXPECT_EQ(grapherFeedFolder(QString::fromStdString(base.path().string())),
              QString::fromStdString(folder.string()));
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);

    // One left open to others is closed again.
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    EXPECT_TRUE(grapherFeedFolder(QString::fromStdString(base.path().string())));
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);

    // A link planted in its place is not followed, and a file is no folder.
    std::filesystem::remove(folder);
    std::filesystem::create_directory(base / "elsewhere");
    std::filesystem::create_directory_symlink(base / "elsewhere", folder);
    EXPECT_EQ(grapherFeedFolder(QString::fromStdString(base.path().string())), std::nullopt);
    std::filesystem::remove(folder);
    base.write("fulmora", "");
    EXPECT_EQ(grapherFeedFolder(QString::fromStdString(base.path().string())), std::nullopt);
}

}  // namespace
}  // namespace fulmora
