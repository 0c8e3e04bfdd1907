#include "link/Cm_ma_fulmora_mib_rs_v1.h"

#include "runtime/Bs_result.h"

namespace fulmora {

namespace {

constexpr unsigned char kVersionByte = 0x02;

}  // namespace

bool cFulmoraMibRsV1::isDeviceLittleEndian() const { return false; }

int cFulmoraMibRsV1::readSoftwareVer(unsigned& out)
{
    unsigned char bytes[4];
    const int result = readMem(kSoftwareVerAddress, bytes, sizeof bytes);
    if (result != kOk) return result;
    out = unsigned(bytes[0]) << 24 | unsigned(bytes[1]) << 16 | unsigned(bytes[2]) << 8 | unsigned(bytes[3]);
    return kOk;
}

int cFulmoraMibRsV1::writeMem(const unsigned char address[3], const unsigned char* data, const unsigned& size)
{
    return writeMemAs(kVersionByte, address, data, size);
}

int cFulmoraMibRsV1::readMem(const unsigned char address[3], unsigned char* out, const unsigned& size)
{
    return readMemAs(kVersionByte, address, out, size);
}

}  // namespace fulmora
