#include "tree/Dm_tree_map.h"

#include "runtime/Bs_result.h"

namespace fulmora {

cTreeMap::cTreeMap(cElement* root) : cDataMap(root) {}

cTreeMap::~cTreeMap() { cTreeMap::clear(); }

void cTreeMap::clear()
{
    top.reset();
    cDataMap::clear();
}

void cTreeMap::build()
{
    clear();
    if (!root) return;
    unsigned char* start = allocateImage(root->size());
    top = std::make_unique<cTreeMapChunk>(nullptr, start, root, 1);
}

bool cTreeMap::differs() const
{
    if (!top) return false;
    return !top->equals();
}

int cTreeMap::load() { return top ? top->load() : kErrArgument; }

int cTreeMap::store() { return top ? top->store() : kErrArgument; }

void cTreeMap::markChanges()
{
    if (top) top->markChanges();
}

cTreeMapChunk* cTreeMap::findChunk(const cElement* element) { return top ? top->find(element) : nullptr; }

const cTreeMapChunk* cTreeMap::findChunk(const cElement* element) const
{
    return top ? top->find(element) : nullptr;
}

}  // namespace fulmora
