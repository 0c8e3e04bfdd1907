#include "tree/Dm_tree_map_chunk.h"

namespace fulmora {

cTreeMapChunk::cTreeMapChunk(cTreeMapChunk* parent, unsigned char* data, cElement* element, const int& index)
    : cDataMapChunk(data, element), parentChunk(parent), position(index)
{
    if (!data || !element) return;
    std::vector<cElement*> present;
    element->collectChildren(present);
    if (present.size() == 1 && present.front() == element) return;  // a leaf

    unsigned offset = 0;
    int childIndex = 1;
    for (cElement* child : present) {
        const unsigned childSize = child->size();
        // The children's sizes add up to this chunk's length; the bound keeps an inconsistent
        // element from placing a chunk past the image.
        if (childSize > length() - offset) break;
        childChunks.push_back(std::make_unique<cTreeMapChunk>(this, data + offset, child, childIndex++));
        offset += childSize;
    }
}

cTreeMapChunk::~cTreeMapChunk() = default;

void cTreeMapChunk::markChanges()
{
    if (!childChunks.empty()) {
        for (const auto& child : childChunks) child->markChanges();
        return;
    }
    if (isStale() || equals()) return;
    cElement* leaf = element();
    if (leaf->writeRequest() == 0) leaf->setWriteRequest(1);
}

void cTreeMapChunk::loadKeepingEdits(const unsigned char* before)
{
    if (!childChunks.empty()) {
        for (const auto& child : childChunks) child->loadKeepingEdits(before + (child->data() - data()));
        return;
    }
    if (isStale() || element()->differs(before)) return;
    load();
}

void cTreeMapChunk::path(std::vector<unsigned>& out) const
{
    if (!parentChunk) return;
    parentChunk->path(out);
    out.push_back(unsigned(position));
}

cTreeMapChunk* cTreeMapChunk::find(const cElement* element)
{
    if (element && cDataMapChunk::element() == element) return this;
    for (const auto& child : childChunks)
        if (cTreeMapChunk* found = child->find(element)) return found;
    return nullptr;
}

const cTreeMapChunk* cTreeMapChunk::find(const cElement* element) const
{
    return const_cast<cTreeMapChunk*>(this)->find(element);
}

}  // namespace fulmora
