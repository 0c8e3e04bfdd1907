#include "Controller_sim.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Test_folders.h"

extern char** environ;

namespace fulmora::testing {

namespace {

// The first line the simulator prints, or "" when none came before the deadline.
std::string readFirstLine(int fd, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    while (line.size() < 4096) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return {};
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return {};
        char c;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return {};
        if (c == '\n') return line;
        line.push_back(c);
    }
    return {};
}

}  // namespace

std::string cControllerSim::scriptPath() { return (sourceFolder() / "tests/peers/controller_sim.py").string(); }

cControllerSim::cControllerSim(const std::vector<std::string>& options, int startTimeoutMs)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }

    std::vector<std::string> args = {FULMORA_PYTHON, scriptPath()};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    const int spawned = ::posix_spawn(&pid, FULMORA_PYTHON, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(in[0]);
    if (spawned != 0) {
        pid = -1;
        ::close(out[0]);
        ::close(in[1]);
        return;
    }
    console = in[1];
    slavePath = readFirstLine(out[0], startTimeoutMs);
    // Nothing but the path goes to standard output, so the pipe can go.
    ::close(out[0]);
}

bool cControllerSim::command(const std::string& line)
{
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (console >= 0 && done < text.size()) {
        const ssize_t put = ::write(console, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return done == text.size();
}

cControllerSim::~cControllerSim()
{
    if (console >= 0) ::close(console);
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    // A simulator stuck past its SIGTERM must not hang the test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return;
        }
        ::usleep(2000);
    }
}

}  // namespace fulmora::testing
