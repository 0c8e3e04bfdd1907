#include "tree/Ds_container.h"

#include <algorithm>
#include <typeinfo>

namespace fulmora {

cContainer::cContainer(const std::string& name, cContainer* parent) : cElement(name, parent, cElementVersions()) {}

void cContainer::addChild(cElement* child)
{
    if (child) childList.push_back(child);
}

void cContainer::removeChild(cElement* child)
{
    // Members are destroyed in reverse order, so the child is normally the last one.
    const auto it = std::find(childList.rbegin(), childList.rend(), child);
    if (it != childList.rend()) childList.erase(std::next(it).base());
}

bool cContainer::setVersion(const unsigned& softwareVer)
{
    for (cElement* child : childList) child->setVersion(softwareVer);
    return isPresent();
}

void cContainer::setByteOrder(const bool& deviceLittleEndian, const bool& hostLittleEndian)
{
    cElement::setByteOrder(deviceLittleEndian, hostLittleEndian);
    for (cElement* child : childList) child->setByteOrder(deviceLittleEndian, hostLittleEndian);
}

unsigned cContainer::size() const
{
    unsigned total = 0;
    for (const cElement* child : childList)
        if (child->isPresent()) total += child->size();
    return total;
}

bool cContainer::isPresent() const
{
    return std::any_of(childList.begin(), childList.end(), [](const cElement* c) { return c->isPresent(); });
}

void cContainer::setWriteRequest(const int& priority)
{
    for (cElement* child : childList)
        if (child->isPresent()) child->setWriteRequest(priority);
}

void cContainer::setReadRequest(const int& priority)
{
    for (cElement* child : childList)
        if (child->isPresent()) child->setReadRequest(priority);
}

template <typename Request>
int cContainer::commonRequest(Request request) const
{
    if (childList.empty()) return 0;
    // The first child counts even when absent: a container whose first child is absent (and
    // carries the usual 0) is then always transferred child by child.
    const int first = request(*childList.front());
    for (auto it = std::next(childList.begin()); it != childList.end(); ++it)
        if ((*it)->isPresent() && request(**it) != first) return 0;
    return first;
}

int cContainer::writeRequest() const
{
    return commonRequest([](const cElement& e) { return e.writeRequest(); });
}

int cContainer::readRequest() const
{
    return commonRequest([](const cElement& e) { return e.readRequest(); });
}

void cContainer::collectChildren(std::vector<cElement*>& out)
{
    for (cElement* child : childList)
        if (child->isPresent()) out.push_back(child);
}

void cContainer::collectChildren(std::vector<const cElement*>& out) const
{
    for (const cElement* child : childList)
        if (child->isPresent()) out.push_back(child);
}

void cContainer::collectLeaves(std::vector<cElement*>& out)
{
    for (cElement* child : childList)
        if (child->isPresent()) child->collectLeaves(out);
}

void cContainer::collectLeaves(std::vector<const cElement*>& out) const
{
    for (const cElement* child : childList)
        if (child->isPresent()) child->collectLeaves(out);
}

void cContainer::collectWriteRequested(std::vector<cElement*>& out)
{
    if (writeRequest() != 0) {
        out.push_back(this);
        return;
    }
    for (cElement* child : childList)
        if (child->isPresent()) child->collectWriteRequested(out);
}

void cContainer::collectWriteRequested(std::vector<const cElement*>& out) const
{
    if (writeRequest() != 0) {
        out.push_back(this);
        return;
    }
    for (const cElement* child : childList)
        if (child->isPresent()) child->collectWriteRequested(out);
}

void cContainer::collectReadRequested(std::vector<cElement*>& out)
{
    if (readRequest() != 0) {
        out.push_back(this);
        return;
    }
    for (cElement* child : childList)
        if (child->isPresent()) child->collectReadRequested(out);
}

void cContainer::collectReadRequested(std::vector<const cElement*>& out) const
{
    if (readRequest() != 0) {
        out.push_back(this);
        return;
    }
    for (const cElement* child : childList)
        if (child->isPresent()) child->collectReadRequested(out);
}

bool cContainer::hasShapeOf(const cContainer& other) const
{
    if (typeid(*this) != typeid(other) || childList.size() != other.childList.size()) return false;
    for (std::size_t i = 0; i < childList.size(); ++i) {
        const cElement& mine = *childList[i];
        const cElement& theirs = *other.childList[i];
        if (typeid(mine) != typeid(theirs)) return false;
        const auto* inner = dynamic_cast<const cContainer*>(&mine);
        if (inner && !inner->hasShapeOf(static_cast<const cContainer&>(theirs))) return false;
    }
    return true;
}

void cContainer::copyFrom(const cElement& other)
{
    // Checked as a whole first, so a mismatch deep down leaves the target untouched, not half copied.
    const auto* source = dynamic_cast<const cContainer*>(&other);
    if (!source || source == this || !hasShapeOf(*source)) return;
    copyElementPart(other);
    for (std::size_t i = 0; i < childList.size(); ++i) childList[i]->copyFrom(*source->childList[i]);
}

void cContainer::load(const unsigned char* src)
{
    for (cElement* child : childList) {
        if (!child->isPresent()) continue;
        child->load(src);
        src += child->size();
    }
}

void cContainer::store(unsigned char* dst) const
{
    for (const cElement* child : childList) {
        if (!child->isPresent()) continue;
        child->store(dst);
        dst += child->size();
    }
}

void cContainer::loadRaw(const unsigned char* src)
{
    for (cElement* child : childList) {
        if (!child->isPresent()) continue;
        child->loadRaw(src);
        src += child->size();
    }
}

void cContainer::storeRaw(unsigned char* dst) const
{
    for (const cElement* child : childList) {
        if (!child->isPresent()) continue;
        child->storeRaw(dst);
        dst += child->size();
    }
}

bool cContainer::differs(const unsigned char* image) const
{
    for (const cElement* child : childList) {
        if (!child->isPresent()) continue;
        if (child->differs(image)) return true;
        image += child->size();
    }
    return false;
}

void clearAllRequests(cElement& element)
{
    element.cElement::setWriteRequest(0);
    element.cElement::setReadRequest(0);
    if (auto* container = dynamic_cast<cContainer*>(&element))
        for (cElement* child : container->children()) clearAllRequests(*child);
}

}  // namespace fulmora
