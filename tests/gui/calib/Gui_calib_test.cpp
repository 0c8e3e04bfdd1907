// The calibration screen as a window: its state after creation, the hidden panel's help label and
// clock, the three workers' notification tables, the refresh applied to the controls (no handler,
// no tree change), the live preview on a tree, the slide, the keys with the line map, the fuel
// switch, the drive calibration's launch and the pre-calibration window's keys. The rules behind
// them are pinned in Gui_calib_refresh_test.cpp and Gui_calib_preview_test.cpp; the console's tree
// change in the device tests.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QScatterSeries>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "app/App_globals.h"
#include "app/App_vis_daemon.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib.h"
#include "gui/calib/Gui_calib_auto_drive.h"
#include "gui/calib/Gui_calib_precalib.h"
#include "gui/config/Gui_config.h"
#include "gui/kit/Gui_calib_factors.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_test_support.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Bs_result.h"
#include "runtime/Ipc_simple_signal.h"
#include "runtime/Ipc_window.h"
#include "support/Scoped_global.h"

using namespace fulmora;
using fulmora::testing::cScopedGlobal;

namespace {

constexpr std::uint32_t kSilver = 0xC0C0C0;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kGray = 0x808080;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kObdLinkUp = 0x40E0D0;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0x0000FF;

class cTestCalibForm : public TCalibForm {
public:
    void updateForm() override
    {
        calls.push_back(isShown() ? "update while shown" : "update");
        TCalibForm::updateForm();
    }
    void MapSGContextPopup() override { calls.push_back("editor " + mapEditorText.toStdString()); }
    std::vector<std::string> calls;
};

// The drive window records the mode it is opened in instead of showing itself.
class cRecordingDriveForm : public TAutoDriveForm {
public:
    explicit cRecordingDriveForm(sDriveFormLinks links) : TAutoDriveForm(std::move(links), nullptr) {}
    void showOverCalibScreen() override { modes.push_back(mode()); }
    std::vector<int> modes;
};

std::uint32_t brushOf(const cShapeWidget* shape)
{
    return designFromColor(shape->brushColor());
}

class CalibTest : public ::testing::Test {
protected:
    CalibTest()
    {
        QLocale::setDefault(QLocale::c());
        *device.controller.softwareVer.value() = 1220300;
    }

    ~CalibTest() override
    {
        form.reset();
        QLocale::setDefault(QLocale::c());
    }

    cTestCalibForm& makeForm()
    {
        form = std::make_unique<cTestCalibForm>();
        form->setVisActiveQuery([this] { return visActive; });
        form->FormCreate();
        return *form;
    }

    void post(int message, int code, std::intptr_t value)
    {
        ASSERT_EQ(postWindowMessage(form->messageHandle(), message, code, value), 0);
        QCoreApplication::sendPostedEvents();
    }

    void showActive()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form->windowHandle(), Qt::Key(key), modifiers);
    }

    // Controller type 0 has every OBD feature, type 3 neither the calibration over the link nor
    // the petrol ECU's values.
    void setObdFeatures(bool on) { capabilities.update(1220300, on ? 0x04 : 0x34, 0, 3); }

    cDevKL790s device;
    cPetEcu petEcu;
    cFulmora capabilities;
    cRecordingDriveForm driveForm{{device, petEcu, [] { return true; }, [] { return true; }, {}, {}, {}}};
    TConfigForm configForm;
    cScopedGlobal<cDevKL790s*> deviceGlobal{gDevice, &device};
    cScopedGlobal<cPetEcu*> petEcuGlobal{gPetEcu, &petEcu};
    cScopedGlobal<cFulmora*> capabilitiesGlobal{gCapabilities, &capabilities};
    cScopedGlobal<TAutoDriveForm*> driveGlobal{AutoDriveForm, &driveForm};
    cScopedGlobal<TConfigForm*> configGlobal{ConfigForm, &configForm};
    bool visActive = true;
    std::unique_ptr<cTestCalibForm> form;
};

