// The diagnostics window's live side with its widgets: the preview on a live-data tick, the injector
// stack and the statistics after a read of diagn2, and the event recorder driven by its timer, its
// buttons and the device daemon's notifications down to the event file and the converter. The rules
// behind them are pinned without widgets in Gui_diag_preview_test and Gui_diag_recorder_test.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include "app/App_globals.h"
#include "app/App_vis_daemon.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/diagnostics/Gui_diag_preview.h"
#include "gui/diagnostics/Gui_diag_recorder.h"
#include "gui/diagnostics/Gui_diagnostics.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_test_support.h"
#include "gui/kit/Gui_timer.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "support/Scoped_global.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using fulmora::testing::cScopedGlobal;
using fulmora::testing::cTempFolder;

namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kLime = 0x00FF00;
constexpr std::uint32_t kDarkGreen = 0x004000;
constexpr std::uint32_t kDarkRed = 0x000040;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr unsigned kFirmware = 1220300;

std::intptr_t valueOf(const cElement& element)
{
    return reinterpret_cast<std::intptr_t>(&element);
}

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct sLaunch {
    QString program;
    QStringList arguments;
};

class DiagLiveTest : public ::testing::Test {
protected:
    DiagLiveTest()
    {
        previousFolder = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(folder.path().string()));
        device.setVersion(kFirmware);
        *device.controller.softwareVer.value() = kFirmware;
        *device.controller.hardwareVer.value() = 5;
        *device.config.engine.cylCount.value() = 4;
        *device.diagn.tests.value() = kNoTest;
        form = std::make_unique<TDiagForm>();
        // The timers are stepped by hand here.
        for (cTimer* timer : {form->RegTM, form->TestTM}) timer->setEnabled(false);
        form->setVisActiveQuery([] { return true; });
        form->setMessage([this](const QString& text) { messages.push_back(text); });
        form->setConverterLauncher([this](const QString& program, const QStringList& arguments) {
            launches.push_back({program, arguments});
            return isConverterThere;
        });
        form->FormCreate();
        form->updateForm();
    }

    ~DiagLiveTest() override
    {
        form.reset();
        QDir::setCurrent(previousFolder);
    }

    // Shown as far as the window's operations go, without a window system's show.
    void markShown()
    {
        form->show();
        form->CaptInjTM->setEnabled(false);
    }

    void tick() { form->RegTM->trigger(); }
    void read(const cElement& element) { form->onDeviceMessage(ddRead, valueOf(element)); }

    std::array<const cElement*, 10> blocks() const
    {
        const cEvents& e = device.diagn2.events;
        return {&e.events1, &e.events2, &e.events3, &e.events4, &e.events5,
                &e.events6, &e.events7, &e.events8, &e.events9, &e.events10};
    }

    // Every block's first record is (block, 1, 44); the last of block 10 is (255, 255, 255).
    void fillEvents()
    {
        cEvents& e = device.diagn2.events;
        std::array<cArray<unsigned char[100][3], unsigned char>*, 10> all{
            &e.events1, &e.events2, &e.events3, &e.events4, &e.events5,
            &e.events6, &e.events7, &e.events8, &e.events9, &e.events10};
        for (std::size_t block = 0; block < all.size(); ++block) {
            const unsigned char first[] = {static_cast<unsigned char>(block + 1), 1, 44};
            std::memcpy(all[block]->items(), first, 3);
        }
        std::memset(all[9]->items() + 99 * 3, 255, 3);
    }

    cTempFolder folder;
    QString previousFolder;
    cDevKL790s device;
    cPetEcu petEcu;
    cFulmora capabilities;
    cScopedGlobal<cDevKL790s*> deviceGlobal{gDevice, &device};
    cScopedGlobal<cPetEcu*> petEcuGlobal{gPetEcu, &petEcu};
    cScopedGlobal<cFulmora*> capabilitiesGlobal{gCapabilities, &capabilities};
    cScopedGlobal<cIniFile*> iniGlobal{gIniFile, nullptr};
    cScopedGlobal<bool> halfGlobal{gElementsHalfShown, false};
    cScopedGlobal<sPreviewHistory> history{gPreviewHistory, {}};
    cScopedGlobal<std::int8_t> state{gRecorderState, rsStopped};
    cScopedGlobal<std::uint32_t> step{gRecorderDownloadStep, 0};
    cScopedGlobal<bool> request{gRecorderStartRequest, false};
    cScopedGlobal<int> stopTicks{gRecorderStopTicks, 0};
    std::unique_ptr<TDiagForm> form;
    std::vector<QString> messages;
    std::vector<sLaunch> launches;
    bool isConverterThere = true;
};

