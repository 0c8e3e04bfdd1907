#pragma once

#include <string>
#include <vector>

#include "runtime/Bs_object.h"
#include "tree/Ds_element_versions.h"

namespace fulmora {

class cContainer;

// Whether this machine stores the least significant byte first. The device daemon hands the answer to
// setByteOrder as the host order of the tree.
bool isHostLittleEndian();

// The controller's integer types a leaf holds its items in.
enum class eItemType { kNone, kU8, kS8, kU16, kS16, kU32 };

// What a leaf holds: its item type and how many items (1 for a scalar, rows times columns for a
// table). A container holds no items of its own.
struct sLeafShape {
    eItemType type = eItemType::kNone;
    unsigned count = 0;
};

// One node of the parameter tree. A node is a member object of its parent's class and registers with
// the parent when it is constructed, so the order in which a container class declares its members is
// the tree order used by every walk, by the memory image and by the protocol addresses.
//
// Nothing here locks: the caller holds the root's lock (cRoot::lock) around every call on the shared
// tree; a private snapshot tree needs no lock. Elements are neither copied nor moved (they are
// registered by address); copyFrom copies the contents of a tree of the same class.
//
// The operations below serve leaves; cContainer answers them from its children.
class cElement : public cObject {
public:
    cElement(const std::string& name, cContainer* parent, const cElementVersions& versions);
    ~cElement() override;

    virtual const std::string& name() const;
    // The dotted path from the root: "" for the root, "controller", "controller.softwareVer".
    virtual std::string fullName() const;
    // Decides presence for the connected controller's software version; answers the presence.
    virtual bool setVersion(const unsigned& softwareVer) = 0;
    // Byte orders of the controller's memory image and of this machine; values are converted
    // between image and tree exactly when the two differ.
    virtual void setByteOrder(const bool& deviceLittleEndian, const bool& hostLittleEndian);
    // Bytes in the memory image: 0 when absent.
    virtual unsigned size() const = 0;
    virtual bool isPresent() const;
    // Request priorities: 0 none, higher is more urgent. A leaf keeps a request whether present or
    // not; a container passes it to its present children only.
    virtual void setWriteRequest(const int& priority);
    virtual void setReadRequest(const int& priority);
    virtual int writeRequest() const;
    virtual int readRequest() const;
    // The collecting walks append, never clear, and skip absent elements below a container.
    virtual void collectChildren(std::vector<cElement*>& out);
    virtual void collectChildren(std::vector<const cElement*>& out) const;
    virtual void collectLeaves(std::vector<cElement*>& out);
    virtual void collectLeaves(std::vector<const cElement*>& out) const;
    virtual void collectWriteRequested(std::vector<cElement*>& out);
    virtual void collectWriteRequested(std::vector<const cElement*>& out) const;
    virtual void collectReadRequested(std::vector<cElement*>& out);
    virtual void collectReadRequested(std::vector<const cElement*>& out) const;
    // Copies presence, requests, version list and value from an element of the same shape; name,
    // parent and byte-order flags stay. An element of another shape is left untouched.
    virtual void copyFrom(const cElement& other);
    // Image transfers over size() bytes, converted by the byte order (load: image to tree, store:
    // tree to image); the raw forms copy the bytes as they are. The caller provides size() bytes.
    virtual void load(const unsigned char* src) = 0;
    virtual void store(unsigned char* dst) const = 0;
    virtual void loadRaw(const unsigned char* src) = 0;
    virtual void storeRaw(unsigned char* dst) const = 0;
    // Whether the value differs from what store() would find at image.
    virtual bool differs(const unsigned char* image) const = 0;
    // A container, or a leaf of a type the controller does not use, answers kNone and 0.
    virtual sLeafShape leafShape() const { return {}; }

    cContainer* parent() const { return parentNode; }
    const cElementVersions& versions() const { return versionList; }
    bool deviceLittleEndianFlag() const { return deviceLittleEndian; }
    bool hostLittleEndianFlag() const { return hostLittleEndian; }

protected:
    // The element part of copyFrom: version list, presence and both requests.
    void copyElementPart(const cElement& other);
    bool ordersDiffer() const { return deviceLittleEndian != hostLittleEndian; }

    bool present = true;

private:
    std::string elementName;
    cContainer* parentNode;
    cElementVersions versionList;
    bool deviceLittleEndian = false;
    bool hostLittleEndian = false;
    int writeRequested = 0;
    int readRequested = 0;
};

}  // namespace fulmora
