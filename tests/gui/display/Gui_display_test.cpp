// The live display window: its state after creation, the controls it never shows, the three
// workers' notification tables, the reset list, the fuel-trim texts, the keys with a focused
// button, and the sensor-emulation toggle.
// The console button's tree change is pinned in the device tests, the widget kit in its own tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "app/App_globals.h"
#include "app/App_vis_daemon.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/display/Gui_display.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_lambda_chart.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_reading_stage.h"
#include "gui/kit/Gui_test_support.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Ipc_simple_signal.h"
#include "runtime/Ipc_window.h"
#include "runtime/Mt_mutex_lock.h"
#include "support/Scoped_global.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using fulmora::testing::brushOf;
using fulmora::testing::cScopedGlobal;
using fulmora::testing::cTempFolder;
using fulmora::testing::expectLaidOut;
using fulmora::testing::textColourOf;

namespace {

constexpr std::uint32_t kSilver = 0xC0C0C0;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kGray = 0x808080;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kObdLinkUp = 0xCEF1F2;

// Counts what the parts of the window built elsewhere would do.
class cCountingDisplayForm : public TDisplayForm {
public:
    void updateForm() override { calls.push_back(isShown() ? "update while shown" : "update"); }
    void btnCaptureClick(QObject*) override { calls.push_back("capture"); }
    void btnStopClick(QObject*) override { calls.push_back("stop"); }
    std::vector<std::string> calls;
    int refreshes = 0;

protected:
    void refreshLive() override { ++refreshes; }
};

class DisplayTest : public ::testing::Test {
protected:
    DisplayTest()
    {
        previousFolder = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(folder.path().string()));
        QLocale::setDefault(QLocale::c());
        *device.controller.softwareVer.value() = 1220000;
        *device.display.currFuel.value() = 3;
    }

    ~DisplayTest() override
    {
        form.reset();
        QLocale::setDefault(QLocale::c());
        QDir::setCurrent(previousFolder);
    }

    cCountingDisplayForm& makeForm()
    {
        form = std::make_unique<cCountingDisplayForm>();
        form->setVisActiveQuery([this] { return visActive; });
        form->FormCreate();
        return *form;
    }

    void post(int message, int code, std::intptr_t value)
    {
        ASSERT_EQ(postWindowMessage(form->messageHandle(), message, code, value), 0);
        QCoreApplication::sendPostedEvents();
    }

    // A controller of a type outside the capability table keeps the initial flags: no petrol ECU.
    void setPetrolEcuFeature(bool on) { capabilities.update(1200000, on ? 0x04 : 0x14, 0, 3); }

    // Puts read-outs that the notifications change away from their rest and link states.
    void stir()
    {
        form->RpmLL->setText("1234");
        form->PreviewSH->setBrushColor(colorFromDesign(kWhite));
        form->ObdSH->setBrushColor(colorFromDesign(kWhite));
        form->ShTermTrimLL->setText("5.0%");
        form->Label6->setText("x");
    }

    cTempFolder folder;
    QString previousFolder;
    cDevKL790s device;
    cPetEcu petEcu;
    cFulmora capabilities;
    cScopedGlobal<cDevKL790s*> deviceGlobal{gDevice, &device};
    cScopedGlobal<cPetEcu*> petEcuGlobal{gPetEcu, &petEcu};
    cScopedGlobal<cFulmora*> capabilitiesGlobal{gCapabilities, &capabilities};
    cScopedGlobal<int> phaseGlobal{gPhaseNumber, 0};
    bool visActive = false;
    std::unique_ptr<cCountingDisplayForm> form;
};