TEST_F(CalibTest, CreationLaysOutTheGridAndPutsThePreviewAtRest)
{
    cTestCalibForm& calib = makeForm();
    EXPECT_FALSE(calib.isShown());
    EXPECT_TRUE(calib.isChangeOverPageShown());
    EXPECT_TRUE(calib.calls.empty());
    EXPECT_EQ(calib.CalibPC->currentIndex(), 0);

    ASSERT_EQ(calib.MapSG->columnCount(), 7);
    ASSERT_EQ(calib.MapSG->rowCount(), 16);
    EXPECT_EQ(calib.MapSG->item(0, 0)->text(), "RPM/inj");
    EXPECT_EQ(calib.MapSG->item(0, 1)->text(), " 1000");
    EXPECT_EQ(calib.MapSG->item(0, 6)->text(), " 6000");
    EXPECT_EQ(calib.MapSG->item(1, 0)->text(), " 1 ms");
    EXPECT_EQ(calib.MapSG->item(15, 0)->text(), " 15 ms");
    EXPECT_EQ(calib.panLineMap->geometry(), calib.MapSG->geometry());

    for (int point = 0; point < cLineMapModel::kPoints; ++point) {
        EXPECT_EQ(calib.lineMap().values()[point], 1.0);
        EXPECT_EQ(calib.lineMap().colours()[point], cLineMapModel::kBlue);
    }
    EXPECT_EQ(calib.lineMap().currentPoint(), -1);

    EXPECT_EQ(calib.PreviewRpmLL->text(), "000");
    EXPECT_EQ(calib.PreviewPetInjLL->text(), "0.00");
    EXPECT_EQ(calib.PreviewLambdaLL->text(), "?");
    EXPECT_EQ(brushOf(calib.PreviewSH), kSilver);
    EXPECT_EQ(brushOf(calib.ObdSH), kGray);
    for (QWidget* shown : {static_cast<QWidget*>(calib.KbED), static_cast<QWidget*>(calib.TauED),
                           static_cast<QWidget*>(calib.GroupBox3), static_cast<QWidget*>(calib.ClearKPsiBtn)})
        EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();
    EXPECT_TRUE(calib.panUnused->isHidden());
    EXPECT_TRUE(calib.panLineMap->isHidden());
}

TEST_F(CalibTest, TheHiddenPanelHoldsTheHelpLabelAndAStandingClock)
{
    makeForm();
    form->show();
    fulmora::testing::expectLaidOut(form.get(), {{"HelpDescLL", "panUnused", true, false, "F1 - Help"},
                                                 {"VrClock1", "panUnused", true, false},
                                                 {"IdleCalibBtn", "panUnused", false, false, "F9 Idling"}});
    EXPECT_FALSE(form->findChild<cDigitalClock*>("VrClock1")->isRunning());
}

