// The diagnostics window's rules without widgets: the sliding panel's path, the layout for the
// connected controller, the test-id tick, the injector masks, the capture command, reset and the
// time-compensation links, each against a real controller tree. The window's use of them is pinned
// in Gui_diagnostics_test.
#include <gtest/gtest.h>

#include <vector>

#include "device/Dev_kl790s_ds.h"
#include "gui/diagnostics/Gui_diag_geometry.h"
#include "gui/diagnostics/Gui_diag_tests.h"
#include "link/Dd_dev_daemon.h"

using namespace fulmora;

namespace {

// ---- slide ----

TEST(DiagSlide, PositionsForBothWaysAndTheEndPositions)
{
    EXPECT_EQ(slidePositions(1024, true, 6),
              (std::array<int, 12>{-74, -154, -234, -314, -394, -474, -554, -634, -714, -794, -874, -962}));
    EXPECT_EQ(slidePositions(1024, false, -962),
              (std::array<int, 12>{-882, -802, -722, -642, -562, -482, -402, -322, -242, -162, -82, 6}));
    struct {
        int width;
        int testsLeft;
        int errorsLeft;
        int secondStep;
    } cases[] = {{800, 4, -751, 4 - 2 * 62}, {1024, 6, -962, 6 - 2 * 80}, {1600, 9, -1503, 9 - 2 * 126},
                 {1280, 7, -1203, 7 - 2 * 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(slideTestsLeft(c.width), c.testsLeft);
        EXPECT_EQ(slideErrorsLeft(c.width), c.errorsLeft);
        const std::array<int, 12> lefts = slidePositions(c.width, true, c.testsLeft);
        EXPECT_EQ(lefts[1], c.secondStep);
        EXPECT_EQ(lefts[11], c.errorsLeft);
        EXPECT_EQ(slidePositions(c.width, false, c.errorsLeft)[11], c.testsLeft);
    }
}

// ---- layout ----

sDiagGeometry designGeometry()
{
    sDiagGeometry geometry;
    const int lefts[8] = {142, 191, 238, 286, 454, 502, 550, 598};
    for (int i = 0; i < 8; ++i) geometry.injectors[std::size_t(i)] = QRect(lefts[i], 384, 36, 47);
    geometry.petRail = {155, 378, 466, 7};
    geometry.injBgnd = {134, 459, 505, 123};
    geometry.gasInjTest = {30, 42, 619, 30};
    geometry.gasInjBgnd = {28, 120, 611, 25};
    geometry.gasInjCorrection = {29, 148, 626, 50};
    geometry.petInjBgnd = {28, 432, 611, 25};
    return geometry;
}

sDiagLayoutInput connected(unsigned cylinders, unsigned softwareVer = 1220300, unsigned hardwareVer = 5)
{
    sDiagLayoutInput input;
    input.softwareVer = softwareVer;
    input.hardwareVer = hardwareVer;
    input.cylCount = cylinders;
    return input;
}

std::vector<int> usedPositions(const sDiagLayout& layout)
{
    std::vector<int> used;
    for (int i = 0; i < 8; ++i) {
        if (layout.positions[std::size_t(i)]) used.push_back(i + 1);
    }
    return used;
}

std::vector<int> stripeHeights(const sDiagLayout& layout)
{
    std::vector<int> heights;
    for (int i = 0; i < layout.stripeCount; ++i) heights.push_back(layout.stripes[std::size_t(i)].height());
    return heights;
}

TEST(DiagLayout, CylinderCountsPickPositionsAndStripes)
{
    struct {
        unsigned cylinders;
        std::vector<int> positions;
        std::vector<int> heights;
        int railLeft;
        int railWidth;
    } cases[] = {
        {0, {}, {}, 160, 466},
        {1, {1, 2}, {61, 62}, 160, 49},
        {2, {2, 3, 4}, {41, 41, 41}, 209, 95},
        {4, {1, 2, 3, 4}, {30, 31, 31, 31}, 160, 144},
        {7, {2, 3, 4, 6, 7, 8}, {17, 18, 17, 18, 17, 18, 17}, 209, 407},
        {8, {1, 2, 3, 4, 5, 6, 7, 8}, {15, 15, 16, 15, 15, 16, 15, 16}, 160, 456},
        {12, {1, 2, 3, 4, 5, 6, 7, 8}, {15, 15, 16, 15, 15, 16, 15, 16}, 160, 456},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cylinders);
        const sDiagLayout layout = computeDiagLayout(connected(c.cylinders), designGeometry());
        EXPECT_EQ(usedPositions(layout), c.positions);
        EXPECT_EQ(stripeHeights(layout), c.heights);
        EXPECT_EQ(layout.geometry.petRail.left(), c.railLeft);
        EXPECT_EQ(layout.geometry.petRail.width(), c.railWidth);
        if (layout.stripeCount > 0) {
            EXPECT_EQ(layout.stripes[0].top(), 459);
        }
    }
}

TEST(DiagLayout, FourCylindersStretchTheGuideAndBandsOverTheFirstRail)
{
    const sDiagLayout layout = computeDiagLayout(connected(4), designGeometry());
    EXPECT_EQ(layout.geometry.injBgnd, QRect(132, 459, 200, 123));
    for (const QRect& band : {layout.geometry.gasInjTest, layout.geometry.gasInjBgnd, layout.geometry.petInjBgnd,
                              layout.geometry.gasInjCorrection}) {
        EXPECT_EQ(band.left(), 29);
        EXPECT_EQ(band.width(), 318);
    }
    const std::vector<int> tops{layout.stripes[0].top(), layout.stripes[1].top(), layout.stripes[2].top(),
                                layout.stripes[3].top()};
    EXPECT_EQ(tops, (std::vector<int>{459, 489, 520, 551}));
    EXPECT_FALSE(layout.rail2Visible);
    EXPECT_EQ(layout.petButtons, (std::array<bool, 8>{true, true, true, true, false, false, false, false}));

    const sDiagLayout eight = computeDiagLayout(connected(8), designGeometry());
    EXPECT_EQ(eight.stripes[7].bottom() + 1, 582);
    EXPECT_EQ(eight.geometry.injBgnd, QRect(132, 459, 512, 123));
    EXPECT_EQ(eight.geometry.gasInjBgnd.width(), 630);
    const sDiagLayout seven = computeDiagLayout(connected(7), designGeometry());
    EXPECT_EQ(seven.stripes[6].bottom() + 1, 581);

    // No cylinder keeps the widths and moves the edges back to the first injector.
    sDiagGeometry stretched = designGeometry();
    stretched.petRail.setWidth(99);
    const sDiagLayout none = computeDiagLayout(connected(0), stretched);
    EXPECT_EQ(none.geometry.petRail, QRect(160, 378, 99, 7));
    EXPECT_EQ(none.geometry.injBgnd, QRect(132, 459, 505, 123));
    EXPECT_EQ(none.stripeCount, 0);
}

TEST(DiagLayout, VersionHardwareAndCapabilityGates)
{
    struct {
        unsigned softwareVer;
        bool correction;
        bool timeLabels;
        bool stats;
    } versions[] = {{1099999, false, false, false},
                    {1100000, true, false, false},
                    {1100035, true, true, false},
                    {1100699, true, true, false},
                    {1100700, true, true, true}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.softwareVer);
        const sDiagLayout layout = computeDiagLayout(connected(4, v.softwareVer), designGeometry());
        EXPECT_EQ(layout.correctionVisible, v.correction);
        EXPECT_EQ(layout.selectors[3], v.correction);
        EXPECT_FALSE(layout.selectors[4]);
        EXPECT_EQ(layout.timeBandsVisible, v.timeLabels);
        EXPECT_EQ(layout.timeLabels[0], v.timeLabels);
        EXPECT_EQ(layout.statsVisible, v.stats);
    }