TEST_F(DisplayTest, CreationPutsTheScreenAtRest)
{
    cCountingDisplayForm& display = makeForm();
    EXPECT_FALSE(display.isShown());
    EXPECT_FALSE(display.isVisible());
    EXPECT_TRUE(display.calls.empty());

    const QList<QPointF>& points = display.LambdaCH->points();
    ASSERT_EQ(points.size(), 150);
    for (int i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].y(), 0);
        if (i > 0) {
            EXPECT_EQ(points[i].x(), points[i - 1].x() + 1);
        }
    }
    EXPECT_FALSE(display.LambdaCH->isBuilt());

    for (cLineMeter* meter : {display.TpsLM, display.PressLM, display.RailTempLM, display.ReducerTempLM}) {
        SCOPED_TRACE(meter->objectName().toStdString());
        EXPECT_EQ(meter->minimum(), 0);
        EXPECT_EQ(meter->region(0).from, 0);
    }
    const sMeterRegion rail[] = {{0, 30, colorFromDesign(0x00FFFF)}, {30, 120, colorFromDesign(0x00FF00)},
                                 {120, 140, colorFromDesign(0x00FF00)}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(display.RailTempLM->region(i).from, rail[i].from);
        EXPECT_EQ(display.RailTempLM->region(i).to, rail[i].to);
        EXPECT_EQ(display.RailTempLM->region(i).color, rail[i].color);
    }
    EXPECT_EQ(display.RailTempLM->maximum(), 120);

    const struct {
        cAngularMeter* dial;
        int percent1;
        int percent2;
    } zones[] = {{display.angmPress, 50, 16}, {display.RpmAM, 20, 20}, {display.angmReducerTemp, 30, 70}};
    for (const auto& z : zones) {
        SCOPED_TRACE(z.dial->objectName().toStdString());
        EXPECT_EQ(z.dial->percent1(), z.percent1);
        EXPECT_EQ(z.dial->percent2(), z.percent2);
    }

    // The console's rest colours, not the stored ones.
    EXPECT_EQ(brushOf(display.ConsGasLevSH[0]), 0x004000u);
    for (int lamp = 1; lamp < 6; ++lamp) EXPECT_EQ(brushOf(display.ConsGasLevSH[lamp]), 0x000040u);
    EXPECT_EQ(brushOf(display.ConsGasLedSH), 0x000040u);
    EXPECT_EQ(brushOf(display.ConsPetLedSH), 0x004000u);
    EXPECT_EQ(brushOf(display.ObdSH), kGray);
    EXPECT_EQ(brushOf(display.PreviewSH), kSilver);
}

// Every control an operation reads or writes, with its kind and whether its own flag shows it.
TEST_F(DisplayTest, EveryControlTheOperationsUseExists)
{
    makeForm();
    const struct {
        const char* name;
        const char* kind;
        bool visible;
    } controls[] = {
        {"RpmLL", "QLabel", true},           {"LambdaLL", "QLabel", true},
        {"ShTermTrimLL", "QLabel", true},    {"MapLL", "QLabel", false},
        {"RawRpmLL", "QLabel", false},       {"RawRailTempLL", "QLabel", false},
        {"labRawGasPress", "QLabel", false}, {"labRawRailTemp", "QLabel", false},
        {"LabelTgas", "QLabel", false},      {"btnRawGasPressLL", "QPushButton", false},
        {"btnRawRailTempLL", "QPushButton", false},
        {"ConsoleBtn", "fulmora::cDemoButton", true},
        {"RailTempLM", "fulmora::cLineMeter", false},
        {"LambdaCH", "fulmora::cLambdaChart", true},
        {"btnPrev", "fulmora::cShadowButton", true},
        {"ExitBtn", "fulmora::cShadowButton", true},
        {"btnNext", "fulmora::cShadowButton", true},
        {"panUnused", "QWidget", false},     {"statusGB", "QGroupBox", false},
        {"PanPids", "QWidget", false},       {"EZFasePBar", "fulmora::cPhaseGauge", true},
        {"status1VrR", "fulmora::cLedRaster", true},
        {"TempoVrTB", "QSlider", false},     {"StatsSH", "fulmora::cShapeWidget", true},
        {"Preview2SH", "fulmora::cShapeWidget", true},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        auto* control = form->findChild<QWidget*>(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->metaObject()->className(), c.kind);
        EXPECT_EQ(!control->isHidden(), c.visible);
    }
    EXPECT_EQ(tagOf(form->btnRawGasPressLL), 8);
    EXPECT_EQ(tagOf(form->btnRawRailTempLL), 4);
    EXPECT_EQ(form->PhaseLL->text(), "Phase: 0");
}

