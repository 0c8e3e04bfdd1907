#pragma once

#include <cstdint>

#include "runtime/Bs_object.h"
#include "runtime/Ipc_window.h"

namespace fulmora {

// One listening window of a daemon's signal.
class cSimpleSignalSlot : public cObject {
public:
    explicit cSimpleSignalSlot(tWindowHandle window) : window(window) {}

    // Posts kWmUser + id with the code and value: 0, or kErrSystem when the window has gone.
    int post(int id, int code, std::intptr_t value);
    tWindowHandle handle() const { return window; }

private:
    tWindowHandle window;
};

}  // namespace fulmora
