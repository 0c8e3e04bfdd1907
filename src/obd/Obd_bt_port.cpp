#include "obd/Obd_bt_port.h"

#include "link/Cm_data_buf.h"
#include "runtime/Bs_result.h"
#include "runtime/Mt_clock.h"
#include "runtime/Mt_stop.h"

namespace fulmora {

namespace {
constexpr int kSendRetryMs = 10;
}

cRfcommBtSerialPort::cRfcommBtSerialPort(std::string pathPattern) : pattern(std::move(pathPattern))
{
    (void)port.setBaudRate(kBaudRate);
    // Every wait of the port is zero: a poll must never block, and a send waits for room in
    // steps of its own (see putString).
    (void)port.setTimeouts(0, 0, 0);
}

cRfcommBtSerialPort::~cRfcommBtSerialPort() { close(); }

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

void cRfcommBtSerialPort::open()
{
    const std::string path = devicePath();
    std::lock_guard lock(mutex);
    waiting.reset();
    (void)port.close();
    (void)port.setPortName(path);
    if (const int result = port.open(); result != kOk) {
        (void)port.close();
        throw cBtPortError("cannot open the Bluetooth port " + path + " (" + std::to_string(result) + ")");
    }
}

void cRfcommBtSerialPort::close()
{
    std::lock_guard lock(mutex);
    waiting.reset();
    (void)port.close();
}

bool cRfcommBtSerialPort::isOpen()
{
    std::lock_guard lock(mutex);
    return port.isOpen();
}

void cRfcommBtSerialPort::putString(const std::string& text)
{
    std::lock_guard lock(mutex);
    if (!port.isOpen()) throw cBtPortError("the Bluetooth port is not open");
    // One byte per write: a write that times out does not say how many bytes went, so only a
    // single byte can be tried again without sending anything twice.
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const cDataBuf one(&byte, 1);
        int result = port.write(one);
        for (int waited = 0; result == kErrTimeout && waited < kSendByteWaitMs; waited += kSendRetryMs) {
            if (!sleepMs(kSendRetryMs)) return;
            result = port.write(one);
        }
        if (result == kOk) continue;
        if (currentStopToken().stop_requested()) return;
        throw cBtPortError("the Bluetooth line failed while sending (" + std::to_string(result) + ")");
    }
}

bool cRfcommBtSerialPort::pollOneChar()
{
    if (waiting) return true;
    if (!port.isOpen()) throw cBtPortError("the Bluetooth port is not open");
    cDataBuf one(1);
    const int result = port.read(one);
    if (result == kOk) {
        waiting = static_cast<char>(one.at(0));
        return true;
    }
    if (result == kErrTimeout || currentStopToken().stop_requested()) return false;
    throw cBtPortError("the Bluetooth line failed while reading (" + std::to_string(result) + ")");
}

bool cRfcommBtSerialPort::charReady()
{
    std::lock_guard lock(mutex);
    return pollOneChar();
}

char cRfcommBtSerialPort::getChar()
{
    std::lock_guard lock(mutex);
    if (!pollOneChar()) throw cBtPortError("no character waits on the Bluetooth port");
    const char c = *waiting;
    waiting.reset();
    return c;
}

}  // namespace fulmora