// The three never-shown containers and the hidden single controls carry everything the layout
// puts on them; none of it reaches the screen.
TEST_F(DisplayTest, ControlsOffTheScreenAreAllThereAndStayOff)
{
    makeForm();
    form->show();
    expectLaidOut(form.get(), {
        {"ConfigBtn", "panUnused", true, false, "F2"},
        {"CalibBtn", "panUnused", true, false, "F3"},
        {"DataExBtn", "panUnused", true, false, "F5"},
        {"DiagBtn", "panUnused", true, false, "F6"},
        {"Label2", "panUnused", true, false, "F7 Capture to file"},
        {"btnCapture", "panUnused", true, false, "Capture"},
        {"btnStop", "panUnused", true, false, "Stop"},
        {"LabelPress", "panUnused", true, false, "Pressure [bar]"},
        {"Label8", "panUnused", true, false, "Temperature"},
        {"LabelTreducer", "panUnused", true, false, "T.reducer [\u00B0C]"},
        {"VrClock1", "panUnused", true, false},
        {"VrNavigator1", "panUnused", false, false},
        {"TempoVrTB", "panUnused", false, false},
        {"status2LL1", "statusGB", true, false, "GasLev"},
        {"status2LL8", "statusGB", true, false, "RPMmx"},
        {"status1LL1", "statusGB", true, false, "tp"},
        {"status1LL8", "statusGB", true, false, "Starter"},
        {"EZFaseLL", "statusGB", true, false, "Heating up"},
        {"Label3", "PanPids", true, false, "Fuel pressure"},
        {"Label4", "PanPids", true, false, "Vehicle speed"},
        {"Label5", "PanPids", true, false, "Throttle position"},
        {"btnCheckEmul", "DisplayForm", false, false, "Check Emul"},
        {"memoDebug", "DisplayForm", false, false, "memoDebug"},
        {"petInjStatusVrR", "DisplayForm", false, false},
        {"gasInjStatusVrR", "DisplayForm", false, false},
        {"RawRpmSyncLL", "DisplayForm", false, false, "sync"},
    });
    const struct {
        cShadowButton* button;
        const char* hint;
    } hints[] = {{form->ConfigBtn, "CONFIGURATION"}, {form->CalibBtn, "CALIBRATION"},
                 {form->DataExBtn, "DATA TRANSFER"}, {form->DiagBtn, "DIAGNOSTIC"}};
    for (const auto& h : hints) EXPECT_EQ(h.button->toolTip(), h.hint);
    // The cell captions name their cells from left to right.
    for (const char* row : {"status1LL", "status2LL"}) {
        int previous = -1;
        for (int cell = 1; cell <= 8; ++cell) {
            const int left = form->findChild<QLabel*>(row + QString::number(cell))->x();
            EXPECT_GT(left, previous) << row << cell;
            previous = left;
        }
    }
    // The capture buttons share one place, Stop over Capture.
    EXPECT_EQ(form->btnStop->geometry(), form->btnCapture->geometry());
    EXPECT_FALSE(form->findChild<cDigitalClock*>("VrClock1")->isRunning()) << "a clock nobody sees stands still";
}

TEST_F(DisplayTest, HelpLabelShowsOnlyWithTheHelpFile)
{
    for (bool withFile : {false, true}) {
        SCOPED_TRACE(withFile);
        if (withFile) std::ofstream(folder.path() / "Fulmora.hlp") << "help";
        EXPECT_EQ(!makeForm().HelpDescLL->isHidden(), withFile);
    }
}

