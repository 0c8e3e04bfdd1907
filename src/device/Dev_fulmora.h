#pragma once

#include <array>
#include <atomic>

#include "runtime/Bs_object.h"

namespace fulmora {

// Indexes of hasObdFeature: the drive calibration over the petrol ECU's link, and the petrol ECU's
// values (trims, OBD lamp) with the OBD controls.
constexpr unsigned char kObdDriveCalibFeature = 0;
constexpr unsigned char kObdPetrolValuesFeature = 2;

// What the connected controller can do, derived from four values of the tree: the software version
// (controller.softwareVer), the identification byte (controller.id), the sensor-emulation byte
// (config.engine.sensorEmulation, passed as 0 below 1200000) and the hardware version
// (controller.hardwareVer). The screens show or hide controls by its flags; the main window builds the
// model label from typeCode, channelCount and isPlus.
//
// It also holds the injector rail model: an offset and a knee per rail type, and the 41-point injector
// correction curve built from them, which the configuration screen stores x1000 in
// config.injector.injCharacteristic.
//
// One shared instance, updated by the device daemon on its thread after each configuration read (and
// by a few windows on the UI thread), queried by the windows. It has no lock: every field is atomic and
// written whole. Each update starts from the initial flag set, so the flags depend only on the four
// inputs and never on the controller connected before.
//
// Rail type codes: 0 "Matrix", 1 "Pegas", 2 "Intech/GreenTech", 3 "BlueTech", 4 "Valtek 3",
// 5 "Valtek 2", 6 "Keihin", 7 "Matrix 6 ohm", 8 "Tarno 3 / Rail IG5 3", 9 "Tarno 2 / Rail IG5 2",
// 10 "Matrix 2".
class cFulmora : public cObject {
public:
    static constexpr int kInputCount = 7;
    static constexpr int kObdFeatureCount = 3;
    static constexpr int kRailTypeCount = 11;
    static constexpr int kCurvePoints = 41;

    cFulmora();

    void update(unsigned softwareVer, unsigned char id, unsigned char sensorEmulation, unsigned hardwareVer);

    // Low nibble of the identification byte, 15 read as 4. A nibble of 0 gives 0 channels: a screen
    // that divides by it must check first.
    unsigned channelCount() const { return channels.load(); }
    // The model type digit: 5 below 1100000, 6 below 1200000, else the type (6 for type 0).
    int typeCode() const;
    bool isPlus() const { return plus.load(); }
    // Inputs: 0 throttle position, 1 engine speed, 2 gas pressure, 3 rail temperature, 4 lambda probe.
    bool hasInput(char index) const;
    // OBD features: kObdDriveCalibFeature, kObdPetrolValuesFeature.
    bool hasObdFeature(unsigned char index) const;
    // Index 4 answers rail type 6's flag and index 6 rail type 4's. The configuration screen asks with
    // the two indexes swapped, so each rail type gets its own flag; neither side may change alone.
    bool hasRailType(char index) const;

    unsigned softwareVersion() const { return version.load(); }
    unsigned type() const { return modelType.load(); }

    // nozzle is the nozzle size x10 (16, 18, 20, 21), 0 for none. 0.0 for a rail type above 10.
    static float railOffset(unsigned railType, int nozzle);
    static float railThreshold(unsigned railType);
    // Fills values[0..40]; does nothing when values is null. The points are pinned to the last bit of
    // single precision (the controller stores them x1000 truncated), so each step is kept in float.
    static void computeInjCharacteristic(float* values, unsigned railType, int nozzle, bool useGivenOffset,
                                         float givenOffset);

private:
    void setInitialFlags();

    std::array<std::atomic<bool>, kInputCount> inputs;
    std::array<std::atomic<bool>, kObdFeatureCount> obdFeatures;
    std::array<std::atomic<bool>, kRailTypeCount> railTypes;
    std::atomic<bool> plus{false};
    std::atomic<unsigned> version{0};
    std::atomic<unsigned> channels{0};
    std::atomic<unsigned> modelType{0};
};

}  // namespace fulmora
