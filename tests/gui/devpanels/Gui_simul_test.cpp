// The bench-simulator panel against a real tree: its bars and their labels, the cycle-set keys,
// Start, Stop and Store, the lists and mode flags, the fill on show with its clamping and
// write-back, the read-back notifications and the keys the panel keeps for itself.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "gui/devpanels/Devpanel_test_support.h"
#include "gui/devpanels/Gui_simul.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

constexpr int kDdIdentified = 4;
constexpr int kDdRead = 10;

class SimulFormTest : public ::testing::Test {
protected:
    SimulFormTest() { *device.controller.softwareVer.value() = 1220000; }

    template <class T>
    T* child(const char* name)
    {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QScrollBar* bar(const char* name) { return child<QScrollBar>(name); }
    QString text(const char* name) { return child<QLabel>(name)->text(); }
    void clearRequests()
    {
        clearAllRequests(device);
        wasSignalled(device);
    }
    std::vector<cElement*> writeRequested()
    {
        std::vector<cElement*> out;
        device.collectWriteRequested(out);
        return out;
    }
    void showAgain()
    {
        form.hide();
        clearRequests();
        form.show();
    }
    // Over the box's indicator: a release beside its caption is not on the box.
    static void clickBox(QCheckBox* box, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(box, button, {}, QPoint(6, box->height() / 2));
    }
    void deviceMessage(int code, const cElement* element)
    {
        post(form.messageHandle(), WM_DEVICE_DAEMON, code, reinterpret_cast<std::intptr_t>(element));
    }

    cDevKL790s device;
    TSimulForm form{&device};
    cErrorBoxRecorder errorBox;
};

TEST_F(SimulFormTest, BarsWriteTheirVariableAndLabelOnEveryChange)
{
    bar("SB_RPM")->setValue(6000);
    EXPECT_EQ(*device.simul.rpm.value(), 6000);
    EXPECT_EQ(text("Label_RPM"), "6000 obr/min");
    EXPECT_EQ(device.simul.rpm.writeRequest(), 0) << "the daemon's change detection sends it";
    EXPECT_TRUE(wasSignalled(device));

    struct sInjTime {
        int position;
        const char* shown;
    };
    for (const sInjTime& c : {sInjTime{1, "0.00 ms"}, {50000, "50.00 ms"}, {2005, "2.01 ms"}, {2000, "2.00 ms"}}) {
        SCOPED_TRACE(c.position);
        bar("SB_InjTime")->setValue(c.position);
        EXPECT_EQ(*device.simul.gasInjTime.value(), c.position);
        EXPECT_EQ(text("Label_InjTime"), c.shown);
    }

    clearRequests();
    bar("SB_CycleSet")->setValue(5000);
    EXPECT_EQ(text("Label_CycleSet"), "5000");
    EXPECT_EQ(*device.simul.cycleSet.value(), 5000u);
    EXPECT_EQ(*device.simul.cycle.value(), 0u);
    EXPECT_EQ(writeRequested(), std::vector<cElement*>{&device.simul.cycle});

    clearRequests();
    bar("SB_TestTime")->setValue(50000);
    EXPECT_EQ(text("Label_TimeSet"), "50000 s");
    EXPECT_FALSE(wasSignalled(device)) << "the test time goes nowhere";

    bar("OnTimeSB")->setValue(60000);
    EXPECT_EQ(*device.simul.timer1.value(), 60000);
    EXPECT_EQ(text("OnTimeLL"), "60000 ms");
    bar("OffTimeSB")->setValue(0);
    EXPECT_EQ(*device.simul.timer2.value(), 0);
    EXPECT_EQ(text("OffTimeLL"), "0 ms");
    EXPECT_TRUE(writeRequested().empty());
    EXPECT_TRUE(isTreeFree(device));
}

TEST_F(SimulFormTest, CycleSetArrowKeysMoveByAHundred)
{
    struct sCase {
        int start;
        Qt::Key key;
        int expected;
    };
    const sCase cases[] = {
        {10000, Qt::Key_Up, 10100},
        {10000, Qt::Key_Down, 9900},
        {999950, Qt::Key_Up, 999999},
        {50, Qt::Key_Down, 1},
    };
    QScrollBar* cycles = bar("SB_CycleSet");
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.start);
        cycles->setValue(c.start);
        clearRequests();
        QTest::keyClick(cycles, c.key);
        EXPECT_EQ(cycles->value(), c.expected);
        EXPECT_EQ(*device.simul.cycleSet.value(), unsigned(c.expected));
        EXPECT_EQ(text("Label_CycleSet"), QString::number(c.expected));
        EXPECT_EQ(device.simul.cycle.writeRequest(), 1);
    }
}

