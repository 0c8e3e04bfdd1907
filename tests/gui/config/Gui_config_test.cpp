// The configuration window itself: creation from the settings file with scripted ports, the
// injector and gas-level groups' captions and places, the reactions to the three workers'
// messages, the keys with their own-flag gates, the page buttons, and the refresh as the window
// applies it (the handlers it sets off, the hidden panel's controls, the stored values lists do not
// hold). The refresh's rules alone are in Gui_config_refresh_test.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>

#include "app/App_globals.h"
#include "app/App_vis_daemon.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib.h"
#include "gui/config/Gui_config.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_timer.h"
#include "link/Cm_connection_manager.h"
#include "link/Cm_io_layer.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_daemon.h"
#include "platform/Pf_ini_file.h"
#include "runtime/Bs_result.h"
#include "runtime/Ipc_simple_signal.h"
#include "runtime/Mt_clock.h"
#include "support/Scoped_global.h"
#include "support/Temp_folder.h"

namespace fulmora {
namespace {

using testing::cScopedGlobal;
using testing::cTempFolder;

class cScriptedPort : public cIoLayer {
public:
    explicit cScriptedPort(int openResult) : openResult(openResult) {}
    int open() override { return openResult; }
    int close() override { return kOk; }
    bool isOpen() override { return openResult == kOk; }
    int read(cDataBuf&) override { return kErrTimeout; }
    int write(const cDataBuf&) override { return kOk; }
    int discardInput(unsigned, eDrain) override { return kOk; }

private:
    int openResult;
};

// A daemon that runs quietly until it is stopped.
class cIdleDaemon : public cDevDaemon {
public:
    using cDevDaemon::cDevDaemon;
    ~cIdleDaemon() override { close(); }

protected:
    int body() override
    {
        while (!stopRequested()) sleepMs(5);
        return kOk;
    }
};

class cScriptedFactory : public cLinkFactory {
public:
    int enumeratePorts(std::vector<std::string>& out) override
    {
        out.insert(out.end(), ports.begin(), ports.end());
        return kOk;
    }
    cIoLayer* makePort(const std::string& name) override
    {
        attempts.push_back(name);
        return new cScriptedPort(name.empty() ? kErrArgument : kOk);
    }
    cDevDaemon* makeDaemon(cDevKL790s* tree, cTreeMap* map, cMemAccessLayer* protocol, cFulmora* caps) override
    {
        return new cIdleDaemon(tree, map, protocol, caps);
    }

    std::vector<std::string> ports{"/dev/ttyS3", "/dev/ttyUSB0"};
    std::vector<std::string> attempts;
};

// Records the calls the creation, the refresh and the keys make.
class cRecordingConfigForm : public TConfigForm {
public:
    void EcuIFaceCBChange(QObject* sender) override
    {
        calls.push_back(sender ? "ecu change with sender" : "ecu change");
        TConfigForm::EcuIFaceCBChange(sender);
    }
    void ObdIFaceCBChange(QObject* sender) override
    {
        calls.push_back(sender == ObdIFaceCB ? "obd change from list" : "obd change");
        TConfigForm::ObdIFaceCBChange(sender);
    }
    void updateForm() override
    {
        calls.push_back(isShown() ? "refresh while shown" : "refresh");
        TConfigForm::updateForm();
    }
    void RailTypeCBChange(QObject* sender) override { calls.push_back(sender == RailTypeCB ? "rail from list" : "rail"); }
    void TurbochargedCKClick() override { calls.push_back("turbo"); }
    void InvertedPolarityCKClick() override { calls.push_back("polarity"); }
    void seLed0Change(QObject* sender) override { calls.push_back("led " + std::to_string(tagOf(sender))); }
    void TpsClosedBtnClick() override { calls.push_back("tps closed"); }
    void TpsOpenBtnClick() override { calls.push_back("tps open"); }
    void ConsoleBtnClick(QObject* sender) override { calls.push_back(sender == ConsoleBtn ? "console" : "console?"); }
    void refreshPreview() override { calls.push_back("preview"); }

