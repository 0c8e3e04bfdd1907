// Requests per second of the ELM327-type worker's command exchange on its own serial port against
// the ELM327 emulator, back to back (without the worker's pauses between requests), beside a plain
// client on the same emulator that writes the command and reads until the prompt. The two take
// turns on the emulator's terminal, a short batch each per round, and each rate comes from the
// median batch, so that a burst of other work on the machine weighs on neither side alone. A
// program, not a test: it prints both rates and their ratio.
//
//     obd_elm_exchange_bench [requests per batch, default 20] [rounds, default 100]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "Elm_test_support.h"

using namespace fulmora;
using namespace fulmora::testing;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kRequest = "0100";

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The plain client: the terminal in raw mode, the command with CR LF, then reads until '>'.
class cPlainClient {
public:
    explicit cPlainClient(const std::string& path) : fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        termios tio{};
        if (fd < 0 || tcgetattr(fd, &tio) != 0) return;
        cfmakeraw(&tio);
        cfsetispeed(&tio, B38400);
        cfsetospeed(&tio, B38400);
        tcsetattr(fd, TCSANOW, &tio);
        tcflush(fd, TCIOFLUSH);
    }
    ~cPlainClient()
    {
        if (fd >= 0) ::close(fd);
    }

    bool isOpen() const { return fd >= 0; }

    bool request(const std::string& command)
    {
        const std::string text = command + "\r\n";
        if (::write(fd, text.data(), text.size()) != ssize_t(text.size())) return false;
        char buf[256];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) return false;
            const ssize_t got = ::read(fd, buf, sizeof buf);
            if (got <= 0) return false;
            for (ssize_t i = 0; i < got; ++i)
                if (buf[i] == '>') return true;
        }
    }

private:
    int fd;
};

// The seconds that `count` requests of the plain client took; negative on a failure.
double plainBatch(const std::string& path, int count)
{
    cPlainClient client(path);
    if (!client.isOpen()) return -1;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        if (!client.request(kRequest)) return -1;
    return secondsSince(start);
}

// The same for the worker's exchange on its own port, which the batch opens and closes again.
double workerBatch(cComPort& port, cElmProbe& elm, int count)
{
    if (port.open() != kOk) return -1;
    std::vector<std::string> reply;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (elm.exchange(kRequest, reply, true, cElmObdDaemon::kTries) != kOk) {
            port.close();
            return -1;
        }
    }
    const double took = secondsSince(start);
    port.close();
    return took;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 20;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 100;
    if (count <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: obd_elm_exchange_bench [requests per batch] [rounds]\n");
        return 2;
    }

    cElmEmulator emulator({"--keep-open"});
    if (emulator.path().empty()) {
        std::fprintf(stderr, "the ELM327 emulator did not start\n");
        return 1;
    }
    auto* port = new cComPort;
    port->setPortName(emulator.path());
    port->setBaudRate(38400);
    port->setTimeouts(100, 100, 100);
    cPetEcu ecu;
    // The worker owns its port; the log stays off, as it is unless the user turns it on.
    cElmProbe elm(port, &ecu, nullptr, false, std::filesystem::temp_directory_path());
    elm.setLogEnabled(false);

    // The adapter start-up's reset and line feeds, then one request for the protocol search.
    std::vector<std::string> reply;
    if (port->open() != kOk || elm.exchange("ATZ", reply, false, cElmObdDaemon::kTries) != kOk ||
        elm.exchange("AT L1", reply, false, cElmObdDaemon::kTries) != kOk ||
        elm.exchange(kRequest, reply, false, cElmObdDaemon::kTriesFirstSearch) != kOk) {
        std::fprintf(stderr, "the worker could not start the emulator's adapter\n");
        return 1;
    }
    port->close();

    std::vector<double> plainSeconds;
    std::vector<double> workerSeconds;
    for (int round = 0; round < rounds; ++round) {
        const double plain = plainBatch(emulator.path(), count);
        const double worker = workerBatch(*port, elm, count);
        if (plain < 0 || worker < 0) {
            std::fprintf(stderr, "round %d: a request failed (%s)\n", round + 1, plain < 0 ? "plain client" : "worker");
            return 1;
        }
        plainSeconds.push_back(plain);
        workerSeconds.push_back(worker);
    }

    const double plainRate = count / median(plainSeconds);
    const double workerRate = count / median(workerSeconds);
    std::printf("requests: %d rounds of %d \"%s\" each, rates of the median batch\n", rounds, count, kRequest);
    std::printf("plain client:    %8.1f requests/s  (%.3f ms a request)\n", plainRate, 1000.0 / plainRate);
    std::printf("worker exchange: %8.1f requests/s  (%.3f ms a request)\n", workerRate, 1000.0 / workerRate);
    std::printf("ratio worker/plain: %.2f (target >= 0.5)\n", workerRate / plainRate);
    return 0;
}
