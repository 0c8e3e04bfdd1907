// The debug panel against a real tree: F12, the refresh requests, the read-back labels, the fill
// on show and the writes of the edits and flag buttons. No device daemon runs: requests and
// values are read off the tree, and its change event shows that the panel signalled it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

#include "gui/devpanels/Devpanel_test_support.h"
#include "gui/devpanels/Gui_debug.h"
#include "gui/kit/Gui_timer.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

constexpr int kVdTick = 2;

class DebugFormTest : public ::testing::Test {
protected:
    DebugFormTest()
    {
        *device.controller.softwareVer.value() = 1220000;
        form.setVisActiveQuery([this] { return visActive; });
        form.setDisplayRefresh([this] {
            displayRefreshes++;
            emulationSeenByRefresh = *device.config.engine.sensorEmulation.value();
            treeFreeDuringRefresh = isTreeFree(device);
        });
    }

    // Shown with its refresh timer held, so no tick's read requests mix with what a test pins.
    void showForm()
    {
        form.show();
        form.refreshTimer()->setEnabled(false);
        wasSignalled(device);
    }
    template <class T>
    T* child(const char* name)
    {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* labelName) { return child<QLabel>(labelName)->text(); }
    void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form.windowHandle(), Qt::Key(key), modifiers);
    }
    void tick() { post(form.messageHandle(), WM_VIS_DAEMON, kVdTick); }
    // Leaving an edit the way Tab or a click elsewhere does.
    static void leave(QLineEdit* edit, Qt::FocusReason reason = Qt::TabFocusReason)
    {
        QFocusEvent out(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(edit, &out);
        QCoreApplication::processEvents();
    }
    void clearRequests()
    {
        clearAllRequests(device);
        wasSignalled(device);
    }

    cDevKL790s device;
    TDebugForm form{&device};
    cErrorBoxRecorder errorBox;
    bool visActive = true;
    int displayRefreshes = 0;
    unsigned emulationSeenByRefresh = 0;
    bool treeFreeDuringRefresh = false;
};

TEST_F(DebugFormTest, F12SendsTheConsoleButtonCommandAboveFirmware10600UnlessCtrlIsHeld)
{
    struct sCase {
        unsigned firmware;
        unsigned char control;
        Qt::KeyboardModifiers modifiers;
        unsigned char expectedControl;
        int expectedRequest;
        bool expectedSignal;
    };
    const sCase cases[] = {
        {10600, 0xFF, Qt::NoModifier, 0xFF, 0, true},
        {10601, 0xFF, Qt::NoModifier, 0x81, 1, true},
        {1220000, 0x7E, Qt::NoModifier, 0x01, 1, true},
        {1220000, 0x81, Qt::NoModifier, 0x81, 1, true},
        {1220000, 0x7E, Qt::ShiftModifier, 0x01, 1, true},
        {1220000, 0x7E, Qt::AltModifier, 0x01, 1, true},
        {1220000, 0x7E, Qt::ControlModifier, 0x7E, 0, false},
        {1220000, 0x7E, Qt::ControlModifier | Qt::ShiftModifier, 0x7E, 0, false},
        {1220000, 0x7E, Qt::ControlModifier | Qt::AltModifier, 0x7E, 0, false},
    };
    showForm();
    QLineEdit* focused = child<QLineEdit>("Edit3");
    focused->setFocus();
    int keysAtEdit = 0;
    struct cCounter : QObject {
        int* count;
        explicit cCounter(int* count) : count(count) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F12) ++*count;
            return false;
        }
    } counter(&keysAtEdit);
    focused->installEventFilter(&counter);

    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.firmware << " control " << int(c.control) << " modifiers "
                                          << int(c.modifiers));
        *device.controller.softwareVer.value() = c.firmware;
        *device.controller.control.value() = c.control;
        clearRequests();
        const int before = keysAtEdit;
        pressKey(Qt::Key_F12, c.modifiers);
        EXPECT_EQ(*device.controller.control.value(), c.expectedControl);
        EXPECT_EQ(device.controller.control.writeRequest(), c.expectedRequest);
        EXPECT_EQ(wasSignalled(device), c.expectedSignal);
        EXPECT_EQ(keysAtEdit, before + 1) << "the key goes on to the focused edit";
        EXPECT_TRUE(isTreeFree(device));
    }
}

