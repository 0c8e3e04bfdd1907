#pragma once

// A small tree with every shape the rules care about:
//
//   root
//   ├─ a            container
//   │  ├─ a1        u8        all versions
//   │  ├─ a2        u16       from 5
//   │  └─ n         container
//   │     └─ n1     u16       all versions
//   ├─ b            container, present only with b1
//   │  └─ b1        u8        up to 3
//   └─ c            u16[2]    from 2
//
// Sizes by version: 0 → a 3, b 1, c absent (4 bytes); 3 → a 3, b 1, c 4 (8); 4 → a 3, b absent,
// c 4 (7); 5 → a 5, b absent, c 4 (9).

#include "tree/Ds_array.h"
#include "tree/Ds_container.h"
#include "tree/Ds_root.h"
#include "tree/Ds_variable.h"

namespace fulmora::test {

class cInner : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned short> n1{"n1", this, {0, kNoUpperVersion}};
};

class cPartA : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> a1{"a1", this, {0, kNoUpperVersion}};
    cVariable<unsigned short> a2{"a2", this, {5, kNoUpperVersion}};
    cInner n{"n", this};
};

class cPartB : public cContainer {
public:
    using cContainer::cContainer;
    cVariable<unsigned char> b1{"b1", this, {0, 3}};
};

class cFixtureTree : public cRoot {
public:
    explicit cFixtureTree(unsigned version = 3, bool deviceLittleEndian = false)
    {
        setVersion(version);
        setByteOrder(deviceLittleEndian, isHostLittleEndian());
    }

    cPartA a{"a", this};
    cPartB b{"b", this};
    cArray<unsigned short[2], unsigned short> c{"c", this, {2, kNoUpperVersion}};
};

}  // namespace fulmora::test
