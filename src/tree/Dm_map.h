#pragma once

#include <memory>

#include "runtime/Bs_object.h"
#include "tree/Ds_element.h"

namespace fulmora {

class cTreeMapChunk;

// A byte image of the controller's memory as a tree describes it: the present elements one after
// another in tree order, in the controller's byte order. The image holds the values last written to
// or read from the controller, so comparing it with the tree tells what a window changed since.
//
// A map is valid for the presence and byte order it was built and stored with; after setVersion or
// setByteOrder on the tree it must be built and stored again. Operations whose element no longer has
// the size it had at the build are refused (kErrArgument), so nothing reads or writes past the image.
// The map belongs to one thread (the device daemon's); operations that touch tree values run under
// the tree's lock. A map that was never built answers without effect.
class cDataMap : public cObject {
public:
    explicit cDataMap(cElement* root);
    ~cDataMap() override;

    virtual void clear();
    virtual void build() = 0;
    // Whether the tree's values differ from the image (true also for an image of another size).
    virtual bool differs() const = 0;
    // Image to tree, and tree to image: kOk, or kErrArgument on an unbuilt or outdated map.
    virtual int load() = 0;
    virtual int store() = 0;
    // Gives write request 1 to every leaf that differs from its bytes and carries no request.
    virtual void markChanges() = 0;
    // The chunk of an element; null when the element had no chunk at the build (absent, or of
    // another tree).
    virtual cTreeMapChunk* findChunk(const cElement* element) = 0;
    virtual const cTreeMapChunk* findChunk(const cElement* element) const = 0;

    bool isBuilt() const { return bytes != nullptr; }
    unsigned char* image() { return bytes.get(); }
    const unsigned char* image() const { return bytes.get(); }
    unsigned imageSize() const { return length; }

protected:
    // A zeroed image of the given length in place of the old one.
    unsigned char* allocateImage(unsigned size);

    cElement* root;

private:
    std::unique_ptr<unsigned char[]> bytes;
    unsigned length = 0;
};

}  // namespace fulmora
