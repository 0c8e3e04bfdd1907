// The diagnostics window: its state after creation, where its controls lie and which it never
// shows, the elements page's show and hide, the keys, the slide between its halves, the device
// daemon's notifications, the element tests with their marks and blink, the injector masks
// while shown, the capture timer, reset and terminal mode, and the time-compensation selectors.
// The rules behind them are pinned without widgets in Gui_diag_logic_test; the layout's fit to the
// controller there too.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QGroupBox>
#include <QTest>

#include "app/App_globals.h"
#include "app/App_vis_daemon.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/config/Gui_config.h"
#include "gui/diagnostics/Gui_diag_geometry.h"
#include "gui/diagnostics/Gui_diagnostics.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_reading_stage.h"
#include "gui/kit/Gui_test_support.h"
#include "gui/kit/Gui_timer.h"
#include "link/Cm_connection_manager.h"
#include "link/Cm_io_layer.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Ipc_simple_signal.h"
#include "support/Scoped_global.h"
#include "support/Scripted_port.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using fulmora::testing::cScopedGlobal;
using fulmora::testing::cTempFolder;

namespace {

constexpr std::uint32_t kSilver = 0xC0C0C0;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr unsigned kFirmware = 1220300;

// Records what the window's other parts would do.
class cSpyDiagForm : public TDiagForm {
public:
    void showInjectorStack() override { calls.push_back("stack"); }
    void showStatistics() override { calls.push_back("statistics"); }
    void showEcuErrors() override { calls.push_back("ecu errors"); }
    void requestEcuErrors() override { calls.push_back("request ecu errors"); }
    void RefreshDtcBtnClick() override { calls.push_back("refresh dtcs"); }
    std::vector<std::string> calls;
    int previewRefreshes = 0;

protected:
    void refreshPreview() override { ++previewRefreshes; }
};

std::intptr_t valueOf(const cElement& element)
{
    return reinterpret_cast<std::intptr_t>(&element);
}

std::uint32_t captionColour(const QPushButton* button)
{
    return designFromColor(button->palette().color(QPalette::ButtonText));
}

class DiagTest : public ::testing::Test {
protected:
    DiagTest()
    {
        previousFolder = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(folder.path().string()));
        device.setVersion(kFirmware);
        *device.controller.softwareVer.value() = kFirmware;
        *device.controller.hardwareVer.value() = 5;
        *device.config.engine.cylCount.value() = 4;
        *device.diagn.tests.value() = kNoTest;
        form = std::make_unique<cSpyDiagForm>();
        form->setVisActiveQuery([this] { return visActive; });
        form->FormCreate();
    }

    ~DiagTest() override
    {
        form.reset();
        QDir::setCurrent(previousFolder);
    }

    void showForm()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->calls.clear();
    }

    void release(QWidget* control)
    {
        const QPointF middle(control->width() / 2.0, control->height() / 2.0);
        QMouseEvent event(QEvent::MouseButtonRelease, middle, control->mapToGlobal(middle), Qt::LeftButton,
                          Qt::NoButton, {});
        QCoreApplication::sendEvent(control, &event);
    }

    void clearRequests()
    {
        for (cElement* element : std::initializer_list<cElement*>{
                 &device.config.injector.enableMaskOnGas, &device.config.injector.enableMaskOnPet,
                 &device.controller.control, &device.controller.command, &device.diagn.tests})
            element->setWriteRequest(0);
    }

    int screenWidth() { return form->screen()->geometry().width(); }

    cTempFolder folder;
    QString previousFolder;
    cDevKL790s device;
    cPetEcu petEcu;
    cFulmora capabilities;
    cScopedGlobal<cDevKL790s*> deviceGlobal{gDevice, &device};
    cScopedGlobal<cPetEcu*> petEcuGlobal{gPetEcu, &petEcu};
    cScopedGlobal<cFulmora*> capabilitiesGlobal{gCapabilities, &capabilities};
    cScopedGlobal<bool> halfGlobal{gElementsHalfShown, false};
    cScopedGlobal<std::int8_t> recorderState{gRecorderState, rsStopped};
    cScopedGlobal<std::uint32_t> recorderStep{gRecorderDownloadStep, 0};
    cScopedGlobal<bool> recorderRequest{gRecorderStartRequest, false};
    bool visActive = false;
    std::unique_ptr<cSpyDiagForm> form;
};

