#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/Cm_io_layer.h"

namespace fulmora {

// A serial port: the transport under the controller link (9600 baud) and under an ELM327-type OBD
// adapter. The name is the device path (/dev/ttyUSB0, /dev/rfcomm0, a pseudo-terminal in tests).
//
// Settings (name, rate, time-outs) are given while closed; open() applies them: raw 8N1, no flow
// control, the receiver on and modem lines ignored, the device held exclusively, RTS and DTR raised
// (a line that cannot carry them, such as a pseudo-terminal, is accepted).
//
// Reads go one byte at a time. A byte that is already there is taken at once: one system call
// takes all the line holds, and the port hands it out byte by byte (a purge drops it with the
// line's input). A write hands the line as many bytes as it takes in one system call. A byte that
// cannot move yet waits at most totalConstant + totalMultiplier ms (200 ms with the link's
// 100/100/100) for the line, and also wakes at once on the calling thread's stop request
// (currentStopToken()); the port registers that wake-up once per thread that uses it, not per
// transfer. The calling thread runs at time-critical priority for the length of a read() or
// write() (best effort) and gets its own priority back afterwards; a caller that makes an exchange
// of many transfers (a command and its reply byte by byte) holds a cExchangeScope around it, so the
// priority changes once per exchange.
//
// discardInput() drops the read-ahead with what the line holds and listens on for the quiet it is
// asked for (each byte time is 10 bits at the port's rate), at most kDrainLimitBytes byte times.
//
// Results of read() and write(): kOk when every byte went through; kErrPortClosed when not open;
// kErrArgument for an empty buffer (nothing touched); kErrTimeout when a byte did not move in time
// (the bytes read before it stay in the buffer); kErrSystem when the line hung up or failed, or
// when a byte had to be waited for after the calling thread was asked to stop; the port is then
// reset (buffers purged, RTS and DTR raised) and stays open. A caller that must tell a stop from a
// line failure asks currentStopToken().stop_requested(). No transfer outlives its call.
//
// One thread at a time uses a port (the device daemon, or the OBD worker); it has no lock. Settings
// and open/close are made on the thread that builds the stack before the worker starts.
class cComPort : public cIoLayer {
public:
    // Scope guard over the calling thread's scheduling priority (levels as setCurrentThreadPriority).
    // Saves restoreLevel, or the thread's current priority for -1, then sets `level`; the
    // destructor puts the saved priority back. A raise the system refuses is ignored.
    class cPriorityChanger {
    public:
        explicit cPriorityChanger(int level, int restoreLevel = -1);
        ~cPriorityChanger();
        cPriorityChanger(const cPriorityChanger&) = delete;
        cPriorityChanger& operator=(const cPriorityChanger&) = delete;

    private:
        int saved;
    };

    // The calling thread at time-critical priority for the scope's length, for an exchange of many
    // transfers on a port: read() and write() inside it leave the priority alone. Scopes nest on a
    // thread; only the outermost changes the priority.
    class cExchangeScope {
    public:
        cExchangeScope();
        ~cExchangeScope();
        cExchangeScope(const cExchangeScope&) = delete;
        cExchangeScope& operator=(const cExchangeScope&) = delete;

    private:
        std::optional<cPriorityChanger> priority;
    };

    // Where enumeratePorts() looks. Tests point it at a folder of their own and add the paths of
    // pseudo-terminals; set it before any worker lists ports. Until it is set, extraPorts holds
    // the paths of the environment variable kExtraPortsVariable (separated by ':').
    struct sPortListSource {
        std::string ttyClassDir = "/sys/class/tty";  // entries with a `device` link are real ports
        std::string devDir = "/dev";                 // where those ports and rfcomm* live
        std::vector<std::string> extraPorts;         // appended as they are
    };
    static constexpr const char* kExtraPortsVariable = "FULMORA_EXTRA_PORTS";

    static constexpr int kPriorityTimeCritical = 6;
    // A line that talks this long without a pause answers nothing we asked: discardInput() stops
    // listening to it.
    static constexpr unsigned kDrainLimitBytes = 256;

    cComPort();
    ~cComPort() override;

    // kErrPortChanged while open (the old value stays), else kOk.
    int setPortName(const std::string& name);
    int setBaudRate(int baud);
    int setTimeouts(int readInterval, int totalConstant, int totalMultiplier);

    // Closes first when open. kOk; kErrArgument when the device does not exist, is busy, is not a
    // terminal (nothing has been written to it then) or cannot be purged; kErrSystem when the line
    // settings or the rate are refused. The port stays closed after kErrArgument from a missing,
    // busy or non-terminal device, and open after the later failures until close() or deletion.
    int open() override;
    // Purges both directions and closes; kErrPortClosed when not open.
    int close() override;
    bool isOpen() override;
    int read(cDataBuf& buf) override;
    int write(const cDataBuf& buf) override;
    int discardInput(unsigned quietByteTimes, eDrain drain) override;

    // Appends the system's serial ports (device paths) in a stable order, never clearing `out`:
    // kOk, or kErrSystem with nothing appended when the tty list cannot be read.
    static int enumeratePorts(std::vector<std::string>& out);
    static void setPortListSource(sPortListSource source);

    const std::string& portName() const { return name; }

private:
    struct sNative;

    // Registers the port's wake-up with the calling thread's stop request when the last transfer
    // was another thread's (or another run's).
    void wakeOnStopOfThisThread();
    // 1 when the byte moved, else kErrTimeout or kErrSystem (after a reset).
    int readByte(unsigned char* byte);
    // How many of the bytes the line took (at least 1), else kErrTimeout or kErrSystem (after a reset).
    long writeSome(const unsigned char* bytes, std::size_t count);
    int waitForLine(short events, long long deadlineMs);
    // Reads and drops what the line holds now, until it holds nothing or limitMs has come: 1 when
    // there was something, 0 when not, kErrSystem (after a reset) when the line failed.
    int dropWaiting(bool lineReported, long long limitMs);
    long long byteTimesMs(unsigned bytes) const;
    // Recovery after a failed byte: purge both directions, raise RTS and DTR again.
    void reset();

    std::string name;
    int baudRate = 0;
    // Kept as given: with one byte per transfer there is no gap between bytes to time.
    int readInterval = 0;
    int totalConstant = 0;
    int totalMultiplier = 0;
    std::unique_ptr<sNative> native;
};

// The order of port lists: by the text before the trailing number, then by that number, so
// /dev/ttyUSB2 goes before /dev/ttyUSB10 and COM2 before COM10. Names with equal keys are equal
// (a stable sort keeps them in the system's order).
bool comparePortNames(const std::string& a, const std::string& b);

}  // namespace fulmora
