#pragma once

#include <filesystem>
#include <string>

namespace fulmora {

// The test whether the program already runs for this user, and the nudge a second start gives the
// running one. A name stands for one auto-reset signal per user: the first holder keeps it for its
// whole run, a later holder only signals it, and signals that arrive before the holder polls
// collapse into one.
//
// On this platform the name is a datagram socket in a folder only the user can enter
// ($XDG_RUNTIME_DIR, else a private folder in /tmp), guarded by a lock file whose lock the kernel
// drops when a holder dies, so a socket left by a crashed run never blocks the next start.
//
// Used on one thread (the user-interface thread). Closing releases the name.
class cSingleInstance {
public:
    // `folder` empty: the user's own runtime folder, as described above.
    explicit cSingleInstance(std::filesystem::path folder = {});
    ~cSingleInstance();
    cSingleInstance(const cSingleInstance&) = delete;
    cSingleInstance& operator=(const cSingleInstance&) = delete;

    // True when this object already holds the name, when it has now become its first holder, and
    // when the name could not be made at all (the program then runs as the first instance). False
    // when another holder runs; this object then keeps the way to signal it.
    bool acquire(const std::string& name);
    // Signals the holder of the name; nothing without a name. Never blocks.
    void signal();
    // True when at least one signal came since the last poll; consumes them all.
    bool wasSignalled();
    bool hasName() const { return socketFd >= 0; }

private:
    void close();

    std::filesystem::path folder;
    std::filesystem::path socketPath;
    int socketFd = -1;
    int lockFd = -1;  // held only by the first holder
};

}  // namespace fulmora
