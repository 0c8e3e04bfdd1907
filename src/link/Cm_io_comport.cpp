#include "link/Cm_io_comport.h"

#include <cstddef>

#include "runtime/Bs_result.h"

namespace fulmora {

int cComPort::setPortName(const std::string& portName)
{
    if (isOpen()) return kErrPortChanged;
    name = portName;
    return kOk;
}

int cComPort::setBaudRate(int baud)
{
    if (isOpen()) return kErrPortChanged;
    baudRate = baud;
    return kOk;
}

int cComPort::setTimeouts(int interval, int constant, int multiplier)
{
    if (isOpen()) return kErrPortChanged;
    readInterval = interval;
    totalConstant = constant;
    totalMultiplier = multiplier;
    return kOk;
}

namespace {

struct sPortKey {
    std::string_view prefix;
    std::string_view number;  // trailing digits without leading zeros; empty when there are none
    bool hasNumber;
};

sPortKey keyOf(const std::string& name)
{
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    const std::string_view all(name);
    std::string_view number = all.substr(digits);
    const bool hasNumber = !number.empty();
    while (!number.empty() && number.front() == '0') number.remove_prefix(1);
    return {all.substr(0, digits), number, hasNumber};
}

}  // namespace

bool comparePortNames(const std::string& a, const std::string& b)
{
    const sPortKey ka = keyOf(a);
    const sPortKey kb = keyOf(b);
    if (ka.prefix != kb.prefix) return ka.prefix < kb.prefix;
    if (ka.hasNumber != kb.hasNumber) return !ka.hasNumber;
    // Digit strings of any length compare by value: shorter is smaller, then digit by digit.
    if (ka.number.size() != kb.number.size()) return ka.number.size() < kb.number.size();
    return ka.number < kb.number;
}

}  // namespace fulmora
