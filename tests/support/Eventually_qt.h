#pragma once

#include <QCoreApplication>

#include "support/Eventually.h"

namespace fulmora::testing {

// eventually() for a test on the user-interface thread: the thread's events are handled between
// the checks, so posted notifications and timers get their turn.
template <typename tCondition>
bool eventuallyHandlingEvents(tCondition&& condition, std::chrono::milliseconds timeout = 20s)
{
    return eventually(
        [&] {
            if (condition()) return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            return false;
        },
        timeout);
}

}  // namespace fulmora::testing