TEST_F(DiagTest, CreationLeavesTheTestsHalfInViewWithNothingSelected)
{
    EXPECT_EQ(form->testId(), kNoTest);
    EXPECT_EQ(form->injectorControl().runRpmThreshold, 200u);
    EXPECT_EQ(form->injectorControl().gasTestMask, 0u);
    EXPECT_EQ(form->injectorControl().petTestMask, 0u);
    EXPECT_FALSE(form->isShown());
    EXPECT_FALSE(form->isTerminalMode());
    EXPECT_EQ(form->InjLevelSH[3][2]->objectName(), "Inj3L2SH");
    EXPECT_EQ(form->InjIM[0]->objectName(), "Inj1IM");
    EXPECT_TRUE(gElementsHalfShown);
    EXPECT_EQ(form->btnScroll->text(), ">>");
    EXPECT_EQ(form->ErrorCodesBtn->text(), " F8 Error codes");
    EXPECT_EQ(form->DiagPC->currentWidget(), form->DiagTS);
    // The strip at rest before any connection attempt, not its layout placeholders.
    EXPECT_EQ(form->PreviewRpmLL->text(), "000");
    EXPECT_EQ(form->PreviewPressLL->text(), "0.00");
    EXPECT_EQ(form->PreviewLambdaLL->text(), "?");
    EXPECT_EQ(form->GasInjLL[4]->text(), "0.00");
    EXPECT_EQ(designFromColor(form->PreviewSH->brushColor()), kSilver);
    EXPECT_TRUE(form->HelpDescLL->isHidden()) << "no help file in the working folder";
    EXPECT_TRUE(form->panUnused->isHidden());
    EXPECT_TRUE(form->TestTM->enabled());
    EXPECT_TRUE(form->RegTM->enabled());
    for (const cTimer* timer : {form->AnimTM, form->InjCtrlTM, form->CaptInjTM, form->GetInjTM}) EXPECT_FALSE(timer->enabled());

    // The stack marks: square, hidden, centred under their injector, sized from the band.
    const int size = static_cast<int>((form->InjBgndSH->height() / 5) * 0.6);
    for (int injector = 0; injector < 8; ++injector) {
        const QLabel* picture = form->InjIM[std::size_t(injector)];
        for (const cShapeWidget* mark : form->InjLevelSH[std::size_t(injector)]) {
            EXPECT_TRUE(mark->isHidden());
            EXPECT_EQ(mark->size(), QSize(size, size));
            EXPECT_EQ(mark->x(), picture->x() + picture->width() / 2 - size / 2);
        }
    }
    EXPECT_EQ(form->injBgndTop, float(form->InjBgndSH->y()));
    EXPECT_EQ(form->injBgndHeight, float(form->InjBgndSH->height()));

    // A picture missing from the resources would leave an empty label without any error.
    std::vector<const QLabel*> pictures{form->ValveIM, form->BValveIM, form->ConsoleIM, form->BConsoleIM,
                                        form->Vcc12IM, form->BVcc12IM, form->Vcc5IM,    form->BVcc5IM,
                                        form->Rail1IM, form->Rail2IM,  form->InjIM[7],  form->BInjIM[7]};
    for (const char* name : {"Image2", "Image3", "Image_Comp_1"}) pictures.push_back(form->findChild<QLabel*>(name));
    for (const QLabel* picture : pictures) {
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->pixmap().isNull()) << picture->objectName().toStdString();
    }

    // The first test tick tells the controller that no test runs, unless it already holds that.
    *device.diagn.tests.value() = 7;
    form->TestTM->trigger();
    EXPECT_EQ(*device.diagn.tests.value(), kNoTest);
    EXPECT_EQ(device.diagn.tests.writeRequest(), kWindowRequest);
}

TEST_F(DiagTest, TheHelpHintShowsWhenTheHelpFileIsThere)
{
    std::ofstream(folder.path() / kHelpFileName) << "help";
    cSpyDiagForm withHelp;
    withHelp.FormCreate();
    EXPECT_FALSE(withHelp.HelpDescLL->isHidden());
}