    EXPECT_EQ(computeDiagLayout(connected(8, 1220300, 4), designGeometry()).petButtons, (std::array<bool, 8>{}));
    const sDiagLayout five = computeDiagLayout(connected(5, 1220300, 5), designGeometry());
    EXPECT_EQ(five.petButtons, (std::array<bool, 8>{true, true, true, true, true, true, true, true}));
    EXPECT_TRUE(five.rail2Visible);

    sDiagLayoutInput obd = connected(4);
    obd.hasRailTempInputs = true;
    EXPECT_TRUE(computeDiagLayout(obd, designGeometry()).railTempVisible);
    obd.isPetrolEcuConnected = true;
    EXPECT_FALSE(computeDiagLayout(obd, designGeometry()).dtcButtonsEnabled) << "no worker";
    obd.hasObdWorker = true;
    const sDiagLayout noFeature = computeDiagLayout(obd, designGeometry());
    EXPECT_FALSE(noFeature.obdVisible);
    EXPECT_TRUE(noFeature.dtcButtonsEnabled);
    obd.hasPetrolEcuFeature = true;
    EXPECT_TRUE(computeDiagLayout(obd, designGeometry()).obdVisible);
}

TEST(DiagLayout, CompensationSelectsItsTextAndNothingOutsideTheList)
{
    sDiagLayoutInput input = connected(2);
    input.timeCompensation = {-4, 11, 10, -10, 0, 3, -11, 7};
    const sDiagLayout layout = computeDiagLayout(input, designGeometry());
    const std::array<std::optional<int>, 8> expected{14, std::nullopt, 0, 20, 10, 7, std::nullopt, 3};
    EXPECT_EQ(layout.selections, expected);
    EXPECT_EQ(compensationOfItem(14), -4);
}

