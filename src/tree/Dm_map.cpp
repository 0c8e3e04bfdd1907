#include "tree/Dm_map.h"

namespace fulmora {

cDataMap::cDataMap(cElement* root) : root(root) {}

cDataMap::~cDataMap() { cDataMap::clear(); }

void cDataMap::clear()
{
    bytes.reset();
    length = 0;
}

unsigned char* cDataMap::allocateImage(unsigned size)
{
    bytes = std::make_unique<unsigned char[]>(size);
    length = size;
    return bytes.get();
}

}  // namespace fulmora
