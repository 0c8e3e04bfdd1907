#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "link/Cm_connection_manager.h"
#include "link/Cm_io_layer.h"
#include "link/Cm_link_hdlc.h"
#include "link/Cm_ma_fulmora_mib_rs_v1.h"
#include "runtime/Bs_result.h"

namespace fulmora::testing {

// Passes bytes through to the port it owns and counts them in each direction; the counts may be
// read from any thread.
class cCountingIo : public cIoLayer {
public:
    explicit cCountingIo(cIoLayer* port) : port(port) {}
    ~cCountingIo() override { delete port; }
    int open() override { return port->open(); }
    int close() override { return port->close(); }
    bool isOpen() override { return port->isOpen(); }
    int read(cDataBuf& buf) override
    {
        const int r = port->read(buf);
        if (r == kOk) received += buf.size();
        return r;
    }
    int write(const cDataBuf& buf) override
    {
        const int r = port->write(buf);
        if (r == kOk) sent += buf.size();
        return r;
    }
    int discardInput(unsigned quietByteTimes, eDrain drain) override { return port->discardInput(quietByteTimes, drain); }

    std::atomic<std::size_t> sent{0};
    std::atomic<std::size_t> received{0};

private:
    cIoLayer* port;
};

// Dialect 1 over HDLC over a counting port on `path`, for a device daemon to own; null when the port
// does not open. `io` names the counting layer while the stack lives.
inline cFulmoraMibRsV1* countedDialect(const std::string& path, cCountingIo*& io)
{
    cLinkFactory factory;
    io = new cCountingIo(factory.makePort(path));
    if (io->open() != kOk) {
        delete io;
        io = nullptr;
        return nullptr;
    }
    auto* hdlc = new cHdlc;
    hdlc->setLower(io);
    auto* dialect = new cFulmoraMibRsV1;
    dialect->setLower(hdlc);
    return dialect;
}

}  // namespace fulmora::testing