TEST_F(DebugFormTest, RefreshTimerRunsOnlyWhileShownAndRequestsTheDebugValues)
{
    cTimer* timer = form.refreshTimer();
    EXPECT_FALSE(timer->enabled());
    EXPECT_EQ(timer->interval(), 100);
    form.show();
    EXPECT_TRUE(timer->enabled());
    EXPECT_TRUE(form.isShownFlag());

    timer->trigger();
    EXPECT_EQ(device.debug.rdByte.readRequest(), 1);
    EXPECT_EQ(device.debug.rdInt.readRequest(), 1);
    EXPECT_EQ(device.debug.rdLong.readRequest(), 1);
    EXPECT_EQ(device.algorithm.k8.readRequest(), 1);
    EXPECT_TRUE(wasSignalled(device));

    // Below 1100000 the algorithm has no present factor to take the request.
    clearRequests();
    device.setVersion(1000000);
    timer->trigger();
    EXPECT_EQ(device.debug.rdLong.readRequest(), 1);
    EXPECT_EQ(device.algorithm.kGlobal.readRequest(), 0);
    EXPECT_EQ(device.algorithm.k1.readRequest(), 0);

    child<QLineEdit>("Edit5")->setFocus();
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(form.isHidden());
    EXPECT_FALSE(timer->enabled());
    EXPECT_FALSE(form.isShownFlag());

    device.debug.wrByte.items()[0] = 42;
    form.show();
    EXPECT_TRUE(timer->enabled());
    EXPECT_EQ(child<QLineEdit>("Edit1")->text(), "42");
}

TEST_F(DebugFormTest, TickShowsTheReadBackValuesSignedAsTheControllerMeansThem)
{
    EXPECT_EQ(text("Label12"), "000");
    EXPECT_EQ(text("RdInt0LL"), "000");
    EXPECT_EQ(text("KGlobalLL"), "1000");
    EXPECT_EQ(text("K8LL"), "10000");

    auto& debug = device.debug;
    auto& algorithm = device.algorithm;
    const unsigned char bytes[] = {0, 1, 128, 255};
    const unsigned short words[] = {65535, 32768, 32767, 0};
    const unsigned int longs[] = {2147483647u, 2147483648u, 0xFFFFFFFFu};
    std::copy(std::begin(bytes), std::end(bytes), debug.rdByte.items());
    std::copy(std::begin(words), std::end(words), debug.rdInt.items());
    std::copy(std::begin(longs), std::end(longs), debug.rdLong.items());
    *algorithm.kGlobal.value() = 65535;
    *algorithm.kPsi.value() = 0xFFFFFFFFu;
    *algorithm.kPrognosis.value() = 2147483648u;
    *algorithm.k4.value() = 12345;
    *algorithm.k8.value() = 2147483647u;

    struct sShown {
        const char* label;
        const char* text;
    };
    const sShown expected[] = {
        {"Label12", "0"},          {"Label13", "1"},          {"Label14", "128"},
        {"Label15", "255"},        {"RdInt0LL", "-1"},        {"RdInt1LL", "-32768"},
        {"RdInt2LL", "32767"},     {"RdInt3LL", "0"},         {"Label20", "2147483647"},
        {"Label21", "-2147483648"}, {"Label22", "-1"},        {"KGlobalLL", "65535"},
        {"KPsiLL", "-1"},          {"KPrognosisLL", "-2147483648"}, {"KTgLL", "0"},
        {"K4LL", "12345"},         {"K8LL", "2147483647"},
    };

    tick();   // not shown yet: nothing
    EXPECT_EQ(text("Label15"), "000");

    showForm();
    visActive = false;
    tick();
    EXPECT_EQ(text("Label15"), "000");

    visActive = true;
    for (int code = 0; code <= 10; ++code) post(form.messageHandle(), WM_DEVICE_DAEMON, code, 0);
    for (int code = 0; code <= 20; ++code) post(form.messageHandle(), WM_OBD_DAEMON, code, 1);
    post(form.messageHandle(), WM_VIS_DAEMON, 0);
    EXPECT_EQ(text("Label15"), "000");

    child<QCheckBox>("RdInt0DescCB")->setChecked(true);
    tick();
    for (const sShown& s : expected) {
        SCOPED_TRACE(s.label);
        EXPECT_EQ(text(s.label), s.text);
    }
    EXPECT_FALSE(wasSignalled(device)) << "a refresh only reads";
    EXPECT_EQ(device.debug.rdByte.readRequest(), 0);

    form.close();
    debug.rdByte.items()[0] = 9;
    tick();
    EXPECT_EQ(text("Label12"), "0") << "a closed panel keeps its last texts";
}

