#include "tree/Ds_element.h"

#include <cstring>

#include "tree/Ds_container.h"

namespace fulmora {

bool isHostLittleEndian()
{
    const unsigned one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

cElement::cElement(const std::string& name, cContainer* parent, const cElementVersions& versions)
    : elementName(name), parentNode(parent), versionList(versions)
{
    if (parentNode) parentNode->addChild(this);
}

cElement::~cElement()
{
    if (parentNode) parentNode->removeChild(this);
}

const std::string& cElement::name() const { return elementName; }

std::string cElement::fullName() const
{
    if (parentNode) {
        std::string path = parentNode->fullName();
        if (!path.empty()) return path + "." + elementName;
    }
    return elementName;
}

void cElement::setByteOrder(const bool& deviceLittleEndian, const bool& hostLittleEndian)
{
    this->deviceLittleEndian = deviceLittleEndian;
    this->hostLittleEndian = hostLittleEndian;
}

bool cElement::isPresent() const { return present; }

void cElement::setWriteRequest(const int& priority) { writeRequested = priority; }

void cElement::setReadRequest(const int& priority) { readRequested = priority; }

int cElement::writeRequest() const { return writeRequested; }

int cElement::readRequest() const { return readRequested; }

void cElement::collectChildren(std::vector<cElement*>& out) { out.push_back(this); }

void cElement::collectChildren(std::vector<const cElement*>& out) const { out.push_back(this); }

void cElement::collectLeaves(std::vector<cElement*>& out) { out.push_back(this); }

void cElement::collectLeaves(std::vector<const cElement*>& out) const { out.push_back(this); }

void cElement::collectWriteRequested(std::vector<cElement*>& out)
{
    if (writeRequest() != 0) out.push_back(this);
}

void cElement::collectWriteRequested(std::vector<const cElement*>& out) const
{
    if (writeRequest() != 0) out.push_back(this);
}

void cElement::collectReadRequested(std::vector<cElement*>& out)
{
    if (readRequest() != 0) out.push_back(this);
}

void cElement::collectReadRequested(std::vector<const cElement*>& out) const
{
    if (readRequest() != 0) out.push_back(this);
}

void cElement::copyFrom(const cElement& other) { copyElementPart(other); }

void cElement::copyElementPart(const cElement& other)
{
    versionList = other.versionList;
    present = other.present;
    writeRequested = other.writeRequested;
    readRequested = other.readRequested;
}

}  // namespace fulmora
