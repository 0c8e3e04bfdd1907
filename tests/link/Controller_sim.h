#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace fulmora::testing {

// The controller simulator (tests/peers/controller_sim.py) as a child process on a pseudo-terminal.
// The constructor starts it with the given options (no shell) and waits for the path line it prints
// first; the destructor stops it by its pid and reaps it. isRunning() is false when it did not come
// up in time, so a fixture can ASSERT on it. With the option --commands, command() types a line
// into its console (`set PATH=VALUE`, `late COUNT MS`, `twice`, `stray`). See tests/peers/README.md
// for the options.
//
//     cControllerSim sim({"--firmware", "1101339", "--dialects", "1", "--password", "secret"});
//     port->setPortName(sim.path());
class cControllerSim {
public:
    explicit cControllerSim(const std::vector<std::string>& options = {}, int startTimeoutMs = 10000);
    ~cControllerSim();
    cControllerSim(const cControllerSim&) = delete;
    cControllerSim& operator=(const cControllerSim&) = delete;

    bool isRunning() const { return pid > 0 && !slavePath.empty(); }
    const std::string& path() const { return slavePath; }
    // False when the line could not be handed over.
    bool command(const std::string& line);
    // The simulator script, for tests that pass it to something else.
    static std::string scriptPath();

private:
    pid_t pid = -1;
    int console = -1;
    std::string slavePath;
};

}  // namespace fulmora::testing
