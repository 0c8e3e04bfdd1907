#pragma once

#include "runtime/Bs_object.h"

namespace fulmora {

// Table-driven CRC-16 with the polynomial 0x1021, most significant bit first, no reflection and no
// final XOR (the engine of CRC-16/XMODEM and CRC-16/IBM-3740); the start value is the caller's.
// The controller's frames start from 0xE4E4.
class cCrc16 : public cObject {
public:
    explicit cCrc16(const unsigned short& initial) : crc(initial) {}

    void update(const unsigned char& byte);
    // A null data pointer leaves the value unchanged.
    void update(const unsigned char* data, const unsigned& size);
    const unsigned short& value() const { return crc; }

private:
    unsigned short crc;
};

}  // namespace fulmora
