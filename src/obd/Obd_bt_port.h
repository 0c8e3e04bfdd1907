#pragma once

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "link/Cm_io_comport.h"
#include "runtime/Bs_object.h"

namespace fulmora {

// What the Bluetooth port component raises: an open that fails, a send or poll on a closed port,
// or a line that broke. The adapter start retries a failed open after 2 s; inside the OBD worker
// the exception ends the body, and the daemon reports kErrSystem.
class cBtPortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The serial-port component that carries a Bluetooth ELM327-type adapter. The options page owns
// it: it sets the COM number, opens and closes it on the user-interface thread. While it is open
// the ELM327-type worker sends strings and polls for characters through it from its own thread;
// the worker never opens it and closes it only in its destructor.
class cBtSerialPort : public cObject {
public:
    // Takes effect at the next open().
    virtual void setComNumber(int number) = 0;
    virtual int comNumber() const = 0;
    // Throws cBtPortError when the port does not open.
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() = 0;
    // Sends the whole text; throws cBtPortError when the port is closed or the line fails.
    virtual void putString(const std::string& text) = 0;
    // Whether a character waits; never blocks. Throws cBtPortError when the port is closed or the
    // line fails.
    virtual bool charReady() = 0;
    // The character charReady() saw; throws cBtPortError when none waits.
    virtual char getChar() = 0;
};

// The component over the system's serial port: COM n is the device path the pattern gives with
// every "{n}" replaced by n ("/dev/rfcomm{n}" by default, the kernel's name for a bound RFCOMM
// channel; a pattern without "{n}" names one fixed device). 9600 baud.
//
// All operations take one internal mutex, so a close on the user-interface thread never cuts into
// a transfer of the worker. A send or poll that the calling thread's stop request interrupts is no
// line failure: it raises nothing and the caller sees its stop request.
class cRfcommBtSerialPort : public cBtSerialPort {
public:
    static constexpr int kBaudRate = 9600;
    // The component's COM number until the adapter start sets one.
    static constexpr int kDefaultComNumber = 3;
    // How long one character may wait for room in the line's output buffer.
    static constexpr int kSendByteWaitMs = 1000;

    explicit cRfcommBtSerialPort(std::string pathPattern = "/dev/rfcomm{n}");
    ~cRfcommBtSerialPort() override;

    void setComNumber(int number) override;
    int comNumber() const override;
    void open() override;
    void close() override;
    bool isOpen() override;
    void putString(const std::string& text) override;
    bool charReady() override;
    char getChar() override;

    // The device path of the current COM number.
    std::string devicePath() const;

private:
    bool pollOneChar();

    mutable std::mutex mutex;
    const std::string pattern;
    int number = kDefaultComNumber;
    cComPort port;
    // A character the poll took off the line and getChar() has not handed out yet.
    std::optional<char> waiting;
};

}  // namespace fulmora
