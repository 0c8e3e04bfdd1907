#include "link/Cm_checksum_crc16.h"

#include <array>

namespace fulmora {

namespace {

// Entry i: the register after shifting byte i through the polynomial from zero.
constexpr std::array<unsigned short, 256> makeTable()
{
    std::array<unsigned short, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned reg = i << 8;
        for (int bit = 0; bit < 8; ++bit) reg = (reg & 0x8000) ? (reg << 1) ^ 0x1021 : reg << 1;
        table[i] = static_cast<unsigned short>(reg);
    }
    return table;
}

constexpr auto kTable = makeTable();
static_assert(kTable[1] == 0x1021 && kTable[255] == 0x1EF0);

}  // namespace

void cCrc16::update(const unsigned char& byte)
{
    crc = static_cast<unsigned short>(kTable[((crc >> 8) ^ byte) & 0xFF] ^ (crc << 8));
}

void cCrc16::update(const unsigned char* data, const unsigned& size)
{
    if (!data) return;
    for (unsigned i = 0; i < size; ++i) update(data[i]);
}

}  // namespace fulmora