// ---- tree operations ----

class DiagTreeTest : public ::testing::Test {
protected:
    DiagTreeTest() { *device.controller.softwareVer.value() = 1220300; }

    unsigned char tests() { return *device.diagn.tests.value(); }
    int testsRequest() { return device.diagn.tests.writeRequest(); }
    void served(cElement& element) { element.setWriteRequest(0); }

    cDevKL790s device;
};

TEST_F(DiagTreeTest, TestIdTicksPassThroughNoTestBetweenTests)
{
    cDiagElementTests tests;
    tests.tick(device);   // the first tick after creation stores "no test"
    EXPECT_EQ(this->tests(), kNoTest);
    EXPECT_EQ(testsRequest(), kWindowRequest);
    served(device.diagn.tests);
    tests.tick(device);
    EXPECT_EQ(testsRequest(), 0) << "255 is marked once";

    EXPECT_TRUE(tests.select(kTestValve));
    std::vector<int> stored;
    for (int tick = 0; tick < 2; ++tick) {
        tests.tick(device);
        stored.push_back(this->tests());
        EXPECT_EQ(testsRequest(), kWindowRequest) << "a selected id is marked on every tick";
        served(device.diagn.tests);
    }
    EXPECT_TRUE(tests.select(kTestConsole));
    for (int tick = 0; tick < 2; ++tick) {
        tests.tick(device);
        stored.push_back(this->tests());
    }
    EXPECT_EQ(stored, (std::vector<int>{2, 2, 255, 30}));

    EXPECT_FALSE(tests.select(kTestConsole)) << "the running test chosen again";
    EXPECT_EQ(tests.testId(), kNoTest);
    served(device.diagn.tests);
    tests.tick(device);
    EXPECT_EQ(this->tests(), kNoTest);
    EXPECT_EQ(testsRequest(), kWindowRequest);
}

TEST_F(DiagTreeTest, MaskDefaultsFollowFuelAndEngineAndTicksResetOnAChange)
{
    struct {
        unsigned short rpm;
        unsigned char fuel;
        unsigned char gas;
        unsigned char petrol;
    } cases[] = {{0, 2, 0x00, 0xFF}, {200, 2, 0x00, 0xFF}, {201, 2, 0xFF, 0x00}, {900, 3, 0x00, 0xFF}, {900, 1, 0x00, 0xFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rpm);
        *device.display.rpm.value() = c.rpm;
        *device.display.currFuel.value() = c.fuel;
        cDiagInjectorControl control;
        control.restart(device);
        EXPECT_EQ(*device.config.injector.enableMaskOnGas.value(), c.gas);
        EXPECT_EQ(*device.config.injector.enableMaskOnPet.value(), c.petrol);
        EXPECT_EQ(device.config.injector.enableMaskOnGas.writeRequest(), kWindowRequest);
        EXPECT_EQ(device.config.injector.enableMaskOnPet.writeRequest(), kWindowRequest);
    }

    cDiagInjectorControl control;
    *device.display.rpm.value() = 0;
    *device.display.currFuel.value() = 2;
    control.restart(device);
    control.toggleGasInjector(device, 2);
    control.togglePetrolInjector(device, 0);
    EXPECT_EQ(*device.config.injector.enableMaskOnGas.value(), 0x04);
    EXPECT_EQ(*device.config.injector.enableMaskOnPet.value(), 0xFE);
    served(device.config.injector.enableMaskOnGas);
    cDiagInjectorControl::sTick tick = control.tick(device);
    EXPECT_FALSE(tick.paintCaptions);
    EXPECT_EQ(*device.config.injector.enableMaskOnGas.value(), 0x04) << "no change of state keeps the user's masks";
    EXPECT_EQ(device.config.injector.enableMaskOnGas.writeRequest(), kWindowRequest) << "written on every tick";

    *device.display.rpm.value() = 850;
    tick = control.tick(device);
    EXPECT_TRUE(tick.engineStarted);
    EXPECT_TRUE(tick.paintCaptions);
    EXPECT_EQ(*device.config.injector.enableMaskOnGas.value(), 0xFF);
    *device.display.rpm.value() = 0;
    tick = control.tick(device);
    EXPECT_FALSE(tick.engineStarted);
    EXPECT_TRUE(tick.paintCaptions) << "running before";
    EXPECT_EQ(*device.config.injector.enableMaskOnPet.value(), 0xFF);
}