// ---- the preview ----

TEST_F(DiagLiveTest, ATickOnAHiddenWindowChangesNothing)
{
    *device.display.rpm.value() = 900;
    const QString before = form->PreviewRpmLL->text();
    form->onVisMessage(vdTick);
    EXPECT_EQ(form->PreviewRpmLL->text(), before);
    EXPECT_EQ(gPreviewHistory.previewRpmSamples, (std::array<int, 3>{}));
    EXPECT_EQ(gPreviewHistory.previewRpmSlot, 0);
}

TEST_F(DiagLiveTest, ATickFillsTheStripTheConsoleAndTheElementFigures)
{
    markShown();
    auto& display = device.display;
    *display.rpm.value() = 900;
    *display.petInjTime.value() = 4567;
    *display.gasInjTime.value() = 5120;
    *display.lambda.value() = 51;
    *device.config.pressSensor.sensorType.value() = 2;
    *display.gasPress.value() = 95;
    *display.status1.value() = 1;
    *display.railTemp.value() = -5;
    *display.reducerTemp.value() = 40;
    *display.vccVoltage.value() = 50;
    *display.ecuTemp.value() = 31;
    *display.accuVoltage.value() = 125;
    *device.controller.ecuStartupCnt.value() = 77;
    *device.controller.ecuUptime.value() = 2000;
    *display.petInjStatus.value() = 0x81;  // injector 1 and injector 8, whose picture a 4-cylinder engine hides
    *display.gasLevel.value() = 3;
    *display.currFuel.value() = 2;
    device.diagn2.petInjTime.items()[6] = 3210;
    device.diagn2.gasInjTime.items()[7] = 2500;
    capabilities.update(1220300, 0x04, 0, 3);  // offers the petrol-ECU values
    petEcu.setShortTermTrim(4.7f);
    petEcu.setShortTermTrimValid(true);

    std::vector<QString> rpm;
    for (int refresh = 0; refresh < 3; ++refresh) {
        form->onVisMessage(vdTick);
        rpm.push_back(form->PreviewRpmLL->text());
    }
    EXPECT_EQ(rpm, (std::vector<QString>{"300", "600", "900"}));
    EXPECT_EQ(form->PreviewPetInjLL->text(), "4.57");
    EXPECT_EQ(form->PreviewGasInjLL->text(), "5.12");
    EXPECT_EQ(form->PreviewLambdaLL->text(), "1.00");
    EXPECT_EQ(form->PreviewLambda2LL->text(), "?");
    EXPECT_EQ(form->PreviewPressLL->text(), "1.95");
    EXPECT_EQ(form->ShTermTrimLL->text(), "4.7%");
    EXPECT_EQ(form->LnTermTrimLL->text(), "?");
    EXPECT_EQ(form->AccuED->text(), "12.5V");
    EXPECT_EQ(form->RailTemp1ED->text(), "-5\u00B0C");
    EXPECT_EQ(form->RailTemp2ED->text(), "-5\u00B0C");
    EXPECT_EQ(form->ReducerTempED->text(), "40\u00B0C");
    EXPECT_FALSE(form->BIgnIM->isHidden());
    EXPECT_EQ(form->Out5VLL->text(), "5.0V");
    EXPECT_EQ(form->EcuTempLL->text(), "31\u00B0C");
    EXPECT_EQ(form->StartupCntLL->text(), "77");
    EXPECT_EQ(form->UptimeLL->text(), "01 / 09:20");
    EXPECT_FALSE(form->BInjIM[0]->isHidden());
    EXPECT_TRUE(form->BInjIM[7]->isHidden()) << "the injector's picture is hidden";
    EXPECT_EQ(form->PetInjLL[6]->text(), "3.21");
    EXPECT_EQ(form->GasInjLL[7]->text(), "2.50") << "every position, whatever the cylinder count";
    std::vector<std::uint32_t> levels;
    for (const cShapeWidget* lamp : form->ConsGasLevSH) levels.push_back(designFromColor(lamp->brushColor()));
    EXPECT_EQ(levels, (std::vector<std::uint32_t>{kDarkGreen, kLime, kLime, kDarkRed, kDarkRed, kDarkRed}));
    EXPECT_EQ(designFromColor(form->ConsGasLedSH->brushColor()), kLime);
    EXPECT_EQ(designFromColor(form->ConsPetLedSH->brushColor()), kDarkGreen);
    EXPECT_EQ(designFromColor(form->PreviewGasInjSH->penColor()), kRed);
    EXPECT_EQ(form->PreviewGasInjSH->penWidth(), 8);
    EXPECT_EQ(form->PreviewPetInjSH->penWidth(), 2);

    // Ignition off; a fuel state outside 1 to 3 leaves the lamps and frames as they are.
    *display.status1.value() = 0;
    *display.currFuel.value() = 7;
    capabilities.update(1220300, 0x34, 0, 3);  // a controller type without them
    form->onVisMessage(vdTick);
    EXPECT_EQ(form->RailTemp1ED->text(), "--- \u00B0C");
    EXPECT_EQ(form->RailTemp2ED->text(), "--- \u00B0C");
    EXPECT_EQ(form->ReducerTempED->text(), "--- \u00B0C");
    EXPECT_TRUE(form->BIgnIM->isHidden());
    EXPECT_EQ(form->ShTermTrimLL->text(), "?") << "no petrol-ECU feature, no trims";
    EXPECT_EQ(form->PreviewGasInjSH->penWidth(), 8);
}