TEST_F(SimulFormTest, StartStopAndStore)
{
    auto* testType = child<QComboBox>("CB_TestType");
    testType->setCurrentIndex(3);
    bar("SB_CycleSet")->setValue(777);
    clearRequests();
    child<QPushButton>("Button_Start")->click();
    EXPECT_EQ(*device.simul.type.value(), 3);
    EXPECT_EQ(*device.simul.cycleSet.value(), 777u);
    EXPECT_TRUE(writeRequested().empty());
    EXPECT_TRUE(wasSignalled(device));

    child<QRadioButton>("RB_TestTime")->click();
    EXPECT_FALSE(bar("SB_CycleSet")->isEnabled());
    EXPECT_TRUE(bar("SB_TestTime")->isEnabled());
    testType->setCurrentIndex(-1);
    child<QPushButton>("Button_Start")->click();
    EXPECT_EQ(*device.simul.type.value(), 255) << "no test type chosen";
    EXPECT_EQ(*device.simul.cycleSet.value(), 0u) << "a timed test sends no cycle count";

    *device.simul.cycleSet.value() = 4242;
    child<QPushButton>("Button_Stop")->click();
    EXPECT_EQ(*device.simul.type.value(), 0);
    EXPECT_EQ(*device.simul.cycleSet.value(), 4242u);
    EXPECT_TRUE(writeRequested().empty());

    for (int press = 0; press < 2; ++press) {
        clearRequests();
        child<QPushButton>("Button_Strore")->click();
        for (int i = 0; i < 8; ++i) EXPECT_EQ(device.controller.passwdCmp.items()[i], 0xFF);
        EXPECT_EQ(*device.controller.eepromMemSet.value(), 1);
        EXPECT_EQ(writeRequested(),
                  (std::vector<cElement*>{&device.controller.passwdCmp, &device.controller.eepromMemSet}));
        EXPECT_TRUE(wasSignalled(device));
        EXPECT_TRUE(isTreeFree(device));
    }
}

TEST_F(SimulFormTest, ModeFlagsAreWrittenOnMouseReleaseOnly)
{
    auto* bit0 = child<QCheckBox>("Bit30CK");
    *device.simul.mode3.value() = 0x80;

    clickBox(bit0);
    EXPECT_EQ(*device.simul.mode3.value(), 0x81);
    EXPECT_EQ(device.simul.mode3.writeRequest(), 1);

    clearRequests();
    clickBox(bit0);
    EXPECT_EQ(*device.simul.mode3.value(), 0x80);
    EXPECT_EQ(device.simul.mode3.writeRequest(), 1);

    clearRequests();
    clickBox(bit0, Qt::RightButton);
    EXPECT_FALSE(bit0->isChecked());
    EXPECT_EQ(*device.simul.mode3.value(), 0x80);
    EXPECT_EQ(device.simul.mode3.writeRequest(), 1) << "a release stores the box's state again";

    clearRequests();
    bit0->setFocus();
    QTest::keyClick(bit0, Qt::Key_Space);
    EXPECT_TRUE(bit0->isChecked());
    EXPECT_EQ(*device.simul.mode3.value(), 0x80);
    EXPECT_EQ(device.simul.mode3.writeRequest(), 0);
    EXPECT_FALSE(wasSignalled(device));

    clickBox(child<QCheckBox>("Bit7CK"));
    EXPECT_EQ(*device.simul.mode1.value(), 0x80);
    clickBox(child<QCheckBox>("Bit22CK"));
    EXPECT_EQ(*device.simul.mode2.value(), 0x04);
}

