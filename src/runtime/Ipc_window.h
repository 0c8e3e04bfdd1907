#pragma once

#include <cstdint>

namespace fulmora {

// Window handles and posted messages, as the workers see windows. A handle is an opaque id that is
// never reused, so a message posted to a window that has gone cannot reach a later one.
using tWindowHandle = std::uint64_t;
constexpr tWindowHandle kNoWindow = 0;

struct sWindowMessage {
    int message;           // kWmUser + the poster's message number
    int code;              // the event code
    std::intptr_t value;   // pointer-sized: an element's address, a result, or a float's bit pattern
};

// What stands behind a handle: a Qt window in the program, a recording queue in core tests.
// deliver() runs on the posting thread; it must queue the message and return at once, and must not
// call back into the window registry.
class cMessageSink {
public:
    virtual ~cMessageSink() = default;
    virtual void deliver(const sWindowMessage& message) = 0;
};

// Gives a sink its handle. The sink must call unregisterWindow before it is destroyed; once that
// returns no delivery to it is running or will start.
tWindowHandle registerWindow(cMessageSink* sink);
void unregisterWindow(tWindowHandle window);

// Posts without waiting: 0, or kErrSystem when the handle is unknown (the window has gone).
// Messages to one window arrive in posting order.
int postWindowMessage(tWindowHandle window, int message, int code, std::intptr_t value);

// A float travels in a message value as its 32-bit pattern in the low half.
std::intptr_t floatToMessageValue(float value);
float messageValueToFloat(std::intptr_t value);

}  // namespace fulmora