TEST_F(DebugFormTest, ShowFillsEditsAndFlagButtonsFromTheTreeAndClearsTheDescriptions)
{
    for (int i = 0; i < 10; ++i) {
        device.debug.wrByte.items()[i] = static_cast<unsigned char>(i == 9 ? 255 : i);
        device.debug.wrInt.items()[i] = static_cast<unsigned short>(i == 9 ? 65535 : 1000 + i);
    }
    *device.debug.wrBits.value() = 0x10;
    *device.config.engine.sensorEmulation.value() = 0x80;

    showForm();
    EXPECT_EQ(child<QLineEdit>("Edit1")->text(), "0");
    EXPECT_EQ(child<QLineEdit>("Edit10")->text(), "255");
    EXPECT_EQ(child<QLineEdit>("Edit11")->text(), "1000");
    EXPECT_EQ(child<QLineEdit>("Edit20")->text(), "65535");
    for (int number = 1; number <= 16; ++number) {
        SCOPED_TRACE(number);
        const QString name = QStringLiteral("SpeedButton%1").arg(number);
        EXPECT_EQ(form.findChild<QToolButton*>(name)->isChecked(), number == 6 || number == 13);
    }
    // The description table holds 40 empty black entries: 39 controls lose their design texts.
    EXPECT_EQ(text("RdByte0DescLL"), "");
    EXPECT_EQ(child<QCheckBox>("RdInt3DescCB")->text(), "");
    EXPECT_EQ(text("WrInt9DescLL"), "");
    EXPECT_EQ(child<QLabel>("RdLong2DescLL")->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(child<QToolButton>("SpeedButton9")->text(), "");
    EXPECT_EQ(child<QToolButton>("SpeedButton9")->palette().color(QPalette::ButtonText), QColor(Qt::black));
    EXPECT_EQ(child<QToolButton>("SpeedButton12")->text(), "Gas Pressure");

    std::vector<cElement*> requested;
    device.collectWriteRequested(requested);
    EXPECT_TRUE(requested.empty()) << "filling the buttons writes nothing";
    EXPECT_FALSE(wasSignalled(device));
}

TEST_F(DebugFormTest, DescriptionTableGivesCaptionAndColourInEntryOrder)
{
    form.setDescriptionSource([](int entry) {
        return sDebugDescription{"entry " + std::to_string(entry), entry == 31 ? 0x0000FFu : 0x00FF00u};
    });
    showForm();
    EXPECT_EQ(text("RdByte0DescLL"), "entry 0");
    EXPECT_EQ(child<QCheckBox>("RdInt0DescCB")->text(), "entry 4");
    EXPECT_EQ(text("RdLong0DescLL"), "entry 8");
    EXPECT_EQ(text("WrByte0DescLL"), "entry 11");
    EXPECT_EQ(text("WrInt9DescLL"), "entry 30");
    EXPECT_EQ(child<QToolButton>("SpeedButton1")->text(), "entry 31");
    EXPECT_EQ(child<QToolButton>("SpeedButton1")->palette().color(QPalette::ButtonText), QColor(Qt::red));
    EXPECT_EQ(child<QToolButton>("SpeedButton9")->text(), "entry 38");
    EXPECT_EQ(child<QLabel>("WrByte0DescLL")->palette().color(QPalette::Window), QColor(Qt::green));
}

TEST_F(DebugFormTest, LeavingAnEditStoresItsItemOrReportsTheRefusalAfterTheFocusChange)
{
    struct sCase {
        const char* edit;
        const char* text;
        int item;          // index into wrByte (edits 1-10) or wrInt (11-20)
        int stored;        // -1: refused
        const char* message;
    };
    const sCase cases[] = {
        {"Edit1", "0", 0, 0, nullptr},
        {"Edit1", "255", 0, 255, nullptr},
        {"Edit1", "256", 0, -1, "Value out of range [0, 255]."},
        {"Edit1", "-1", 0, -1, "Value out of range [0, 255]."},
        {"Edit2", "$FF", 1, 255, nullptr},
        {"Edit2", "0xFF", 1, 255, nullptr},
        {"Edit3", " 5", 2, 5, nullptr},
        {"Edit3", "5 ", 2, -1, "'5 ' is not a valid integer value."},
        {"Edit3", "", 2, -1, "'' is not a valid integer value."},
        {"Edit10", "5", 9, 5, nullptr},
        {"Edit11", "65535", 0, 65535, nullptr},
        {"Edit11", "65536", 0, -1, "Value out of range [0, 65535]."},
        {"Edit20", "-1", 9, -1, "Value out of range [0, 65535]."},
        {"Edit20", "x1F", 9, 31, nullptr},
    };
    showForm();
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.edit << " '" << c.text << "'");
        const bool isWord = QByteArray(c.edit).mid(4).toInt() > 10;
        auto& byteArray = device.debug.wrByte;
        auto& wordArray = device.debug.wrInt;
        byteArray.items()[c.item] = 77;
        wordArray.items()[c.item] = 7777;
        clearRequests();
        errorBox.texts.clear();

        QLineEdit* edit = child<QLineEdit>(c.edit);
        edit->setText(QString::fromLatin1(c.text));
        edit->deselect();
        leave(edit);

        const int item = isWord ? wordArray.items()[c.item] : byteArray.items()[c.item];
        const int request = isWord ? wordArray.writeRequest() : byteArray.writeRequest();
        if (c.stored >= 0) {
            EXPECT_EQ(item, c.stored);
            EXPECT_EQ(request, 1);
            EXPECT_TRUE(wasSignalled(device));
            EXPECT_TRUE(errorBox.texts.isEmpty());
        } else {
            EXPECT_EQ(item, isWord ? 7777 : 77);
            EXPECT_EQ(request, 0);
            EXPECT_FALSE(wasSignalled(device));
            EXPECT_EQ(errorBox.texts, QStringList{QString::fromLatin1(c.message)});
            EXPECT_EQ(edit->selectedText(), edit->text());
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.text)) << "the refused text stays";
        }
        EXPECT_TRUE(isTreeFree(device));
    }
    // The other items of the array go as the tree holds them.
    EXPECT_EQ(device.debug.wrByte.items()[8], 0);
}

