#pragma once

#include "runtime/Bs_object.h"
#include "tree/Ds_element.h"

namespace fulmora {

// The part of a memory image that belongs to one element. The chunk records the element's size when
// it is made (at the map's build); once the element's size differs from it (its presence changed and
// the map was not rebuilt) the chunk is stale: loads, stores and comparisons are refused, and a
// transfer must be refused too. A chunk neither owns its bytes nor its element.
class cDataMapChunk : public cObject {
public:
    cDataMapChunk(unsigned char* data, cElement* element);

    virtual void markChanges() = 0;

    // Whether the element's value matches its image bytes; false on a stale chunk.
    bool equals() const;
    // Image to tree, and tree to image: kOk, or kErrArgument on a stale chunk.
    int load();
    int store();

    unsigned char* data() { return bytes; }
    const unsigned char* data() const { return bytes; }
    cElement* element() { return node; }
    const cElement* element() const { return node; }
    // The chunk's byte length, fixed at the build: what a transfer of this chunk moves.
    unsigned length() const { return byteLength; }
    bool isStale() const;

private:
    unsigned char* bytes;
    cElement* node;
    unsigned byteLength;
};

}  // namespace fulmora
