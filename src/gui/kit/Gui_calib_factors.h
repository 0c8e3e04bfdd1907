#pragma once

#include <functional>
#include <optional>

namespace fulmora {

// The factors a running automatic calibration applies to the gas injection time: each query
// answers none while its procedure does not run; a query that is not set counts as none. The
// program gives each screen that shows the gas time its queries when it makes the screen.
struct sCalibFactorQuery {
    std::function<std::optional<double>()> idle;
    std::function<std::optional<double>()> drive;
};

// The idle procedure's factor, else the drive procedure's, else 1.
double gasInjectionFactor(const sCalibFactorQuery& query);

}  // namespace fulmora
