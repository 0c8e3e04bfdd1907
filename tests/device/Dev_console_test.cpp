// The console button's tree change: the fuel-switch request from firmware 10600 on, the stepped
// fuel state below it, and the daemon's wake-up on every path; the fuel-switch key's request only
// above 10600. The screens' wiring is tested with
// each screen.
#include <gtest/gtest.h>

#include "device/Dev_console.h"
#include "device/Dev_kl790s_ds.h"

using namespace fulmora;

namespace {

struct sConsoleCase {
    unsigned softwareVer;
    unsigned char control;
    unsigned char fuel;
    unsigned char expectedControl;
    int expectedRequest;
    unsigned char expectedFuel;
};

TEST(ConsoleButtonTest, RequestsTheSwitchOrStepsTheFuelByFirmware)
{
    const sConsoleCase cases[] = {
        {10600, 0x82, 3, 0x81, 1, 3},
        {10600, 0x7F, 3, 0x01, 1, 3},
        {1220000, 0xFF, 2, 0x81, 1, 2},
        {1220000, 0x00, 0, 0x01, 1, 0},
        {10599, 0x82, 1, 0x82, 0, 2},
        {10599, 0x00, 2, 0x00, 0, 3},
        {10599, 0x00, 3, 0x00, 0, 1},
        {10599, 0x00, 0, 0x00, 0, 0},
        {0, 0x00, 4, 0x00, 0, 4},
    };
    for (const sConsoleCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.softwareVer << " control " << int(c.control) << " fuel " << int(c.fuel));
        cDevKL790s device;
        *device.controller.softwareVer.value() = c.softwareVer;
        *device.controller.control.value() = c.control;
        *device.display.currFuel.value() = c.fuel;
        device.changedEvent()->reset();

        pressConsoleButton(device);

        EXPECT_EQ(*device.controller.control.value(), c.expectedControl);
        EXPECT_EQ(device.controller.control.writeRequest(), c.expectedRequest);
        EXPECT_EQ(*device.display.currFuel.value(), c.expectedFuel);
        EXPECT_EQ(device.display.currFuel.writeRequest(), 0);
        EXPECT_TRUE(device.changedEvent()->isSignalled());
    }
}

TEST(ConsoleButtonTest, ASecondPressRepeatsTheRequest)
{
    cDevKL790s device;
    *device.controller.softwareVer.value() = 1220300;
    pressConsoleButton(device);
    device.controller.control.setWriteRequest(0);
    pressConsoleButton(device);
    EXPECT_EQ(*device.controller.control.value(), 0x01);
    EXPECT_EQ(device.controller.control.writeRequest(), 1);
}

TEST(FuelSwitchKeyTest, RequestsOnlyAboveFirmware10600AndNeverStepsTheFuel)
{
    const struct {
        unsigned softwareVer;
        unsigned char expectedControl;
        int expectedRequest;
    } cases[] = {{10599, 0x82, 0}, {10600, 0x82, 0}, {10601, 0x81, 1}, {1220300, 0x81, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.softwareVer);
        cDevKL790s device;
        *device.controller.softwareVer.value() = c.softwareVer;
        *device.controller.control.value() = 0x82;
        *device.display.currFuel.value() = 1;
        device.changedEvent()->reset();

        pressFuelSwitchKey(device);

        EXPECT_EQ(*device.controller.control.value(), c.expectedControl);
        EXPECT_EQ(device.controller.control.writeRequest(), c.expectedRequest);
        EXPECT_EQ(*device.display.currFuel.value(), 1);
        EXPECT_TRUE(device.changedEvent()->isSignalled());
    }
}

}  // namespace
