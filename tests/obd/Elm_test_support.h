#pragma once

// Stand-ins for the ELM327-type worker's tests: a serial port and a Bluetooth component that play
// a script, a worker subclass that opens the exchange and the parsers to the tests, and the ELM327
// emulator run as a child process on a pseudo-terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "obd/Obd_elm_daemon.h"
#include "runtime/Bs_result.h"
#include "support/Scripted_port.h"

namespace fulmora::testing {

// The worker's serial port playing a script, open from the start.
class cScriptedComPort : public cScriptedTransport<cComPort> {
public:
    cScriptedComPort() : cScriptedTransport(kOk, true) {}
    // A command's answer as the adapter gives it once line feeds are on: echo, lines, prompt.
    void answer(const std::string& command, const std::vector<std::string>& lines)
    {
        std::string text = command + "\r\n";
        for (const auto& line : lines) text += line + "\r\n";
        reply(text + "\r\n>");
    }
};

// The Bluetooth component playing a script of polls, open from the start: play() takes a
// character for each poll, kEmptyPoll standing for a poll that finds nothing. Past the end every
// poll gives readFailure: kErrTimeout (nothing waits) or a failure.
class cScriptedBtPort : public cScriptedTransport<cBtSerialPort> {
public:
    static constexpr char kEmptyPoll = '\x01';

    cScriptedBtPort() : cScriptedTransport(kOk, true) {}
    void setComNumber(int n) override { number = n; }
    int comNumber() const override { return number; }
    void play(const std::string& script)
    {
        for (const char c : script) {
            if (c == kEmptyPoll)
                silence();
            else
                reply(std::string(1, c));
        }
    }

    int number = 0;
};

// The worker with its command exchange, readers and parsers open to the tests, driven on the
// test's own thread (the worker thread stays held at its gate).
class cElmProbe : public cElmObdDaemon {
public:
    using cElmObdDaemon::cElmObdDaemon;
    using cElmObdDaemon::addDtc;
    using cElmObdDaemon::eraseDtcs;
    using cElmObdDaemon::exchange;
    using cElmObdDaemon::parseCanDtcLines;
    using cElmObdDaemon::parseDtcLines;
    using cElmObdDaemon::readAirFlow;
    using cElmObdDaemon::readManifoldPressure;
    using cElmObdDaemon::readO2Voltage1;
    using cElmObdDaemon::readO2Voltage2;
    using cElmObdDaemon::readPendingDtcs;
    using cElmObdDaemon::readStoredDtcs;
    using cElmObdDaemon::readTrim;
    using cElmObdDaemon::refreshDtcs;
    using cElmObdDaemon::resetAdapter;
    using cElmObdDaemon::startProtocol;

    std::vector<std::string> codes()
    {
        std::vector<sDtc> list;
        EXPECT_TRUE(getDtcs(list));
        std::vector<std::string> out;
        for (const auto& d : list) out.push_back(d.code);
        return out;
    }
};

// The ELM327 emulator on its own pseudo-terminal, stopped by its pid when the object ends.
class cElmEmulator {
public:
    explicit cElmEmulator(const std::vector<std::string>& options);
    ~cElmEmulator();
    cElmEmulator(const cElmEmulator&) = delete;
    cElmEmulator& operator=(const cElmEmulator&) = delete;

    // The terminal's path; empty when the emulator did not start.
    const std::string& path() const { return ttyPath; }
    // Every command the emulator received so far, in order.
    std::vector<std::string> commands() const;

private:
    int pid = -1;
    std::string ttyPath;
    std::filesystem::path logFile;
};

// A port set as the OBD adapter start sets an ELM-type adapter's port, opened on `path`.
cComPort* openElmPort(const std::string& path, int timeoutMs = 100);

}  // namespace fulmora::testing
