#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace fulmora {

// A fixed-capacity ring of the most recent records; get(0) is the newest. The calibration
// procedures push one snapshot per step and look back over the last ones. Slots start zero-filled,
// and a slot not yet written may be read (it reads as zeros); an index outside the capacity is an
// error. One thread only.
template <typename T>
class cWndBuf {
    static_assert(std::is_trivially_copyable_v<T>, "ring records are plain records of numbers");

public:
    explicit cWndBuf(int capacity)
    {
        if (capacity <= 0) throw std::invalid_argument("cWndBuf: capacity must be positive");
        slots = capacity;
        items = std::make_unique<T[]>(static_cast<std::size_t>(capacity));  // value-initialised
    }

    void push(const T& record)
    {
        items[static_cast<std::size_t>(pushes % slots)] = record;
        ++pushes;
    }

    // The i-th most recent record, i from 0 to capacity - 1.
    T& get(int i)
    {
        if (i < 0 || i >= slots) throw std::out_of_range("cWndBuf::get: index outside the ring");
        return items[static_cast<std::size_t>((slots + pushes - i - 1) % slots)];
    }
    const T& get(int i) const { return const_cast<cWndBuf*>(this)->get(i); }

    int capacity() const { return slots; }
    int size() const { return slots; }
    // Records pushed since construction; it only grows.
    std::int64_t count() const { return pushes; }
    std::int64_t pushCount() const { return pushes; }

private:
    std::unique_ptr<T[]> items;
    int slots = 0;
    std::int64_t pushes = 0;
};

}  // namespace fulmora