TEST_F(DisplayTest, DeviceCodesResetOrMarkTheBand)
{
    enum class eEffect { Nothing, Reset, Identified };
    const struct {
        int code;
        std::intptr_t value;
        eEffect effect;
    } cases[] = {
        {dmStarted, 0, eEffect::Nothing},       {dmFinished, 0, eEffect::Reset},
        {dmFinished, -3, eEffect::Reset},       {ddConnecting, 0, eEffect::Reset},
        {ddGaveUp, 0, eEffect::Nothing},        {ddIdentified, 0, eEffect::Identified},
        {ddIdentified, -32, eEffect::Identified}, {ddIdentified, -3, eEffect::Identified},
        {ddIdentified, -4, eEffect::Identified},  {ddBaudChanged, 0, eEffect::Nothing},
        {ddConfigReading, 0, eEffect::Nothing}, {ddConfigRead, 0, eEffect::Nothing},
        {ddConfigRead, -5, eEffect::Nothing},   {ddRandomPassword, 0, eEffect::Nothing},
        {ddWritten, 0, eEffect::Nothing},       {ddRead, 0, eEffect::Nothing},
        {11, 0, eEffect::Nothing},              {-1, 0, eEffect::Nothing},
    };
    makeForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " value " << c.value);
        stir();
        post(WM_DEVICE_DAEMON, c.code, c.value);
        EXPECT_EQ(form->RpmLL->text(), c.effect == eEffect::Reset ? "000" : "1234");
        const std::uint32_t band = c.effect == eEffect::Reset ? kSilver : c.effect == eEffect::Identified ? kBlue : kWhite;
        EXPECT_EQ(brushOf(form->PreviewSH), band);
        EXPECT_EQ(brushOf(form->ObdSH), kWhite);
    }
    EXPECT_TRUE(form->calls.empty());
}

TEST_F(DisplayTest, OnlyATickWhileTheLiveDataIsActiveRefreshes)
{
    const struct {
        int code;
        bool active;
        int refreshes;
    } cases[] = {{vdTick, true, 1}, {vdTick, false, 0}, {dmStarted, true, 0}, {dmFinished, true, 0}, {3, true, 0}};
    makeForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " active " << c.active);
        visActive = c.active;
        form->refreshes = 0;
        post(WM_VIS_DAEMON, c.code, 0);
        EXPECT_EQ(form->refreshes, c.refreshes);
    }
    form->setVisActiveQuery({});
    post(WM_VIS_DAEMON, vdTick, 0);
    EXPECT_EQ(form->refreshes, 0);
}