TEST_F(DiagLiveTest, TheGasLampBlinksOnEveryFifthRefreshWhileWaiting)
{
    markShown();
    *device.display.currFuel.value() = 1;
    std::vector<std::uint32_t> lamp;
    for (int refresh = 0; refresh < 10; ++refresh) {
        form->onVisMessage(vdTick);
        lamp.push_back(designFromColor(form->ConsGasLedSH->brushColor()));
    }
    // It starts dark green, not dark red, so the first change makes it dark red.
    EXPECT_EQ(lamp[3], kDarkGreen);
    EXPECT_EQ(lamp[4], kDarkRed);
    EXPECT_EQ(lamp[8], kDarkRed);
    EXPECT_EQ(lamp[9], kLime);
    EXPECT_EQ(designFromColor(form->PreviewPetInjSH->penColor()), kRed);
}

TEST_F(DiagLiveTest, OlderFirmwareLeavesTheCylinderTimesAndCountsTheLevelFromZero)
{
    markShown();
    device.setVersion(1100034);
    *device.controller.softwareVer.value() = 1100034;
    form->updateForm();
    form->PetInjLL[0]->setText("keep");
    device.diagn2.petInjTime.items()[0] = 3000;
    *device.display.gasLevel.value() = 0;
    form->onVisMessage(vdTick);
    EXPECT_EQ(form->PetInjLL[0]->text(), "keep");
    EXPECT_EQ(designFromColor(form->ConsGasLevSH[0]->brushColor()), kDarkGreen) << "level 0 is the reserve from 1100000";
    device.setVersion(1099999);
    *device.controller.softwareVer.value() = 1099999;
    form->onVisMessage(vdTick);
    EXPECT_EQ(designFromColor(form->ConsGasLevSH[0]->brushColor()), kRed) << "below 1100000 the level counts from 0";
}

// ---- the injector stack and the statistics ----

TEST_F(DiagLiveTest, TheStackFollowsTheSamplesOfTheVisibleInjectors)
{
    form->injBgndTop = 459;
    form->injBgndHeight = 123;
    for (auto& column : form->InjLevelSH)
        for (cShapeWidget* dot : column) dot->setGeometry(dot->x(), 400, 14, 14);
    *device.diagn2.cycle.value() = 1000;
    std::uint16_t* samples = device.diagn2.injStack.items();

    // Only a hidden injector's column holds samples: the stack counts as empty.
    samples[7 * 5 + 2] = 500;
    read(device.diagn2);
    for (const auto& column : form->InjLevelSH)
        for (const cShapeWidget* dot : column) {
            EXPECT_TRUE(dot->isHidden());
            EXPECT_EQ(dot->y(), 400) << "hidden dots keep their tops";
        }

    samples[0] = 500;
    samples[1] = 1000;
    samples[2] = 2000;
    read(device.diagn2.injStack);
    EXPECT_EQ(form->InjLevelSH[0][0]->y(), 513);
    EXPECT_EQ(form->InjLevelSH[0][1]->y(), 575);
    EXPECT_EQ(form->InjLevelSH[0][2]->y(), 698) << "below the band: nothing is clamped";
    EXPECT_EQ(form->InjLevelSH[3][4]->y(), 459 - 7) << "a zero sample sits on the band's top";
    for (std::size_t injector = 0; injector < 8; ++injector)
        EXPECT_EQ(form->InjLevelSH[injector][0]->isHidden(), injector >= 4) << injector;

    // Below 1100000 the samples come in the other byte order, the cycle never.
    device.setVersion(1099999);
    *device.controller.softwareVer.value() = 1099999;
    samples[0] = 0xF401;  // 500 swapped
    read(device.diagn2);
    EXPECT_EQ(form->InjLevelSH[0][0]->y(), 513);

    // A cycle of 0 draws nothing: the read is not passed on.
    *device.diagn2.cycle.value() = 0;
    samples[0] = 1000;
    read(device.diagn2);
    EXPECT_EQ(form->InjLevelSH[0][0]->y(), 513);
}

