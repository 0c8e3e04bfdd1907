#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Ipc_single_instance.h"
#include "runtime/Bs_object.h"

namespace fulmora {

// The name under which the running program answers a second start.
inline constexpr const char* kSingleInstanceName = "FULMORA790S_SINGLE_INSTANCE_TEST_OBJECT";

// The application object: owns the program-wide shared objects from init() to shutdown(), and holds
// the single-instance name for the whole run. The program entry makes it first, tests the single
// instance, and only a first instance goes on to init(). Used on the user-interface thread only.
class cApp : public cObject {
public:
    cApp() = default;
    // Tests: the single-instance name lives in `singleInstanceFolder` instead of the user's folder.
    explicit cApp(std::filesystem::path singleInstanceFolder);
    ~cApp() override = default;

    // Creates the shared objects in their fixed order; 0 on success.
    virtual int init() = 0;
    // Stops the workers and deletes the shared objects; safe to run twice.
    virtual int shutdown() = 0;

    // True when this object already holds the name, when it has now taken it, and when the name
    // cannot be made at all (the program then runs as the first instance); false when another
    // instance holds it.
    virtual bool acquireSingleInstance(const std::string& name);
    // Nudges the instance that holds the name; nothing when this object holds no name.
    virtual void signalFirstInstance();
    // True once for any number of nudges since the last poll (the main window polls every 300 ms).
    virtual bool wasSignalled();

private:
    cSingleInstance singleInstance;
};

// The program's version as its four numbers; compiled in.
struct sProgramVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned release = 0;
    unsigned build = 0;
};

std::optional<sProgramVersion> programVersion();

// "2.22.70" in full, "2.22" short; a nonzero build adds " rc" and the build ("2.22.70 rc3").
// Empty when the version cannot be had.
std::string versionText(bool full);
std::string versionText(bool full, const std::optional<sProgramVersion>& version);

}  // namespace fulmora
