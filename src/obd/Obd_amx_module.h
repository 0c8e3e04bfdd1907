#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "obd/Obd_amx_entry_points.h"
#include "runtime/Mt_event.h"

namespace fulmora {

class cAmxObdDaemon;

// The vendor's USB OBD adapter library, loaded at run time from the program's folder and reached
// through its eight entry points. Loads and unloads the library in the user's language, turns every
// library failure into an integer result, fetches text results in two calls, receives the library's
// events (adapter version, protocol) and names its error codes for the OBD log.
//
//   unloaded --load: file, eight names, Init != 0--> loaded with a handle
//      ^   \--load: Init answers 0------------------> loaded without a handle (calls get -3/-4)
//      +---- unload (also every load first) ---------+
//
// Threads: load, unload and the version getters run on the user-interface thread; connect, the reads,
// reset and disconnect on the vendor-adapter worker. A connect that the library answers with an
// exception reloads the library on the worker, so the library state is kept under one mutex (held
// for every library call) and the reported texts under another (held only briefly, so a getter never
// waits for a slow adapter call). The user-interface thread stops the worker before it reloads.
//
// The library's events reach the windows through the one registered worker. A worker registers when
// it is made and clears its registration when it is deleted; events that come while none is
// registered are dropped.
class cObdModule {
public:
    static constexpr const char* kLibraryFileName = "AMX530.so";
    static constexpr const char* kInitOptions = "NOTHREAD ONLYFIRSTFROZEFRAME";
    // What a wrapper answers when the library call raised an exception.
    static constexpr int kErrLibraryException = -1000000;
    // The protocol index before any protocol event since the last connect, and after an unknown text.
    static constexpr std::uint8_t kNoProtocol = 8;
    static constexpr std::uint8_t kUnknownProtocol = 255;

    // programFolder holds the library and its language folders obd/<lang>/. startEvent is the
    // program's manual-reset start-up event handed to the library (reset before every Init); may be
    // null.
    cObdModule(std::filesystem::path programFolder, cEvent* startEvent);
    ~cObdModule();
    cObdModule(const cObdModule&) = delete;
    cObdModule& operator=(const cObdModule&) = delete;

    void setLanguage(const std::string& language);
    // True when the library loaded, resolved all eight names and gave a handle. When Init gives no
    // handle the library stays loaded (isLoaded) and false is returned.
    bool load();
    void unload();
    bool isLoaded() const;

    // Class-wide: the worker the library's events are posted through.
    static void setDaemon(cAmxObdDaemon* daemon);
    // Withdraws daemon's registration if it is still the registered one.
    static void clearDaemon(cAmxObdDaemon* daemon);

    // The adapter calls, made by the vendor-adapter worker.
    int connect(const std::string& port, const std::string& logFolder);
    int disconnect();
    int powertrain(std::uint8_t pid, std::string& out);
    int frozeFrame(std::string& out);
    int dtc(std::uint8_t mode, std::string& out);
    int reset();

    std::uint8_t protocolIndex() const { return protocol.load(); }
    std::string dllVersion() const;
    std::string adapterVersionText() const;
    int adapterVersion() const { return versionNumber.load(); }

    // "-22 (ERR_PARAMETER_NOT_SUPPORTED)", "0 (no error)", "-999 (unknown)", "2".
    static std::string errorName(int code);
    // "a.b.c.d" from the file's version note, or "unavailable".
    static std::string fileVersion(const std::filesystem::path& file);
    // The library's event callback; userData is the cObdModule given to Init.
    static void onLibraryEvent(std::int32_t reserved, const sAmxEvent* event, void* userData);

private:
    struct sEntryPoints {
        tAmxInit init = nullptr;
        tAmxFree free = nullptr;
        tAmxConnect connect = nullptr;
        tAmxDisconnect disconnect = nullptr;
        tAmxPowertrain powertrain = nullptr;
        tAmxFrozeFrame frozeFrame = nullptr;
        tAmxDtc dtc = nullptr;
        tAmxReset reset = nullptr;
    };
    enum class eFetch { kPowertrain, kFrozeFrame, kDtc };

    bool loadLocked();
    void unloadLocked();
    bool resolveEntryPoints();
    // Runs the two-call protocol; call(buffer, length) makes one call of the entry point.
    template <typename tCall>
    int fetchText(eFetch kind, tCall call, std::string& out);
    void storeAdapterVersion(const char* text, const char* number);
    void storeProtocol(const char* description);
    static void post(int code, std::intptr_t value);

    const std::filesystem::path programFolder;
    cEvent* const startEvent;

    mutable std::mutex libraryMutex;  // the library module, entry points, handle and language
    void* library = nullptr;
    sEntryPoints entry;
    tAmxHandle handle = 0;
    std::string language;

    mutable std::mutex textMutex;  // the two version texts
    std::string fileVersionText;
    std::string adapterText;
    std::atomic<std::uint8_t> protocol{kNoProtocol};
    std::atomic<int> versionNumber{0};
};

// Loads module in language, falling back to "en" and then to "pl" as the program's start-up and
// language change do. The answer of the last attempt.
bool loadObdModule(cObdModule& module, const std::string& language);

// The program's one binding, made unloaded by the application object and deleted after the workers.
extern cObdModule* gObdModule;

}  // namespace fulmora
