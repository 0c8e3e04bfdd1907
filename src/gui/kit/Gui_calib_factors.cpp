#include "gui/kit/Gui_calib_factors.h"

namespace fulmora {

double gasInjectionFactor(const sCalibFactorQuery& query)
{
    for (const auto* factor : {&query.idle, &query.drive}) {
        if (!*factor) continue;
        if (const std::optional<double> value = (*factor)()) return *value;
    }
    return 1.0;
}

}  // namespace fulmora
