#pragma once

#include <cstring>
#include <string>
#include <type_traits>

#include "tree/Ds_element.h"

namespace fulmora {

template <typename Item>
constexpr eItemType itemTypeOf()
{
    if constexpr (std::is_same_v<Item, unsigned char>) return eItemType::kU8;
    if constexpr (std::is_same_v<Item, signed char>) return eItemType::kS8;
    if constexpr (std::is_same_v<Item, unsigned short>) return eItemType::kU16;
    if constexpr (std::is_same_v<Item, short>) return eItemType::kS16;
    if constexpr (std::is_same_v<Item, unsigned int>) return eItemType::kU32;
    return eItemType::kNone;
}

// A leaf holding one value of type T, the controller's raw integer (scalars; arrays are cArray).
// The value starts at zero and is read and changed through value() under the tree's lock.
//
// In the image the value takes sizeof(T) bytes with no padding. When the controller's byte order
// differs from the host's, load and store reverse the whole value; with equal orders, and in the
// raw forms, the bytes pass unchanged. None of the transfers looks at presence: the container
// walks and the chunk map apply them to present leaves only.
template <typename T>
class cVariable : public cElement {
    static_assert(std::is_trivially_copyable_v<T>, "a leaf holds plain controller data");

public:
    cVariable(const std::string& name, cContainer* parent, const cElementVersions& versions = cElementVersions())
        : cElement(name, parent, versions)
    {
    }

    bool setVersion(const unsigned& softwareVer) override
    {
        present = versions().contains(softwareVer);
        return present;
    }

    unsigned size() const override { return present ? unsigned(sizeof(T)) : 0u; }

    // A cArray over the same T qualifies as a source; any other element leaves this one untouched.
    void copyFrom(const cElement& other) override
    {
        const auto* source = dynamic_cast<const cVariable<T>*>(&other);
        if (!source || source == this) return;
        copyElementPart(other);
        std::memcpy(&stored, &source->stored, sizeof(T));
    }

    void load(const unsigned char* src) override
    {
        if (!ordersDiffer()) return loadRaw(src);
        for (std::size_t i = 0; i < sizeof(T); ++i) bytes()[i] = src[sizeof(T) - 1 - i];
    }

    void store(unsigned char* dst) const override
    {
        if (!ordersDiffer()) return storeRaw(dst);
        for (std::size_t i = 0; i < sizeof(T); ++i) dst[sizeof(T) - 1 - i] = bytes()[i];
    }

    void loadRaw(const unsigned char* src) override { std::memcpy(&stored, src, sizeof(T)); }

    void storeRaw(unsigned char* dst) const override { std::memcpy(dst, &stored, sizeof(T)); }

    bool differs(const unsigned char* image) const override
    {
        if (!ordersDiffer()) return std::memcmp(&stored, image, sizeof(T)) != 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            if (image[sizeof(T) - 1 - i] != bytes()[i]) return true;
        return false;
    }

    sLeafShape leafShape() const override
    {
        using tItem = std::remove_all_extents_t<T>;
        constexpr eItemType type = itemTypeOf<tItem>();
        return {type, type == eItemType::kNone ? 0u : unsigned(sizeof(T) / sizeof(tItem))};
    }

    T* value() { return &stored; }
    const T* value() const { return &stored; }

protected:
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(&stored); }
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(&stored); }

private:
    T stored{};
};

}  // namespace fulmora