TEST_F(DiagTest, KeysLeaveSlideOrPressTheConsole)
{
    const struct {
        QKeySequence key;
        bool shownAfter;
        bool errorHalfAfter;
        bool fuelSwitch;
    } cases[] = {
        {QKeySequence(Qt::Key_Escape), false, false, false},
        {QKeySequence(Qt::Key_F2), false, false, false},
        {QKeySequence(Qt::SHIFT | Qt::Key_F2), false, false, false},
        {QKeySequence(Qt::Key_F3), false, false, false},
        {QKeySequence(Qt::Key_F4), false, false, false},
        {QKeySequence(Qt::Key_F5), false, false, false},
        {QKeySequence(Qt::Key_F6), false, false, false},   // no main window here to show it again
        {QKeySequence(Qt::Key_F7), true, false, false},
        {QKeySequence(Qt::Key_F8), true, true, false},
        {QKeySequence(Qt::Key_F12), true, false, true},
        {QKeySequence(Qt::CTRL | Qt::Key_F12), true, false, true},
        {QKeySequence(Qt::Key_F1), true, false, false},
        {QKeySequence(Qt::Key_F9), true, false, false},
        {QKeySequence(Qt::Key_A), true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toString().toStdString());
        *device.controller.control.value() = 0x80;
        clearRequests();
        if (!gElementsHalfShown) form->ErrorCodesBtnClick();
        showForm();
        form->CaptInjTM->setEnabled(false);   // the capture would write controller.control too
        form->RegTM->setEnabled(false);       // and the recorder's tick would switch it on again
        form->StopTestBtn->setFocus();
        QTest::keySequence(form->windowHandle(), c.key);
        EXPECT_EQ(form->isShown(), c.shownAfter);
        EXPECT_EQ(form->isVisible(), c.shownAfter);
        EXPECT_EQ(!gElementsHalfShown, c.errorHalfAfter);
        EXPECT_EQ(*device.controller.control.value(), c.fuelSwitch ? 0x81 : 0x80);
        if (!c.shownAfter) {
            EXPECT_FALSE(form->CaptInjTM->enabled()) << "leaving stops the capture";
            EXPECT_FALSE(form->InjCtrlTM->enabled());
        }
    }
}

TEST_F(DiagTest, SlidesEndEveryTestAndArriveWithTheirCaptionsAndRequests)
{
    showForm();
    form->selectTest(kTestValve);
    form->RefreshDtcBtn->setEnabled(false);
    QTest::keyClick(form->windowHandle(), Qt::Key_F8);
    EXPECT_EQ(form->testId(), kNoTest);
    EXPECT_FALSE(gElementsHalfShown);
    EXPECT_EQ(form->Panel1->x(), slideErrorsLeft(screenWidth()));
    EXPECT_EQ(form->btnScroll->text(), "<<");
    EXPECT_EQ(form->ErrorCodesBtn->text(), " F7 Elements test");
    EXPECT_EQ(form->calls, std::vector<std::string>{"request ecu errors"});

    form->calls.clear();
    QTest::keyClick(form->windowHandle(), Qt::Key_F8);   // already there
    form->btnScroll->click();
    EXPECT_TRUE(gElementsHalfShown);
    EXPECT_EQ(form->Panel1->x(), slideTestsLeft(screenWidth()));
    EXPECT_EQ(form->btnScroll->text(), ">>");
    EXPECT_EQ(form->ErrorCodesBtn->text(), " F8 Error codes");
    EXPECT_TRUE(form->calls.empty()) << "the tests half asks for nothing";

    form->RefreshDtcBtn->setEnabled(true);
    form->ErrorCodesBtn->click();
    EXPECT_EQ(form->calls, (std::vector<std::string>{"request ecu errors", "refresh dtcs"}));

    // Closed on the error half, opened again there; opening asks for nothing.
    form->close();
    form->calls.clear();
    form->RefreshDtcBtn->setEnabled(false);
    showForm();
    EXPECT_FALSE(gElementsHalfShown);
    EXPECT_EQ(form->Panel1->x(), slideErrorsLeft(screenWidth()));
    EXPECT_EQ(form->btnScroll->text(), "<<");
    EXPECT_TRUE(form->calls.empty());
    QTest::keyClick(form->windowHandle(), Qt::Key_F7);
    EXPECT_TRUE(gElementsHalfShown);
}

