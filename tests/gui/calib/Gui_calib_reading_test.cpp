// The calibration screen's entries and commands while the controller's configuration is read:
// refused with one message, the tree and its write requests untouched, the screen showing the tree
// again; after the read they are taken. What each entry stores is pinned in the entry, change-over
// and map tests.
#include <gtest/gtest.h>

#include <functional>

#include <QComboBox>
#include <QPushButton>

#include "gui/calib/Gui_calib_entry.h"
#include "gui/calib/Gui_calib_entry_fixture.h"
#include "gui/kit/Gui_reading_stage.h"
#include "gui/kit/Gui_timer.h"

using namespace fulmora;
using fulmora::testing::CalibEntryTest;

namespace {

class CalibReadingTest : public CalibEntryTest {
protected:
    CalibReadingTest()
    {
        *device.calib.autoCalib.k.value() = 1234;
        *device.calib.changeOver.rpmOn.value() = 1800;
        form->updateForm();
    }

    static void pick(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

    fulmora::testing::cStageDevDaemon daemon;
    fulmora::testing::cToldMessages messageBox;
    std::vector<QString>& told = messageBox.told;
};

TEST_F(CalibReadingTest, EntriesAndCommandsAreRefusedWhileTheConfigurationIsRead)
{
    struct sCase {
        const char* name;
        std::function<void()> act;
    };
    const sCase cases[] = {
        {"K", [this] { typeAndLeave(form->KED, QStringLiteral("2.5")); }},
        {"tau on Enter", [this] {
             form->TauED->setText(QStringLiteral("1.5"));
             enter(form->TauED);
         }},
        {"Kb", [this] { typeAndLeave(form->KbED, QStringLiteral("77")); }},
        {"press-off table", [this] {
             form->PressOffTabED[2]->setText(QStringLiteral("40"));
             enter(form->PressOffTabED[2]);
         }},
        {"smooth phase", [this] { typeAndLeave(form->Phase1ED, QStringLiteral("4100")); }},
        {"smooth mode", [this] { pick(form->ModeCB, 2); }},
        {"petrol injector memo", [this] { form->StorePetrolInjBtn->click(); }},
        {"clear the PSI map", [this] { form->ClearKPsiBtn->click(); }},
        {"change-over rpm", [this] { pick(form->OnRpmCB, form->OnRpmCB->count() - 1); }},
    };
    const QString kedShown = form->KED->text();
    const QString rpmShown = form->OnRpmCB->currentText();
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        const fulmora::testing::sTreeState before = fulmora::testing::treeState(device);
        c.act();
        EXPECT_TRUE(before == fulmora::testing::treeState(device));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], readingText());
        EXPECT_FALSE(form->entry().GetMemoTM->enabled());
        EXPECT_EQ(form->KED->text(), kedShown);
        EXPECT_FALSE(form->KED->isModified());
        EXPECT_EQ(form->OnRpmCB->currentText(), rpmShown);
        EXPECT_TRUE(isTreeFree());
    }
}

TEST_F(CalibReadingTest, AfterTheReadEntriesAndCommandsAreTaken)
{
    daemon.stage = eControllerStage::kRead;
    typeAndLeave(form->KED, QStringLiteral("1.15"));
    EXPECT_EQ(*device.calib.autoCalib.k.value(), 1149);
    form->ClearKPsiBtn->click();
    EXPECT_EQ(device.calib.psiMap.writeRequest(), 1);
    EXPECT_TRUE(told.empty());
}

}  // namespace