    std::vector<std::string> calls;
};

class ConfigWindowTest : public ::testing::Test {
protected:
    ConfigWindowTest()
    {
        previousFolder = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(folder.path().string()));
        ini = std::make_unique<cIniFile>(folder.path() / "Fulmora.ini");
        gIniFile = ini.get();
    }

    ~ConfigWindowTest() override
    {
        delete ConfigForm;
        ConfigForm = nullptr;
        if (gDevDaemon) {
            gDevDaemon->stop(200, -1);
            delete gDevDaemon;
            gDevDaemon = nullptr;
        }
        if (gObdDaemon) {
            gObdDaemon->stop(200, -1);
            delete gObdDaemon;
            gObdDaemon = nullptr;
        }
        QDir::setCurrent(previousFolder);
    }

    void writeIni(const std::string& text) { std::ofstream(folder.path() / "Fulmora.ini") << text; }

    cRecordingConfigForm& create()
    {
        ini = std::make_unique<cIniFile>(folder.path() / "Fulmora.ini");
        gIniFile = ini.get();
        auto* form = new cRecordingConfigForm;
        ConfigForm = form;
        form->setLinkFactory(&factory);
        form->FormCreate();
        return *form;
    }

    void setVersion(std::uint32_t version)
    {
        *device.controller.softwareVer.value() = version;
    }

    static void press(TConfigForm& form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        form.FormKeyDown(&event);
    }

    cTempFolder folder;
    QString previousFolder;
    std::unique_ptr<cIniFile> ini;
    cDevKL790s device;
    cFulmora capabilities;
    cScriptedFactory factory;
    // The settings file in use changes with every window the test creates.
    cScopedGlobal<cIniFile*> iniGlobal{gIniFile, nullptr};
    cScopedGlobal<cDevKL790s*> deviceGlobal{gDevice, &device};
    cScopedGlobal<cFulmora*> capabilitiesGlobal{gCapabilities, &capabilities};
};

TEST_F(ConfigWindowTest, CreationReadsThePortChoicesAndStartsTheConnectionOnce)
{
    struct sCase {
        const char* ini;
        const char* ecuShown;
        int obdType;
        int obdChoice;
        const char* firstAttempt;
    } cases[] = {
        {"", "Auto", 0, 0, "/dev/ttyS3"},
        {"[Config]\nBaudrate=38400\nObdType=1\n", "Auto", 1, 1, "/dev/ttyS3"},
        {"[Config]\nObdType=7\nEcuInterface=/dev/ttyUSB0\n", "/dev/ttyUSB0", -1, -1, "/dev/ttyUSB0"},
        {"[Config]\nObdType=x1\nEcuInterface=/dev/ttyGone\nObdInterface=/dev/ttyGone\n", "Auto", 0, 0, "/dev/ttyS3"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.ini);
        writeIni(c.ini);
        factory.attempts.clear();
        cRecordingConfigForm& form = create();
        EXPECT_EQ(form.EcuIFaceCB->currentText(), QString::fromLatin1(c.ecuShown));
        EXPECT_EQ(form.ObdIFaceCB->currentIndex(), 0);
        EXPECT_EQ(form.ObdIFaceCB->currentText(), QStringLiteral("No OBD"));
        EXPECT_EQ(form.ObdTypeCB->currentIndex(), c.obdType);
        EXPECT_EQ(form.obdPortChoice(), c.obdChoice);
        EXPECT_EQ(form.ObdModeCB->currentText(), QStringLiteral("normal"));
        EXPECT_EQ(form.ObdLogCB->currentText(), QStringLiteral("disabled"));
        EXPECT_EQ(form.BaudrateCB->count(), 3);
        EXPECT_EQ(form.BaudrateCB->currentText(), QStringLiteral("9600"));
        EXPECT_TRUE(form.BaudrateCB->isHidden());
        EXPECT_EQ(form.LitersCB->count(), 27);
        EXPECT_EQ(form.LitersCB->itemText(26), QStringLiteral("50"));
        EXPECT_EQ(form.calls, (std::vector<std::string>{"ecu change", "obd change from list"}));
        ASSERT_FALSE(factory.attempts.empty());
        EXPECT_EQ(factory.attempts.front(), c.firstAttempt);
        EXPECT_FALSE(form.isShown());
        delete ConfigForm;
        ConfigForm = nullptr;
    }
}

TEST_F(ConfigWindowTest, TheHelpHintNeedsTheHelpFileInTheWorkingFolder)
{
    EXPECT_TRUE(create().HelpDescLL->isHidden());
    delete ConfigForm;
    ConfigForm = nullptr;
    std::ofstream(folder.path() / "Fulmora.hlp") << "help";
    EXPECT_FALSE(create().HelpDescLL->isHidden());
}

TEST_F(ConfigWindowTest, ThePicturesComeFromTheProgramsResources)
{
    TConfigForm& form = create();
    for (const char* name : {"Image1", "Image2", "Image3", "Image4"}) {
        SCOPED_TRACE(name);
        auto* image = form.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->pixmap().isNull());
    }
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Image2"))->pixmap().size(), QSize(105, 66));
}

