#pragma once

#include <cstdint>

// The named colours that more than one screen's design paints with, as $00BBGGRR design values: the
// low byte is red, so they go through colorFromDesign or the layout makers, never into QColor(0x...).
// A colour only one screen paints with stays in that screen's unit.
namespace fulmora {

inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kDarkRed = 0x000040;
inline constexpr std::uint32_t kMaroon = 0x000080;
inline constexpr std::uint32_t kRed = 0x0000FF;
inline constexpr std::uint32_t kOrange = 0x0080FF;
inline constexpr std::uint32_t kYellow = 0x00FFFF;
inline constexpr std::uint32_t kDarkGreen = 0x004000;
inline constexpr std::uint32_t kLime = 0x00FF00;
inline constexpr std::uint32_t kConsoleBody = 0x303030;
inline constexpr std::uint32_t kTitle = 0x42A0FF;
inline constexpr std::uint32_t kNavy = 0x800000;
inline constexpr std::uint32_t kTeal = 0x808000;
inline constexpr std::uint32_t kGray = 0x808080;
inline constexpr std::uint32_t kHeaderBlue = 0xA74001;
inline constexpr std::uint32_t kValueBox = 0xABE8E9;
inline constexpr std::uint32_t kSilver = 0xC0C0C0;
inline constexpr std::uint32_t kPaleCream = 0xCEF1F2;
inline constexpr std::uint32_t kBlue = 0xFF0000;
inline constexpr std::uint32_t kAqua = 0xFFFF00;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;

}  // namespace fulmora
