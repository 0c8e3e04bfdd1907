#pragma once

#include <string>
#include <vector>

#include "tree/Ds_element.h"

namespace fulmora {

// An inner node of the parameter tree. Its children are member objects of the derived class; they
// register on construction, in declaration order, and the container neither creates nor deletes
// them. Presence, size, requests and image transfers are answered from the present children, whose
// bytes lie one after another in the image without gaps.
//
// Declaring a schema container: leaves and nested containers are members built with their name,
// `this` as parent and, for a leaf, its inclusive range of firmware versions. Nothing else goes into
// a schema constructor.
//
//     class cAutoCalib : public cContainer {
//     public:
//         using cContainer::cContainer;
//         cVariable<unsigned short> k{"k", this, {1100000, kNoUpperVersion}};
//         cArray<unsigned short[8][5], unsigned short> map{"map", this, {0, 10901}};
//     };
//
//     class cCalib : public cContainer {
//     public:
//         using cContainer::cContainer;
//         cVariable<unsigned char> mode{"mode", this, {0, kNoUpperVersion}};
//         cAutoCalib autoCalib{"autoCalib", this};
//     };
//
//     class cDevice : public cRoot {
//     public:
//         cCalib calib{"calib", this};       // calib.autoCalib.k, calib.autoCalib.map, ...
//     };
//
// Common request: a container answers the request of its first child, taken even when that child
// is absent, as long as every later present child carries the same request; otherwise 0. A
// container with a nonzero common request is collected, and transferred, as one piece.
class cContainer : public cElement {
public:
    cContainer(const std::string& name, cContainer* parent);

    // Appends a child; a null pointer is ignored. Called by cElement's constructor.
    void addChild(cElement* child);
    // Drops a child that is destroyed before its container. Called by cElement's destructor.
    void removeChild(cElement* child);
    const std::vector<cElement*>& children() const { return childList; }

    // Passes the version to every child, present or not; answers whether any child is present.
    bool setVersion(const unsigned& softwareVer) override;
    void setByteOrder(const bool& deviceLittleEndian, const bool& hostLittleEndian) override;
    unsigned size() const override;
    bool isPresent() const override;
    void setWriteRequest(const int& priority) override;
    void setReadRequest(const int& priority) override;
    int writeRequest() const override;
    int readRequest() const override;
    void collectChildren(std::vector<cElement*>& out) override;
    void collectChildren(std::vector<const cElement*>& out) const override;
    void collectLeaves(std::vector<cElement*>& out) override;
    void collectLeaves(std::vector<const cElement*>& out) const override;
    void collectWriteRequested(std::vector<cElement*>& out) override;
    void collectWriteRequested(std::vector<const cElement*>& out) const override;
    void collectReadRequested(std::vector<cElement*>& out) override;
    void collectReadRequested(std::vector<const cElement*>& out) const override;
    // Copies every child, absent ones too, when other is a container of the same class with the
    // same shape below it; otherwise copies nothing at all.
    void copyFrom(const cElement& other) override;
    void load(const unsigned char* src) override;
    void store(unsigned char* dst) const override;
    void loadRaw(const unsigned char* src) override;
    void storeRaw(unsigned char* dst) const override;
    bool differs(const unsigned char* image) const override;

private:
    bool hasShapeOf(const cContainer& other) const;
    template <typename Request>
    int commonRequest(Request request) const;

    std::vector<cElement*> childList;
};

// Clears both requests of the element and of everything below it, absent elements too, which
// setWriteRequest(0) on a container does not reach. A request left on an absent leaf would fire
// when a later controller makes the leaf present, writing a value meant for another controller; the
// device daemon clears the tree this way at the start of every connection.
void clearAllRequests(cElement& element);

}  // namespace fulmora
