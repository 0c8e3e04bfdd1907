#include "app/App_wiring.h"

namespace fulmora {

// The device daemon and the vendor library binding plug in here.
sAppWiring programWiring() { return {}; }

}  // namespace fulmora
