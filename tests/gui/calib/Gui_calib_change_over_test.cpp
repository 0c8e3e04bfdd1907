// The calibration screen's change-over page on a test tree: what each list stores, the flag bits,
// the temperature gap and its refusal, the overlap packing and the cross-reset with the smooth
// change-over's phase period. The conversions and the packing alone are pinned in
// Gui_calib_entry_rules_test.cpp.
#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>

#include "gui/calib/Gui_calib_change_over.h"
#include "gui/calib/Gui_calib_entry_fixture.h"
#include "gui/kit/Gui_panel_controls.h"

using namespace fulmora;

namespace {

class CalibChangeOverTest : public fulmora::testing::CalibEntryTest {
protected:
    CalibChangeOverTest()
    {
        *device.controller.hardwareVer.value() = 3;
        form->changeOver().setMessageHandler([this](const QString& text) {
            shown.push_back(text);
            isFreeWhileShown = isTreeFree();
        });
        form->updateForm();
        device.changedEvent()->reset();
    }

    // As the user picks an item: the list's own change, then its handler.
    static void choose(QComboBox* box, const QString& item)
    {
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

    cChangeOver& changeOver() { return device.calib.changeOver; }

    std::vector<QString> shown;
    bool isFreeWhileShown = false;
};

TEST_F(CalibChangeOverTest, ListsStoreTheirItemsWithoutAWriteRequest)
{
    const struct {
        QComboBox* box;
        const char* item;
        std::function<int()> stored;
        int expected;
    } cases[] = {
        {form->OnRpmCB, "2500", [this] { return *changeOver().rpmOn.value(); }, 2500},
        {form->OffMinRpmCB, "300", [this] { return *changeOver().rpmOff.value(); }, 300},
        {form->ComboBox1, "600", [this] { return *changeOver().rpmOff.value(); }, 600},
        {form->OffMaxRpmCB, "Inactive", [this] { return *changeOver().rpmCutOff.value(); }, 65535},
        {form->OffMaxRpmCB, "5500", [this] { return *changeOver().rpmCutOff.value(); }, 5500},
        {form->OffPressCB, "0.05", [this] { return *changeOver().pressOff.value(); }, 5},
        {form->OnPressCB, "1.10", [this] { return *changeOver().pressOn.value(); }, 110},
        {form->OnDelayCB, "0.5", [this] { return *changeOver().petToGasDelay.value(); }, 500},
        {form->OnDelayCB, "60.0", [this] { return *changeOver().petToGasDelay.value(); }, 60000},
        {form->PhasePeriodCB, "0.7", [this] { return *changeOver().overlappingPhaseTime.value(); }, 700},
        {form->PhasePeriodCB, "10.0", [this] { return *changeOver().overlappingPhaseTime.value(); }, 10000},
        {form->MaxGasInjTimeCB, "30", [this] { return *changeOver().maxGasInjTime.value(); }, 30000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        device.changedEvent()->reset();
        choose(c.box, QString::fromUtf8(c.item));
        EXPECT_EQ(c.stored(), c.expected);
        EXPECT_TRUE(device.changedEvent()->isSignalled());
    }
    EXPECT_EQ(changeOver().rpmOn.writeRequest(), 0);
    EXPECT_EQ(device.calib.changeOver.overlappingPhaseTime.writeRequest(), 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(CalibChangeOverTest, InactiveLiftsTheRpmLimitAlsoBelowAStoredValueTheListLacks)
{
    *changeOver().rpmCutOff.value() = 4500;
    form->updateForm();
    ASSERT_EQ(form->OffMaxRpmCB->itemText(0), QStringLiteral("4500"));
    choose(form->OffMaxRpmCB, QStringLiteral("Inactive"));
    EXPECT_EQ(*changeOver().rpmCutOff.value(), 65535);
    choose(form->OffMaxRpmCB, QStringLiteral("4500"));
    EXPECT_EQ(*changeOver().rpmCutOff.value(), 4500);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CalibChangeOverTest, FlagsChangeOnlyTheirOwnBit)
{
    *changeOver().typeOfChangeOver.value() = 0b101;
    choose(form->OnEventCB, QStringLiteral("Falling"));
    EXPECT_EQ(*changeOver().typeOfChangeOver.value(), 0b111);
    choose(form->OffDelayCB, QStringLiteral("0"));
    EXPECT_EQ(*changeOver().typeOfChangeOver.value(), 0b011);
    choose(form->OnEventCB, QStringLiteral("Rising"));
    EXPECT_EQ(*changeOver().typeOfChangeOver.value(), 0b001);

    // The check box stores on the mouse's release, not on a toggle by the keyboard.
    QCheckBox* box = form->OffWhenGasLevelLowCK;
    *changeOver().typeOfChangeOver.value() = 0b110;
    const QPointF middle = box->rect().center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, middle, box->mapToGlobal(middle), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &event);
    }
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(*changeOver().typeOfChangeOver.value(), 0b111);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(*changeOver().typeOfChangeOver.value(), 0b111);
}

TEST_F(CalibChangeOverTest, TemperatureTooCloseToItsPartnerIsRefusedAndTheStoredChoiceReturns)
{
    *changeOver().railTempOn.value() = 10;
    *changeOver().railTempOff.value() = 0;
    *changeOver().reducerTempOff.value() = 15;
    *changeOver().reducerTempOn.value() = 30;
    form->updateForm();
    const QString degrees = QStringLiteral("\u00B0C");

    choose(form->OffRailTempCB, QStringLiteral("10"));
    EXPECT_EQ(*changeOver().railTempOff.value(), 0);
    EXPECT_EQ(form->OffRailTempCB->currentText(), QStringLiteral("0"));
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("Value must be less than 10") + degrees}));
    EXPECT_TRUE(isFreeWhileShown);
    EXPECT_FALSE(device.changedEvent()->isSignalled());
    choose(form->OffRailTempCB, QStringLiteral("5"));
    EXPECT_EQ(*changeOver().railTempOff.value(), 5);
    EXPECT_TRUE(device.changedEvent()->isSignalled());

