#include "runtime/Ipc_simple_signal_slot.h"

#include "runtime/Ipc_simple_signal.h"

namespace fulmora {

int cSimpleSignalSlot::post(int id, int code, std::intptr_t value)
{
    return postWindowMessage(window, kWmUser + id, code, value);
}

}  // namespace fulmora
