// The gas-injector window on the real tree: the refresh of boxes and lists, the Get mode's poll and
// read notifications, the Set mode's mask writes, the compensation change (which must leave the
// tree free even with a list that shows nothing) and Esc.
#include <gtest/gtest.h>

#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>

#include "app/App_globals.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/config/Gui_gas_inj_config.h"
#include "gui/devpanels/Devpanel_test_support.h"
#include "gui/kit/Gui_reading_stage.h"
#include "gui/kit/Gui_timer.h"
#include "link/Dd_dev_daemon.h"
#include "support/Scoped_global.h"

namespace fulmora {
namespace {

using testing::cScopedGlobal;
using testing::isTreeFree;
using testing::wasSignalled;

std::intptr_t addressOf(const cElement& element)
{
    return reinterpret_cast<std::intptr_t>(&element);
}

class GasInjConfigTest : public ::testing::Test {
protected:
    GasInjConfigTest() { form.FormCreate(); }

    unsigned char& gasMask() { return *device.config.injector.enableMaskOnGas.value(); }
    unsigned char& petMask() { return *device.config.injector.enableMaskOnPet.value(); }
    signed char* compensations() { return device.config.injector.timeCompensation.items(); }

    static unsigned shownMask(const std::array<QCheckBox*, 8>& column)
    {
        unsigned mask = 0;
        for (int channel = 0; channel < 8; ++channel) mask |= unsigned(column[channel]->isChecked()) << channel;
        return mask;
    }

    void clearRequests()
    {
        for (cElement* element : std::initializer_list<cElement*>{&device.config.injector.enableMaskOnGas,
                                                                   &device.config.injector.enableMaskOnPet,
                                                                   &device.config.injector.timeCompensation}) {
            element->setWriteRequest(0);
            element->setReadRequest(0);
        }
        wasSignalled(device);
    }

    void pick(int channel, int item)
    {
        form.CoeffCB[channel]->setCurrentIndex(item);
        Q_EMIT form.CoeffCB[channel]->activated(item);
    }