TEST_F(ConfigWindowTest, InjectorAndGasLevelGroupsCarryTheirTextsWithoutOverlaps)
{
    TConfigForm& form = create();
    const struct {
        const char* name;
        const char* text;
    } texts[] = {{"lbLeadInjectionPhase", "Anticipates injection sequence"}, {"DisableFilterDescLL", "Display filter"}};
    for (const auto& c : texts) {
        SCOPED_TRACE(c.name);
        auto* label = form.findChild<QLabel*>(QString::fromLatin1(c.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(c.text));
    }
    // The raw reading stands at the head of the threshold row it is compared with.
    const QRect raw = form.labRawGasLevel->geometry();
    const QRect firstLed = form.seLed[0]->geometry();
    EXPECT_LT(raw.right(), firstLed.left());
    EXPECT_EQ(raw.center().y(), firstLed.center().y());
    // Every row of both groups, the CNG row and the thresholds included, keeps to its own place.
    for (QGroupBox* group : {form.GroupBox8, form.GroupBox6}) {
        const QList<QWidget*> controls = group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (int i = 0; i < controls.size(); ++i) {
            for (int j = i + 1; j < controls.size(); ++j) {
                EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                    << controls[i]->objectName().toStdString() << " and " << controls[j]->objectName().toStdString();
            }
        }
    }
}

TEST_F(ConfigWindowTest, DeviceMessagesClearOrLightThePreviewAndRestartTheConnection)
{
    struct sCase {
        int code;
        std::intptr_t value;
        std::uint32_t lamp;
        bool timer;
        int newAttempts;
    } cases[] = {
        {dmFinished, 0, 12632256, false, 0},  {dmFinished, 3, 12632256, false, 0},
        {dmFinished, -4, 12632256, true, 0},  {ddConnecting, 0, 12632256, false, 0},
        {ddGaveUp, 0, 10960897, true, 0},     {ddGaveUp, kErrRefused, 10960897, false, 1},
        {ddIdentified, kErrPassword, 16711680, false, 0}, {ddRead, 0, 10960897, false, 0},
    };
    TConfigForm& form = create();
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " value " << c.value);
        // A restart still pending from the case before runs now, so each case starts without one.
        if (form.ReconnectTM->enabled()) form.ReconnectTM->trigger();
        form.PreviewSH->setBrushColor(colorFromDesign(10960897));
        const std::size_t before = factory.attempts.size();
        form.onDeviceMessage(c.code, c.value);
        EXPECT_EQ(designFromColor(form.PreviewSH->brushColor()), c.lamp);
        EXPECT_EQ(form.ReconnectTM->enabled(), c.timer);
        EXPECT_EQ(factory.attempts.size() - before, std::size_t(c.newAttempts));
    }
    form.onDeviceMessage(ddConnecting, 0);
    EXPECT_EQ(form.PreviewRpmLL->text(), QStringLiteral("000"));
    EXPECT_EQ(form.PreviewPressLL->text(), QStringLiteral("0.00"));
    EXPECT_EQ(form.ShTermTrimLL->text(), QStringLiteral("?"));
    EXPECT_EQ(form.ReducerTempED->text(), QStringLiteral("--- °C"));
    EXPECT_EQ(form.PreviewGasInjSH->penWidth(), 2);

    form.onDeviceMessage(dmFinished, -4);
    form.onDeviceMessage(dmFinished, -4);
    const std::size_t before = factory.attempts.size();
    form.ReconnectTM->trigger();
    EXPECT_EQ(factory.attempts.size(), before + 1) << "two failures within the interval give one attempt";
    EXPECT_FALSE(form.ReconnectTM->enabled());
}

