#include "device/Dev_settings_store.h"

#include <algorithm>

#include "device/Dev_kl790s_ds.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

// A window's request, as the device daemon serves it once connected.
constexpr int kStoreRequest = 1;

}  // namespace

void storeSettingsInController(cDevKL790s& device, std::span<const std::uint8_t, kPasswordBytes> password)
{
    const cTreeEdit edit(device);
    auto& passwordCmp = device.controller.passwdCmp;
    static_assert(std::remove_reference_t<decltype(passwordCmp)>::kItemCount == kPasswordBytes);
    std::copy(password.begin(), password.end(), passwordCmp.items());
    *device.controller.eepromMemSet.value() = 1;
    passwordCmp.setWriteRequest(kStoreRequest);
    device.controller.eepromMemSet.setWriteRequest(kStoreRequest);
}

}  // namespace fulmora
