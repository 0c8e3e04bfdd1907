// The idle calibration window: the Start gate, Start's choice of procedure, the element reads it
// hands on and the deletion of a finished procedure, the keys, the fuel-switch request, the K it
// hands to the calibration screen on closing, and the procedures' view calls reaching its
// widgets. The procedures themselves are pinned in tests/calib.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "app/App_globals.h"
#include "app/App_vis_daemon.h"
#include "calib/Calib_idle_behemoth.h"
#include "calib/Calib_idle_obsolete.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib_auto_idle.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_lambda_chart.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_reading_stage.h"
#include "gui/kit/Gui_test_support.h"
#include "gui/kit/Gui_timer.h"
#include "link/Dd_dev_daemon.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Ipc_simple_signal.h"
#include "support/Scoped_global.h"
#include "tree/Ds_tree_lock.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

// What the window did to its procedure, kept beyond the procedure's life.
struct sCalls {
    int starts = 0;
    int stops = 0;
    int deleted = 0;
    std::vector<const cElement*> updates;
};

class cFakeIdleCalib : public cIdleCalib {
public:
    cFakeIdleCalib(cIdleCalibView& form, sCalls& calls) : cIdleCalib(form), calls(calls) {}
    ~cFakeIdleCalib() override { ++calls.deleted; }
    void start() override
    {
        ++calls.starts;
        finished = false;
    }
    void stop() override
    {
        ++calls.stops;
        finished = finishOnStop;
    }
    void onElementUpdated(const cElement* element) override
    {
        calls.updates.push_back(element);
        finished = finishOnUpdate;
    }
    bool fuelStateReached() override { return fuelReached; }
    float factor() const override { return 1.25f; }

    bool finishOnStop = true;
    bool finishOnUpdate = false;
    bool fuelReached = true;

private:
    sCalls& calls;
};

class AutoIdleWindow : public ::testing::Test {
protected:
    AutoIdleWindow()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        setTree(1220300, 60);
        calibScreenK = new QLineEdit(&calibScreen);
        calibScreenK->setObjectName(QStringLiteral("KED"));
        form = std::make_unique<TAutoIdleForm>(&calibScreen);
        form->FormCreate();
    }
    ~AutoIdleWindow() override
    {
        form.reset();
        QLocale::setDefault(QLocale::c());
    }

    void setTree(unsigned firmware, int reducerTemperature)
    {
        const cTreeLock lock(tree);
        *tree.controller.softwareVer.value() = firmware;
        *tree.display.reducerTemp.value() = static_cast<signed char>(reducerTemperature);
    }
    // Start makes fakes from here on; the last one made is `fake`.
    void useFakes()
    {
        form->setProcedureMaker([this](TAutoIdleForm& window, unsigned) {
            auto made = std::make_unique<cFakeIdleCalib>(window, calls);
            fake = made.get();
            return made;
        });
    }
    void readDisplay() { form->onDeviceMessage(ddRead, reinterpret_cast<std::intptr_t>(&tree.display)); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form->windowHandle(), key, modifiers);
    }
    template <class T = QWidget>
    T* child(const char* name) const
    {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    QString text(const char* name) const { return child<QLabel>(name)->text(); }
    QWidget* page(const char* pages) const { return child<QStackedWidget>(pages)->currentWidget(); }
    unsigned char control()
    {
        const cTreeLock lock(tree);
        return *tree.controller.control.value();
    }

    cDevKL790s tree;
    cPetEcu ecu;
    cScopedGlobal<cDevKL790s*> deviceGlobal{gDevice, &tree};
    cScopedGlobal<cPetEcu*> petEcuGlobal{gPetEcu, &ecu};
    QWidget calibScreen;
    QLineEdit* calibScreenK = nullptr;
    std::unique_ptr<TAutoIdleForm> form;
    sCalls calls;
    cFakeIdleCalib* fake = nullptr;
};

