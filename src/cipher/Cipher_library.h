#pragma once

#include <mutex>
#include <stdexcept>

#include <gcrypt.h>

namespace fulmora {

// libgcrypt wants its version check before any other call, and the initialisation declared
// finished, once per process; every unit of ours that calls it goes through here first.
inline void initialiseCipherLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (gcry_check_version(GCRYPT_VERSION) == nullptr) throw std::runtime_error("libgcrypt is too old");
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

}  // namespace fulmora
