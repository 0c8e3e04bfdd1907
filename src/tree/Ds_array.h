#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#include "tree/Ds_variable.h"

namespace fulmora {

// A leaf holding an array A of items of type T (T[N] or T[N][M], row-major). Byte order is
// converted item by item: each number's bytes are reversed and the items keep their places, so
// unsigned short[2] {0x1234, 0x5678} goes to a big-endian controller as 12 34 56 78. Byte arrays
// (texts, dates, passwords) pass unchanged in either order.
//
// value() is the base's pointer to the whole array; items() points at its first entry, with all
// kItemCount entries following it.
template <typename A, typename T>
class cArray : public cVariable<A> {
    static_assert(std::is_array_v<A> && std::is_same_v<std::remove_all_extents_t<A>, T>,
                  "cArray<T[N], T> or cArray<T[N][M], T>");

public:
    static constexpr std::size_t kItemCount = sizeof(A) / sizeof(T);

    using cVariable<A>::cVariable;

    void load(const unsigned char* src) override
    {
        if (!this->ordersDiffer()) return this->loadRaw(src);
        unsigned char* out = this->bytes();
        for (std::size_t k = 0; k < kItemCount; ++k)
            for (std::size_t i = 0; i < sizeof(T); ++i)
                out[k * sizeof(T) + i] = src[k * sizeof(T) + sizeof(T) - 1 - i];
    }

    void store(unsigned char* dst) const override
    {
        if (!this->ordersDiffer()) return this->storeRaw(dst);
        const unsigned char* in = this->bytes();
        for (std::size_t k = 0; k < kItemCount; ++k)
            for (std::size_t i = 0; i < sizeof(T); ++i)
                dst[k * sizeof(T) + sizeof(T) - 1 - i] = in[k * sizeof(T) + i];
    }

    bool differs(const unsigned char* image) const override
    {
        if (!this->ordersDiffer()) return std::memcmp(this->bytes(), image, sizeof(A)) != 0;
        const unsigned char* in = this->bytes();
        for (std::size_t k = 0; k < kItemCount; ++k)
            for (std::size_t i = 0; i < sizeof(T); ++i)
                if (image[k * sizeof(T) + sizeof(T) - 1 - i] != in[k * sizeof(T) + i]) return true;
        return false;
    }

    T* items() { return reinterpret_cast<T*>(this->value()); }
    const T* items() const { return reinterpret_cast<const T*>(this->value()); }
};

}  // namespace fulmora
