#include "tree/Dm_map_chunk.h"

#include "runtime/Bs_result.h"

namespace fulmora {

cDataMapChunk::cDataMapChunk(unsigned char* data, cElement* element)
    : bytes(data), node(element), byteLength(element ? element->size() : 0)
{
}

bool cDataMapChunk::isStale() const { return !bytes || !node || node->size() != byteLength; }

bool cDataMapChunk::equals() const { return !isStale() && !node->differs(bytes); }

int cDataMapChunk::load()
{
    if (isStale()) return kErrArgument;
    node->load(bytes);
    return kOk;
}

int cDataMapChunk::store()
{
    if (isStale()) return kErrArgument;
    node->store(bytes);
    return kOk;
}

}  // namespace fulmora
