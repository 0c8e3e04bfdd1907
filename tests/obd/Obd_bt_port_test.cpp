// The Bluetooth port component over the serial port: the COM number's device path, and the
// serial port's results for every transfer, a broken line included. Its traffic with an adapter is
// pinned with the worker in Obd_elm_daemon_test.cpp.
#include <gtest/gtest.h>

#include <chrono>

#include "../link/Pty_pair.h"
#include "obd/Obd_bt_port.h"
#include "runtime/Bs_result.h"
#include "support/Eventually.h"

using namespace fulmora;
using fulmora::testing::cPtyPair;
using fulmora::testing::eventually;

TEST(BtSerialPort, MapsTheComNumberAndAnswersWithCodesWhenItCannotOpen)
{
    cRfcommBtSerialPort port;
    EXPECT_EQ(port.devicePath(), "/dev/rfcomm3");
    port.setComNumber(12);
    EXPECT_EQ(port.devicePath(), "/dev/rfcomm12");
    cRfcommBtSerialPort missing("/nonexistent/tty{n}");
    EXPECT_EQ(missing.open(), kErrArgument);
    EXPECT_FALSE(missing.isOpen());
    cDataBuf one(1u);
    EXPECT_EQ(missing.write(one), kErrPortClosed);
    EXPECT_EQ(missing.read(one), kErrPortClosed);
    EXPECT_EQ(missing.close(), kErrPortClosed);
}

TEST(BtSerialPort, PollsWithoutWaitingAndReportsABrokenLine)
{
    cPtyPair pty;
    cRfcommBtSerialPort port(pty.path());
    ASSERT_EQ(port.open(), kOk);
    cDataBuf one(1u);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(port.read(one), kErrTimeout) << "nothing waits";
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));

    const std::string command = "ATZ\r\n";
    EXPECT_EQ(port.write(cDataBuf(reinterpret_cast<const unsigned char*>(command.data()), 5)), kOk);
    EXPECT_EQ(pty.receive(5), (std::vector<unsigned char>(command.begin(), command.end())));
    pty.send({'>'});
    int r = kErrTimeout;
    eventually([&] { return (r = port.read(one)) != kErrTimeout; });
    ASSERT_EQ(r, kOk);
    EXPECT_EQ(one.at(0), '>');

    // The adapter goes out of range: the line's failure comes back as the serial port's code.
    pty.hangUp();
    EXPECT_EQ(port.read(one), kErrSystem);
    EXPECT_EQ(port.write(one), kErrSystem);
    EXPECT_TRUE(port.isOpen()) << "the options page closes it";
}
