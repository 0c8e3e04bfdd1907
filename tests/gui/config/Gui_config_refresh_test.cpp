// The configuration window's refresh rules without widgets: the rebuilt lists, the selections by
// position and by text, and every firmware and capability gate at its edges. The window's applying
// of them (handlers it sets off, hidden-panel controls) is pinned in Gui_config_test.cpp.
#include <gtest/gtest.h>

#include <QLocale>

#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/config/Gui_config_refresh.h"

namespace fulmora {
namespace {

sConfigInputs allRails()
{
    sConfigInputs in;
    in.railQueries.fill(true);
    in.channelCount = 4;
    return in;
}

TEST(ConfigRefresh, RailListFollowsTheSwappedQueriesAndReplacesAnUnofferedRail)
{
    struct sCase {
        const char* name;
        std::vector<int> queries;  // the query indexes answered true
        int stored;
        QString shown;
        bool replaced;
        int nozzleItems;           // of the rail finally chosen, "No nozzle" included
    } cases[] = {
        {"Valtek 3 asked with 6", {6}, 4, "Valtek 3", false, 4},
        {"Keihin asked with 4", {4}, 6, "Keihin", false, 1},
        {"stored rail not offered", {2, 9}, 5, "Tarno 2 / Rail IG5 2", true, 4},
        {"code above the table", {1}, 200, "Pegas", true, 2},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        sConfigInputs in;
        for (int query : c.queries) in.railQueries[query] = true;
        in.railCode = std::uint8_t(c.stored);
        const sConfigView view = computeConfigView(in);
        ASSERT_EQ(view.rail.items.size(), qsizetype(view.railCodes.size()));
        ASSERT_GE(view.rail.selected, 0);
        EXPECT_EQ(view.rail.items[view.rail.selected], c.shown);
        EXPECT_EQ(view.railReplaced, c.replaced);
        EXPECT_EQ(view.nozzles.items.size(), c.nozzleItems);
    }
    const sConfigView all = computeConfigView(allRails());
    EXPECT_EQ(all.railCodes, (std::vector<int>{8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 10}));
    EXPECT_EQ(all.rail.items.front(), QStringLiteral("Tarno 3 / Rail IG5 3"));
}

TEST(ConfigRefresh, NozzleSelectionComparesFormattedTextsWithTheLocaleSeparator)
{
    struct sCase {
        int rail;
        int stored;
        int selected;
    } cases[] = {{0, 100, 0}, {0, 50, 0}, {0, 121, 1}, {2, 121, -1}, {2, 116, 3}, {6, 120, -1}};
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Polish, QLocale::Poland)}) {
        QLocale::setDefault(locale);
        for (const sCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << locale.name().toStdString() << " rail " << c.rail << " nozzle " << c.stored);
            sConfigInputs in = allRails();
            in.railCode = std::uint8_t(c.rail);
            in.nozzleDiameter = std::uint8_t(c.stored);
            const sConfigView view = computeConfigView(in);
            EXPECT_EQ(view.nozzles.selected, c.selected);
        }
    }
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    sConfigInputs in = allRails();
    EXPECT_EQ(computeConfigView(in).nozzles.items, (QStringList{"No nozzle", "2,1"}));
    QLocale::setDefault(QLocale::c());
}

