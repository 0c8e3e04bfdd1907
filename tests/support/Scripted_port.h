#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "link/Cm_io_layer.h"
#include "runtime/Bs_result.h"

namespace fulmora::testing {

// A transport for tests without a line, playing a script. Each byte a read asks for takes one step:
// a byte, or a result instead of one (kErrTimeout for a silent read, a failure, which ends the
// read). Past the end of the script a read gives `readFailure`. Bytes put `onLine` are there
// already: reads take them first, and discardInput() drops them (and counts the drops). A write is
// recorded, or refused with `writeResult` when that is not kOk; open answers `openResult`. It
// counts opens and reads, and tells `onEnd` whether it was still open when it went. tTransport is
// what the code under test takes: cIoLayer, or the serial port itself. One thread at a time.
template <typename tTransport>
class cScriptedTransport : public tTransport {
public:
    struct sStep {
        int result;
        unsigned char byte;
    };

    explicit cScriptedTransport(int openResult = kOk, bool startsOpen = false)
        : openResult(openResult), opened(startsOpen)
    {
    }
    ~cScriptedTransport() override
    {
        if (onEnd) onEnd(opened);
    }

    void feed(const std::vector<unsigned char>& bytes)
    {
        for (const unsigned char b : bytes) steps.push_back({kOk, b});
    }
    void reply(const std::string& text)
    {
        for (const char c : text) steps.push_back({kOk, static_cast<unsigned char>(c)});
    }
    void silence(int reads = 1)
    {
        for (int i = 0; i < reads; ++i) steps.push_back({kErrTimeout, 0});
    }
    void fail(int result) { steps.push_back({result, 0}); }
    void onLine(const std::string& text)
    {
        for (const char c : text) there.push_back({kOk, static_cast<unsigned char>(c)});
    }
    std::vector<unsigned char> writtenBytes() const { return {written.begin(), written.end()}; }

    int open() override
    {
        ++opens;
        opened = openResult == kOk;
        return openResult;
    }
    int close() override
    {
        if (!opened) return kErrPortClosed;
        opened = false;
        return kOk;
    }
    bool isOpen() override { return opened; }
    int read(cDataBuf& buf) override
    {
        ++reads;
        largestRead = std::max(largestRead, buf.size());
        for (unsigned i = 0; i < buf.size(); ++i) {
            auto& from = there.empty() ? steps : there;
            if (from.empty()) return readFailure;
            const sStep step = from.front();
            from.pop_front();
            if (step.result != kOk) return step.result;
            buf.at(i) = step.byte;
        }
        return kOk;
    }
    int write(const cDataBuf& buf) override
    {
        if (writeResult != kOk) return writeResult;
        written.append(reinterpret_cast<const char*>(buf.data()), buf.size());
        return kOk;
    }
    int discardInput(unsigned, eDrain) override
    {
        ++discards;
        there.clear();
        return kOk;
    }

    int openResult;
    int readFailure = kErrTimeout;
    int writeResult = kOk;
    std::deque<sStep> steps;
    std::deque<sStep> there;
    std::string written;
    int opens = 0;
    int reads = 0;
    int discards = 0;
    unsigned largestRead = 0;
    std::function<void(bool wasOpen)> onEnd;

private:
    bool opened;
};

using cScriptedPort = cScriptedTransport<cIoLayer>;

}  // namespace fulmora::testing
