// The live display's capture: start and stop, the file it writes tick by tick and its failures.
// The line format itself lives with the format tests, the options dialog with its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include "app/App_globals.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/Gui_display.h"
#include "gui/Gui_info.h"
#include "gui/Gui_log_options.h"
#include "gui/Gui_meters.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Mt_clock.h"
#include "Gui_test_support.h"
#include "support/Eventually_qt.h"
#include "support/Scoped_global.h"
#include "support/Temp_folder.h"

namespace fulmora {
namespace {

using testing::cScopedClock;
using testing::cScopedGlobal;
using testing::onModal;

class cCaptureDisplayForm : public TDisplayForm {
public:
    using TDisplayForm::refreshLive;
};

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

    testing::cTempFolder folder;
    QString chosenPath = QString::fromStdString((folder / "run.dat").string());
    std::vector<QString> proposals;
    std::string imageFailure;
    const QDateTime wallStart{QDate(2024, 1, 2), QTime(3, 4, 5)};
    cFakeClock clock{1000};
    cScopedClock clockScope{clock};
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

}  // namespace
}  // namespace fulmora
