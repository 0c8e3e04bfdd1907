#include "link/Cm_data_buf.h"

#include <cassert>
#include <cstring>

namespace fulmora {

cDataBuf::cDataBuf(const unsigned& size) { resize(size); }

cDataBuf::cDataBuf(const unsigned char* data, const unsigned& size)
{
    resize(size);
    if (data && size) std::memcpy(storage.get(), data, size);
}

cDataBuf& cDataBuf::assign(const cDataBuf& other)
{
    if (&other == this) return *this;
    resize(other.bytes);
    if (other.storage && bytes) std::memcpy(storage.get(), other.storage.get(), bytes);
    return *this;
}

void cDataBuf::resize(const unsigned& size)
{
    storage.reset();
    bytes = 0;
    if (size == 0) return;
    storage = std::make_unique<unsigned char[]>(size);
    bytes = size;
}

unsigned char& cDataBuf::at(const unsigned& i)
{
    assert(i < bytes);
    return storage[i];
}

const unsigned char& cDataBuf::at(const unsigned& i) const
{
    assert(i < bytes);
    return storage[i];
}

}  // namespace fulmora