TEST_F(SimulFormTest, ListsStoreTestTypeCylindersAndCoils)
{
    auto* testType = child<QComboBox>("CB_TestType");
    *device.simul.cycle.value() = 99;
    testType->setCurrentIndex(12);
    Q_EMIT testType->activated(12);
    EXPECT_EQ(*device.simul.type.value(), 12);
    EXPECT_EQ(*device.simul.cycle.value(), 0u);
    EXPECT_EQ(device.simul.cycle.writeRequest(), 1);

    QLineEdit* cylinders = child<QComboBox>("CB_Cyl_No")->lineEdit();
    struct sTyped {
        const char* text;
        int stored;
        int refusals;   // keystrokes whose text is no integer
    };
    for (const sTyped& c : {sTyped{"12", 12, 0}, {"300", 44, 0}, {"-1", 255, 1}}) {
        SCOPED_TRACE(c.text);
        errorBox.texts.clear();
        cylinders->clear();
        QTest::keyClicks(cylinders, QString::fromLatin1(c.text));
        QCoreApplication::processEvents();
        EXPECT_EQ(*device.config.engine.cylCount.value(), c.stored);
        EXPECT_EQ(errorBox.texts.size(), c.refusals);
    }
    errorBox.texts.clear();
    cylinders->selectAll();
    QTest::keyClick(cylinders, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_EQ(errorBox.texts, QStringList{"'' is not a valid integer value."});
    EXPECT_EQ(*device.config.engine.cylCount.value(), 255) << "a refused text keeps the value";
    EXPECT_TRUE(isTreeFree(device));

    auto* coils = child<QComboBox>("CoilCntCB");
    Q_EMIT coils->activated(0);
    EXPECT_EQ(*device.config.rpmSensor.coilCount.value(), 0);
    coils->lineEdit()->clear();
    QTest::keyClicks(coils->lineEdit(), "x");
    EXPECT_EQ(*device.config.rpmSensor.coilCount.value(), 255) << "no item selected";
    EXPECT_EQ(device.config.rpmSensor.coilCount.writeRequest(), 0);
}

TEST_F(SimulFormTest, ShowFillsTheControlsAndClampsTheBarsWritingBackOnlyWhatMoved)
{
    auto& simul = device.simul;
    *device.config.injector.sustainCurrentPercentage.value() = 45;
    *device.config.injector.maxCurrentTime.value() = 1200;
    *device.config.engine.cylCount.value() = 4;
    *device.config.rpmSensor.coilCount.value() = 0;
    *simul.type.value() = 12;
    *simul.rpm.value() = 0;
    *simul.gasInjTime.value() = 2000;
    *simul.cycleSet.value() = 10000;
    *simul.timer1.value() = 65535;
    *simul.timer2.value() = 2000;
    *simul.mode1.value() = 0xA5;
    form.show();

    EXPECT_EQ(child<QLineEdit>("PwmED")->text(), "45");
    EXPECT_EQ(child<QLineEdit>("MaxCurrentTimeED")->text(), "1200");
    EXPECT_EQ(child<QComboBox>("CB_TestType")->currentIndex(), 12);
    EXPECT_EQ(child<QComboBox>("CB_Cyl_No")->currentIndex(), 3);
    EXPECT_EQ(child<QComboBox>("CoilCntCB")->currentIndex(), 0);
    EXPECT_EQ(bar("SB_RPM")->value(), 1);
    EXPECT_EQ(text("Label_RPM"), "0 obr/min") << "the label shows the value read";
    EXPECT_EQ(*simul.rpm.value(), 1) << "the clamped position goes back to the tree";
    EXPECT_EQ(text("Label_InjTime"), "2 ms") << "the bar did not move";
    EXPECT_EQ(text("Label_CycleSet"), "10000");
    EXPECT_EQ(simul.cycle.writeRequest(), 0);
    EXPECT_EQ(bar("OnTimeSB")->value(), 60000);
    EXPECT_EQ(text("OnTimeLL"), "60000 ms");
    EXPECT_EQ(*simul.timer1.value(), 60000);
    EXPECT_EQ(text("OffTimeLL"), "2000 ms");
    for (const char* name : {"Mode1234CK", "RpmWaveCK", "Bit5CK", "Bit7CK"})
        EXPECT_TRUE(child<QCheckBox>(name)->isChecked()) << name;
    for (const char* name : {"ModeKnobCK", "InjWaveCK", "InjOffsCK", "Bit6CK"})
        EXPECT_FALSE(child<QCheckBox>(name)->isChecked()) << name;
    EXPECT_TRUE(writeRequested().empty());

    showAgain();
    EXPECT_FALSE(wasSignalled(device)) << "a show that moves no bar writes nothing";
    EXPECT_TRUE(writeRequested().empty());

    struct sValues {
        unsigned char type, cylinders, coils;
        unsigned short rpm;
        unsigned cycleSet;
        int typeIndex, cylinderIndex, coilIndex, rpmBar, cycleBar;
    };
    const sValues cases[] = {
        {13, 0, 9, 7000, 0x80000000u, -1, -1, -1, 6000, 0},
        {0, 9, 8, 3000, 2000000u, 0, -1, 8, 3000, 1000000},
        {5, 8, 2, 6000, 999999u, 5, 7, 2, 6000, 999999},
    };
    child<QRadioButton>("RB_TestTime")->click();
    for (const sValues& c : cases) {
        SCOPED_TRACE(int(c.type));
        *simul.type.value() = c.type;
        *device.config.engine.cylCount.value() = c.cylinders;
        *device.config.rpmSensor.coilCount.value() = c.coils;
        *simul.rpm.value() = c.rpm;
        *simul.cycleSet.value() = c.cycleSet;
        showAgain();
        EXPECT_EQ(child<QComboBox>("CB_TestType")->currentIndex(), c.typeIndex);
        EXPECT_EQ(child<QComboBox>("CB_Cyl_No")->currentIndex(), c.cylinderIndex);
        EXPECT_EQ(child<QComboBox>("CoilCntCB")->currentIndex(), c.coilIndex);
        EXPECT_EQ(bar("SB_RPM")->value(), c.rpmBar);
        EXPECT_EQ(text("Label_RPM"), QString::number(c.rpm) + " obr/min");
        EXPECT_EQ(bar("SB_CycleSet")->value(), c.cycleBar);
        EXPECT_EQ(*simul.cycleSet.value(), unsigned(c.cycleBar));
        EXPECT_EQ(simul.cycle.writeRequest(), 1) << "a moved cycle bar resets the controller's count";
        EXPECT_TRUE(bar("SB_CycleSet")->isEnabled()) << "a moved bar is enabled again";
        EXPECT_TRUE(child<QRadioButton>("RB_TestTime")->isChecked());
    }
}

TEST_F(SimulFormTest, DeviceNotificationsRefillAndReadBackTheSimulatedValues)
{
    *device.simul.rpm.value() = 20;
    *device.config.engine.cylCount.value() = 6;
    deviceMessage(kDdIdentified, nullptr);
    EXPECT_EQ(child<QComboBox>("CB_Cyl_No")->currentIndex(), 5);

    deviceMessage(kDdRead, &device.display);
    EXPECT_EQ(device.simul.rpm.readRequest(), 0) << "neither knob nor rpm-wave mode";
    child<QCheckBox>("RpmWaveCK")->setChecked(true);
    deviceMessage(kDdRead, &device.display);
    EXPECT_EQ(device.simul.rpm.readRequest(), 1);
    EXPECT_EQ(device.simul.gasInjTime.readRequest(), 0);
    child<QCheckBox>("ModeKnobCK")->setChecked(true);
    deviceMessage(kDdRead, &device.display);
    EXPECT_EQ(device.simul.gasInjTime.readRequest(), 1);

    clearRequests();
    *device.simul.rpm.value() = 7000;
    deviceMessage(kDdRead, &device.simul.rpm);
    EXPECT_EQ(bar("SB_RPM")->value(), 6000);
    EXPECT_EQ(*device.simul.rpm.value(), 6000) << "the bar's end goes back to the controller";
    EXPECT_EQ(text("Label_RPM"), "7000 obr/min");
    EXPECT_TRUE(isTreeFree(device)) << "the nested lock is released as often as taken";

    *device.simul.gasInjTime.value() = 1500;
    deviceMessage(kDdRead, &device.simul.gasInjTime);
    EXPECT_EQ(bar("SB_InjTime")->value(), 1500);
    EXPECT_EQ(text("Label_InjTime"), "1.50 ms");

    deviceMessage(kDdRead, &device.simul.cycle);
    deviceMessage(9, &device.simul.rpm);
    EXPECT_EQ(bar("SB_RPM")->value(), 6000);
}

TEST_F(SimulFormTest, KeysEscHidesF4IsKeptAndTheEditsTakeDigitsOnly)
{
    form.show();
    QWindow* window = form.windowHandle();
    QTest::keyClick(window, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(form.isVisible());
    form.close();   // the window manager's close request
    EXPECT_TRUE(form.isVisible());

    QLineEdit* pwm = child<QLineEdit>("PwmED");
    pwm->clear();
    pwm->setFocus();
    clearRequests();
    QTest::keyClick(window, Qt::Key_1);
    QTest::keyClick(window, Qt::Key_A);
    QTest::keyClick(window, Qt::Key_2, Qt::KeypadModifier);
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_3);
    EXPECT_EQ(pwm->text(), "13");
    QTest::keyClick(window, Qt::Key_Backspace);
    EXPECT_EQ(pwm->text(), "1");
    EXPECT_FALSE(wasSignalled(device));

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(form.isHidden());
}

TEST(SimulFormHelpTest, HelpHintShowsOnlyWithTheHelpFileInTheWorkingFolder)
{
    const QString previous = QDir::currentPath();
    QTemporaryDir folder;
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    {
        TSimulForm without;
        EXPECT_TRUE(without.findChild<QLabel*>("HelpDescLL")->isHidden());
    }
    QFile help(folder.filePath("Fulmora.hlp"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    {
        TSimulForm with;
        EXPECT_FALSE(with.findChild<QLabel*>("HelpDescLL")->isHidden());
    }
    QDir::setCurrent(previous);
}

}  // namespace