TEST_F(AutoIdleWindow, ShowsThePageOfTheFirmwareAndTheProbeRangeWithTheRowEmpty)
{
    EXPECT_EQ(form->calib, nullptr);
    EXPECT_FALSE(form->isStartAllowedNow());
    EXPECT_FALSE(form->findChild<cTimer*>("SwitchFuelTM")->enabled());
    for (int slot = 0; slot < 11; ++slot) {
        SCOPED_TRACE(slot);
        const QString bar = slot == 0 ? "PhasePetSH" : QString("PhaseGas%1SH").arg(slot);
        const QString label = slot == 0 ? "PetTimeLL" : QString("GasTime%1LL").arg(slot);
        EXPECT_EQ(form->phaseBar(slot)->objectName(), bar);
        EXPECT_EQ(form->phaseLabel(slot)->objectName(), label);
        EXPECT_EQ(form->phaseBar(slot)->height(), 0);
        EXPECT_TRUE(form->phaseLabel(slot)->isHidden());
        if (slot > 0) {
            EXPECT_GT(form->phaseBar(slot)->x(), form->phaseBar(slot - 1)->x());
        }
    }
    EXPECT_TRUE(child("PetKLL")->isHidden());

    struct sCase {
        unsigned firmware;
        unsigned char lambdaType;
        const char* page;
        double maximum;
        double minimum;
    };
    for (const sCase& c : {sCase{1099999, 3, "ObsTS", 5.0, 1.0}, sCase{1100000, 9, "BehemothTS", 5.0, 0.0},
                           sCase{10904, 4, "ObsTS", 1.6, 0.8}}) {
        SCOPED_TRACE(c.firmware);
        setTree(c.firmware, 60);
        {
            const cTreeLock lock(tree);
            *tree.config.lambdaSensor.type.value() = c.lambdaType;
        }
        form->show();
        EXPECT_TRUE(form->isShownFlag());
        EXPECT_EQ(page("ViewPC")->objectName(), c.page);
        EXPECT_EQ(page("BehemothPhasePC")->objectName(), "BehemothCalibTS");
        EXPECT_EQ(text("StatusLL"), "Press Start to begin.");
        const auto* lambda = child<cLambdaChart>("LambdaCH");
        EXPECT_FLOAT_EQ(lambda->leftMaximum(), c.maximum);
        EXPECT_FLOAT_EQ(lambda->leftMinimum(), c.minimum);
        form->hide();
    }
}

TEST_F(AutoIdleWindow, TheReducerTemperatureGatesStartWithHysteresis)
{
    struct sStep {
        int temperature;
        bool enabled;
        const char* info;
    };
    const sStep steps[] = {
        {40, false, "Engine's temperature (40°C) is too low (min. 50°C)"},
        {47, false, "Engine's temperature (47°C) is too low (min. 50°C)"},
        {50, true, "Press 'Start' to begin"},
        {47, true, "Press 'Start' to begin"},
        {44, false, "Engine's temperature (44°C) is too low (min. 50°C)"},
        {-5, false, "Engine's temperature (-5°C) is too low (min. 50°C)"},
    };
    for (const sStep& s : steps) {
        SCOPED_TRACE(s.temperature);
        setTree(1220300, s.temperature);
        readDisplay();
        EXPECT_EQ(child("StartBtn")->isEnabled(), s.enabled);
        EXPECT_EQ(text("InfoLL"), QString::fromUtf8(s.info));
    }
    setTree(1220300, 60);
    form->onDeviceMessage(ddRead, reinterpret_cast<std::intptr_t>(&tree.calib.autoCalib));
    EXPECT_FALSE(child("StartBtn")->isEnabled()) << "only a read of display runs the gate";
}

TEST_F(AutoIdleWindow, StartMakesTheProcedureOfTheFirmwareGeneration)
{
    setTree(1099999, 60);
    form->StartBtnClick();
    EXPECT_NE(dynamic_cast<cObsoleteIdleCalib*>(form->calib.get()), nullptr);
    form->onDeviceMessage(dmFinished, 0);
    EXPECT_EQ(form->calib, nullptr);

    setTree(1100000, 60);
    form->StartBtnClick();
    ASSERT_NE(dynamic_cast<cBehemothIdleCalib*>(form->calib.get()), nullptr);
    EXPECT_EQ(child<QPushButton>("StartBtn")->text(), "F7 Stop");
    EXPECT_TRUE(form->findChild<cTimer*>("SwitchFuelTM")->enabled());
    EXPECT_EQ(page("ViewPC")->objectName(), "BehemothTS");
}