TEST_F(DebugFormTest, EnterStoresAtOnceAndLeavingStoresAgainButAnotherWindowTakingTheFocusDoesNot)
{
    showForm();
    QLineEdit* edit = child<QLineEdit>("Edit14");
    edit->setText(QStringLiteral("300"));
    clearRequests();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(device.debug.wrInt.items()[3], 300);
    EXPECT_EQ(device.debug.wrInt.writeRequest(), 1);
    EXPECT_TRUE(wasSignalled(device));

    clearRequests();
    leave(edit);
    EXPECT_EQ(device.debug.wrInt.writeRequest(), 1) << "leaving stores the same entry again";

    clearRequests();
    edit->setText(QStringLiteral("abc"));
    leave(edit, Qt::ActiveWindowFocusReason);
    leave(edit, Qt::PopupFocusReason);
    EXPECT_TRUE(errorBox.texts.isEmpty());
    EXPECT_FALSE(wasSignalled(device));

    QTest::keyClick(edit, Qt::Key_Enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(errorBox.texts, QStringList{QStringLiteral("'abc' is not a valid integer value.")});
    EXPECT_EQ(device.debug.wrInt.items()[3], 300);
}

TEST_F(DebugFormTest, FlagButtonsWriteTheirWholeColumnAndEmulationRefreshesTheDisplayAfterUnlocking)
{
    showForm();
    child<QToolButton>("SpeedButton1")->click();
    clearRequests();
    child<QToolButton>("SpeedButton9")->click();
    EXPECT_EQ(*device.debug.wrBits.value(), 0x81);
    EXPECT_EQ(device.debug.wrBits.writeRequest(), 1);
    EXPECT_TRUE(wasSignalled(device));
    EXPECT_TRUE(child<QToolButton>("SpeedButton1")->isChecked()) << "no button moves another";

    clearRequests();
    child<QToolButton>("SpeedButton9")->click();
    EXPECT_EQ(*device.debug.wrBits.value(), 0x01);
    EXPECT_EQ(device.debug.wrBits.writeRequest(), 1);
    EXPECT_EQ(displayRefreshes, 0);

    *device.config.engine.sensorEmulation.value() = 0xF0;   // a click builds the byte from the column alone
    child<QToolButton>("SpeedButton12")->click();
    EXPECT_EQ(*device.config.engine.sensorEmulation.value(), 0x08);
    EXPECT_EQ(device.config.engine.sensorEmulation.writeRequest(), 1);
    EXPECT_EQ(displayRefreshes, 1);
    EXPECT_EQ(emulationSeenByRefresh, 0x08u);
    EXPECT_TRUE(treeFreeDuringRefresh);

    // Firmware without the flags: the value and its request stay in the tree, and nothing is
    // collected for the controller.
    device.setVersion(1101335);
    clearRequests();
    child<QToolButton>("SpeedButton2")->click();
    EXPECT_EQ(*device.debug.wrBits.value(), 0x03);
    EXPECT_EQ(device.debug.wrBits.writeRequest(), 1);
    std::vector<cElement*> collected;
    device.collectWriteRequested(collected);
    EXPECT_TRUE(collected.empty());
}

}  // namespace
