#pragma once

#include <memory>

#include "tree/Dm_map.h"
#include "tree/Dm_tree_map_chunk.h"

namespace fulmora {

// The memory image of a parameter tree with its tree of chunks. The connection manager makes one
// per connection attempt over the shared tree and hands it to the device daemon, which owns it and
// rebuilds it after identifying the controller (version and byte order set on the tree).
class cTreeMap : public cDataMap {
public:
    explicit cTreeMap(cElement* root);
    ~cTreeMap() override;

    void clear() override;
    // Lays out the present elements: an image of the root's size and the chunk tree over it.
    void build() override;
    bool differs() const override;
    int load() override;
    int store() override;
    void markChanges() override;
    cTreeMapChunk* findChunk(const cElement* element) override;
    const cTreeMapChunk* findChunk(const cElement* element) const override;

    cTreeMapChunk* rootChunk() { return top.get(); }
    const cTreeMapChunk* rootChunk() const { return top.get(); }

private:
    std::unique_ptr<cTreeMapChunk> top;
};

}  // namespace fulmora
