#pragma once

#include <mutex>
#include <string>

#include "link/Cm_io_comport.h"
#include "link/Cm_io_layer.h"

namespace fulmora {

// The serial-port component that carries a Bluetooth ELM327-type adapter. The options page owns
// it: it sets the COM number, opens and closes it on the user-interface thread. While it is open
// the ELM327-type worker writes its commands and polls for the reply's bytes through it from its
// own thread; the worker never opens it and closes it only in its destructor.
//
// Results are the serial port's (cIoLayer). A read never waits: it gives kErrTimeout at once when
// no byte is waiting, so the worker polls. A line that broke gives kErrSystem, as does a transfer
// that the calling thread's stop request interrupts; a port that is not open gives kErrPortClosed.
// None of these is exceptional: the worker passes them up as it does its own port's.
class cBtSerialPort : public cIoLayer {
public:
    // Takes effect at the next open().
    virtual void setComNumber(int number) = 0;
    virtual int comNumber() const = 0;
};

// The component over the system's serial port: COM n is the device path the pattern gives with
// every "{n}" replaced by n ("/dev/rfcomm{n}" by default, the kernel's name for a bound RFCOMM
// channel; a pattern without "{n}" names one fixed device). 9600 baud.
//
// All operations take one internal mutex, so a close on the user-interface thread never cuts into
// a transfer of the worker.
class cRfcommBtSerialPort : public cBtSerialPort {
public:
    static constexpr int kBaudRate = 9600;
    // The component's COM number until the adapter start sets one.
    static constexpr int kDefaultComNumber = 3;
    // How long one byte of a write may wait for room in the line's output buffer before the write
    // gives kErrTimeout.
    static constexpr int kSendByteWaitMs = 1000;

    explicit cRfcommBtSerialPort(std::string pathPattern = "/dev/rfcomm{n}");
    ~cRfcommBtSerialPort() override;

    void setComNumber(int number) override;
    int comNumber() const override;
    // The serial port's open() on the current COM number's device; the port stays closed when it
    // fails.
    int open() override;
    int close() override;
    bool isOpen() override;
    int read(cDataBuf& buf) override;
    int write(const cDataBuf& buf) override;
    // The serial port's; it waits only while the line brings more.
    int discardInput(unsigned quietByteTimes, eDrain drain) override;

    // The device path of the current COM number.
    std::string devicePath() const;

private:
    mutable std::mutex mutex;
    const std::string pattern;
    int number = kDefaultComNumber;
    cComPort port;
};

}  // namespace fulmora
