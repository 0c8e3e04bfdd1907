// The Bluetooth port component over the serial port: the COM number's device path and the
// failures it raises. Its traffic with an adapter is pinned with the worker in
// Obd_elm_daemon_test.cpp.
#include <gtest/gtest.h>

#include "obd/Obd_bt_port.h"

using namespace fulmora;

TEST(BtSerialPort, MapsTheComNumberAndRaisesWhenItCannotOpen)
{
    cRfcommBtSerialPort port;
    EXPECT_EQ(port.devicePath(), "/dev/rfcomm3");
    port.setComNumber(12);
    EXPECT_EQ(port.devicePath(), "/dev/rfcomm12");
    cRfcommBtSerialPort missing("/nonexistent/tty{n}");
    EXPECT_THROW(missing.open(), cBtPortError);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_THROW(missing.putString("ATZ\r\n"), cBtPortError);
}
