// The main window's status panel, driven by notifications posted from a worker thread: the
// connecting and loading texts, the port errors, the password prompt, the controller
// identification and the OBD status line. Languages, keys and links are pinned elsewhere.
#include <gtest/gtest.h>

#include <cstring>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/kit/Gui_test_support.h"
#include "gui/kit/Gui_timer.h"
#include "gui/kit/Gui_tree_entry.h"
#include "gui/shell/Main_test_support.h"
#include "link/Dd_dev_daemon.h"
#include "runtime/Bs_result.h"
#include "runtime/Ipc_simple_signal.h"
#include "support/Scoped_global.h"

using namespace fulmora;
using namespace fulmora::testing;

TEST(MainPanelTexts, FirmwareVersionsFollowTheirExamples)
{
    const struct {
        std::uint32_t version;
        const char* text;
        bool isReleaseCandidate;
    } cases[] = {
        {1220000, "1.22.00", false},  {1101335, "1.10.13rc35", true}, {1210009, "1.21.00rc9", true},
        {1000000, "100.00.00", false}, {10803, "1.08.03", false},     {999, ".9.99", false},
        {7, "..7", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const sEcuVersion version = formatEcuVersion(c.version);
        EXPECT_EQ(version.text, QString::fromLatin1(c.text));
        EXPECT_EQ(version.isReleaseCandidate, c.isReleaseCandidate);
    }
}

TEST(MainPanelTexts, PortsShowTheirDeviceName)
{
    const struct {
        const char* port;
        const char* shown;
    } cases[] = {{"/dev/ttyUSB0", "ttyUSB0"}, {"/dev/rfcomm0", "rfcomm0"}, {"/dev/pts/5", "pts/5"},
                 {"COM3", "COM3"},           {"/tmp/port", "/tmp/port"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(portDeviceName(QString::fromLatin1(c.port)), QString::fromLatin1(c.shown));
    }
}

TEST(MainPanelTexts, ModelLabelDateAndProtocolNames)
{
    EXPECT_EQ(ecuModelLabel(6, 4, false), "KL604S");
    EXPECT_EQ(ecuModelLabel(5, 8, true), "KL508S Plus");

    unsigned char date[22];
    std::memset(date, 'A', sizeof date);
    EXPECT_EQ(ecuDateText(date), QString(22, QLatin1Char('A')));
    std::memcpy(date, "12.03.2024\0junk", 15);
    EXPECT_EQ(ecuDateText(date), "12.03.2024");
    date[0] = 0xE9;   // one byte, one character
    date[1] = 0;
    EXPECT_EQ(ecuDateText(date), QString(QChar(0xE9)));

    const struct {
        std::intptr_t value;
        const char* name;
    } protocols[] = {{0, "CAN 1"}, {3, "CAN 4"}, {4, "ISO"}, {7, "PWM"}, {8, ""}, {0x105, "KW2"}, {0xFF, ""}, {-1, ""}};
    for (const auto& p : protocols) {
        SCOPED_TRACE(p.value);
        EXPECT_EQ(obdProtocolName(p.value), QString::fromLatin1(p.name));
    }
}

class MainStatusTest : public MainWindowFixture {
protected:
    MainStatusTest() { makeMainForm(); }

    QString status() const { return MainForm->StatusLL->text(); }
    bool identificationHidden() const
    {
        for (QLabel* label : {MainForm->EcuVersionLL, MainForm->EcuTypeLL, MainForm->EcuDateLL, MainForm->EcuSerialNoLL,
                              MainForm->ConnStatusLL, MainForm->ConnStatusDescLL})
            if (!label->isHidden()) return false;
        return true;
    }
    void setController(std::uint32_t version, std::uint32_t serial, const char* date)
    {
        device.controller.softwareVer.value()[0] = version;
        device.controller.hardwareVer.value()[0] = 3;
        device.controller.bootloaderVer.value()[0] = 2;
        device.controller.serialNo.value()[0] = serial;
        std::memset(device.controller.dateTime.value(), 0, 22);
        std::memcpy(device.controller.dateTime.value(), date, std::min<std::size_t>(std::strlen(date), 22));
        capabilities.update(version, 0x64, 0, 3);
    }

    cDevKL790s device;
    cFulmora capabilities;
};

TEST_F(MainStatusTest, ConnectingCountsItsDotsAroundNine)
{
    options->ecuPortName = "/dev/ttyUSB0";
    MainForm->StatusLL->hide();
    for (int attempt = 1; attempt <= 10; ++attempt) {
        deviceMessage(ddConnecting, 0);
        SCOPED_TRACE(attempt);
        EXPECT_EQ(status(), "Connecting to ECU (/dev/ttyUSB0)" + QString(attempt % 9, QLatin1Char('.')));
        EXPECT_FALSE(MainForm->StatusLL->isHidden());
        EXPECT_TRUE(identificationHidden());
    }
    options->ecuPortName.clear();
    deviceMessage(ddConnecting, 0);
    EXPECT_EQ(status(), "Connecting to ECU..");
}

TEST_F(MainStatusTest, LoadingCountsToAHundredAndStops)
{
    deviceMessage(ddConfigReading, 0);
    ASSERT_TRUE(MainForm->CheatTM->enabled());
    EXPECT_EQ(MainForm->CheatTM->interval(), 50);
    MainForm->CheatTM->trigger();
    MainForm->CheatTM->trigger();
    EXPECT_EQ(status(), "Loading data... 20%");
    deviceMessage(ddConfigRead, kErrTimeout);   // a failed read changes nothing here
    EXPECT_TRUE(MainForm->CheatTM->enabled());
    for (int i = 0; i < 8; ++i) MainForm->CheatTM->trigger();
    EXPECT_EQ(status(), "Loading data... 100%");
    MainForm->CheatTM->trigger();
    EXPECT_FALSE(MainForm->CheatTM->enabled());
    EXPECT_EQ(status(), "Loading data... 100%");

    deviceMessage(ddConfigReading, 0);   // every read starts again at 0 %
    MainForm->CheatTM->trigger();
    EXPECT_EQ(status(), "Loading data... 10%");
}

TEST_F(MainStatusTest, AConfigurationReadStopsTheCountWhereItStands)
{
    const cScopedGlobal deviceInUse(gDevice, &device);
    setController(1220000, 1, "x");
    deviceMessage(ddConfigReading, 0);
    MainForm->CheatTM->trigger();
    MainForm->CheatTM->trigger();
    deviceMessage(ddConfigRead, 0);
    EXPECT_FALSE(MainForm->CheatTM->enabled());
    MainForm->CheatTM->trigger();   // a tick already queued
    EXPECT_EQ(status(), "Loading data... 20%");
    EXPECT_TRUE(MainForm->StatusLL->isHidden());
}

TEST_F(MainStatusTest, AnEndedDaemonShowsAPortErrorOnlyForPortFailures)
{
    const struct {
        int result;
        const char* text;
        bool shown;
    } cases[] = {{-1, "COM port error", true}, {-4, "COM port error", true}, {0, "", false},
                 {kErrTimeout, "", false},     {kErrRefused, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        MainForm->StatusLL->setText("before");
        MainForm->StatusLL->hide();
        MainForm->CheatTM->setEnabled(true);
        deviceMessage(dmFinished, c.result);
        EXPECT_EQ(status(), QString::fromLatin1(c.text));
        EXPECT_EQ(!MainForm->StatusLL->isHidden(), c.shown);
        EXPECT_FALSE(MainForm->CheatTM->enabled());
    }

    config->ReconnectTM->setEnabled(true);   // a restart is pending: the next attempt speaks
    MainForm->StatusLL->setText("before");
    deviceMessage(dmFinished, -1);
    EXPECT_EQ(status(), "before");
    config->ReconnectTM->setEnabled(false);
}

TEST_F(MainStatusTest, ThePasswordGoesToTheDaemonOnOk)
{
    devDaemon.exists = true;
    MainForm->ConnectBtn->show();
    deviceMessage(ddIdentified, kErrPassword, [](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("PasswdED")->setText("s3cret");
        static_cast<TDialogForm*>(dialog)->setModalResult(kMrOk);
    });
    EXPECT_EQ(devDaemon.supplied, std::vector<std::string>{"s3cret"});
    EXPECT_TRUE(MainForm->ConnectBtn->isHidden());
    EXPECT_EQ(devDaemon.stopped, 0);

    deviceMessage(ddIdentified, 0);   // a successful login: no prompt
    EXPECT_EQ(devDaemon.supplied.size(), 1u);
}

TEST_F(MainStatusTest, CancellingThePromptStopsTheDaemonThatAsked)
{
    devDaemon.exists = true;
    deviceMessage(ddIdentified, kErrPassword, [](QWidget* dialog) {
        static_cast<TDialogForm*>(dialog)->setModalResult(kMrNo);
    });
    EXPECT_EQ(status(), "Press 'Connect' and enter password");
    EXPECT_FALSE(MainForm->ConnectBtn->isHidden());
    EXPECT_EQ(devDaemon.stopped, 1);
    EXPECT_TRUE(devDaemon.supplied.empty());
}

TEST_F(MainStatusTest, CancellingThePromptSparesADaemonStartedMeanwhile)
{
    devDaemon.exists = true;
    int newer = 0;
    deviceMessage(ddIdentified, kErrPassword, [&](QWidget* dialog) {
        devDaemon.identity = &newer;   // the connection manager replaced the daemon during the prompt
        static_cast<TDialogForm*>(dialog)->setModalResult(kMrNo);
    });
    EXPECT_EQ(devDaemon.stopped, 0);
    EXPECT_FALSE(MainForm->ConnectBtn->isHidden());
}

TEST_F(MainStatusTest, AReadConfigurationShowsTheControllerAndRefreshesTheScreensInOrder)
{
    const cScopedGlobal deviceInUse(gDevice, &device);
    const cScopedGlobal capabilitiesInUse(gCapabilities, &capabilities);
    devDaemon.exists = true;
    options->ecuPortName = "/dev/ttyUSB0";
    MainForm->ConnectBtn->show();
    setController(1101335, 0xFFFFFFFEu, "2024-03-05 14:07");

    deviceMessage(ddConfigRead, 0);

    const QString model = ecuModelLabel(capabilities.typeCode(), capabilities.channelCount(), capabilities.isPlus());
    EXPECT_EQ(MainForm->EcuVersionLL->text(), "3/1.10.13rc35/2");
    EXPECT_EQ(MainForm->EcuTypeLL->text(), "experimental " + model);
    EXPECT_EQ(MainForm->EcuVersionLL->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(MainForm->EcuTypeLL->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(MainForm->EcuSerialNoLL->text(), "-2");
    EXPECT_EQ(MainForm->EcuDateLL->text(), "2024-03-05 14:07");
    // The device name fits the right-aligned line; the whole path is its tooltip.
    EXPECT_EQ(MainForm->ConnStatusLL->text(), "connected (ttyUSB0)");
    EXPECT_EQ(MainForm->ConnStatusLL->toolTip(), "/dev/ttyUSB0");
    EXPECT_LE(MainForm->ConnStatusLL->fontMetrics().horizontalAdvance(MainForm->ConnStatusLL->text()),
              MainForm->ConnStatusLL->contentsRect().width());
    EXPECT_EQ(options->VEcuLL->text(), "3/1.10.13rc35/2");
    EXPECT_TRUE(MainForm->StatusLL->isHidden());
    EXPECT_FALSE(MainForm->EcuSerialNoLL->isHidden());
    EXPECT_FALSE(MainForm->ConnStatusLL->isHidden());
    EXPECT_TRUE(MainForm->ConnectBtn->isHidden());
    EXPECT_EQ(log, (tCallLog{"config", "calib", "display", "diag", "dataex", "write threshold 1", "read threshold 1"}));

    setController(1220000, 5, "d");
    options->ecuPortName.clear();   // the connection line keeps its text
    deviceMessage(ddConfigRead, 0);
    EXPECT_EQ(MainForm->EcuVersionLL->text(), "3/1.22.00/2");
    EXPECT_EQ(MainForm->EcuTypeLL->text(), model);
    EXPECT_EQ(MainForm->EcuTypeLL->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(MainForm->ConnStatusLL->text(), "connected (ttyUSB0)");
    EXPECT_EQ(MainForm->ConnStatusLL->toolTip(), "/dev/ttyUSB0");

    deviceMessage(ddConnecting, 0);
    EXPECT_TRUE(identificationHidden());
}

// The windows show whole settings once they have been refreshed on the notification of a read that
// had ended whole, however late the notification comes (the link may have dropped meanwhile);
// handled while a newer read runs, or after that one was cut short, it shows nothing whole. What
// the configuration window's refresh stores of its own goes through exactly when the read counts
// as shown: those are the connection's repairs, not a fitter's edit from a stale screen.
TEST_F(MainStatusTest, TheWindowsShowTheSettingsOfAReadThatEndedWhole)
{
    const cScopedGlobal deviceInUse(gDevice, &device);
    setEntryDevDaemonAccess(&devDaemon);
    devDaemon.exists = true;
    bool isRepairTaken = false;
    config->whileRefreshing = [this, &isRepairTaken] {
        isRepairTaken = editTreeUnlessReading(device, [this] { *device.config.engine.pdMax.value() = 2500; });
    };
    using eSettings = cDevKL790s::eSettingsState;
    const struct {
        const char* what;
        bool isEnded;
        bool isIdentified;
        bool isReady;
        bool isNewerBegun;
        eSettings settings;
    } cases[] = {
        {"a newer read runs", true, true, false, true, eSettings::kCutShort},
        {"the newer read was cut short, the program retrying", true, false, false, true, eSettings::kCutShort},
        {"a read cut short, the program retrying", false, false, false, false, eSettings::kCutShort},
        {"the read has ended", true, true, true, false, eSettings::kShown},
        {"the read has ended, the link dropped since", true, false, false, false, eSettings::kShown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device.beginConfigurationRead();
        if (c.isEnded) device.endConfigurationRead();
        if (c.isNewerBegun) device.beginConfigurationRead();
        devDaemon.identified = c.isIdentified;
        devDaemon.ready = c.isReady;
        *device.config.engine.pdMax.value() = 0;
        isRepairTaken = false;
        deviceMessage(ddConfigRead, 0);
        EXPECT_EQ(device.settingsState(), c.settings);
        const bool isShown = c.settings == eSettings::kShown;
        EXPECT_EQ(isRepairTaken, isShown || !c.isIdentified) << "a cut read takes entries as with no controller";
        EXPECT_EQ(*device.config.engine.pdMax.value(), isRepairTaken ? 2500 : 0);
    }
    setEntryDevDaemonAccess(nullptr);
}

TEST_F(MainStatusTest, AnUnrecognisedControllerIsStillConnectedThrough)
{
    const cScopedGlobal deviceInUse(gDevice, &device);
    setController(0, 77, "d");
    MainForm->ConnectBtn->show();
    deviceMessage(ddConfigRead, 0);   // no daemon any more: no thresholds
    EXPECT_EQ(MainForm->EcuTypeLL->text(), "ECU not recognized!\nPlease reprogramme ECU!");
    EXPECT_EQ(MainForm->EcuTypeLL->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(MainForm->EcuTypeLL->isHidden());
    EXPECT_TRUE(MainForm->EcuVersionLL->isHidden());
    EXPECT_TRUE(MainForm->EcuSerialNoLL->isHidden());
    EXPECT_TRUE(MainForm->EcuDateLL->isHidden());
    EXPECT_EQ(MainForm->ConnStatusLL->text(), "connected");
    EXPECT_EQ(log, (tCallLog{"config", "calib", "display", "diag", "dataex"}));
    EXPECT_TRUE(MainForm->ConnectBtn->isHidden());
}

TEST_F(MainStatusTest, TheObdLineFollowsTheWorker)
{
    config->obdPort = "/dev/ttyUSB1";
    const struct {
        int code;
        std::intptr_t value;
        const char* text;
    } cases[] = {
        {dmStarted, 0, "disconnected"},
        {odConnecting, 0, "connecting... "},
        {odProtocol, 4, "connecting... ISO"},
        {odProtocol, 8, "connecting... "},
        {odAdapterDetect, kErrTimeout, "detecting (/dev/ttyUSB1)..."},
        {odAdapterDetect, std::intptr_t(0x80000104u), "detecting (/dev/ttyUSB1)..."},
        {odConnected, 0, "connected (, /dev/ttyUSB1)"},   // the worker is gone already
        {odDtcsRead, 0, "connected (, /dev/ttyUSB1)"},
        {odGaveUp, 0, "connected (, /dev/ttyUSB1)"},
        {odDisconnected, 0, "disconnected"},
        {dmFinished, 0, "disconnected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        obdMessage(MainForm, c.code, c.value);
        EXPECT_EQ(MainForm->ObdStatusLL->text(), QString::fromLatin1(c.text));
    }

    gObdDaemon = new cFakeObdWorker(&petEcu, folder.path());
    obdMessage(MainForm, odConnected, 0);
    EXPECT_EQ(MainForm->ObdStatusLL->text(), "connected (ISO 9141, /dev/ttyUSB1)");

    MainForm->ObdStatusLL->hide();
    MainForm->showObdPortError(0);
    EXPECT_EQ(MainForm->ObdStatusLL->text(), "");
    EXPECT_FALSE(MainForm->ObdStatusLL->isHidden());
    MainForm->showObdPortError(-2);
    EXPECT_EQ(MainForm->ObdStatusLL->text(), "COM port error");
}
