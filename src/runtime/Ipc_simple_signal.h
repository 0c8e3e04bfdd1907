#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Bs_object.h"
#include "runtime/Ipc_simple_signal_slot.h"

namespace fulmora {

constexpr int kWmUser = 0x0400;
// The workers' messages; the daemon's creator gives it the message number (0, 1, 2).
constexpr int WM_DEVICE_DAEMON = kWmUser + 0;
constexpr int WM_VIS_DAEMON = kWmUser + 1;
constexpr int WM_OBD_DAEMON = kWmUser + 2;

// Codes every daemon shares; codes from 2 on are each daemon's own.
constexpr int dmStarted = 0;
constexpr int dmFinished = 1;

// A daemon's list of listening windows. Slots are appended before the worker runs and only read
// afterwards, so emit() takes no lock. The signal owns its slots while `owning` is set.
class cSimpleSignal : public cObject {
public:
    cSimpleSignal() = default;
    ~cSimpleSignal() override;
    void release() override;

    // No test for a window already in the list: such a window gets every message twice.
    void append(cSimpleSignalSlot* slot) { slots.push_back(slot); }
    // Posts to every slot in list order; a failed post loses that message for that window only.
    void emit(int id, int code, std::intptr_t value);
    const std::vector<cSimpleSignalSlot*>& windowSlots() const { return slots; }

private:
    std::vector<cSimpleSignalSlot*> slots;
};

}  // namespace fulmora