TEST_F(DiagLiveTest, StatisticsShowTheFourExtremesOrDashesWhereTheFirmwareHasNone)
{
    *device.diagn2.minBatteryVoltage.value() = 125;
    *device.diagn2.maxBatteryVoltage.value() = 255;
    *device.diagn2.minEcuTemp.value() = static_cast<signed char>(0x80);
    *device.diagn2.maxEcuTemp.value() = -1;
    EXPECT_EQ(form->BatteryVoltageMinLL->text(), "--");
    read(device.diagn2.maxEcuTemp);
    EXPECT_EQ(form->BatteryVoltageMinLL->text(), "12.5V");
    EXPECT_EQ(form->BatteryVoltageMaxLL->text(), "25.5V");
    EXPECT_EQ(form->EcuTempMinLL->text(), "-128\u00B0C");
    EXPECT_EQ(form->EcuTempMaxLL->text(), "-1\u00B0C");

    // The group shows from 1100700, the elements only from 1101000.
    device.setVersion(1100800);
    read(device.diagn2);
    for (const QLabel* label : {form->BatteryVoltageMinLL, form->BatteryVoltageMaxLL, form->EcuTempMinLL, form->EcuTempMaxLL})
        EXPECT_EQ(label->text(), "--");
}

// ---- the recorder ----

TEST_F(DiagLiveTest, StoppedTicksKeepTheCaptureOnAndGetDataStartsTheMachine)
{
    tick();
    EXPECT_TRUE(form->CaptInjTM->enabled());
    EXPECT_TRUE(form->RegSaveBtn->isEnabled());
    EXPECT_TRUE(form->RegMaskED->isEnabled());

    form->RegGetDataBtn->click();
    EXPECT_FALSE(form->CaptInjTM->enabled());
    tick();
    EXPECT_EQ(gRecorderState, rsStopping);
    EXPECT_FALSE(form->RegGetDataBtn->isEnabled());
    EXPECT_EQ(designFromColor(form->RegProgressCG->palette().color(QPalette::Base)), kRed);
    EXPECT_FALSE(form->CaptInjTM->enabled()) << "no capture while the recorder works";

    form->RegGetDataBtn->click();
    EXPECT_FALSE(gRecorderStartRequest) << "Get Data outside the stopped state does nothing";

    // Ten idle ticks, the index written, and the recording starts on a white gauge.
    for (int idle = 0; idle < 10; ++idle) tick();
    EXPECT_EQ(gRecorderState, rsResetting);
    form->onDeviceMessage(ddWritten, valueOf(device.diagn2.events.index));
    EXPECT_EQ(gRecorderState, rsStarting);
    tick();
    EXPECT_EQ(gRecorderState, rsRunning);
    EXPECT_EQ(designFromColor(form->RegProgressCG->palette().color(QPalette::Base)), kWhite);
    *device.diagn2.events.index.value() = 500;
    tick();
    EXPECT_EQ(form->RegProgressCG->value(), 50);

    // A reconnect stops it.
    form->onDeviceMessage(ddConnecting, 0);
    EXPECT_EQ(gRecorderState, rsStopped);
}