TEST(ConfigRefresh, ChannelCountShapesTheCylinderAndCoilLists)
{
    struct sCase {
        unsigned channels;
        int cylCount;
        int coilCount;
        int cylinderItems;
        bool narrow;
        int cylinder;
        int coil;
    } cases[] = {
        {4, 4, 4, 4, true, 3, 4},  {4, 5, 5, 4, true, -1, -1}, {4, 0, 0, 4, true, -1, 0},
        {8, 7, 3, 8, false, 6, 3}, {6, 8, 7, 8, false, 7, -1}, {0, 1, 0, 8, false, 0, 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, cylCount " << c.cylCount);
        sConfigInputs in;
        in.channelCount = c.channels;
        in.cylCount = std::uint8_t(c.cylCount);
        in.coilCount = std::uint8_t(c.coilCount);
        const sConfigView view = computeConfigView(in);
        EXPECT_EQ(view.cylinders.items.size(), c.cylinderItems);
        EXPECT_EQ(view.fourChannelCylinders, c.narrow);
        EXPECT_EQ(view.coils.items.size(), qsizetype(c.channels + 1));
        EXPECT_EQ(view.cylinders.selected, c.cylinder);
        EXPECT_EQ(view.coils.selected, c.coil);
    }
}

TEST(ConfigRefresh, FirstGroupOfVersionGates)
{
    struct sCase {
        std::uint32_t version;
        bool injType;
        int gasSensors;
        std::optional<bool> filterButton;
        bool fuelType;
        bool injectionPage;
        bool controllerButton;
    } cases[] = {
        {10500, false, 2, false, false, true, false},   {10501, true, 2, false, false, true, false},
        {10600, true, 2, false, false, true, false},    {10601, false, 5, true, false, true, false},
        {10605, false, 5, true, false, true, false},    {10606, false, 5, true, false, false, true},
        {10699, false, 5, true, false, false, true},    {10700, true, 5, true, false, false, true},
        {1099999, true, 5, true, false, false, true},   {1100000, true, 13, std::nullopt, true, false, true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.version);
        sConfigInputs in;
        in.version = c.version;
        const sConfigView view = computeConfigView(in);
        EXPECT_EQ(view.injTypeVisible, c.injType);
        EXPECT_EQ(view.gasSensors.items.size(), c.gasSensors);
        EXPECT_EQ(view.disableFilterVisible, c.filterButton);
        EXPECT_EQ(view.fuelTypeVisible, c.fuelType);
        EXPECT_EQ(view.pressSensorTypeVisible, c.fuelType);
        EXPECT_EQ(view.showInjectionPage, c.injectionPage);
        EXPECT_EQ(view.controllerButtonVisible, c.controllerButton);
    }
    sConfigInputs onEnginePage;
    onEnginePage.version = 10605;
    onEnginePage.activePage = 0;
    EXPECT_FALSE(computeConfigView(onEnginePage).showInjectionPage) << "only page 2 moves to page 1";
}

TEST(ConfigRefresh, SecondGroupOfGatesAndTheTankControls)
{
    struct sCase {
        std::uint32_t version;
        bool gasPressureInput;
        int fuelTank;
        bool tankControls;
        bool pressTypeEnabled;
        std::optional<int> tankPosition;
        std::optional<bool> tankNotSet;
        const char* liters;
    } cases[] = {
        {1209999, false, 2, false, true, std::nullopt, std::nullopt, "12"},
        {1210000, true, 2, false, true, std::nullopt, std::nullopt, "12"},
        {1210000, false, 2, true, false, std::nullopt, std::nullopt, "12"},
        {1210008, false, 0, true, false, std::nullopt, std::nullopt, "0"},
        {1210009, false, 0, true, false, 0, true, "0"},
        {1210009, false, 1, true, false, 1, false, "12"},
        {10000, false, 0, false, true, std::nullopt, std::nullopt, "0"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " gas pressure " << c.gasPressureInput << " tank " << c.fuelTank);
        sConfigInputs in;
        in.version = c.version;
        in.hasGasPressureInput = c.gasPressureInput;
        in.fuelTank = std::uint8_t(c.fuelTank);
        in.liters = 12;
        const sConfigView view = computeConfigView(in);
        EXPECT_EQ(view.tankControlsVisible, c.tankControls);
        EXPECT_EQ(view.pressSensorTypeEnabled, c.pressTypeEnabled);
        EXPECT_EQ(view.fuelTankPosition, c.tankPosition);
        EXPECT_EQ(view.tankNotSet, c.tankNotSet);
        EXPECT_EQ(view.litersText, QString::fromLatin1(c.liters));
    }
}

TEST(ConfigRefresh, ReducerPressureAndSensorTypeOnlyFromTheirVersions)
{
    struct sCase {
        std::uint32_t version;
        int pgNom;
        std::optional<int> reducer;
        std::optional<int> sensorType;
    } cases[] = {
        {10900, 200, std::nullopt, std::nullopt}, {10901, 75, 0, std::nullopt}, {10901, 200, 25, std::nullopt},
        {10901, 74, 0, std::nullopt},             {10901, 70, -1, std::nullopt}, {1100000, 80, 1, 1},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " pgNom " << c.pgNom);
        sConfigInputs in;
        in.version = c.version;
        in.pgNom = std::uint16_t(c.pgNom);
        in.pressSensorType = 2;
        const sConfigView view = computeConfigView(in);
        EXPECT_EQ(view.reducerPressPosition, c.reducer);
        EXPECT_EQ(view.pressSensorTypePosition, c.sensorType);
    }
}

