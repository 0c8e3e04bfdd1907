#pragma once

#include "runtime/Bs_object.h"

namespace fulmora {

// Common base of every layer of the controller link: port, frame layer, memory-access layer.
class cBasicProtoLayer : public cObject {};

}  // namespace fulmora