TEST_F(CalibTest, DeviceNotificationsColourTheStripAndShowTheMemo)
{
    cTestCalibForm& calib = makeForm();
    *device.calib.injOffset.value() = 1234;
    const std::intptr_t memo = reinterpret_cast<std::intptr_t>(static_cast<cElement*>(&device.calib.injOffset));
    const std::intptr_t other = reinterpret_cast<std::intptr_t>(static_cast<cElement*>(&device.calib.autoCalib.k));
    const struct {
        const char* name;
        int code;
        std::intptr_t value;
        std::uint32_t strip;  // PreviewSH afterwards
        const char* rpm;  // PreviewRpmLL afterwards
        const char* memoText;  // PetrolInjMemoLL afterwards
    } cases[] = {
        {"identified", ddIdentified, 0, kBlue, "1234", "x"},
        {"password wanted", ddIdentified, kErrPassword, kBlue, "1234", "x"},
        {"port failure", ddIdentified, kErrSystem, kBlue, "1234", "x"},
        {"finished", dmFinished, 0, kSilver, "000", "x"},
        {"connecting", ddConnecting, 0, kSilver, "000", "x"},
        {"memo read", ddRead, memo, kWhite, "1234", "1.23"},
        {"end of a read pass", ddRead, 0, kWhite, "1234", "x"},
        {"another element", ddRead, other, kWhite, "1234", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calib.PreviewSH->setBrushColor(colorFromDesign(kWhite));
        calib.ObdSH->setBrushColor(colorFromDesign(kWhite));
        calib.PreviewRpmLL->setText("1234");
        calib.PetrolInjMemoLL->setText("x");
        device.changedEvent()->reset();
        post(WM_DEVICE_DAEMON, c.code, c.value);
        EXPECT_EQ(brushOf(calib.PreviewSH), c.strip);
        EXPECT_EQ(calib.PreviewRpmLL->text(), c.rpm);
        EXPECT_EQ(calib.PetrolInjMemoLL->text(), c.memoText);
        EXPECT_EQ(brushOf(calib.ObdSH), kWhite);
        EXPECT_FALSE(device.changedEvent()->isSignalled());
    }
}

TEST_F(CalibTest, ObdNotificationsGreyTheBoxOrLightItWithTheFeature)
{
    cTestCalibForm& calib = makeForm();
    const struct {
        int code;
        bool feature;
        std::uint32_t box;
        const char* trim;
    } cases[] = {
        {dmStarted, true, kGray, "?"},      {dmFinished, true, kGray, "?"},
        {odConnecting, true, kGray, "?"},   {odDisconnected, true, kGray, "?"},
        {odProtocol, true, kGray, "?"},     {odConnected, true, kObdLinkUp, "5%"},
        {odConnected, false, kWhite, "5%"}, {odShortTermTrim, true, kWhite, "5%"},
        {odBadValue, true, kWhite, "5%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << (c.feature ? " with" : " without") << " the feature");
        setObdFeatures(c.feature);
        calib.ObdSH->setBrushColor(colorFromDesign(kWhite));
        calib.ShTermTrimLL->setText("5%");
        calib.LnTermTrimLL->setText("5%");
        post(WM_OBD_DAEMON, c.code, 0);
        EXPECT_EQ(brushOf(calib.ObdSH), c.box);
        EXPECT_EQ(calib.ShTermTrimLL->text(), c.trim);
        EXPECT_EQ(calib.LnTermTrimLL->text(), c.trim);
    }
}

TEST_F(CalibTest, TickRunsThePreviewOnlyWhileLiveDataFlowsAndTheScreenIsShown)
{
    cTestCalibForm& calib = makeForm();
    *device.display.rpm.value() = 900;
    visActive = false;
    calib.show();
    post(WM_VIS_DAEMON, vdTick, 0);
    EXPECT_EQ(calib.PreviewRpmLL->text(), "000");
    visActive = true;
    post(WM_VIS_DAEMON, vdTick + 1, 0);
    EXPECT_EQ(calib.PreviewRpmLL->text(), "000");
    calib.close();
    post(WM_VIS_DAEMON, vdTick, 0);
    EXPECT_EQ(calib.PreviewRpmLL->text(), "000");
    calib.show();
    for (const char* mean : {"300", "600", "900"}) {
        post(WM_VIS_DAEMON, vdTick, 0);
        EXPECT_EQ(calib.PreviewRpmLL->text(), mean);
    }
}

TEST_F(CalibTest, PreviewScalesTheGasTimeByTheRunningCalibration)
{
    cTestCalibForm& calib = makeForm();
    calib.show();
    *device.display.gasInjTime.value() = 4000;
    const auto none = [] { return std::optional<double>(); };
    const auto half = [] { return std::optional<double>(0.5); };
    const auto more = [] { return std::optional<double>(1.1); };
    calib.setCalibFactorQuery({half, more});
    calib.updatePreview();
    EXPECT_EQ(calib.PreviewGasInjLL->text(), "2.00");
    calib.setCalibFactorQuery({none, more});
    calib.updatePreview();
    EXPECT_EQ(calib.PreviewGasInjLL->text(), "4.40");
    calib.setCalibFactorQuery({none, none});
    calib.updatePreview();
    EXPECT_EQ(calib.PreviewGasInjLL->text(), "4.00");
}

TEST_F(CalibTest, PreviewMarksTheOperatingPointAndLeavesLampsAloneForAnUnknownFuel)
{
    cTestCalibForm& calib = makeForm();
    calib.show();
    *device.display.rpm.value() = 3500;
    *device.display.petInjTime.value() = 7900;
    *device.display.currFuel.value() = 2;
    calib.updatePreview();
    EXPECT_EQ(calib.MapPointSH->property("cell").toPoint(), QPoint(3, 7));
    EXPECT_EQ(calib.lineMap().currentPoint(), 7);
    EXPECT_EQ(calib.lineMap().colours()[7], cLineMapModel::kRed);
    EXPECT_EQ(designFromColor(calib.PreviewGasInjSH->penColor()), kRed);
    EXPECT_EQ(calib.PreviewGasInjSH->penWidth(), 8);

    *device.display.currFuel.value() = 9;
    calib.ConsGasLedSH->setBrushColor(colorFromDesign(kWhite));
    calib.updatePreview();
    EXPECT_EQ(brushOf(calib.ConsGasLedSH), kWhite);
    EXPECT_EQ(calib.PreviewGasInjSH->penWidth(), 8);
}

TEST_F(CalibTest, ConsoleLampsFollowTheGasLevelAndBlinkWhileWaitingToChangeOver)
{
    cTestCalibForm& calib = makeForm();
    calib.show();
    *device.display.gasLevel.value() = 3;
    *device.display.currFuel.value() = 1;
    std::vector<int> changes;
    std::uint32_t gasLed = brushOf(calib.ConsGasLedSH);
    for (int tick = 1; tick <= 12; ++tick) {
        calib.updatePreview();
        if (brushOf(calib.ConsGasLedSH) != gasLed) changes.push_back(tick);
        gasLed = brushOf(calib.ConsGasLedSH);
        EXPECT_EQ(designFromColor(calib.PreviewPetInjSH->penColor()), kRed);
        EXPECT_EQ(calib.PreviewPetInjSH->penWidth(), 8);
    }
    EXPECT_EQ(changes, (std::vector<int>{5, 10}));
    const std::uint32_t lit[] = {0x004000, 0x00FF00, 0x00FF00, 0x000040, 0x000040, 0x000040};
    for (int lamp = 0; lamp < 6; ++lamp) EXPECT_EQ(brushOf(calib.ConsGasLevSH[lamp]), lit[lamp]) << lamp;
}

TEST_F(CalibTest, RefreshFillsTheControlsWithoutHandlersOrTreeChanges)
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    cTestCalibForm& calib = makeForm();
    *device.calib.autoCalib.k.value() = 1234;
    *device.calib.changeOver.rpmCutOff.value() = 5200;
    *device.calib.changeOver.petToGasDelay.value() = 500;
    *device.calib.changeOver.typeOfChangeOver.value() = 6;
    *device.calib.advanced.mode.value() = 9;
    *device.calib.userMap.items() = 77;
    calib.ModeCB->setCurrentIndex(2);
    calib.lineMap().setSelected(3, true);
    int handlerRuns = 0;
    for (QComboBox* box : calib.findChildren<QComboBox*>())
        QObject::connect(box, &QComboBox::activated, [&] { ++handlerRuns; });
    device.changedEvent()->reset();

    calib.updateForm();
    calib.updateForm();
    EXPECT_EQ(calib.KED->text(), "1,23");
    EXPECT_EQ(calib.OffMaxRpmCB->currentText(), "5200");
    EXPECT_EQ(calib.OffMaxRpmCB->count(), 9);
    EXPECT_EQ(calib.OnDelayCB->currentText(), "0,5");
    EXPECT_EQ(calib.OnEventCB->currentIndex(), 1);
    EXPECT_EQ(calib.OffDelayCB->currentIndex(), 1);
    EXPECT_EQ(calib.ModeCB->currentIndex(), -1);
    EXPECT_EQ(calib.OffOverlappingTimeCB->count(), 256);
    EXPECT_EQ(calib.MapSG->item(1, 1)->text(), "77");
    EXPECT_EQ(calib.DriveCalibBtn->text(), "F10  Autocalibration");
    EXPECT_FALSE(calib.PhaseNumberLL->isHidden());

    EXPECT_EQ(handlerRuns, 0);
    EXPECT_FALSE(device.changedEvent()->isSignalled());
    EXPECT_EQ(device.calib.autoCalib.k.writeRequest(), 0);
    EXPECT_FALSE(calib.isShown());
    EXPECT_TRUE(calib.lineMap().isSelected(3));
    EXPECT_TRUE(calib.isChangeOverPageShown());
}

TEST_F(CalibTest, ShowRefreshesBeforeTheScreenCountsAsShownAndCloseClearsTheSelection)
{
    cTestCalibForm& calib = makeForm();
    calib.show();
    EXPECT_EQ(calib.calls, (std::vector<std::string>{"update"}));
    EXPECT_TRUE(calib.isShown());
    EXPECT_NE(calib.chartMult, nullptr);
    calib.lineMap().setSelected(4, true);
    calib.close();
    EXPECT_FALSE(calib.isShown());
    EXPECT_FALSE(calib.lineMap().isSelected(4));
}

TEST_F(CalibTest, SlideIgnoresARequestWhileItRunsAndTheCaptionsFollowThePage)
{
    cTestCalibForm& calib = makeForm();
    QTimer::singleShot(0, &calib, [&] { calib.CalibBtnClick(); });
    calib.CalibBtnClick();
    QCoreApplication::processEvents();
    EXPECT_FALSE(calib.isChangeOverPageShown());
    EXPECT_EQ(calib.panChangeOver->x(), slidePositions(calib.screen()->geometry().width(), true).back());
    EXPECT_EQ(calib.btnScroll->text(), "<<");
    EXPECT_EQ(calib.btnChange->text(), "F8 Change over");

    calib.show();
    calib.close();
    calib.CalibBtnClick();
    EXPECT_TRUE(calib.isChangeOverPageShown());
    EXPECT_EQ(calib.panChangeOver->x(), calib.screen()->geometry().width() / 170);
    EXPECT_EQ(calib.btnScroll->text(), ">>");
    EXPECT_EQ(calib.btnChange->text(), "F8 Map of corrections");
}

TEST_F(CalibTest, FuelSwitchKeyAsksTheControllerOrStepsTheOldFuelState)
{
    makeForm();
    showActive();
    const struct {
        std::uint32_t version;
        Qt::KeyboardModifiers modifiers;
        unsigned char control, fuel;
        unsigned char controlAfter, fuelAfter;
        bool isRequested;
        bool isSignalled;
    } cases[] = {
        {10600, Qt::NoModifier, 0x86, 3, 0x81, 3, true, true},
        {10600, Qt::ShiftModifier, 0x02, 3, 0x01, 3, true, true},
        {10600, Qt::ControlModifier, 0x86, 3, 0x86, 3, false, false},
        {10500, Qt::NoModifier, 0x00, 3, 0x00, 1, false, true},
        {10500, Qt::NoModifier, 0x00, 0, 0x00, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " control " << int(c.control));
        *device.controller.softwareVer.value() = c.version;
        *device.controller.control.value() = c.control;
        *device.display.currFuel.value() = c.fuel;
        device.controller.control.setWriteRequest(0);
        device.changedEvent()->reset();
        press(Qt::Key_F12, c.modifiers);
        EXPECT_EQ(*device.controller.control.value(), c.controlAfter);
        EXPECT_EQ(*device.display.currFuel.value(), c.fuelAfter);
        EXPECT_EQ(device.controller.control.writeRequest() == 1, c.isRequested);
        EXPECT_EQ(device.changedEvent()->isSignalled(), c.isSignalled);
    }
}

TEST_F(CalibTest, DriveCalibrationOpensInTheModeTheLinkAllows)
{
    makeForm();
    showActive();
    const struct {
        bool connected;
        int adapter;
        bool feature;
        std::vector<int> modes;
    } cases[] = {
        {false, 1, true, {4}},
        {true, 2, true, {4}},
        {true, 1, true, {1}},
        {true, 1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.connected << " adapter " << c.adapter << " feature " << c.feature);
        petEcu.setConnected(c.connected);
        configForm.ObdTypeCB->setCurrentIndex(c.adapter);
        setObdFeatures(c.feature);
        driveForm.modes.clear();
        press(Qt::Key_F10);
        EXPECT_EQ(driveForm.modes, c.modes);
    }
    driveForm.modes.clear();
    press(Qt::Key_F9);
    EXPECT_TRUE(driveForm.modes.empty());
}

TEST_F(CalibTest, LineMapKeysActOnlyWhileTheMapPageShowsTheFocusedLineMap)
{
    for (int point = 0; point < cLineMapModel::kPoints; ++point) device.calib.userMap.items()[point * 6 + 1] = 100;
    cTestCalibForm& calib = makeForm();
    showActive();
    press(Qt::Key_Right);
    EXPECT_EQ(calib.lineMap().lowestSelected(), -1);

    press(Qt::Key_F8);
    ASSERT_LT(calib.panChangeOver->x(), 0);
    press(Qt::Key_Right);
    EXPECT_EQ(calib.lineMap().lowestSelected(), -1);  // the grid is shown

    press(Qt::Key_F7);
    ASSERT_FALSE(calib.panLineMap->isHidden());
    ASSERT_EQ(calib.focusWidget(), calib.chartMult);
    press(Qt::Key_Return);
    EXPECT_TRUE(calib.isMapEditorForLineMap);
    EXPECT_TRUE(calib.calls.size() == 1);  // the show's refresh only: no editor without a selection

    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Period);
    EXPECT_FALSE(calib.lineMap().isSelected(0));
    EXPECT_TRUE(calib.lineMap().isSelected(1));
    EXPECT_TRUE(calib.lineMap().isSelected(2));
    for (int repeat = 0; repeat < 10; ++repeat) press(Qt::Key_Up);
    EXPECT_NEAR(calib.lineMap().values()[1], 2.0, 1e-9);
    EXPECT_EQ(calib.lineMap().values()[0], 1.0);
    // Each release stored the step; the refresh then showed the stored map.
    EXPECT_FALSE(calib.lineMap().isStorePending);
    EXPECT_EQ(device.calib.userMap.items()[1 * 6 + 1], 200);
    press(Qt::Key_Return);
    EXPECT_EQ(calib.calls.back(), "editor 2.00");
    EXPECT_EQ(calib.chserMult->at(1).y(), calib.lineMap().values()[1]);
}