    shown.clear();
    choose(form->OnReducerTempCB, QStringLiteral("15"));
    EXPECT_EQ(*changeOver().reducerTempOn.value(), 30);
    EXPECT_EQ(form->OnReducerTempCB->currentText(), QStringLiteral("30"));
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("Value must be greater than 15") + degrees}));
    choose(form->OnReducerTempCB, QStringLiteral("20"));
    EXPECT_EQ(*changeOver().reducerTempOn.value(), 20);

    // A stored value the list does not hold leaves no item chosen.
    *changeOver().railTempOn.value() = 2;
    *changeOver().railTempOff.value() = 7;
    choose(form->OffRailTempCB, QStringLiteral("0"));
    EXPECT_EQ(*changeOver().railTempOff.value(), 7);
    EXPECT_EQ(form->OffRailTempCB->currentIndex(), -1);
    choose(form->OffRailTempCB, QStringLiteral("-3"));
    EXPECT_EQ(*changeOver().railTempOff.value(), -3);
}

TEST_F(CalibChangeOverTest, OlderFirmwarePacksBothOverlapsIntoOneByte)
{
    *device.controller.softwareVer.value() = 11000;
    form->updateForm();
    const struct {
        const char* on;
        const char* off;
        int packed;
    } cases[] = {{"3", "-2", 90}, {"-5", "-5", 34}, {"5", "5", 204}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on);
        choose(form->OnOverlappingTimeCB, QString::fromUtf8(c.on));
        choose(form->OffOverlappingTimeCB, QString::fromUtf8(c.off));
        EXPECT_EQ(*changeOver().overlappingTime.value(), c.packed);
    }
}

TEST_F(CalibChangeOverTest, OverlapAndPhasePeriodResetEachOtherOnce)
{
    *changeOver().overlappingPhaseTime.value() = 1500;
    form->updateForm();
    ASSERT_EQ(form->OnOverlappingTimeCB->currentText(), QStringLiteral("0"));
    ASSERT_EQ(form->PhasePeriodCB->currentText(), QStringLiteral("1.5"));

    choose(form->OffOverlappingTimeCB, QStringLiteral("-20"));
    EXPECT_EQ(*changeOver().gasToPetOverlapTime.value(), -20);
    EXPECT_EQ(*changeOver().petToGasOverlapTime.value(), 0);
    EXPECT_EQ(*changeOver().overlappingPhaseTime.value(), 1500);

    choose(form->OnOverlappingTimeCB, QStringLiteral("2"));
    EXPECT_EQ(*changeOver().petToGasOverlapTime.value(), 2);
    EXPECT_EQ(*changeOver().overlappingPhaseTime.value(), 0);
    EXPECT_EQ(form->PhasePeriodCB->currentIndex(), 0);

    choose(form->PhasePeriodCB, QStringLiteral("0.0"));
    EXPECT_EQ(*changeOver().petToGasOverlapTime.value(), 2);

    choose(form->PhasePeriodCB, QStringLiteral("1.5"));
    EXPECT_EQ(*changeOver().overlappingPhaseTime.value(), 1500);
    EXPECT_EQ(form->OnOverlappingTimeCB->currentText(), QStringLiteral("0"));
    EXPECT_EQ(*changeOver().petToGasOverlapTime.value(), 0);
    EXPECT_EQ(*changeOver().gasToPetOverlapTime.value(), -20);
}

TEST_F(CalibChangeOverTest, AnItemThatIsNoNumberStoresNothingAndLeavesTheTreeFree)
{
    *changeOver().rpmOn.value() = 1800;
    form->OnRpmCB->setItemText(0, QStringLiteral("x"));
    choose(form->OnRpmCB, QStringLiteral("x"));
    EXPECT_EQ(*changeOver().rpmOn.value(), 1800);
    EXPECT_EQ(messages, (std::vector<QString>{QStringLiteral("'x' is not a valid integer value.")}));
    EXPECT_TRUE(isTreeFree());
}

}  // namespace