TEST_F(DiagTreeTest, CaptureCommandKeepsBitSevenAndLeavesAPendingCommand)
{
    struct {
        unsigned softwareVer;
        unsigned char before;
        unsigned char after;
        bool stored;
    } cases[] = {{10804, 0x83, 0x84, true}, {10804, 0x7F, 0x04, true}, {1220300, 0x04, 0x04, true}, {10803, 0x83, 0x83, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        *device.controller.softwareVer.value() = c.softwareVer;
        *device.controller.control.value() = c.before;
        served(device.controller.control);
        EXPECT_EQ(requestInjectorCapture(device), c.stored);
        EXPECT_EQ(*device.controller.control.value(), c.after);
        EXPECT_EQ(device.controller.control.writeRequest(), c.stored ? kWindowRequest : 0);
    }

    *device.controller.softwareVer.value() = 1220300;
    *device.controller.control.value() = 0x01;   // a fuel switch not yet sent
    device.controller.control.setWriteRequest(kWindowRequest);
    EXPECT_FALSE(requestInjectorCapture(device));
    EXPECT_EQ(*device.controller.control.value(), 0x01);
    served(device.controller.control);
    EXPECT_TRUE(requestInjectorCapture(device));
    EXPECT_EQ(*device.controller.control.value(), 0x04);
}

TEST_F(DiagTreeTest, ResetAndTerminalCommands)
{
    sendControllerCommand(device, 1);
    sendControllerCommand(device, 1);
    EXPECT_EQ(*device.controller.command.value(), 1);
    EXPECT_EQ(device.controller.command.writeRequest(), kWindowRequest);
    sendControllerCommand(device, 3);
    EXPECT_EQ(*device.controller.command.value(), 3);
}

TEST_F(DiagTreeTest, LinkedSelectorsSpreadAndEmptyOnesKeepTheTree)
{
    tCompensationLinks links{false, true, false, false, true, false, true, false};
    tCompensationItems items;
    items.fill(*itemOfCompensation(0));
    items[4] = *itemOfCompensation(-3);
    items = spreadLinkedItem(items, links, 4);
    items[7] = std::nullopt;   // the controller held 12
    device.config.injector.timeCompensation.items()[7] = 12;
    storeTimeCompensation(device, items);
    const signed char* stored = device.config.injector.timeCompensation.items();
    EXPECT_EQ(std::vector<int>(stored, stored + 8), (std::vector<int>{0, -3, 0, 0, -3, 0, -3, 12}));
    EXPECT_EQ(device.config.injector.timeCompensation.writeRequest(), 0) << "the daemon's change detection sends it";

    // An unlinked change spreads nowhere.
    EXPECT_EQ(spreadLinkedItem(items, links, 0), items);

    EXPECT_EQ(linkSource(links, 1), 6);
    EXPECT_EQ(linkSource(links, 6), 4);
    const tCompensationLinks onlyFirst{true, false, false, false, false, false, false, false};
    EXPECT_EQ(linkSource(onlyFirst, 0), std::nullopt);
}

}  // namespace
