#pragma once

#include <cassert>

#include "link/Cm_basic_proto_layer.h"

namespace fulmora {

// A layer that sits on a lower layer of type L. While `owning` is set it deletes its lower layer
// when it goes, so deleting the top of a stack deletes the whole stack and the port's destructor
// closes the port. Clear `owning` to lend the lower layer instead.
template <class L>
class cProtoLayer : public cBasicProtoLayer {
public:
    ~cProtoLayer() override { cProtoLayer::release(); }

    void release() override
    {
        if (owning && below) delete below;
        below = nullptr;
    }

    // Called once on a fresh layer while the stack is built; a layer held before would be neither
    // deleted nor released.
    virtual void setLower(L* layer)
    {
        assert(below == nullptr || below == layer);
        below = layer;
    }
    virtual const L* lower() const { return below; }
    virtual L* lower() { return below; }

private:
    L* below = nullptr;
};

}  // namespace fulmora
