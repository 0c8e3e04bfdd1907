// The calibration screen's refresh rules without widgets: firmware gates at their edges, scales,
// the value lists' texts (with '.' and ',' as separator), the map and line-map sources, and text
// selection's extra top items. The window's applying of them is pinned in Gui_calib_test.cpp.
#include <gtest/gtest.h>

#include <functional>

#include <QComboBox>
#include <QLocale>

#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib_refresh.h"

namespace fulmora {
namespace {

class CalibRefreshTest : public ::testing::Test {
protected:
    ~CalibRefreshTest() override { QLocale::setDefault(QLocale::c()); }

    sCalibScreenState build(std::uint32_t version, bool petEcuConnected = false, int obdType = 0)
    {
        *tree.controller.softwareVer.value() = version;
        return buildCalibScreenState(tree, petEcuConnected, obdType, capabilities);
    }

    cDevKL790s tree;
    cFulmora capabilities;
};

TEST_F(CalibRefreshTest, FirmwareGatesOpenAtTheirEdges)
{
    struct sCase {
        std::uint32_t version;
        bool eventRows, memo, offDelay, phasePeriod, mode, phaseNumber, smoothValues;
    } cases[] = {
        {10600, false, false, false, false, false, false, false},
        {10601, true, false, false, false, false, false, false},
        {10606, true, false, false, false, false, false, false},
        {10607, true, true, false, false, false, false, false},
        {10803, true, true, false, false, false, false, false},
        {10804, true, true, true, false, false, false, false},
        {1100000, true, true, true, true, false, false, false},
        {1101340, true, true, true, true, false, false, false},
        {1101341, true, true, true, true, true, false, true},
        {1101352, true, true, true, true, true, true, true},
    };
    *tree.controller.hardwareVer.value() = 3;
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.version);
        const sCalibScreenState state = build(c.version);
        EXPECT_EQ(state.eventRowsVisible, c.eventRows);
        EXPECT_EQ(state.memoVisible, c.memo);
        EXPECT_EQ(state.offDelayVisible, c.offDelay);
        EXPECT_EQ(state.phasePeriodVisible, c.phasePeriod);
        EXPECT_EQ(state.modeVisible, c.mode);
        EXPECT_EQ(state.advancedAvailable, c.mode);
        EXPECT_EQ(state.phaseNumberVisible, c.phaseNumber);
        EXPECT_EQ(state.smoothValuesShown, c.smoothValues);
    }
}

TEST_F(CalibRefreshTest, ConfigurationValuesGateRowsOfTheirOwn)
{
    *tree.config.pressSensor.sensorType.value() = 2;
    *tree.controller.hardwareVer.value() = 2;
    EXPECT_FALSE(build(1100000).pressureEnabled);
    EXPECT_FALSE(build(1100000).phasePeriodVisible);
    EXPECT_TRUE(build(10900).pressureEnabled);
    *tree.config.pressSensor.sensorType.value() = 1;
    EXPECT_TRUE(build(1100000).pressureEnabled);

    *tree.controller.dummy2.value() = 2500;
    EXPECT_FALSE(build(1220300).tgwzmVisible);
    *tree.config.injector.fuelType.value() = 1;
    const sCalibScreenState cng = build(1220300);
    EXPECT_TRUE(cng.tgwzmVisible);
    EXPECT_EQ(cng.tgwzm, "2.50");
}

TEST_F(CalibRefreshTest, CoefficientsFollowTheScaleOfTheFirmware)
{
    *tree.calib.autoCalib.k.value() = 1024;
    *tree.calib.autoCalib.tau.value() = -1500;
    *tree.calib.autoCalib.kB.value() = 4321;
    *tree.calib.autoCalib.bMax.value() = 65535;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Polish, QLocale::Poland)}) {
        QLocale::setDefault(locale);
        const QString comma = locale == QLocale::c() ? "." : ",";
        SCOPED_TRACE(comma.toStdString());
        EXPECT_EQ(build(10899).k, "1" + comma + "00");
        const sCalibScreenState state = build(10900);
        EXPECT_EQ(state.k, "1" + comma + "02");
        EXPECT_EQ(state.tau, "-1" + comma + "50");
        EXPECT_EQ(state.kB, "4321");
        EXPECT_EQ(state.tbmax, "65535");
    }
}