    cDevKL790s device;
    TGasInjConfigForm form;
    cScopedGlobal<cDevKL790s*> deviceGlobal{gDevice, &device};
};

TEST_F(GasInjConfigTest, RefreshShowsTheMasksAndTheCompensationsItsListsOffer)
{
    gasMask() = 0xA5;
    petMask() = 0x0A;
    const signed char stored[8] = {-120, 0, 120, -121, 121, 5, -7, 127};
    std::copy(std::begin(stored), std::end(stored), compensations());
    form.FormShow();
    EXPECT_EQ(shownMask(form.GInjCB), 0xA5u) << "boxes 1, 3, 6 and 8";
    EXPECT_EQ(shownMask(form.PInjCB), 0x0Au);
    const int items[8] = {0, 120, 240, -1, -1, 125, 113, -1};
    for (int channel = 0; channel < 8; ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(form.CoeffCB[channel]->count(), 241);
        EXPECT_EQ(form.CoeffCB[channel]->currentIndex(), items[channel]);
    }
    EXPECT_EQ(form.CoeffCB[0]->itemText(0), QStringLiteral("-120"));
    EXPECT_EQ(form.CoeffCB[0]->itemText(240), QStringLiteral("120"));
    EXPECT_EQ(device.config.injector.timeCompensation.writeRequest(), 0);
    EXPECT_EQ(std::vector<signed char>(compensations(), compensations() + 8),
              std::vector<signed char>(std::begin(stored), std::end(stored)))
        << "a refresh never writes a compensation";
    form.grab().save(QStringLiteral("gas-injector-window.png"));
}

TEST_F(GasInjConfigTest, GetModePollsBothMasksAndFollowsTheirReadsOnly)
{
    clearRequests();
    form.RefreshTM->trigger();
    EXPECT_EQ(device.config.injector.enableMaskOnPet.readRequest(), 1);
    EXPECT_EQ(device.config.injector.enableMaskOnGas.readRequest(), 1);
    EXPECT_EQ(device.config.injector.timeCompensation.readRequest(), 0);
    EXPECT_TRUE(wasSignalled(device));
    EXPECT_TRUE(form.RefreshTM->enabled());
    EXPECT_EQ(form.RefreshTM->interval(), 200);

    gasMask() = 0xA5;
    struct sCase {
        int code;
        std::intptr_t value;
    } ignored[] = {
        {ddRead, addressOf(device.config.injector.timeCompensation)}, {ddRead, addressOf(device.display.rpm)},
        {ddRead, 0}, {ddWritten, addressOf(device.config.injector.enableMaskOnGas)},
    };
    for (const sCase& c : ignored) {
        SCOPED_TRACE(c.code);
        form.onDeviceMessage(c.code, c.value);
        EXPECT_EQ(shownMask(form.GInjCB), 0u);
    }
    form.onDeviceMessage(ddRead, addressOf(device.config.injector.enableMaskOnGas));
    EXPECT_EQ(shownMask(form.GInjCB), 0xA5u);
    petMask() = 0x03;
    form.onDeviceMessage(ddRead, addressOf(device.config.injector.enableMaskOnPet));
    EXPECT_EQ(shownMask(form.PInjCB), 0x03u);
    EXPECT_EQ(device.config.injector.enableMaskOnGas.writeRequest(), 0) << "the boxes' handlers ran and wrote nothing";
    EXPECT_EQ(device.config.injector.enableMaskOnPet.writeRequest(), 0);

    form.GInjCB[1]->click();
    EXPECT_EQ(gasMask(), 0xA5) << "a click in Get mode changes the box only";
    form.FormShow();
    EXPECT_FALSE(form.GInjCB[1]->isChecked());
}

TEST_F(GasInjConfigTest, SetModeWritesTheWholeColumnAndStopsFollowing)
{
    form.GetSetCB->setCurrentIndex(TGasInjConfigForm::kSetMode);
    form.PInjCB[1]->setChecked(true);
    form.PInjCB[3]->setChecked(true);
    clearRequests();
    form.PInjCB[3]->click();
    EXPECT_EQ(petMask(), 0x02);
    EXPECT_EQ(device.config.injector.enableMaskOnPet.writeRequest(), 1);
    EXPECT_EQ(device.config.injector.enableMaskOnPet.readRequest(), 0);
    EXPECT_EQ(device.config.injector.enableMaskOnGas.writeRequest(), 0);
    EXPECT_TRUE(wasSignalled(device));

    form.GInjCB[7]->click();
    EXPECT_EQ(gasMask(), 0x80);
    EXPECT_EQ(device.config.injector.enableMaskOnGas.writeRequest(), 1);

    clearRequests();
    form.RefreshTM->trigger();
    EXPECT_EQ(device.config.injector.enableMaskOnPet.readRequest(), 0);
    EXPECT_EQ(device.config.injector.enableMaskOnGas.readRequest(), 0);
    gasMask() = 0x01;
    form.onDeviceMessage(ddRead, addressOf(device.config.injector.enableMaskOnGas));
    EXPECT_EQ(shownMask(form.GInjCB), 0x80u);
}

TEST_F(GasInjConfigTest, PickingACompensationStoresAllEightListsInEitherMode)
{
    const signed char stored[8] = {0, 10, 20, 121, -30, 40, -50, 60};
    std::copy(std::begin(stored), std::end(stored), compensations());
    form.FormShow();
    for (int mode : {TGasInjConfigForm::kGetMode, TGasInjConfigForm::kSetMode}) {
        SCOPED_TRACE(mode);
        form.GetSetCB->setCurrentIndex(mode);
        clearRequests();
        pick(0, 115);
        const std::vector<signed char> expected{-5, 10, 20, 121, -30, 40, -50, 60};
        EXPECT_EQ(std::vector<signed char>(compensations(), compensations() + 8), expected)
            << "the list without a selection keeps its channel's entry";
        EXPECT_EQ(device.config.injector.timeCompensation.writeRequest(), 0) << "the daemon's write pass finds it";
        EXPECT_TRUE(wasSignalled(device));
        EXPECT_TRUE(isTreeFree(device));
        compensations()[0] = 0;
    }
}

// While the configuration is read a box or a list is refused with one message and shows the tree
// again; the window's own refresh, whose boxes store back what it shows, is refused without one.
TEST_F(GasInjConfigTest, EditsAreRefusedWhileTheConfigurationIsRead)
{
    testing::cStageDevDaemon daemon;
    fulmora::testing::cToldMessages messageBox;
    std::vector<QString>& told = messageBox.told;
    petMask() = 0x02;
    compensations()[0] = 10;
    form.GetSetCB->setCurrentIndex(TGasInjConfigForm::kSetMode);
    form.FormShow();
    petMask() = 0x06;
    form.FormShow();
    EXPECT_TRUE(told.empty());
    clearRequests();

    const testing::sTreeState before = testing::treeState(device);
    form.PInjCB[3]->click();
    pick(0, 115);
    EXPECT_TRUE(before == testing::treeState(device));
    EXPECT_EQ(told, (std::vector<QString>{readingText(), readingText()}));
    EXPECT_EQ(shownMask(form.PInjCB), 0x06u);
    EXPECT_EQ(form.CoeffCB[0]->currentText(), QStringLiteral("10"));
    EXPECT_TRUE(isTreeFree(device));

    told.clear();
    daemon.stage = eControllerStage::kRead;
    form.PInjCB[3]->click();
    EXPECT_EQ(petMask(), 0x0E);
    EXPECT_TRUE(told.empty());
}

TEST_F(GasInjConfigTest, EscClosesWhateverTheModifiers)
{
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        form.show();
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, modifiers);
        EXPECT_TRUE(form.FormKeyDown(&event));
        EXPECT_TRUE(form.isHidden());
    }
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    form.show();
    EXPECT_FALSE(form.FormKeyDown(&other));
    EXPECT_FALSE(form.isHidden());
}

}  // namespace
}  // namespace fulmora
