#pragma once

#include "link/Cm_ma_layer.h"

namespace fulmora {

// The memory-access protocol of this controller family, in either of its two dialects.
class cFulmoraLayer : public cMemAccessLayer {};

}  // namespace fulmora