TEST_F(DiagTest, ASlideAskedForDuringASlideIsIgnored)
{
    showForm();
    // A click queued now is handled inside the slide's message processing.
    QMetaObject::invokeMethod(form->btnScroll, &QPushButton::click, Qt::QueuedConnection);
    form->ErrorCodesBtnClick();
    QCoreApplication::processEvents();
    EXPECT_FALSE(gElementsHalfShown);
    EXPECT_EQ(form->Panel1->x(), slideErrorsLeft(screenWidth()));
    EXPECT_EQ(form->calls, std::vector<std::string>{"request ecu errors"});
}

TEST_F(DiagTest, DeviceNotificationsDispatch)
{
    const struct {
        int code;
        std::intptr_t value;
        unsigned short cycle;
        std::vector<std::string> calls;
    } cases[] = {
        {ddRead, valueOf(device.diagn2.injStack), 0, {"statistics"}},
        {ddRead, valueOf(device.diagn2.injStack), 40, {"stack", "statistics"}},
        {ddRead, valueOf(device.diagn2), 40, {"stack", "statistics"}},
        {ddRead, valueOf(device.diagn2.minBatteryVoltage), 40, {"statistics"}},
        {ddRead, valueOf(device.diagn2.maxEcuTemp), 40, {"statistics"}},
        {ddRead, valueOf(device.diagn.events), 40, {"ecu errors"}},
        {ddRead, 0, 40, {}},
        {ddRead, valueOf(device.diagn2.cycle), 40, {}},
        {ddWritten, valueOf(device.diagn2.injStack), 40, {}},
        {11, valueOf(device.diagn2.injStack), 40, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        *device.diagn2.cycle.value() = c.cycle;
        form->calls.clear();
        form->onDeviceMessage(c.code, c.value);
        EXPECT_EQ(form->calls, c.calls);
    }

    // A read of the live values asks for diagn2 without its recorder, only while shown.
    form->onDeviceMessage(ddRead, valueOf(device.display));
    EXPECT_EQ(device.diagn2.cycle.readRequest(), 0);
    showForm();
    device.diagn2.events.mode.setReadRequest(kWindowRequest);
    form->onDeviceMessage(ddRead, valueOf(device.display));
    EXPECT_EQ(device.diagn2.cycle.readRequest(), kWindowRequest);
    EXPECT_EQ(device.diagn2.injStack.readRequest(), kWindowRequest);
    EXPECT_EQ(device.diagn2.events.mode.readRequest(), 0);
}

TEST_F(DiagTest, LinkNotificationsResetOrMarkThePreview)
{
    const auto stir = [this] {
        form->PreviewRpmLL->setText("1234");
        form->PreviewLambdaLL->setText("0,95");
        form->GasInjLL[4]->setText("9,99");
        form->PreviewSH->setBrushColor(colorFromDesign(kWhite));
        gRecorderState = rsRunning;
        gRecorderStartRequest = true;
        gRecorderDownloadStep = 4;
        form->RegGetDataBtn->setEnabled(true);
        form->RegProgressCG->setValue(50);
    };
    const struct {
        int code;
        std::intptr_t value;
        bool reset;
        std::uint32_t band;
    } cases[] = {{dmFinished, 0, true, kSilver},      {ddConnecting, 0, true, kSilver}, {ddIdentified, -32, false, kBlue},
                 {ddIdentified, 0, false, kBlue},     {dmStarted, 0, false, kWhite},    {ddGaveUp, 0, false, kWhite},
                 {ddConfigRead, 0, false, kWhite},    {ddRandomPassword, 0, false, kWhite}, {12, 0, false, kWhite}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        stir();
        form->onDeviceMessage(c.code, c.value);
        EXPECT_EQ(designFromColor(form->PreviewSH->brushColor()), c.band);
        EXPECT_EQ(form->PreviewRpmLL->text(), c.reset ? "000" : "1234");
        EXPECT_EQ(form->PreviewLambdaLL->text(), c.reset ? "?" : "0,95");
        EXPECT_EQ(form->GasInjLL[4]->text(), c.reset ? "0.00" : "9,99");
        EXPECT_EQ(gRecorderState, c.reset ? rsStopped : rsRunning);
        EXPECT_EQ(gRecorderStartRequest, !c.reset);
        EXPECT_EQ(gRecorderDownloadStep, 4u);
        EXPECT_EQ(form->RegGetDataBtn->isEnabled(), !c.reset);
        EXPECT_EQ(form->RegProgressCG->value(), c.reset ? 0 : 50);
        if (c.reset) {
            EXPECT_EQ(designFromColor(form->PreviewPetInjSH->penColor()), kBlack);
            EXPECT_EQ(form->PreviewGasInjSH->penWidth(), 2);
            EXPECT_EQ(form->PreviewPressLL->text(), "0.00");
        }
    }
    gRecorderState = rsStopped;
    gRecorderStartRequest = false;
    gRecorderDownloadStep = 0;

    form->onVisMessage(vdTick);
    visActive = true;
    form->onVisMessage(dmStarted);
    form->onVisMessage(dmFinished);
    EXPECT_EQ(form->previewRefreshes, 0);
    form->onVisMessage(vdTick);
    EXPECT_EQ(form->previewRefreshes, 1);
}

TEST_F(DiagTest, OutputTestsBlinkTheirTwinAndGasTestsMarkTheirButton)
{
    release(form->ValveIM);
    EXPECT_EQ(form->testId(), kTestValve);
    EXPECT_EQ(form->blinkControl, form->BValveIM);
    EXPECT_TRUE(form->BValveIM->isHidden());
    EXPECT_TRUE(form->AnimTM->enabled());
    form->AnimTM->trigger();
    EXPECT_FALSE(form->BValveIM->isHidden());

    release(form->BConsoleIM);   // the twin on top carries the same click
    EXPECT_EQ(form->testId(), kTestConsole);
    EXPECT_TRUE(form->BValveIM->isHidden());
    EXPECT_EQ(form->blinkControl, form->BConsoleIM);
    EXPECT_TRUE(form->AnimTM->enabled());

    release(form->ConsoleIM);   // chosen again: off
    EXPECT_EQ(form->testId(), kNoTest);
    EXPECT_EQ(form->blinkControl, nullptr);
    EXPECT_FALSE(form->AnimTM->enabled());

    form->LpgBtn[2]->click();
    EXPECT_EQ(form->testId(), kTestGasInjector + 3);
    for (int button = 0; button < 8; ++button)
        EXPECT_EQ(captionColour(form->LpgBtn[std::size_t(button)]), button == 2 ? kRed : kBlack);
    EXPECT_TRUE(form->AnimTM->enabled());
    form->AnimTM->trigger();
    EXPECT_FALSE(form->AnimTM->enabled()) << "no twin: the blink stops itself";

    // The lambda test has a handler but no picture: nothing blinks for it.
    form->LambdaIMClick();
    EXPECT_EQ(form->testId(), kTestLambda);
    EXPECT_EQ(form->blinkControl, nullptr);
    EXPECT_EQ(captionColour(form->LpgBtn[2]), kBlack);
    form->AnimTM->trigger();
    EXPECT_FALSE(form->AnimTM->enabled());

    form->StopTestBtn->click();
    EXPECT_EQ(form->testId(), kNoTest);
    EXPECT_EQ(captionColour(form->LpgBtn[2]), kBlack);
}

// The error halves' button panels are on the screen; the decorations of the tests half and of
// the never-shown panel are not.
TEST_F(DiagTest, ControlsAreWhereTheLayoutPutsThem)
{
    showForm();
    form->gbObd->show();  // as with an OBD worker
    fulmora::testing::expectLaidOut(form.get(), {
        {"Panel10", "GroupBox9", true, true},
        {"Label5", "Panel10", true, true, "ERRORS"},
        {"EraseErrorCodesBtn", "Panel10", true, true, "Delete"},
        {"GetErrorCodesBtn", "Panel10", true, true, "Get"},
        {"SaveEcuErrorsBtn", "Panel10", true, true, "Save"},
        {"Panel7", "gbObd", true, true},
        {"Label4", "Panel7", true, true, "ERRORS"},
        {"EraseDtcBtn", "Panel7", true, true, "Delete"},
        {"RefreshDtcBtn", "Panel7", true, true, "Get"},
        {"SaveObdErrorsBtn", "Panel7", true, true, "Save"},
        {"TerminalBtn", "Panel1", false, false, "Terminal"},
        {"NoActiveTestLL", "Panel1", false, false, "No active test set"},
        {"VrPowerButton1", "Panel1", false, false},
        {"VrPowerButton8", "Panel1", false, false},
        {"PetrolGasLL", "Panel1", false, false, "PETROL / GAS"},
        {"IgnIM", "panUnused", true, false},
        {"BIgnIM", "panUnused", false, false},
        {"VrClock1", "panUnused", true, false},
        {"DtcSB", "panUnused", true, false},
        {"Panel2", "panUnused", true, false},
        {"Label100", "Panel5", true, false, "Code:\nModule:"},
        {"DescCMLL", "Panel5", true, false},
    });
    // Each panel's heading lies above its three buttons, Delete, Get and Save from the top, and
    // with the error half in view the page button over its corner covers none of them.
    form->Panel1->move(slideErrorsLeft(screenWidth()), form->Panel1->y());
    for (const char* panel : {"Panel10", "Panel7"}) {
        SCOPED_TRACE(panel);
        const auto* buttons = form->findChild<QWidget*>(panel);
        const QRect onWindow(buttons->mapTo(form.get(), QPoint(0, 0)), buttons->size());
        EXPECT_FALSE(onWindow.intersects(form->panButton->geometry()));
        int bottom = buttons->findChild<QLabel*>()->geometry().bottom();
        for (const QPushButton* button : buttons->findChildren<QPushButton*>()) {
            EXPECT_GT(button->y(), bottom);
            bottom = button->geometry().bottom();
        }
    }
}

// The elements page lies on the never-shown panel, so turning pages there switches nothing; were
// the panel on the screen, the page's show and hide would switch the injector capture.
TEST_F(DiagTest, TheElementsPagesShowAndHideSwitchTheCaptureOnlyOnTheScreen)
{
    showForm();
    form->RegTM->setEnabled(false);  // its stopped ticks would switch the capture on too
    form->CaptInjTM->setEnabled(false);
    form->DiagPC->setCurrentWidget(form->ObdTS);
    form->DiagPC->setCurrentWidget(form->DiagTS);
    EXPECT_FALSE(form->CaptInjTM->enabled());

    form->panUnused->show();
    EXPECT_TRUE(form->CaptInjTM->enabled());
    form->DiagPC->setCurrentWidget(form->ObdTS);
    EXPECT_FALSE(form->CaptInjTM->enabled());
    form->DiagPC->setCurrentWidget(form->DiagTS);
    EXPECT_TRUE(form->CaptInjTM->enabled());
    form->panUnused->hide();
    EXPECT_FALSE(form->CaptInjTM->enabled());
}

TEST_F(DiagTest, ShownWindowSendsTheMasksAndTheCaptureCommand)
{
    *device.display.rpm.value() = 0;
    *device.display.currFuel.value() = 2;
    *device.controller.control.value() = 0x83;
    clearRequests();
    showForm();
    EXPECT_TRUE(form->InjCtrlTM->enabled());
    EXPECT_TRUE(form->CaptInjTM->enabled());
    EXPECT_EQ(*device.config.injector.enableMaskOnPet.value(), 0xFF);
    EXPECT_EQ(*device.config.injector.enableMaskOnGas.value(), 0x00);
    EXPECT_EQ(device.config.injector.enableMaskOnGas.writeRequest(), kWindowRequest);

    form->CaptInjTM->trigger();
    EXPECT_EQ(*device.controller.control.value(), 0x84);
    EXPECT_TRUE(form->GetInjTM->enabled());
    form->GetInjTM->trigger();
    EXPECT_FALSE(form->GetInjTM->enabled());

    // Engine stopped: a gas button tests; petrol buttons switch at any speed.
    form->PetBtn[1]->click();
    EXPECT_EQ(*device.config.injector.enableMaskOnPet.value(), 0xFD);
    form->LpgBtn[0]->click();
    EXPECT_EQ(form->testId(), kTestGasInjector + 1);

    // The engine starts on gas: the test ends, the masks go to gas and the captions show them.
    *device.display.rpm.value() = 900;
    form->InjCtrlTM->trigger();
    EXPECT_EQ(form->testId(), kNoTest);
    EXPECT_EQ(*device.config.injector.enableMaskOnGas.value(), 0xFF);
    EXPECT_EQ(captionColour(form->LpgBtn[5]), kRed);
    EXPECT_EQ(captionColour(form->PetBtn[5]), kBlack);
    form->LpgBtn[5]->click();
    EXPECT_EQ(*device.config.injector.enableMaskOnGas.value(), 0xDF);
    EXPECT_EQ(form->testId(), kNoTest);

    form->close();
    EXPECT_FALSE(form->InjCtrlTM->enabled());
    EXPECT_TRUE(form->CaptInjTM->enabled()) << "closing leaves the capture to the recorder";
    EXPECT_EQ(*device.config.injector.enableMaskOnGas.value(), 0xFF) << "the defaults of a running engine on gas";
}

TEST_F(DiagTest, TheConsoleButtonFollowsTheFirmware)
{
    const struct {
        unsigned softwareVer;
        unsigned char fuelBefore;
        unsigned char fuelAfter;
        unsigned char control;
        int request;
    } cases[] = {{10599, 1, 2, 0x80, 0}, {10599, 3, 1, 0x80, 0}, {10599, 4, 4, 0x80, 0}, {10600, 1, 1, 0x81, kWindowRequest}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.softwareVer);
        *device.controller.softwareVer.value() = c.softwareVer;
        *device.display.currFuel.value() = c.fuelBefore;
        *device.controller.control.value() = 0x80;
        clearRequests();
        form->ConsoleBtn->click();
        EXPECT_EQ(*device.display.currFuel.value(), c.fuelAfter);
        EXPECT_EQ(*device.controller.control.value(), c.control);
        EXPECT_EQ(device.controller.control.writeRequest(), c.request);
        EXPECT_EQ(device.display.currFuel.writeRequest(), 0);
    }
}

