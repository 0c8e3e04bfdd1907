#pragma once

namespace fulmora {

// Root of the program's own classes. A class that owns parts overrides release() and calls its own
// release (qualified, Class::release()) from its destructor, while its part of the object still
// exists; owned parts are deleted only while `owning` is set, so a holder can lend what it holds.
class cObject {
public:
    cObject() = default;
    virtual ~cObject() = default;
    cObject(const cObject&) = delete;
    cObject& operator=(const cObject&) = delete;

    virtual void release() {}

    bool owning = true;
};

// Test seam: the next `count` creations of events, mutexes and threads are refused as the system
// would refuse them, so the paths that run on a missing handle can be reached.
void refuseNextCreations(int count);
// Consumes one refusal; true when this creation must fail.
bool creationRefused();

}  // namespace fulmora
