#pragma once

#include "link/Cm_ma_fulmora_mib_rs_v0.h"

namespace fulmora {

// Dialect 1 of the memory-access protocol: version byte 0x02 (not 0x01) and the controller's
// numbers big-endian. Requests and replies are otherwise those of dialect 0.
class cFulmoraMibRsV1 : public cFulmoraMibRsV0 {
public:
    bool isDeviceLittleEndian() const override;
    int readSoftwareVer(unsigned& out) override;
    int writeMem(const unsigned char address[3], const unsigned char* data, const unsigned& size) override;
    int readMem(const unsigned char address[3], unsigned char* out, const unsigned& size) override;
};

}  // namespace fulmora
