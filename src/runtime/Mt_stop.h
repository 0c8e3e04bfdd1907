#pragma once

#include <stop_token>

namespace fulmora {

// The stop request of the thread running the calling code. A worker thread installs its own when it
// starts; every other thread (the user-interface thread, test bodies) has one that never stops.
// Blocking waits of the runtime wake on it, so a stopped worker ends within milliseconds.
std::stop_token currentStopToken();
// Installs the calling thread's stop request and forgets whether an earlier one was noticed.
void setCurrentStopToken(std::stop_token token);

// Whether code on the calling thread has met its stop request: a runtime wait or a serial transfer
// cut short by it, a sleep refused because of it, or its thread's own stopRequested() answering
// true. A daemon whose body met its stop ended because of it and posts no dmFinished; a body that
// returned without meeting it reports its result, even when the stop came just after.
bool stopNoticed();
void noteStopNoticed();

}  // namespace fulmora