TEST(ConfigRefresh, ThrottleRpmZonesBuzzerAndLeadPhase)
{
    sConfigInputs in;
    in.tpsMin = 200;
    in.tpsMax = 50;
    in.tpsConnected = 1;
    in.rpmOn = 850;
    in.rpmCutOff = 6450;
    in.buzzer = 0x80;
    in.engineType = 0x02;
    sConfigView view = computeConfigView(in);
    EXPECT_DOUBLE_EQ(view.tpsLowVolts, 50 * 5.0 / 255);
    EXPECT_DOUBLE_EQ(view.tpsHighVolts, 200 * 5.0 / 255);
    EXPECT_EQ(view.tpsMinText, QStringLiteral("3.92 V"));
    EXPECT_EQ(view.tpsMaxText, QStringLiteral("0.98 V"));
    EXPECT_TRUE(view.tpsCalibrationVisible);
    EXPECT_EQ(view.rpmPercent1, 10);
    EXPECT_EQ(view.rpmPercent2, 70);
    EXPECT_TRUE(view.buzzerEnabled);
    EXPECT_EQ(view.buzzerEvents, (std::array<bool, 6>{}));
    EXPECT_FALSE(view.turbocharged);
    EXPECT_TRUE(view.invertedPolarity);

    in.buzzer = 0x3F;
    in.rpmCutOff = 500;  // below the switch-on speed: the zone width wraps as a byte
    view = computeConfigView(in);
    EXPECT_FALSE(view.buzzerEnabled);
    EXPECT_EQ(view.buzzerEvents, (std::array<bool, 6>{true, true, true, true, true, true}));
    EXPECT_EQ(view.rpmPercent2, 256 - 4);

    for (int stored : {0, 1, 2, 3, 255}) {
        in.leadPhase = std::uint8_t(stored);
        EXPECT_EQ(computeConfigView(in).leadPhase, stored == 1 || stored == 2 ? stored : 0) << stored;
    }
}

TEST(ConfigRefresh, InputsComeFromTheSnapshotAndTheCapabilities)
{
    cDevKL790s tree;
    *tree.controller.softwareVer.value() = 1210009;
    *tree.config.injector.type.value() = 4;
    *tree.config.engine.displacement.value() = 1998;
    *tree.calib.changeOver.rpmCutOff.value() = 6450;
    *tree.simul.dummy.value() = 2;
    cFulmora capabilities;
    capabilities.update(1210009, 0x08, 0, 1);
    const sConfigInputs in = readConfigInputs(tree, capabilities);
    EXPECT_EQ(in.version, 1210009u);
    EXPECT_EQ(in.railCode, 4);
    EXPECT_EQ(in.displacement, 1998);
    EXPECT_EQ(in.rpmCutOff, 6450);
    EXPECT_EQ(in.leadPhase, 2);
    EXPECT_EQ(in.channelCount, 8u);
    for (int query = 0; query < 11; ++query) EXPECT_EQ(in.railQueries[query], capabilities.hasRailType(char(query))) << query;
    EXPECT_EQ(in.hasGasPressureInput, capabilities.hasInput(2));
    EXPECT_EQ(in.hasLambdaInput, capabilities.hasInput(4));
}

}  // namespace
}  // namespace fulmora