TEST_F(AutoIdleWindow, StartKeysWorkWhileTheGateHasTheButtonDisabled)
{
    useFakes();
    setTree(1220300, 20);
    form->show();
    readDisplay();
    ASSERT_FALSE(child("StartBtn")->isEnabled());
    for (Qt::Key key : {Qt::Key_F7, Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        press(key);
        ASSERT_NE(form->calib, nullptr);
        press(key);
        EXPECT_EQ(form->calib, nullptr) << "a second press stops and deletes it";
    }
    EXPECT_EQ(calls.starts, 3);
    EXPECT_EQ(calls.deleted, 3);
}

TEST_F(AutoIdleWindow, ElementReadsStepTheProcedureWhichGoesWhenFinished)
{
    useFakes();
    form->StartBtnClick();
    ASSERT_NE(fake, nullptr);
    const cElement* k = &tree.calib.autoCalib.k;
    form->onDeviceMessage(ddRead, reinterpret_cast<std::intptr_t>(k));
    form->onDeviceMessage(ddIdentified, 0);
    form->onObdMessage(1, 0);
    ASSERT_EQ(calls.updates, std::vector<const cElement*>{k}) << "only ddRead reaches the procedure";

    setTree(1220300, 20);
    fake->finishOnUpdate = true;
    readDisplay();
    EXPECT_EQ(form->calib, nullptr) << "deleted in the notification that finished it";
    EXPECT_EQ(calls.deleted, 1);
    EXPECT_TRUE(child("StartBtn")->isEnabled()) << "the gate stays silent while a procedure runs";
    readDisplay();
    EXPECT_FALSE(child("StartBtn")->isEnabled()) << "the next display read runs the gate";
    EXPECT_EQ(calls.updates.size(), 2u);

    // A stop that leaves it unfinished keeps it until a later read finishes it.
    form->StartBtnClick();
    fake->finishOnStop = false;
    form->StartBtnClick();
    ASSERT_NE(form->calib, nullptr);
    EXPECT_EQ(calls.stops, 1);
    fake->finishOnUpdate = true;
    readDisplay();
    EXPECT_EQ(form->calib, nullptr);

    // The link's end stops and deletes it and resets the Start button.
    form->StartBtnClick();
    fake->finishOnStop = false;
    form->setStartButton("F7 Stop", kIdleYellow);
    form->onDeviceMessage(ddConnecting, 0);
    EXPECT_EQ(form->calib, nullptr);
    EXPECT_EQ(child<QPushButton>("StartBtn")->text(), "F7 Start");
    EXPECT_EQ(child<cShadowButton>("StartBtn")->faceColor(), QColor(Qt::black));
    EXPECT_FALSE(form->isStartAllowedNow());
}

TEST_F(AutoIdleWindow, TheSwitchFuelTimerAsksForTheFuelUntilTheProcedureHasIt)
{
    useFakes();
    {
        const cTreeLock lock(tree);
        *tree.controller.control.value() = 0xFE;
    }
    auto* timer = form->findChild<cTimer*>("SwitchFuelTM");
    timer->trigger();
    EXPECT_EQ(control(), 0xFE) << "no procedure, no request";
    form->StartBtnClick();
    timer->trigger();
    EXPECT_EQ(control(), 0xFE) << "the fuel is the one wanted";
    fake->fuelReached = false;
    timer->trigger();
    EXPECT_EQ(control(), 0x81);
    EXPECT_EQ(tree.controller.control.writeRequest(), 1);
}

TEST_F(AutoIdleWindow, F12AsksForTheFuelAbove10600WithoutCtrl)
{
    form->show();
    struct sCase {
        unsigned firmware;
        Qt::KeyboardModifiers modifiers;
        unsigned char control;
    };
    for (const sCase& c : {sCase{10600, Qt::NoModifier, 0x82}, sCase{10601, Qt::ControlModifier, 0x82},
                           sCase{10601, Qt::NoModifier, 0x81}}) {
        SCOPED_TRACE(c.firmware);
        setTree(c.firmware, 60);
        {
            const cTreeLock lock(tree);
            *tree.controller.control.value() = 0x82;
        }
        press(Qt::Key_F12, c.modifiers);
        EXPECT_EQ(control(), c.control);
    }
}

// While the configuration is read neither the start, whose first steps edit the tree, nor F12 is
// taken; each tells the fitter once. After the read the procedure starts.
TEST_F(AutoIdleWindow, StartAndF12AreRefusedWhileTheConfigurationIsRead)
{
    fulmora::testing::cStageDevDaemon daemon;
    fulmora::testing::cToldMessages messageBox;
    form->show();
    setTree(10601, 60);
    useFakes();
    {
        const cTreeLock lock(tree);
        *tree.controller.control.value() = 0x82;
    }
    form->StartBtnClick();
    press(Qt::Key_F12);
    EXPECT_EQ(form->calib, nullptr);
    EXPECT_EQ(control(), 0x82);
    EXPECT_EQ(messageBox.told, (std::vector<QString>{readingText(), readingText()}));

    daemon.stage = eControllerStage::kRead;
    form->StartBtnClick();
    EXPECT_NE(fake, nullptr);
    EXPECT_EQ(messageBox.told.size(), 2u);
}

TEST_F(AutoIdleWindow, ClosingStopsTheProcedureAndHandsKToTheCalibrationScreen)
{
    useFakes();
    struct sCase {
        unsigned firmware;
        unsigned short k;
        const char* shown;
    };
    for (const sCase& c : {sCase{10899, 1024, "1,00"}, sCase{10900, 1000, "1,00"}, sCase{1220300, 1100, "1,10"}}) {
        SCOPED_TRACE(c.firmware);
        setTree(c.firmware, 60);
        {
            const cTreeLock lock(tree);
            *tree.calib.autoCalib.k.value() = c.k;
            *tree.calib.autoCalib.step.value() = 3;
        }
        form->show();
        form->StartBtnClick();
        fake->finishOnStop = false;
        form->setStartButtonVisible(false);
        press(Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(form->isShownFlag());
        EXPECT_EQ(form->calib, nullptr) << "deleted after one more stop, finished or not";
        EXPECT_FALSE(child("StartBtn")->isHidden());
        EXPECT_EQ(calibScreenK->text(), c.shown);
        const cTreeLock lock(tree);
        EXPECT_EQ(*tree.calib.autoCalib.step.value(), 0);
        EXPECT_EQ(tree.calib.autoCalib.step.writeRequest(), 0) << "the daemon's change marking sends it";
    }
    EXPECT_EQ(calls.stops, 3);
    calibScreenK->clear();
    form->show();
    QTest::mouseClick(child<QPushButton>("ExitBtn"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(calibScreenK->text(), "1,10");
}

TEST_F(AutoIdleWindow, OkConfirmsOnlyTheCurrentGeneration)
{
    setTree(1100000, 60);
    form->show();
    form->StartBtnClick();
    ASSERT_NE(form->calib, nullptr);
    form->showStage(eIdleStage::postCalibration);
    form->setOkButtonVisible(true);
    press(Qt::Key_F5);
    EXPECT_TRUE(child("OkBtn")->isHidden()) << "confirm hides OK";
}

TEST_F(AutoIdleWindow, TheProceduresDrawOnTheWidgets)
{
    form->show();
    form->setStartButton("F7 Stop", kIdleYellow);
    EXPECT_EQ(child<QPushButton>("StartBtn")->text(), "F7 Stop");
    EXPECT_EQ(child<cShadowButton>("StartBtn")->faceColor(), QColor(255, 255, 0));
    form->setInfoText("Calibration accomplished");
    EXPECT_EQ(text("InfoLL"), "Calibration accomplished");
    form->setIdleInfoText("Please wait", "...");
    EXPECT_EQ(text("InfoIdleLL"), "Please wait...");
    form->showFactor(1.1f);
    EXPECT_EQ(child<QLineEdit>("KED")->text(), "1,10");
    form->showPetrolFactor(0.95f);
    EXPECT_EQ(text("PetKLL"), "0,95");
    EXPECT_FALSE(child("PetKBgndSH")->isHidden());

    const sPhaseArea area = form->phaseArea();
    EXPECT_EQ(area.top, child("PhaseBgndSH")->y());
    EXPECT_EQ(area.height, child("PhaseBgndSH")->height());
    form->setPhaseBarGeometry(3, area.top + 100, area.height - 100);
    form->setPhaseBarColor(3, kIdleGreen);
    EXPECT_EQ(form->phaseBar(3)->geometry().top(), area.top + 100);
    EXPECT_EQ(form->phaseBar(3)->height(), area.height - 100);
    EXPECT_EQ(form->phaseBar(3)->brushColor(), QColor(0, 255, 0));
    form->showPhaseLabel(3, 19.4f, 0, "%", 120);
    EXPECT_EQ(form->phaseLabel(3)->text(), "19%");
    EXPECT_EQ(form->phaseLabel(3)->y(), 120);
    EXPECT_FALSE(form->phaseLabel(3)->isHidden());
    form->showPhaseLabel(0, 4.0f, 2, "", std::nullopt);
    EXPECT_EQ(form->phaseLabel(0)->text(), "4,00");
    form->hidePhaseLabel(3);
    EXPECT_TRUE(form->phaseLabel(3)->isHidden());

    form->showStage(eIdleStage::postCalibration);
    EXPECT_EQ(page("BehemothPhasePC")->objectName(), "BehemothPostcalibTS");
    form->setPostProgressVisible(true);
    form->setPostProgressPosition(40);
    EXPECT_EQ(child<cColourBar>("BehemothIdlePB")->position(), 40);
    EXPECT_FALSE(child("BehemothIdlePB")->isHidden());

    // The first generation's page.
    form->showObsoletePage();
    EXPECT_EQ(page("ViewPC")->objectName(), "ObsTS");
    form->setFactorVisible(false);
    for (const char* name : {"KED", "Shape6", "Label9"}) EXPECT_TRUE(child(name)->isHidden()) << name;
    form->showPetrolTime(3.3f);
    form->setRpmText(800);
    form->setRpmVisible(true);
    form->setAtVisible(true);
    EXPECT_EQ(text("Label_Petrol_idle_Low"), "3,30 ms");
    EXPECT_EQ(text("Label_RPM_Adapt"), "800 rpm");
    for (const char* name : {"Label_Petrol_idle_Low", "Label24", "Label_RPM_Adapt"})
        EXPECT_FALSE(child(name)->isHidden()) << name;
    form->setPointReadoutVisible(false);
    EXPECT_TRUE(child("Label_RPM_Adapt")->isHidden());
    form->setProgressRange(0, 600);
    form->setProgressPosition(300);
    form->setProgressColor(kIdleGreen);
    const auto* bar = child<cColourBar>("ProgressBar");
    EXPECT_EQ(bar->maximum(), 600);
    EXPECT_EQ(bar->position(), 300);
    EXPECT_EQ(bar->startColour(), QColor(0, 255, 0));
    EXPECT_EQ(bar->endColour(), QColor(0, 255, 0));

    auto* chart = child<cInjectionChart>("InjCH");
    EXPECT_EQ(form->chartX(500), chart->plotArea().left());
    EXPECT_EQ(form->chartY(0), chart->plotArea().bottom());
    EXPECT_LT(form->chartY(3.3f), form->chartY(0));
    EXPECT_EQ(form->markerWidth(), child("DotSH")->width());
    EXPECT_EQ(form->markerHeight(), child("DotSH")->height());
    form->placeMarker(90, 40);
    EXPECT_EQ(child("DotSH")->pos(), QPoint(90, 40));
    form->setDotColor(kIdleGreen);
    EXPECT_EQ(child<cShapeWidget>("DotSH")->brushColor(), QColor(0, 255, 0));
    form->addPoint(800, 3.3f);
    EXPECT_EQ(chart->points().size(), 1u);
    form->drawBandLines(554, 954);
    EXPECT_TRUE(chart->hasBand());
    form->repaintChart();
    EXPECT_FALSE(chart->hasBand()) << "a repaint wipes the band lines";
    form->clearPoints();
    EXPECT_TRUE(chart->points().empty());
}

TEST_F(AutoIdleWindow, LiveTicksMoveTheDotAndTheLambdaTraceWithinTheAxis)
{
    bool active = false;
    form->setVisActiveQuery([&] { return active; });
    {
        const cTreeLock lock(tree);
        *tree.config.lambdaSensor.type.value() = 0;
        *tree.display.lambda.value() = 255;
        *tree.display.rpm.value() = 2500;
        *tree.display.petInjTime.value() = 4000;
    }
    form->show();
    const auto* lambda = child<cLambdaChart>("LambdaCH");
    const QPoint before = child("DotSH")->pos();
    form->onVisMessage(vdTick);
    EXPECT_EQ(lambda->points().back().y(), 0.0) << "no live data, no refresh";
    EXPECT_EQ(child("DotSH")->pos(), before);

    active = true;
    form->onVisMessage(vdTick);
    EXPECT_EQ(lambda->points().size(), 150);
    EXPECT_DOUBLE_EQ(lambda->points().back().y(), 1.0) << "byte 255 on the 0 to 1 V axis";
    const int w = form->markerWidth();
    const int h = form->markerHeight();
    EXPECT_EQ(child("DotSH")->pos(), QPoint(static_cast<int>(form->chartX(2500) - w / 2.0),
                                            static_cast<int>(form->chartY(4.0f) - h / 2.0)));
}

}  // namespace
