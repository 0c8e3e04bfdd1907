#include "obd/Obd_petrol_ecu.h"

#include <cmath>

namespace fulmora {

cPetEcu* gPetEcu = nullptr;

cPetEcu::cPetEcu() = default;

int cPetEcu::lock() { return valuesMutex.lock(-1); }

int cPetEcu::unlock() { return valuesMutex.unlock(); }

void cPetEcu::setShortTermTrim(const float& percent) { storeTrim(shortTerm, percent); }

void cPetEcu::setLongTermTrim(const float& percent) { storeTrim(longTerm, percent); }

void cPetEcu::storeTrim(std::atomic<float>& field, float percent)
{
    switch (trimMode.load(std::memory_order_relaxed)) {
    case 0:
        field.store(percent, std::memory_order_relaxed);
        break;
    case 1: {
        // The magnitude is taken in double and the product rounded once, to float, when stored.
        if (percent == 0.0f) {
            field.store(0.0f, std::memory_order_relaxed);
            break;
        }
        const double sign = percent > 0.0f ? 1.0 : -1.0;
        const double folded = (100.0 - std::fabs(static_cast<double>(percent))) * 0.25 * sign;
        field.store(static_cast<float>(folded), std::memory_order_relaxed);
        break;
    }
    default:
        break;
    }
}

void cPetEcu::setPidFlag(std::uint8_t pid, bool value)
{
    switch (pid) {
    case 0x0D: pid0D.store(value, std::memory_order_relaxed); break;
    case 0x11: pid11.store(value, std::memory_order_relaxed); break;
    case 0x23: pid23.store(value, std::memory_order_relaxed); break;
    default: break;
    }
}

bool cPetEcu::pidFlag(std::uint8_t pid) const
{
    switch (pid) {
    case 0x0D: return pid0D.load(std::memory_order_relaxed);
    case 0x11: return pid11.load(std::memory_order_relaxed);
    case 0x23: return pid23.load(std::memory_order_relaxed);
    default: return false;
    }
}

void cPetEcu::markAllInvalid(bool withPidFlags)
{
    setConnected(false);
    setShortTermTrimValid(false);
    setLongTermTrimValid(false);
    setAirFlowValid(false);
    setManifoldPressureValid(false);
    setO2Voltage1Valid(false);
    setO2Voltage2Valid(false);
    if (withPidFlags) {
        setPidFlag(0x23, false);
        setPidFlag(0x0D, false);
        setPidFlag(0x11, false);
    }
}

}  // namespace fulmora
