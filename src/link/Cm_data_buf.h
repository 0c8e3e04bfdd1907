#pragma once

#include <memory>
#include <span>

#include "runtime/Bs_object.h"

namespace fulmora {

// An owned run of bytes that travels between the link's layers and the OBD worker. Size 0 means
// no storage at all (data() is null). Contents are never kept across a resize, and new storage is
// zero-filled so that stale heap bytes can never end up in a frame. Copied only by assign().
// Not locked: one thread uses a buffer at a time.
class cDataBuf : public cObject {
public:
    cDataBuf() = default;
    explicit cDataBuf(const unsigned& size);
    // size bytes, copied from data when data is not null (zero-filled otherwise).
    cDataBuf(const unsigned char* data, const unsigned& size);

    cDataBuf& assign(const cDataBuf& other);
    void resize(const unsigned& size);

    const unsigned& size() const { return bytes; }
    unsigned char* data() { return storage.get(); }
    const unsigned char* data() const { return storage.get(); }
    // The index must be below size(); checked in debug builds only.
    unsigned char& at(const unsigned& i);
    const unsigned char& at(const unsigned& i) const;

    std::span<const unsigned char> view() const { return {storage.get(), bytes}; }

private:
    std::unique_ptr<unsigned char[]> storage;
    unsigned bytes = 0;
};

}  // namespace fulmora
