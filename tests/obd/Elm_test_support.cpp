#include "Elm_test_support.h"

#include <chrono>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Test_folders.h"

extern char** environ;

namespace fulmora::testing {

namespace {

// The first line the child writes, within the deadline.
std::string firstLine(int fd, int timeoutMs)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char c;
        if (::read(fd, &c, 1) != 1) break;
        if (c == '\n') return line;
        line += c;
    }
    return {};
}

}  // namespace

cElmEmulator::cElmEmulator(const std::vector<std::string>& options)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "elm-commands-XXXXXX").string();
    const int logFd = mkstemp(pattern.data());
    if (logFd < 0) return;
    ::close(logFd);
    logFile = pattern;

    std::vector<std::string> args = {FULMORA_PYTHON, (sourceFolder() / "tests/peers/elm327_emulator.py").string(),
                                     "--command-log", logFile.string()};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t child;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned == 0) {
        pid = child;
        ttyPath = firstLine(out[0], 10000);
    }
    ::close(out[0]);
}

cElmEmulator::~cElmEmulator()
{
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status;
        ::waitpid(pid, &status, 0);
    }
    if (!logFile.empty()) std::filesystem::remove(logFile);
}

std::vector<std::string> cElmEmulator::commands() const
{
    std::vector<std::string> out;
    std::ifstream in(logFile);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

cComPort* openElmPort(const std::string& path, int timeoutMs)
{
    auto* port = new cComPort;
    port->setPortName(path);
    port->setBaudRate(38400);
    port->setTimeouts(timeoutMs, timeoutMs, timeoutMs);
    EXPECT_EQ(port->open(), kOk);
    return port;
}

}  // namespace fulmora::testing