TEST_F(ConfigWindowTest, ObdMessagesPaintTheLampOnlyWithThePetrolValuesFeature)
{
    TConfigForm& form = create();
    constexpr std::uint32_t kGrey = 8421504;
    constexpr std::uint32_t kCream = 13562354;
    form.onObdMessage(odConnected, 0);
    EXPECT_EQ(designFromColor(form.ObdSH->brushColor()), kGrey) << "no petrol-ECU feature before any controller";

    for (unsigned char type : {0, 3, 4, 7, 8}) {
        capabilities.update(1220000, static_cast<unsigned char>(type << 4 | 4), 0, 0);
        if (capabilities.hasObdFeature(2)) break;
    }
    ASSERT_TRUE(capabilities.hasObdFeature(2));
    form.onObdMessage(odConnected, 0);
    EXPECT_EQ(designFromColor(form.ObdSH->brushColor()), kCream);
    form.ShTermTrimLL->setText(QStringLiteral("1.0%"));
    for (int code : {99, odConnected}) form.onObdMessage(code, 0);
    EXPECT_EQ(designFromColor(form.ObdSH->brushColor()), kCream);
    EXPECT_EQ(form.ShTermTrimLL->text(), QStringLiteral("1.0%"));
    for (int code : {dmStarted, dmFinished, odConnecting, odDisconnected, odProtocol}) {
        SCOPED_TRACE(code);
        form.onObdMessage(odConnected, 0);
        form.ShTermTrimLL->setText(QStringLiteral("1.0%"));
        form.onObdMessage(code, 0);
        EXPECT_EQ(designFromColor(form.ObdSH->brushColor()), kGrey);
        EXPECT_EQ(form.ShTermTrimLL->text(), QStringLiteral("?"));
        EXPECT_EQ(form.LnTermTrimLL->text(), QStringLiteral("?"));
    }
}

TEST_F(ConfigWindowTest, OnlyALiveDataTickWithTheConfigurationReadRefreshesThePreview)
{
    cRecordingConfigForm& form = create();
    form.calls.clear();
    form.onVisMessage(vdTick);
    bool active = false;
    form.setVisActiveQuery([&active] { return active; });
    form.onVisMessage(vdTick);
    active = true;
    form.onVisMessage(dmStarted);
    form.onVisMessage(vdTick);
    EXPECT_EQ(form.calls, std::vector<std::string>{"preview"});
}

TEST_F(ConfigWindowTest, F12SwitchesTheFuelAboveItsFirmwareAndCtrlF12PressesTheConsole)
{
    cRecordingConfigForm& form = create();
    struct sCase {
        std::uint32_t version;
        unsigned char before;
        unsigned char after;
        int request;
    } cases[] = {{10600, 0x82, 0x82, 0}, {10601, 0x82, 0x81, 1}, {1220000, 0x7E, 0x01, 1}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.version);
        setVersion(c.version);
        *device.controller.control.value() = c.before;
        device.controller.control.setWriteRequest(0);
        press(form, Qt::Key_F12);
        EXPECT_EQ(*device.controller.control.value(), c.after);
        EXPECT_EQ(device.controller.control.writeRequest(), c.request);
    }
    form.calls.clear();
    setVersion(10600);
    *device.controller.control.value() = 0;
    press(form, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form.calls, std::vector<std::string>{"console"});
    EXPECT_EQ(*device.controller.control.value(), 0) << "the console button decides, not the key";
}

