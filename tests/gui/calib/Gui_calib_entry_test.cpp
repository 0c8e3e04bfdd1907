// The calibration screen's entry handlers on a test tree: what each commit stores, when a
// focus-out commits, the refusals, the memo and the smooth change-over presets. The arithmetic
// behind them is pinned in Gui_calib_entry_rules_test.cpp.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "app/App_globals.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib.h"
#include "gui/calib/Gui_calib_entry.h"
#include "gui/calib/Gui_calib_entry_fixture.h"
#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_timer.h"

using namespace fulmora;
using fulmora::testing::CalibEntryTest;

namespace {

TEST_F(CalibEntryTest, CoefficientsStoreTheirScaledValuesAndShowTheLimitedNumber)
{
    typeAndLeave(form->KED, QStringLiteral("1.15"));
    EXPECT_EQ(*device.calib.autoCalib.k.value(), 1149);
    EXPECT_EQ(form->KED->text(), QStringLiteral("1.15"));
    // Enter leaves the whole text selected, so the next digit replaces it.
    form->KED->setText(QStringLiteral("1.3"));
    enter(form->KED);
    EXPECT_EQ(*device.calib.autoCalib.k.value(), 1299);
    EXPECT_EQ(form->KED->selectedText(), QStringLiteral("1.30"));

    *device.controller.softwareVer.value() = 10899;
    typeAndLeave(form->KED, QStringLiteral("3.5"));
    EXPECT_EQ(*device.calib.autoCalib.k.value(), 3072);
    EXPECT_EQ(form->KED->text(), QStringLiteral("3.00"));

    typeAndLeave(form->TauED, QStringLiteral("-0.5"));
    EXPECT_EQ(*device.calib.autoCalib.tau.value(), -500);
    typeAndLeave(form->edTgwzm, QStringLiteral("12"));
    EXPECT_EQ(*device.controller.dummy2.value(), 9000);
    EXPECT_EQ(form->edTgwzm->text(), QStringLiteral("9.00"));

    typeAndLeave(form->KbED, QStringLiteral("70000"));
    EXPECT_EQ(*device.calib.autoCalib.kB.value(), 4464);
    typeAndLeave(form->TbmaxED, QStringLiteral("-1"));
    EXPECT_EQ(*device.calib.autoCalib.bMax.value(), 65535);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CalibEntryTest, LeavingAProgramTextStoresNothingButEnterCommits)
{
    *device.calib.autoCalib.k.value() = 1234;
    *device.calib.autoCalib.tau.value() = -1505;
    form->KED->setText(QStringLiteral("1.23"));
    form->TauED->setText(QStringLiteral("-1.51"));
    leave(form->KED);
    leave(form->TauED);
    EXPECT_EQ(*device.calib.autoCalib.k.value(), 1234);
    EXPECT_EQ(*device.calib.autoCalib.tau.value(), -1505);

    enter(form->KED);
    EXPECT_EQ(*device.calib.autoCalib.k.value(), 1230);
    // The commit's own rewrite counts as the program's text again.
    *device.calib.autoCalib.k.value() = 1234;
    leave(form->KED);
    EXPECT_EQ(*device.calib.autoCalib.k.value(), 1234);
}

TEST_F(CalibEntryTest, TypingFilterDropsOtherCharactersButKeepsTheUsersEdit)
{
    form->KED->setFocus();
    QTest::keyClicks(form->KED, QStringLiteral("1a.5"));
    EXPECT_EQ(form->KED->text(), QStringLiteral("1.5"));
    EXPECT_EQ(form->KED->cursorPosition(), 3);
    EXPECT_TRUE(form->KED->isModified());
}

TEST_F(CalibEntryTest, RefusedTextsStoreNothingAndLeaveTheTreeFree)
{
    *device.calib.autoCalib.tau.value() = 7;
    *device.calib.autoCalib.kB.value() = 9;
    typeAndLeave(form->TauED, QStringLiteral("1-"));
    typeAndLeave(form->KbED, QString());
    typeAndLeave(form->Phase2ED, QStringLiteral("abc"));
    ASSERT_EQ(messages.size(), 3u);
    // The error box ends every text with a full stop.
    EXPECT_EQ(messages[0], QStringLiteral("'1-' is not a valid floating point value."));
    EXPECT_EQ(messages[1], QStringLiteral("'' is not a valid integer value."));
    EXPECT_EQ(messages[2], QStringLiteral("'abc' is not a valid integer value."));
    EXPECT_EQ(form->TauED->text(), QStringLiteral("1-"));
    EXPECT_EQ(*device.calib.autoCalib.tau.value(), 7);
    EXPECT_EQ(*device.calib.autoCalib.kB.value(), 9);
    EXPECT_EQ(device.calib.advanced.phaseTwoCycles.writeRequest(), 0);
    EXPECT_TRUE(isTreeFree());
}

TEST_F(CalibEntryTest, MemoAsksOnceAndReadsBackADelayLater)
{
    *device.controller.control.value() = 0xFF;
    form->StorePetrolInjBtn->click();
    EXPECT_EQ(*device.controller.control.value(), 130);
    EXPECT_EQ(device.controller.control.writeRequest(), 1);
    cTimer& timer = *form->entry().GetMemoTM;
    EXPECT_TRUE(timer.enabled());
    EXPECT_EQ(timer.interval(), 1000);
    EXPECT_EQ(device.calib.injOffset.readRequest(), 0);
    timer.trigger();
    EXPECT_FALSE(timer.enabled());
    EXPECT_EQ(device.calib.injOffset.readRequest(), 1);
}

TEST_F(CalibEntryTest, PressOffTableIsStoredWholeOrNotAtAll)
{
    for (int entry = 0; entry < 15; ++entry) form->PressOffTabED[entry]->setText(QString::number(entry));
    form->PressOffTabED[6]->setText(QStringLiteral("40"));
    enter(form->PressOffTabED[6]);
    const unsigned char* table = device.calib.changeOver.pressOffTab.items();
    EXPECT_EQ(table[6], 40);
    EXPECT_EQ(table[14], 14);
    EXPECT_EQ(device.calib.changeOver.pressOffTab.writeRequest(), 1);

    device.calib.changeOver.pressOffTab.setWriteRequest(0);
    form->PressOffTabED[3]->setText(QStringLiteral("256"));
    form->PressOffTabED[6]->setText(QStringLiteral("41"));
    leave(form->PressOffTabED[6]);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Value out of range [0, 255]."));
    EXPECT_EQ(table[6], 40);
    EXPECT_EQ(device.calib.changeOver.pressOffTab.writeRequest(), 0);
    EXPECT_TRUE(isTreeFree());
}

TEST_F(CalibEntryTest, ClearKPsiSetsTheWholeMapToOne)
{
    form->ClearKPsiBtn->click();
    const unsigned short* map = device.calib.psiMap.items();
    for (int i = 0; i < 154; ++i) ASSERT_EQ(map[i], 1000) << i;
    EXPECT_EQ(device.calib.psiMap.writeRequest(), 1);
}

TEST_F(CalibEntryTest, SmoothModeLoadsItsPresetsAndEditsStoreWithARequest)
{
    *device.calib.advanced.temperature.value() = 33;
    form->TemperatureED->setText(QStringLiteral("33"));
    form->ModeCB->setCurrentIndex(2);
    Q_EMIT form->ModeCB->activated(2);
    const cAdvanced& advanced = device.calib.advanced;
    EXPECT_EQ(*advanced.mode.value(), 2);
    EXPECT_EQ(*advanced.phaseOneCycles.value(), 4000);
    EXPECT_EQ(*advanced.intensity.value(), 3500);
    EXPECT_EQ(advanced.intensity.writeRequest(), 1);
    EXPECT_EQ(advanced.temperature.writeRequest(), 0);
    EXPECT_EQ(form->Phase1ED->text(), QStringLiteral("4000"));
    EXPECT_EQ(form->IntensityED->text(), QStringLiteral("3500"));
    EXPECT_EQ(form->TemperatureED->text(), QStringLiteral("33"));

    typeAndLeave(form->TemperatureED, QStringLiteral("65536"));
    EXPECT_EQ(*advanced.temperature.value(), 0);
    EXPECT_EQ(advanced.temperature.writeRequest(), 1);
    device.calib.advanced.period.setWriteRequest(0);
    leave(form->PeriodED);
    EXPECT_EQ(advanced.period.writeRequest(), 1);
}

}  // namespace