TEST_F(CalibRefreshTest, ValueListsGetTheTextsOfTheirItems)
{
    auto& changeOver = tree.calib.changeOver;
    struct sCase {
        const char* name;
        std::function<void()> store;
        std::function<sListChoice(const sCalibScreenState&)> list;
        int position;
        const char* text;  // with ',' for the separator
    } cases[] = {
        {"no cut-off", [&] { *changeOver.rpmCutOff.value() = 65535; }, [](auto& s) { return s.offMaxRpm; }, 0, ""},
        {"cut-off", [&] { *changeOver.rpmCutOff.value() = 5200; }, [](auto& s) { return s.offMaxRpm; }, -1, "5200"},
        {"delay", [&] { *changeOver.petToGasDelay.value() = 500; }, [](auto& s) { return s.onDelay; }, -1, "0,5"},
        {"long delay", [&] { *changeOver.petToGasDelay.value() = 60000; }, [](auto& s) { return s.onDelay; }, -1,
         "60,0"},
        {"odd delay", [&] { *changeOver.petToGasDelay.value() = 1500; }, [](auto& s) { return s.onDelay; }, -1, "1,5"},
        {"phase period", [&] { *changeOver.overlappingPhaseTime.value() = 10000; },
         [](auto& s) { return s.phasePeriod; }, -1, "10,0"},
        {"pressure", [&] { *changeOver.pressOff.value() = 5; }, [](auto& s) { return s.offPress; }, -1, "0,05"},
        {"cold gas", [&] { *changeOver.railTempOff.value() = -3; }, [](auto& s) { return s.offRailTemp; }, -1, "-3"},
        {"max injection", [&] { *changeOver.maxGasInjTime.value() = 12500; }, [](auto& s) { return s.maxGasInjTime; },
         -1, "13"},
    };
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.store();
        const sListChoice choice = c.list(build(1220300));
        EXPECT_EQ(choice.position, c.position);
        if (c.position < 0) {
            EXPECT_EQ(choice.text, c.text);
        }
    }
}

TEST_F(CalibRefreshTest, OverlapListsAndTheirValuesDependOnTheGeneration)
{
    *tree.calib.changeOver.overlappingTime.value() = 0x75;
    sCalibScreenState old = build(1099999);
    EXPECT_EQ(old.overlapItems.size(), 11);
    EXPECT_EQ(old.overlapItems.front(), "-5");
    EXPECT_EQ(old.offOverlap, "0");
    EXPECT_EQ(old.onOverlap, "-2");
    *tree.calib.changeOver.overlappingTime.value() = 0xF0;
    old = build(1099999);
    EXPECT_EQ(old.offOverlap, "8");
    EXPECT_EQ(old.onOverlap, "-7");

    *tree.calib.changeOver.gasToPetOverlapTime.value() = -128;
    *tree.calib.changeOver.petToGasOverlapTime.value() = 127;
    const sCalibScreenState plus = build(1100000);
    EXPECT_EQ(plus.overlapItems.size(), 256);
    EXPECT_EQ(plus.overlapItems.front(), "-128");
    EXPECT_EQ(plus.offOverlap, "-128");
    EXPECT_EQ(plus.onOverlap, "127");
}

TEST_F(CalibRefreshTest, MapComesFromTheGenerationsTableAndTheLineMapAlwaysFromTheNewOne)
{
    unsigned char* userMap = tree.calib.userMap.items();
    unsigned short* coeffs = tree.calib.coeffs.items();
    userMap[0] = 90;
    userMap[1] = 137;
    userMap[14 * 6 + 1] = 255;
    coeffs[0] = 1000;
    coeffs[14 * 6 + 5] = 65535;
    const sCalibScreenState plus = build(1100000);
    EXPECT_EQ(plus.map[0][0], "90");
    EXPECT_EQ(plus.map[0][1], "137");
    const sCalibScreenState old = build(1099999);
    EXPECT_EQ(old.map[0][0], "1000");
    EXPECT_EQ(old.map[14][5], "65535");
    EXPECT_DOUBLE_EQ(old.lineMapLow[0], 0.90);
    EXPECT_DOUBLE_EQ(old.lineMapHigh[0], 1.37);
    EXPECT_DOUBLE_EQ(old.lineMapHigh[14], 2.55);
}

TEST_F(CalibRefreshTest, SmoothChangeOverLeavesAModeOutsideTheListUnselected)
{
    *tree.calib.advanced.temperature.value() = 45;
    *tree.calib.advanced.intensity.value() = 7;
    for (const auto& [mode, position] : {std::pair{0, 0}, {3, 3}, {4, -1}, {255, -1}}) {
        SCOPED_TRACE(mode);
        *tree.calib.advanced.mode.value() = static_cast<unsigned char>(mode);
        const sCalibScreenState state = build(1101341);
        EXPECT_EQ(state.modePosition, position);
        EXPECT_EQ(state.smoothValues[0], "45");
        EXPECT_EQ(state.smoothValues[4], "7");
    }
}

TEST_F(CalibRefreshTest, DriveButtonNamesTheCalibrationDriveOnlyForTheVendorAdapterWithALink)
{
    EXPECT_TRUE(build(1220300, true, 1).isCalibrationDrive);
    EXPECT_FALSE(build(1220300, true, 2).isCalibrationDrive);
    EXPECT_FALSE(build(1220300, false, 1).isCalibrationDrive);
}

TEST(CalibListChoice, TextSelectionAddsAMissingTextOnceAtTheTopAndIgnoresCase)
{
    QComboBox box;
    box.addItems({"Inactive", "5000", "5500"});
    int changes = 0;
    QObject::connect(&box, &QComboBox::currentIndexChanged, [&] { ++changes; });
    selectListChoice(&box, {-1, "5200"});
    selectListChoice(&box, {-1, "5200"});
    EXPECT_EQ(box.count(), 4);
    EXPECT_EQ(box.currentText(), "5200");
    EXPECT_EQ(box.itemText(0), "5200");
    selectListChoice(&box, {-1, "INACTIVE"});
    EXPECT_EQ(box.currentIndex(), 1);
    selectListChoice(&box, {0, {}});
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace fulmora
