#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/Bs_object.h"
#include "runtime/Mt_mutex.h"

namespace fulmora {

// The latest values an OBD worker read from the car's petrol ECU, each with its validity flag, the
// connected flag and the trim mode that decides how fuel trims are stored.
//
// Writers: the OBD worker and the OBD adapter start. Readers: the screens and the calibration
// procedures. The accessors never lock: a caller that needs several values to belong together
// holds mutex() for them with a cMutexLock (recursive, no time-out). Single values and flags may be
// read without the lock; every field is atomic, so such a read sees the field as last written,
// though a value and its flag may then come from different writes.
class cPetEcu : public cObject {
public:
    cPetEcu();

    int lock();
    int unlock();
    cMutex* mutex() { return &valuesMutex; }

    float shortTermTrim() const { return shortTerm.load(std::memory_order_relaxed); }
    // Applies the trim-mode conversion.
    void setShortTermTrim(const float& percent);
    float longTermTrim() const { return longTerm.load(std::memory_order_relaxed); }
    // Applies the trim-mode conversion.
    void setLongTermTrim(const float& percent);
    float airFlow() const { return air.load(std::memory_order_relaxed); }
    void setAirFlow(float gramsPerSecond) { air.store(gramsPerSecond, std::memory_order_relaxed); }
    float manifoldPressure() const { return manifold.load(std::memory_order_relaxed); }
    void setManifoldPressure(float kPa) { manifold.store(kPa, std::memory_order_relaxed); }
    float o2Voltage1() const { return o2First.load(std::memory_order_relaxed); }
    void setO2Voltage1(float volts) { o2First.store(volts, std::memory_order_relaxed); }
    float o2Voltage2() const { return o2Second.load(std::memory_order_relaxed); }
    void setO2Voltage2(float volts) { o2Second.store(volts, std::memory_order_relaxed); }

    bool isShortTermTrimValid() const { return shortTermValid.load(std::memory_order_relaxed); }
    void setShortTermTrimValid(bool on) { shortTermValid.store(on, std::memory_order_relaxed); }
    bool isLongTermTrimValid() const { return longTermValid.load(std::memory_order_relaxed); }
    void setLongTermTrimValid(bool on) { longTermValid.store(on, std::memory_order_relaxed); }
    bool isAirFlowValid() const { return airValid.load(std::memory_order_relaxed); }
    void setAirFlowValid(bool on) { airValid.store(on, std::memory_order_relaxed); }
    bool isManifoldPressureValid() const { return manifoldValid.load(std::memory_order_relaxed); }
    void setManifoldPressureValid(bool on) { manifoldValid.store(on, std::memory_order_relaxed); }
    bool isO2Voltage1Valid() const { return o2FirstValid.load(std::memory_order_relaxed); }
    void setO2Voltage1Valid(bool on) { o2FirstValid.store(on, std::memory_order_relaxed); }
    bool isO2Voltage2Valid() const { return o2SecondValid.load(std::memory_order_relaxed); }
    void setO2Voltage2Valid(bool on) { o2SecondValid.store(on, std::memory_order_relaxed); }

    bool isConnected() const { return connected.load(std::memory_order_relaxed); }
    void setConnected(const bool& on) { connected.store(on, std::memory_order_relaxed); }

    // The configuration window's OBD mode: 0 "normal" stores trims as read; 1 "Jaw Marelli" stores
    // (100 - |x|) / 4 with the sign of x (0 stays 0); any other mode leaves the stored trims alone.
    void setTrimMode(std::uint8_t mode) { trimMode.store(mode, std::memory_order_relaxed); }

    // Acts for PIDs 0x0D, 0x11 and 0x23 only; the writers only ever clear these flags.
    void setPidFlag(std::uint8_t pid, bool value);
    bool pidFlag(std::uint8_t pid) const;

    // Not connected, every value invalid; with the PID flags cleared too when asked. Takes no lock,
    // as the other writers: the caller holds it.
    void markAllInvalid(bool withPidFlags);

private:
    void storeTrim(std::atomic<float>& field, float percent);

    cMutex valuesMutex{false};
    std::atomic<float> shortTerm{0.0f};
    std::atomic<float> longTerm{0.0f};
    std::atomic<float> air{0.0f};
    std::atomic<float> manifold{0.0f};
    std::atomic<float> o2First{0.0f};
    std::atomic<float> o2Second{0.0f};
    std::atomic<bool> shortTermValid{false};
    std::atomic<bool> longTermValid{false};
    std::atomic<bool> airValid{false};
    std::atomic<bool> manifoldValid{false};
    std::atomic<bool> o2FirstValid{false};
    std::atomic<bool> o2SecondValid{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> pid0D{false};
    std::atomic<bool> pid11{false};
    std::atomic<bool> pid23{false};
    std::atomic<std::uint8_t> trimMode{0};
};

// The program's one instance, made by the application object before any OBD worker exists and
// deleted after the last one was stopped. Core code receives it as a parameter.
extern cPetEcu* gPetEcu;

}  // namespace fulmora