TEST_F(DisplayTest, ResetPutsEveryReadoutAtRestAndLeavesTheRest)
{
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Polish, QLocale::Poland)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        const QString zero = locale == QLocale::c() ? "0.00" : "0,00";
        cCountingDisplayForm& display = makeForm();
        for (QLabel* label : display.findChildren<QLabel*>()) label->setText("x");
        for (cShapeWidget* shape : display.findChildren<cShapeWidget*>()) {
            shape->setBrushColor(colorFromDesign(kWhite));
            shape->setPenColor(colorFromDesign(kWhite));
            shape->setPenWidth(8);
        }
        display.RpmAM->setPosition(5);
        display.angmPress->setPosition(2);
        display.angmReducerTemp->setPosition(80);
        for (cLineMeter* meter : {display.TpsLM, display.PressLM, display.RailTempLM, display.ReducerTempLM})
            meter->setValue(1);
        display.LambdaCH->pushSample(0.7);
        display.status1VrR->setLit(0, true);
        display.EZFasePBar->setProgress(3);

        display.resetDisplay();

        const std::pair<QLabel*, QString> texts[] = {
            {display.RpmLL, "000"},         {display.TpsLL, zero},          {display.PetInjLL, zero},
            {display.GasInjLL, zero},       {display.PressLL, zero},        {display.LambdaLL, "?"},
            {display.Lambda2LL, "?"},       {display.EcuTempLL, "0"},       {display.AccuLL, QString("00") + zero.mid(1, 2)},
            {display.RailTempLL, "--- °C"}, {display.ReducerTempLL, "--- °C"}, {display.ShTermTrimLL, "?"},
            {display.LnTermTrimLL, "?"},    {display.MapLL, "x"},           {display.RedPressLL, "x"},
            {display.RawRpmLL, "x"},        {display.Label6, "x"},          {display.PhaseLL, "x"},
        };
        for (const auto& [label, text] : texts) EXPECT_EQ(label->text(), text) << label->objectName().toStdString();
        for (cAngularMeter* dial : {display.RpmAM, display.angmPress, display.angmReducerTemp}) EXPECT_EQ(dial->position(), 0);
        for (cLineMeter* meter : {display.TpsLM, display.PressLM, display.RailTempLM, display.ReducerTempLM})
            EXPECT_EQ(meter->value(), 0);
        for (cShapeWidget* box : {display.PetInjSH, display.GasInjSH}) {
            EXPECT_EQ(designFromColor(box->penColor()), 0u);
            EXPECT_EQ(box->penWidth(), 2);
        }
        EXPECT_EQ(brushOf(display.ConsGasLevSH[0]), 0x004000u);
        EXPECT_EQ(brushOf(display.ConsGasLevSH[5]), 0x000040u);
        EXPECT_EQ(brushOf(display.ConsGasLedSH), 0x000040u);
        EXPECT_EQ(brushOf(display.ConsPetLedSH), 0x004000u);
        EXPECT_EQ(brushOf(display.PreviewSH), kSilver);
        EXPECT_EQ(brushOf(display.Preview2SH), kSilver);
        EXPECT_EQ(brushOf(display.ObdSH), kWhite);
        EXPECT_EQ(brushOf(display.StatsSH), kWhite);
        EXPECT_EQ(display.LambdaCH->points().back().y(), 0.7);
        EXPECT_TRUE(display.status1VrR->isLit(0));
        EXPECT_EQ(display.EZFasePBar->progress(), 3);
    }
}

TEST_F(DisplayTest, ObdCodesShowTheLinkState)
{
    enum class eEffect { Nothing, NoLink, LinkUp };
    const struct {
        int code;
        bool feature;
        eEffect effect;
    } cases[] = {
        {dmStarted, true, eEffect::NoLink},      {dmFinished, true, eEffect::NoLink},
        {odConnecting, true, eEffect::NoLink},   {odDisconnected, true, eEffect::NoLink},
        {odProtocol, true, eEffect::NoLink},     {odConnected, true, eEffect::LinkUp},
        {odConnected, false, eEffect::Nothing},  {odBadValue, true, eEffect::Nothing},
        {odAirFlow, true, eEffect::Nothing},     {odDtcsErased, true, eEffect::Nothing},
        {odAdapterInfo, true, eEffect::Nothing}, {-1, true, eEffect::Nothing},
    };
    makeForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " feature " << c.feature);
        setPetrolEcuFeature(c.feature);
        ASSERT_EQ(capabilities.hasObdFeature(2), c.feature);
        stir();
        post(WM_OBD_DAEMON, c.code, 0);
        const std::uint32_t box = c.effect == eEffect::NoLink ? kGray : c.effect == eEffect::LinkUp ? kObdLinkUp : kWhite;
        EXPECT_EQ(brushOf(form->ObdSH), box);
        EXPECT_EQ(form->ShTermTrimLL->text(), c.effect == eEffect::NoLink ? "?" : "5.0%");
        EXPECT_EQ(form->Label6->text(), c.effect == eEffect::NoLink ? "?" : "x");
        EXPECT_EQ(form->RpmLL->text(), "1234");
        EXPECT_EQ(brushOf(form->PreviewSH), kWhite);
    }
}

