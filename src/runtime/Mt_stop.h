#pragma once

#include <stop_token>

namespace fulmora {

// The stop request of the thread running the calling code. A worker thread installs its own when it
// starts; every other thread (the user-interface thread, test bodies) has one that never stops.
// Blocking waits of the runtime wake on it, so a stopped worker ends within milliseconds.
std::stop_token currentStopToken();
void setCurrentStopToken(std::stop_token token);

}  // namespace fulmora