TEST_F(DiagLiveTest, SaveDownloadsTheTenBlocksIntoTheChosenFileAndHandsItToTheConverter)
{
    markShown();
    fillEvents();
    form->RegAutoSaveCB->setChecked(false);
    const QString chosen = QString::fromStdString((folder.path() / "my events.dat").string());
    std::vector<QString> proposals;
    form->setRegSaveDialog([&](const QString& proposal) {
        proposals.push_back(proposal);
        return chosen;
    });
    tick();  // the stopped recorder's tick enables its inputs
    form->RegSaveBtn->click();
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.dat$")).match(proposals[0]).hasMatch())
        << proposals[0].toStdString();
    EXPECT_EQ(gRecorderState, rsDownloading);
    tick();
    EXPECT_FALSE(form->RegSaveBtn->isEnabled());
    EXPECT_EQ(device.diagn2.events.events1.readRequest(), kWindowRequest);

    std::vector<int> gauges;
    read(device.diagn2.events.events1);
    gauges.push_back(form->RegProgressCG->value());
    // The window's own diagn2 request after a display read wipes the one for block 2; the tick
    // asks again.
    read(device.display);
    EXPECT_EQ(device.diagn2.events.events2.readRequest(), 0);
    tick();
    EXPECT_EQ(device.diagn2.events.events2.readRequest(), kWindowRequest);
    read(device.diagn2.events.events3);
    EXPECT_EQ(form->RegProgressCG->value(), 80) << "a block out of turn changes only the gauge";
    EXPECT_TRUE(launches.empty());
    for (std::size_t block = 1; block < 10; ++block) {
        read(*blocks()[block]);
        gauges.push_back(form->RegProgressCG->value());
    }
    EXPECT_EQ(gauges, (std::vector<int>{80, 70, 60, 50, 40, 30, 20, 10, 0, 0}));
    EXPECT_EQ(gRecorderState, rsStopped);
    EXPECT_EQ(fileText(folder.path() / "my events.dat"), eventFileText(device.diagn2.events));
    EXPECT_EQ(fileText(folder.path() / "my events.dat").substr(0, 19), "Time Event\r\n300 1\r\n");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, "my_macro.exe");
    EXPECT_EQ(launches[0].arguments, (QStringList{chosen, "OUT" + chosen}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DiagLiveTest, AutoSaveWritesControlDatAndAFailedConverterIsReported)
{
    fillEvents();
    isConverterThere = false;
    form->setRegSaveDialog([this](const QString&) { return QString::fromStdString((folder.path() / "x.dat").string()); });
    tick();  // the stopped recorder's tick enables its inputs
    form->RegSaveBtn->click();
    for (const cElement* block : blocks()) read(*block);
    EXPECT_EQ(form->eventFileName(), "control.dat");
    EXPECT_EQ(fileText(folder.path() / "control.dat"), eventFileText(device.diagn2.events));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "x.dat"));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].arguments, (QStringList{"control.dat", "OUTcontrol.dat"}));
    EXPECT_EQ(messages, (std::vector<QString>{"macro.exe not found."}));
    EXPECT_EQ(gRecorderState, rsStopped);
}

TEST_F(DiagLiveTest, AFileThatCannotBeWrittenIsReportedAndNotConverted)
{
    form->RegAutoSaveCB->setChecked(false);
    const QString missing = QString::fromStdString((folder.path() / "no folder" / "e.dat").string());
    form->setRegSaveDialog([&](const QString&) { return missing; });
    tick();  // the stopped recorder's tick enables its inputs
    form->RegSaveBtn->click();
    for (const cElement* block : blocks()) read(*block);
    EXPECT_EQ(messages, (std::vector<QString>{"Cannot write the file " + missing}));
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(gRecorderState, rsStopped);
}

TEST_F(DiagLiveTest, TheRecordersSaveDialogOffersDataFiles)
{
    tick();  // the stopped recorder's tick enables its inputs
    QString dialogName;
    QStringList filters;
    fulmora::testing::onModal([&](QWidget* modal) {
        dialogName = modal->objectName();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) filters = dialog->nameFilters();
        modal->close();
    });
    form->RegSaveBtn->click();
    EXPECT_EQ(dialogName, "SaveRegDlg");
    EXPECT_EQ(filters, QStringList{"Data file (*.dat)"});
}

TEST_F(DiagLiveTest, ACancelledSaveChangesNothingButTheProposedName)
{
    tick();  // the stopped recorder's tick enables its inputs
    gRecorderState = rsRunning;
    gRecorderDownloadStep = 4;
    QString proposal;
    form->setRegSaveDialog([&](const QString& proposed) {
        proposal = proposed;
        return QString();
    });
    form->RegSaveBtn->click();
    EXPECT_FALSE(proposal.isEmpty());
    EXPECT_EQ(gRecorderState, rsRunning);
    EXPECT_EQ(gRecorderDownloadStep, 4u);
    EXPECT_EQ(form->eventFileName(), proposal);
}

}  // namespace