TEST_F(ConfigWindowTest, KeysTestTheHiddenButtonsOwnFlagsAndOnlyF4IsConsumed)
{
    cRecordingConfigForm& form = create();
    press(form, Qt::Key_F7);
    EXPECT_EQ(form.ConfigPC->currentIndex(), 0);
    EXPECT_EQ(designFromColor(form.EngineBtn->faceColor()), 128u);
    EXPECT_EQ(designFromColor(form.ControllerBtn->faceColor()), 0u);
    press(form, Qt::Key_F8);
    EXPECT_EQ(form.ConfigPC->currentIndex(), 1);
    EXPECT_EQ(designFromColor(form.InjSysBtn->faceColor()), 128u);

    form.ControllerBtn->hide();
    press(form, Qt::Key_F9);
    EXPECT_EQ(form.ConfigPC->currentIndex(), 1) << "F9 needs ControllerBtn's own visible flag";
    form.ControllerBtn->show();
    form.ControllerBtn->setEnabled(false);
    press(form, Qt::Key_F9);
    EXPECT_EQ(form.ConfigPC->currentIndex(), 1);
    form.ControllerBtn->setEnabled(true);
    press(form, Qt::Key_F9);
    EXPECT_EQ(form.ConfigPC->currentIndex(), 2) << "the panel it lies on stays hidden";
    EXPECT_TRUE(form.panUnused->isHidden());

    form.calls.clear();
    form.TpsClosedBtn->show();
    form.TpsOpenBtn->hide();
    press(form, Qt::Key_F10);
    press(form, Qt::Key_F11);
    EXPECT_EQ(form.calls, std::vector<std::string>{"tps closed"});

    for (int key : {Qt::Key_F1, Qt::Key_F7, Qt::Key_A, Qt::Key_F4}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        EXPECT_EQ(form.FormKeyDown(&event), key == Qt::Key_F4) << key;
    }
}

TEST_F(ConfigWindowTest, ShowRefreshesBeforeSettingShownAndClosingClearsIt)
{
    cRecordingConfigForm& form = create();
    form.updateForm();
    *device.config.injector.type.value() = std::uint8_t(form.railCodeList().front());
    form.calls.clear();
    form.show();
    EXPECT_TRUE(form.isShown());
    EXPECT_EQ(form.calls, std::vector<std::string>{"refresh"});
    form.FormShow();
    EXPECT_EQ(form.calls.back(), "refresh while shown");
    press(form, Qt::Key_Escape);
    EXPECT_FALSE(form.isShown());
    EXPECT_TRUE(form.isHidden());

    // A screen button closes the window before it shows the other screen.
    const auto calib = std::make_unique<TCalibForm>();
    const cScopedGlobal<TCalibForm*> calibGlobal{CalibForm, calib.get()};
    form.show();
    form.btnNext->click();
    EXPECT_FALSE(form.isShown());
    EXPECT_TRUE(calib->isVisible());
}

