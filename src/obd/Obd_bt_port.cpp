#include "obd/Obd_bt_port.h"

#include "link/Cm_data_buf.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_clock.h"

namespace fulmora {

namespace {
constexpr int kSendRetryMs = 10;
}

cRfcommBtSerialPort::cRfcommBtSerialPort(std::string pathPattern) : pattern(std::move(pathPattern))
{
    (void)port.setBaudRate(kBaudRate);
    // Every wait of the port is zero: a poll must never block, and a write waits for room in
    // steps of its own (see write).
    (void)port.setTimeouts(0, 0, 0);
}

cRfcommBtSerialPort::~cRfcommBtSerialPort() { (void)close(); }

void cRfcommBtSerialPort::setComNumber(int comNumber)
{
    std::lock_guard lock(mutex);
    number = comNumber;
}

int cRfcommBtSerialPort::comNumber() const
{
    std::lock_guard lock(mutex);
    return number;
}

std::string cRfcommBtSerialPort::devicePath() const
{
    std::lock_guard lock(mutex);
    std::string path = pattern;
    const std::string text = std::to_string(number);
    for (std::size_t at = path.find("{n}"); at != std::string::npos; at = path.find("{n}", at + text.size()))
        path.replace(at, 3, text);
    return path;
}

int cRfcommBtSerialPort::open()
{
    const std::string path = devicePath();
    std::lock_guard lock(mutex);
    (void)port.close();
    (void)port.setPortName(path);
    const int result = port.open();
    if (result != kOk) (void)port.close();
    return result;
}

int cRfcommBtSerialPort::close()
{
    std::lock_guard lock(mutex);
    return port.close();
}

bool cRfcommBtSerialPort::isOpen()
{
    std::lock_guard lock(mutex);
    return port.isOpen();
}

int cRfcommBtSerialPort::read(cDataBuf& buf)
{
    std::lock_guard lock(mutex);
    return port.read(buf);
}

int cRfcommBtSerialPort::discardInput(unsigned quietByteTimes, eDrain drain)
{
    std::lock_guard lock(mutex);
    return port.discardInput(quietByteTimes, drain);
}

int cRfcommBtSerialPort::write(const cDataBuf& buf)
{
    std::lock_guard lock(mutex);
    if (!port.isOpen()) return kErrPortClosed;
    if (buf.size() == 0) return kErrArgument;
    // One byte per write: a write that times out does not say how many bytes went, so only a
    // single byte can be tried again without sending anything twice.
    for (const unsigned char byte : buf.view()) {
        const cDataBuf one(&byte, 1);
        int result = port.write(one);
        for (int waited = 0; result == kErrTimeout && waited < kSendByteWaitMs; waited += kSendRetryMs) {
            if (!sleepMs(kSendRetryMs)) return kErrSystem;
            result = port.write(one);
        }
        if (result != kOk) return result;
    }
    return kOk;
}

}  // namespace fulmora
