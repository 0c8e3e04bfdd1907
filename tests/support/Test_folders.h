#pragma once

#include <filesystem>

namespace fulmora::testing {

// Where a test finds the source tree and what the build made, looked up when the test runs: no
// checkout path is compiled into a test, so a clone in another folder reuses the compiled objects.
// Both come from the CMakeCache.txt of the build folder the test executable lies in, whether CTest
// or a developer starts it; each throws std::runtime_error when there is none.

// The folder of the running test executable.
std::filesystem::path executableFolder();
// The repository's top folder (the peers live in tests/peers).
std::filesystem::path sourceFolder();
// The built translation catalogues, <folder>/<lang>/LC_MESSAGES/default.mo.
std::filesystem::path builtLocaleFolder();

}  // namespace fulmora::testing