TEST_F(DisplayTest, TrimLabelsShowTheStoredTrimUnderTheSeparator)
{
    const struct {
        bool valid;
        bool feature;
        float trim;
        QLocale locale;
        const char* text;
    } cases[] = {
        {true, true, 2.5f, QLocale::c(), "2.5%"},
        {true, true, 0.0f, QLocale::c(), "0.0%"},
        {true, true, -12.3f, QLocale::c(), "-12.3%"},
        {true, true, -12.3f, QLocale(QLocale::Polish, QLocale::Poland), "-12,3%"},
        {false, true, 2.5f, QLocale::c(), "?"},
        {true, false, 2.5f, QLocale::c(), "?"},
    };
    makeForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QLocale::setDefault(c.locale);
        setPetrolEcuFeature(c.feature);
        for (bool shortTerm : {true, false}) {
            {
                const cMutexLock lock(petEcu.mutex());
                petEcu.setShortTermTrimValid(shortTerm && c.valid);
                petEcu.setLongTermTrimValid(!shortTerm && c.valid);
                if (shortTerm) petEcu.setShortTermTrim(c.trim);
                else petEcu.setLongTermTrim(c.trim);
            }
            QLabel* label = shortTerm ? form->ShTermTrimLL : form->LnTermTrimLL;
            label->setText("x");
            // The notification's value is not used: the worker stored the trim before posting.
            post(WM_OBD_DAEMON, shortTerm ? odShortTermTrim : odLongTermTrim, 0);
            EXPECT_EQ(label->text(), c.text) << (shortTerm ? "short term" : "long term");
        }
    }
}

class DisplayKeysTest : public DisplayTest {
protected:
    DisplayKeysTest() { makeForm(); }

    // Shows the window with a button focused, as after a click on it, and presses the key.
    void press(const QKeySequence& key)
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->calls.clear();
        form->btnRawGasPressLL->show();
        form->btnRawGasPressLL->setFocus();
        QTest::keySequence(form->windowHandle(), key);
    }
};

TEST_F(DisplayKeysTest, KeysActOnTheWindowBeforeTheFocusedButton)
{
    const struct {
        QKeySequence key;
        int phase;
        bool shownAfter;
        bool consoleRequest;
        std::vector<std::string> calls;
    } cases[] = {
        {QKeySequence(Qt::Key_Space), 1, true, false, {}},
        {QKeySequence(Qt::SHIFT | Qt::Key_Space), 1, true, false, {}},
        {QKeySequence(Qt::Key_Escape), 0, false, false, {}},
        {QKeySequence(Qt::Key_F2), 0, false, false, {}},
        {QKeySequence(Qt::SHIFT | Qt::Key_F2), 0, false, false, {}},
        {QKeySequence(Qt::Key_F4), 0, false, false, {}},
        {QKeySequence(Qt::Key_F6), 0, false, false, {}},
        {QKeySequence(Qt::Key_F7), 0, true, false, {"capture"}},
        {QKeySequence(Qt::Key_F12), 0, true, true, {}},
        {QKeySequence(Qt::CTRL | Qt::Key_F12), 0, true, true, {}},
        {QKeySequence(Qt::Key_F1), 0, true, false, {}},
        {QKeySequence(Qt::Key_F8), 0, true, false, {}},
        {QKeySequence(Qt::Key_A), 0, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toString().toStdString());
        gPhaseNumber = 0;
        *device.controller.control.value() = 0x80;
        device.controller.control.setWriteRequest(0);
        *device.config.engine.sensorEmulation.value() = 0;
        press(c.key);
        EXPECT_EQ(gPhaseNumber, c.phase);
        EXPECT_EQ(form->isShown(), c.shownAfter);
        EXPECT_EQ(form->isVisible(), c.shownAfter);
        EXPECT_EQ(form->calls, c.calls);
        EXPECT_EQ(*device.controller.control.value(), c.consoleRequest ? 0x81 : 0x80);
        EXPECT_EQ(device.controller.control.writeRequest(), c.consoleRequest ? 1 : 0);
        // No key reaches the focused button as a press: the emulation byte never changes.
        EXPECT_EQ(*device.config.engine.sensorEmulation.value(), 0);
    }
}