TEST_F(CalibTest, EscapeAndTheScreenKeysCloseTheWindow)
{
    cTestCalibForm& calib = makeForm();
    for (int key : {Qt::Key_Escape, Qt::Key_F2, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6}) {
        SCOPED_TRACE(key);
        showActive();
        press(key);
        EXPECT_FALSE(calib.isVisible());
        EXPECT_FALSE(calib.isShown());
    }
}

TEST_F(CalibTest, PrecalibrationWindowRefreshesTheScreenWhenItClosesByEscape)
{
    cTestCalibForm& calib = makeForm();
    const cScopedGlobal<TCalibForm*> calibGlobal{CalibForm, &calib};
    TPrecalibForm precalib;
    precalib.FormCreate();
    precalib.show();
    precalib.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&precalib));
    precalib.VpowED->setFocus();
    QTest::keyClicks(precalib.VpowED, "12a5");
    EXPECT_EQ(precalib.VpowED->text(), "125");
    EXPECT_EQ(precalib.VpowED->cursorPosition(), 3);
    QTest::keyClick(precalib.VpowED, Qt::Key_Return);
    EXPECT_EQ(precalib.VpowED->selectedText(), "125");
    for (int key : {Qt::Key_F10, Qt::Key_F6}) QTest::keyClick(precalib.windowHandle(), Qt::Key(key));
    EXPECT_TRUE(precalib.isVisible());
    EXPECT_TRUE(calib.calls.empty());
    QTest::keyClick(precalib.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(precalib.isVisible());
    EXPECT_EQ(calib.calls, (std::vector<std::string>{"update"}));
    EXPECT_TRUE(calib.isShown());
}

}  // namespace