TEST_F(ConfigWindowTest, RefreshAppliesTheViewAndRunsTheHandlersCodeChangesSetOff)
{
    cRecordingConfigForm& form = create();
    setVersion(1210009);
    capabilities.update(1210009, 0x04, 0, 0);
    *device.config.injector.type.value() = 200;                  // no rail has this code
    *device.config.engine.engineType.value() = 0x01;
    *device.config.engine.cylCount.value() = 0;
    *device.config.rpmSensor.coilCount.value() = 9;               // above the four channels
    *device.config.lambdaSensor.type.value() = 9;                 // past the list
    *device.config.tpsSensor.connected.value() = 1;
    *device.controller.buzzer.value() = 0x3F;
    *device.config.gasLevelSensor.fuelTank.value() = 0;
    *device.config.gasLevelSensor.liters.value() = 12;
    device.config.gasLevelSensor.customMap.items()[2] = 77;

    form.calls.clear();
    form.updateForm();
    EXPECT_EQ(form.RailTypeCB->currentIndex(), 0);
    EXPECT_EQ(form.RailTypeCB->count(), qsizetype(form.railCodeList().size()));
    EXPECT_EQ(form.CylCountCB->count(), 4);
    EXPECT_EQ(form.CylCountCB->currentIndex(), -1);
    EXPECT_EQ(form.CoilCountCB->currentIndex(), -1);
    EXPECT_EQ(form.LambdaTypeCB->currentIndex(), -1);
    EXPECT_TRUE(form.TurbochargedCK->isChecked());
    EXPECT_EQ(form.seLed[2]->value(), 77);
    EXPECT_FALSE(form.TpsClosedBtn->isHidden()) << "filled although its panel is hidden";
    EXPECT_FALSE(form.BuzzerEnabledCK->isChecked());
    EXPECT_TRUE(form.BuzzerEventCK[5]->isChecked());
    EXPECT_FALSE(form.BuzzerEventCK[5]->isEnabledTo(form.BuzzerEventsGB));
    EXPECT_FALSE(form.InjRevCB->isHidden());
    EXPECT_EQ(form.LitersCB->currentText(), QStringLiteral("0"));
    EXPECT_FALSE(form.LitersCB->isEnabledTo(form.panUnused));
    EXPECT_EQ(designFromColor(form.FuelTankNotSetSH->brushColor()), 0x0000FFu);
    const std::vector<std::string> handlers = {"refresh", "led 2", "rail from list", "turbo"};
    EXPECT_EQ(form.calls, handlers);

    form.calls.clear();
    form.updateForm();
    EXPECT_EQ(form.calls, (std::vector<std::string>{"refresh", "rail from list"}))
        << "unchanged texts and states run nothing again; the unoffered rail is applied each time";
    EXPECT_EQ(*device.config.injector.type.value(), 200) << "the refresh itself stores nothing";
}

TEST_F(ConfigWindowTest, ALanguageChangeLeavesWhatCreationAndTheRefreshWroteAlone)
{
    cRecordingConfigForm& form = create();
    setVersion(1210009);
    *device.config.lambdaSensor.type.value() = 3;
    form.updateForm();
    form.onDeviceMessage(ddConnecting, 0);
    const auto contents = [&form] {
        QStringList seen;
        for (QComboBox* box : {form.RailTypeCB, form.CylCountCB, form.CoilCountCB, form.GasLevelSensorTypeCB,
                               form.InjRevCB, form.LitersCB, form.BaudrateCB, form.EcuIFaceCB, form.LambdaTypeCB}) {
            for (int i = 0; i < box->count(); ++i) seen.append(box->itemText(i));
            seen.append(QString::number(box->currentIndex()));
        }
        for (QLabel* label : {form.ShTermTrimLL, form.PreviewRpmLL, form.TpsMinLL}) seen.append(label->text());
        seen.append(form.DisableFilterBtn->text());
        return seen;
    };
    const QStringList before = contents();
    retranslateComponent(&form);
    EXPECT_EQ(contents(), before);
}

TEST_F(ConfigWindowTest, RefreshWithoutATreeLeavesTheWindowAlone)
{
    cRecordingConfigForm& form = create();
    const cScopedGlobal<cDevKL790s*> noTree{gDevice, nullptr};
    form.calls.clear();
    form.updateForm();
    EXPECT_EQ(form.RailTypeCB->count(), 0);
    EXPECT_EQ(form.calls, std::vector<std::string>{"refresh"});
}

}  // namespace
}  // namespace fulmora
