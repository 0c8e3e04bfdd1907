#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "obd/Obd_daemon.h"

namespace fulmora {

class cObdModule;

// The OBD worker for the vendor's USB adapter, driven through the library binding.
//
//   connecting --connect fails--> (5 s) --> connecting
//       | connect 0
//       +--version outside 500001..599999--> (5 s) --> disconnected
//       +--version accepted--> connected: poll trims, link check, erase, refresh
//                                   | read error, link lost, stop
//                                   v
//                              disconnected --(5 s)--> connecting
//
// A stop while connected ends the body with -1, during a pause after a failed connect with 0; a
// daemon stopped on purpose posts no dmFinished, so nothing restarts it.
//
// Threads: the body runs on the worker; getDtcs and protocolName on the user-interface thread. The
// library's three texts (stored codes, pending codes, frozen frames) are kept under dtcMutex and
// turned into records outside it. The worker registers with the binding when the start makes it
// (cObdModule::setDaemon) and withdraws that registration itself when it is deleted.
class cAmxObdDaemon : public cObdDaemon {
public:
    // The adapter versions the worker accepts, both ends included.
    static constexpr int kMinAdapterVersion = 500001;
    static constexpr int kMaxAdapterVersion = 599999;

    cAmxObdDaemon(cObdModule* binding, std::string port, cPetEcu* petEcu, std::filesystem::path programFolder);
    ~cAmxObdDaemon() override;

    bool getDtcs(std::vector<sDtc>& out) override;
    std::string protocolName() override;

    // The library's text results. The tokenizers return the text before the first delimiter and
    // remove it and the delimiter from the front of text (all of it when there is none).
    static std::string takeRecord(std::string& text);  // form feed
    static std::string takeLine(std::string& text);    // line feed
    static std::string takeField(std::string& text);   // tab or line feed
    // A value as the library writes it, "." as decimal point (a "," is taken too) whatever the
    // program's locale. False for an empty or malformed text.
    static bool parseValue(std::string text, float& value);
    // The fifth field of a PID reply as a value.
    static bool parsePidValue(std::string reply, float& value);
    static sDtc parseDtc(std::string& text);
    static sDtcFrame parseFrame(std::string& text);
    // Records from the three texts: stored codes, then pending ones, each frozen frame attached to
    // the first record with its code. Codes without module, code or description are left out.
    static bool buildDtcs(std::string stored, std::string pending, std::string frames, std::vector<sDtc>& out);

protected:
    int body() override;

private:
    // One connection attempt; false when a stop ended it in a state that ends the body with -1.
    bool runAttempt();
    void poll();
    bool readPidValue(std::uint8_t pid);
    bool checkLink();
    bool eraseDtcs();
    bool readDtcs();
    bool readCodes(std::uint8_t mode, const char* detail, std::string& text, bool& keepLink);
    void setTrimsInvalid();
    void logResult(int result, const std::string& operation);
    void logResultWith(int result, const std::string& operation, const std::string& detail);

    const std::string port;
    cObdModule* const binding;
    // Under dtcMutex.
    std::string storedCodes;
    std::string pendingCodes;
    std::string frozenFrames;
};

}  // namespace fulmora
