#include "runtime/Mt_stop.h"

namespace fulmora {

namespace {
thread_local std::stop_token current;
thread_local bool noticed = false;
}

std::stop_token currentStopToken() { return current; }

void setCurrentStopToken(std::stop_token token)
{
    current = std::move(token);
    noticed = false;
}

bool stopNoticed() { return noticed; }
void noteStopNoticed() { noticed = true; }

}  // namespace fulmora
