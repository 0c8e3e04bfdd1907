#pragma once

#include <memory>
#include <vector>

#include "tree/Dm_map_chunk.h"

namespace fulmora {

// A chunk in the tree of chunks that mirrors the present part of the element tree at the map's
// build. Its index is its 1-based position among the present children of its parent element, and
// its path, the indexes from the root's child down, is what the memory-access protocol turns into
// the element's three-byte address. Absent elements take neither an index nor image bytes, so the
// path and offset of an element depend on the version the map was built for.
//
// Built by its constructor: a chunk over a container makes one child chunk per present child, each
// at its parent's data plus the sizes of the present siblings before it. Owns its child chunks.
class cTreeMapChunk : public cDataMapChunk {
public:
    cTreeMapChunk(cTreeMapChunk* parent, unsigned char* data, cElement* element, const int& index);
    ~cTreeMapChunk() override;

    // The first step of a write pass, under the tree's lock: every leaf that differs from its
    // bytes and carries no write request gets request 1; a request already there stays.
    void markChanges() override;
    // The last step of a read, under the tree's lock, once the transfer has filled the image: each
    // leaf takes its new bytes unless it differs from `before`, this chunk's bytes as they stood
    // before the transfer. Such a leaf was changed by a window meanwhile; its value stays, and the
    // next write pass finds it different from the image and sends it.
    void loadKeepingEdits(const unsigned char* before);
    // Appends the position path: nothing for the root chunk, [1] for the root's first present child.
    void path(std::vector<unsigned>& out) const;
    // This chunk or the first chunk below it, depth first, that belongs to the element.
    cTreeMapChunk* find(const cElement* element);
    const cTreeMapChunk* find(const cElement* element) const;

    cTreeMapChunk* parent() const { return parentChunk; }
    int index() const { return position; }
    const std::vector<std::unique_ptr<cTreeMapChunk>>& children() const { return childChunks; }

private:
    cTreeMapChunk* parentChunk;
    int position;
    std::vector<std::unique_ptr<cTreeMapChunk>> childChunks;
};

}  // namespace fulmora