TEST_F(DiagTest, ResetAndTerminalMode)
{
    form->ResetEcuBtn->click();
    EXPECT_EQ(*device.controller.command.value(), 1);
    EXPECT_EQ(device.controller.command.writeRequest(), kWindowRequest);

    std::vector<QString> questions;
    bool answer = false;
    form->setAsk([&](const QString& question) {
        questions.push_back(question);
        EXPECT_FALSE(form->isTerminalMode());
        return answer;
    });
    clearRequests();
    form->TerminalBtnClick();
    EXPECT_FALSE(form->isTerminalMode());
    EXPECT_EQ(device.controller.command.writeRequest(), 0);
    answer = true;
    form->TerminalBtnClick();
    EXPECT_TRUE(form->isTerminalMode());
    EXPECT_EQ(*device.controller.command.value(), 3);
    EXPECT_EQ(device.controller.command.writeRequest(), kWindowRequest);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], "Do you really want to\nenter terminal mode?");
    EXPECT_TRUE(form->TerminalBtn->isHidden());
}

// While the configuration is read a command or a compensation is refused with one message: no
// value and no write request reaches the tree, terminal mode stays off, the selectors show the tree.
TEST_F(DiagTest, CommandsAreRefusedWhileTheConfigurationIsRead)
{
    fulmora::testing::cStageDevDaemon daemon;
    fulmora::testing::cToldMessages messageBox;
    std::vector<QString>& told = messageBox.told;
    form->setAsk([](const QString&) { return true; });
    signed char* stored = device.config.injector.timeCompensation.items();
    stored[0] = -4;
    form->updateForm();
    *device.controller.control.value() = 0x80;
    QComboBox* first = form->CoeffCB[0];
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"console button", [&] { form->ConsoleBtn->click(); }},
        {"reset", [&] { form->ResetEcuBtn->click(); }},
        {"terminal mode", [&] { form->TerminalBtnClick(); }},
        {"a compensation", [&] {
             first->setCurrentIndex(first->findText("-3"));
             Q_EMIT first->activated(first->currentIndex());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        clearRequests();
        c.act();
        EXPECT_EQ(told, std::vector<QString>{readingText()});
        EXPECT_EQ(*device.controller.control.value(), 0x80);
        EXPECT_EQ(*device.controller.command.value(), 0);
        EXPECT_EQ(device.controller.control.writeRequest(), 0);
        EXPECT_EQ(device.controller.command.writeRequest(), 0);
        EXPECT_EQ(stored[0], -4);
        EXPECT_EQ(first->currentText(), "-4");
        EXPECT_FALSE(form->isTerminalMode());
    }

    told.clear();
    daemon.stage = eControllerStage::kRead;
    form->ResetEcuBtn->click();
    EXPECT_EQ(*device.controller.command.value(), 1);
    EXPECT_TRUE(told.empty());
}

