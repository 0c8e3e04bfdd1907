#include "runtime/Ipc_simple_signal.h"

namespace fulmora {

cSimpleSignal::~cSimpleSignal() { cSimpleSignal::release(); }

void cSimpleSignal::release()
{
    if (owning) {
        for (cSimpleSignalSlot* slot : slots) delete slot;
    }
    slots.clear();
}

void cSimpleSignal::emit(int id, int code, std::intptr_t value)
{
    for (cSimpleSignalSlot* slot : slots) slot->post(id, code, value);
}

}  // namespace fulmora
