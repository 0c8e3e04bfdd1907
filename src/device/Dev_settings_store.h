#pragma once

#include <cstdint>
#include <span>

namespace fulmora {

class cDevKL790s;

// The password travels as eight bytes; eight 0xFF is the protocol's "no password".
inline constexpr std::size_t kPasswordBytes = 8;
inline constexpr std::uint8_t kNoPasswordByte = 0xFF;

// Makes the controller store its settings under `password`: controller.passwdCmp takes the eight
// bytes and controller.eepromMemSet the store command 1, each with the write request 1, so both
// travel even when unchanged, and with equal requests in tree order: the password before the
// command. Takes the tree's lock and releases it with the signal that wakes the device daemon.
void storeSettingsInController(cDevKL790s& device, std::span<const std::uint8_t, kPasswordBytes> password);

}  // namespace fulmora
