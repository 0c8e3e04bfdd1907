#include "device/Dev_fulmora.h"

namespace fulmora {

namespace {

// The flags a controller offers, one column of the capability table. Each character is one flag:
// '1' on, '0' off, 'E' on when the sensor emulation does not take the gas-pressure input (bit 3 of the
// emulation byte clear), 'H' on from hardware version 4, 'G' on except on hardware version 6,
// 'k' unchanged from the initial set.
struct sFlagColumn {
    const char* inputs;       // 0 .. 6
    const char* obdFeatures;  // 0 .. 2
    const char* railTypes;    // 0 .. 10
    char plus;
};

constexpr sFlagColumn kBelow1200000{"1111111", "10k", "11111000000", '0'};
constexpr sFlagColumn kType0{"11E1111", "111", "11111001000", '0'};
constexpr sFlagColumn kType3{"01E1100", "010", "00100000000", '0'};
constexpr sFlagColumn kType4{"01E0101", "H1H", "111H0000000", 'H'};
constexpr sFlagColumn kType7Below1500600{"01E0111", "111", "11111101000", '0'};
constexpr sFlagColumn kType7From1500600{"01E0111", "111", "011G1GG11G0", '0'};
constexpr sFlagColumn kType7From1500700{"01E0111", "111", "011G1GG11GG", '0'};
constexpr sFlagColumn kType8{"01E1111", "111", "11111111000", '0'};

// The column for a controller, or null for a type the table leaves at the initial set.
const sFlagColumn* columnFor(unsigned softwareVer, unsigned type)
{
    if (softwareVer < 1200000) return &kBelow1200000;
    switch (type) {
    case 0: return &kType0;
    case 3: return &kType3;
    case 4: return &kType4;
    case 7:
        if (softwareVer < 1500600) return &kType7Below1500600;
        if (softwareVer < 1500700) return &kType7From1500600;
        return &kType7From1500700;
    case 8: return &kType8;
    default: return nullptr;
    }
}

struct sConditions {
    bool emulationFree;  // E
    bool hardware4;      // H
    bool notHardware6;   // G
};

bool flagFor(char code, bool kept, const sConditions& when)
{
    switch (code) {
    case '0': return false;
    case '1': return true;
    case 'E': return when.emulationFree;
    case 'H': return when.hardware4;
    case 'G': return when.notHardware6;
    default: return kept;
    }
}

template <std::size_t N>
void applyFlags(std::array<std::atomic<bool>, N>& flags, const char* codes, const sConditions& when)
{
    for (std::size_t i = 0; i < N; ++i) flags[i] = flagFor(codes[i], flags[i].load(), when);
}

}  // namespace

cFulmora::cFulmora() { setInitialFlags(); }

// Rail types 0 and 7 are off until an update says otherwise.
void cFulmora::setInitialFlags()
{
    for (auto& flag : inputs) flag = true;
    obdFeatures[0] = true;
    obdFeatures[1] = false;
    obdFeatures[2] = false;
    for (int rail = 0; rail < kRailTypeCount; ++rail) railTypes[rail] = rail != 0 && rail != 7;
    plus = false;
}

void cFulmora::update(unsigned softwareVer, unsigned char id, unsigned char sensorEmulation, unsigned hardwareVer)
{
    const unsigned lowNibble = id & 0x0Fu;
    const unsigned highNibble = id >> 4;
    version = softwareVer;
    channels = lowNibble == 15 ? 4u : lowNibble;
    modelType = highNibble == 15 ? 0u : highNibble;

    setInitialFlags();
    const sFlagColumn* column = columnFor(softwareVer, modelType.load());
    if (!column) return;
    const sConditions when{(sensorEmulation & 0x08) == 0, hardwareVer >= 4, hardwareVer != 6};
    applyFlags(inputs, column->inputs, when);
    applyFlags(obdFeatures, column->obdFeatures, when);
    applyFlags(railTypes, column->railTypes, when);
    plus = flagFor(column->plus, false, when);
}

int cFulmora::typeCode() const
{
    const unsigned softwareVer = version.load();
    if (softwareVer < 1100000) return 5;
    if (softwareVer < 1200000) return 6;
    const unsigned type = modelType.load();
    return type == 0 ? 6 : int(type);
}

bool cFulmora::hasInput(char index) const
{
    return index >= 0 && index < kInputCount && inputs[index].load();
}

bool cFulmora::hasObdFeature(unsigned char index) const
{
    return index < kObdFeatureCount && obdFeatures[index].load();
}

bool cFulmora::hasRailType(char index) const
{
    if (index < 0 || index >= kRailTypeCount) return false;
    if (index == 4) return railTypes[6].load();
    if (index == 6) return railTypes[4].load();
    return railTypes[index].load();
}

float cFulmora::railOffset(unsigned railType, int nozzle)
{
    // Columns: nozzle 16, 18, 20, 21, any other.
    static constexpr float kOffsets[kRailTypeCount][5] = {
        {-0.3f, -0.3f, -0.3f, -2.0f, -0.3f},  // 0
        {-0.3f, -0.3f, -0.3f, -2.0f, -0.3f},  // 1
        {-1.6f, -1.4f, -1.2f, -1.0f, -1.0f},  // 2
        {-3.3f, -3.1f, -3.0f, -2.7f, -2.7f},  // 3
        {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f},  // 4
        {-2.0f, -2.0f, -2.0f, -2.0f, -2.0f},  // 5
        {-2.0f, -2.0f, -2.0f, -2.0f, -2.0f},  // 6
        {-1.3f, -1.1f, -0.9f, -0.5f, -0.5f},  // 7
        {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f},  // 8
        {-2.0f, -2.0f, -2.0f, -2.0f, -2.0f},  // 9
        {-0.3f, -0.3f, -0.3f, -2.0f, -0.3f},  // 10
    };
    if (railType >= unsigned(kRailTypeCount)) return 0.0f;
    int column = 4;
    switch (nozzle) {
    case 16: column = 0; break;
    case 18: column = 1; break;
    case 20: column = 2; break;
    case 21: column = 3; break;
    default: break;
    }
    return kOffsets[railType][column];
}

float cFulmora::railThreshold(unsigned railType)
{
    static constexpr float kThresholds[kRailTypeCount] = {2.0f, 2.0f, 4.5f, 3.5f, 4.0f, 3.0f,
                                                          2.5f, 3.0f, 4.0f, 3.0f, 2.0f};
    return railType < unsigned(kRailTypeCount) ? kThresholds[railType] : 0.0f;
}

// Below the knee the point falls linearly from 0 (up to d = 1) to the offset o (at d = c - o); above
// it the point is o. Every intermediate is a float as the controller's tables were built; only the
// quotient is evaluated in double and then stored once. The flat tail is float(d + o) - d, which is
// why it wobbles by one unit x1000.
void cFulmora::computeInjCharacteristic(float* values, unsigned railType, int nozzle, bool useGivenOffset,
                                        float givenOffset)
{
    if (!values) return;
    const float o = useGivenOffset ? givenOffset : railOffset(railType, nozzle);
    const float c = railThreshold(railType);
    for (int i = 0; i < kCurvePoints; ++i) {
        const float d = 0.5f * float(i);
        float f = d + o;
        if (f < c) {
            const float h = c - o - 1.0f;
            if (h != 0.0f) {
                f = float((double(c) - 1.0) * (double(d) - 1.0) / double(h) + 1.0);
                if (f < 1.0f) f = d;
            }
        }
        values[i] = f - d;
    }
}

}  // namespace fulmora