// While the configuration is read the fuel switch and a sensor emulation toggle are refused with
// one message each and leave the tree and its write requests as they were.
TEST_F(DisplayKeysTest, TheFuelSwitchAndEmulationAreRefusedWhileTheConfigurationIsRead)
{
    fulmora::testing::cStageDevDaemon daemon;
    fulmora::testing::cToldMessages messageBox;
    std::vector<QString>& told = messageBox.told;
    *device.controller.control.value() = 0x80;
    press(QKeySequence(Qt::Key_F12));
    form->btnRawGasPressLL->click();
    EXPECT_EQ(told, (std::vector<QString>{readingText(), readingText()}));
    EXPECT_EQ(*device.controller.control.value(), 0x80);
    EXPECT_EQ(device.controller.control.writeRequest(), 0);
    EXPECT_EQ(*device.config.engine.sensorEmulation.value(), 0);
    EXPECT_EQ(device.config.engine.sensorEmulation.writeRequest(), 0);

    told.clear();
    daemon.stage = eControllerStage::kRead;
    form->btnRawGasPressLL->click();
    EXPECT_NE(*device.config.engine.sensorEmulation.value(), 0);
    EXPECT_TRUE(told.empty());
}

TEST_F(DisplayKeysTest, ShowingSetsTheScreenUpBeforeItCountsAsShown)
{
    form->show();
    EXPECT_EQ(form->calls, std::vector<std::string>{"update"});
    EXPECT_TRUE(form->isShown());
    form->close();
    EXPECT_FALSE(form->isShown());
    EXPECT_TRUE(form->isHidden());
    form->show();
    EXPECT_EQ(form->calls, (std::vector<std::string>{"update", "update"}));
}

TEST_F(DisplayTest, EmulationControlsToggleTheirBitsAndTheCapabilities)
{
    makeForm();
    *device.controller.softwareVer.value() = 1200000;
    *device.controller.id.value() = 0x04;
    *device.controller.hardwareVer.value() = 3;
    const auto click = [](QWidget* control) {
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            button->click();
            return;
        }
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), control->mapToGlobal(QPointF(2, 2)),
                            Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(control, &release);
    };
    const struct {
        QWidget* control;
        unsigned char before;
        unsigned char after;
        const char* railCaption;
        const char* pressCaption;
        bool hasPressureInput;
    } cases[] = {
        {form->btnRawGasPressLL, 0x00, 0x08, "Real", "Emul", false},
        {form->btnRawGasPressLL, 0x08, 0x00, "Real", "Real", true},
        {form->labRawGasPress, 0x03, 0x0B, "Real", "Emul", false},
        {form->btnRawRailTempLL, 0x0B, 0x0F, "Emul", "Emul", false},
        {form->btnRawRailTempLL, 0x04, 0x00, "Real", "Real", true},
        {form->RawRpmLL, 0x00, 0x01, "Real", "Real", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.control->objectName().toStdString() << " from " << int(c.before));
        *device.config.engine.sensorEmulation.value() = c.before;
        device.config.engine.sensorEmulation.setWriteRequest(0);
        device.changedEvent()->reset();
        click(c.control);
        EXPECT_EQ(*device.config.engine.sensorEmulation.value(), c.after);
        EXPECT_EQ(device.config.engine.sensorEmulation.writeRequest(), 1);
        EXPECT_TRUE(device.changedEvent()->isSignalled());
        EXPECT_EQ(form->labRawRailTemp->text(), c.railCaption);
        EXPECT_EQ(form->labRawGasPress->text(), c.pressCaption);
        EXPECT_EQ(textColourOf(form->RawRpmLL), (c.after & 1) ? kYellow : kGray);
        EXPECT_EQ(textColourOf(form->RawRpmSyncLL), (c.after & 2) ? kYellow : kGray);
        EXPECT_EQ(textColourOf(form->RawRailTempLL), (c.after & 4) ? kYellow : kGray);
        EXPECT_EQ(textColourOf(form->RawGasPressLL), (c.after & 8) ? kYellow : kGray);
        EXPECT_EQ(capabilities.hasInput(2), c.hasPressureInput);
    }
}

}  // namespace
