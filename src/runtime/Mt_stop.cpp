#include "runtime/Mt_stop.h"

namespace fulmora {

namespace {
thread_local std::stop_token current;
}

std::stop_token currentStopToken() { return current; }
void setCurrentStopToken(std::stop_token token) { current = std::move(token); }

}  // namespace fulmora