// Counts the configuration window's connection attempts; every port fails to open.
class cCountingFactory : public cLinkFactory {
public:
    int enumeratePorts(std::vector<std::string>& out) override
    {
        out.push_back("/dev/ttyS3");
        return kOk;
    }
    cIoLayer* makePort(const std::string&) override
    {
        ++attempts;
        return new fulmora::testing::cScriptedTransport<cIoLayer>(kErrSystem);
    }
    int attempts = 0;
};

TEST_F(DiagTest, TerminalModeKeepsTheProgramFromConnecting)
{
    const cScopedGlobal<TDiagForm*> diag(DiagForm, form.get());
    form->setAsk([](const QString&) { return true; });
    for (const bool isTerminal : {false, true}) {
        SCOPED_TRACE(isTerminal);
        if (isTerminal) form->TerminalBtnClick();
        cCountingFactory factory;
        TConfigForm config;
        config.setLinkFactory(&factory);
        config.FormCreate();
        EXPECT_EQ(factory.attempts > 0, !isTerminal);
        EXPECT_EQ(gDevDaemon, nullptr);
        EXPECT_EQ(gObdDaemon, nullptr);
    }
}

TEST_F(DiagTest, SelectorsShowTheTreeAndStoreTheUsersLinkedChoice)
{
    signed char* stored = device.config.injector.timeCompensation.items();
    const signed char values[8] = {-4, 11, 0, 2, 0, 0, 0, 0};
    std::copy(values, values + 8, stored);
    form->updateForm();
    EXPECT_EQ(form->CoeffCB[0]->currentText(), "-4");
    EXPECT_EQ(form->CoeffCB[1]->currentIndex(), -1);
    EXPECT_EQ(form->CoeffCB[1]->currentText(), "");
    EXPECT_EQ(form->CoeffCB[7]->currentText(), "0") << "set for hidden selectors too";
    EXPECT_EQ(device.config.injector.timeCompensation.writeRequest(), 0);

    for (int link : {2, 5, 7}) form->CoeffLinkCK[std::size_t(link - 1)]->setChecked(true);
    QComboBox* fifth = form->CoeffCB[4];
    fifth->setCurrentIndex(fifth->findText("-3"));
    Q_EMIT fifth->activated(fifth->currentIndex());
    EXPECT_EQ(std::vector<int>(stored, stored + 8), (std::vector<int>{-4, -3, 0, 2, -3, 0, -3, 0}))
        << "the box without a selection keeps its value in the tree";
    EXPECT_EQ(device.config.injector.timeCompensation.writeRequest(), 0);

    // A link clicked on copies the highest other linked box, then spreads from the first box.
    form->CoeffLinkCK[0]->setChecked(true);
    form->CoeffLink1CKMouseUp(form->CoeffLinkCK[0]);
    EXPECT_EQ(form->CoeffCB[0]->currentText(), "-3");
    EXPECT_EQ(stored[0], -3);
    form->CoeffLinkCK[0]->setChecked(false);
    for (int link : {2, 5, 7}) form->CoeffLinkCK[std::size_t(link - 1)]->setChecked(false);
    form->CoeffLinkCK[3]->setChecked(true);
    form->CoeffLink1CKMouseUp(form->CoeffLinkCK[3]);   // no other link: nothing
    EXPECT_EQ(stored[3], 2);
}

TEST_F(DiagTest, LayoutFollowsTheController)
{
    *device.config.engine.cylCount.value() = 7;
    showForm();
    EXPECT_TRUE(form->InjIM[0]->isHidden());
    EXPECT_TRUE(form->LpgBtn[4]->isHidden());
    EXPECT_FALSE(form->InjIM[7]->isHidden());
    EXPECT_FALSE(form->CycleSH[6]->isHidden());
    EXPECT_TRUE(form->CycleSH[7]->isHidden());
    EXPECT_FALSE(form->PetBtn[7]->isHidden());
    EXPECT_FALSE(form->StatsGB->isHidden());
    EXPECT_TRUE(form->gbObd->isHidden()) << "no OBD worker";
    EXPECT_FALSE(form->RefreshDtcBtn->isEnabled());
    EXPECT_EQ(form->EcuErrorsSG->horizontalHeaderItem(0)->text(), "Error code");
}

}  // namespace
