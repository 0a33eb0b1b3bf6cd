#pragma once
// Which texture and which suffix every face line of a brush carries.

#include "image/Palette.h"
#include "settings/AppSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace hw {

enum class ColourClass : std::uint8_t { Red = 0, Green = 1, Blue = 2, Grey = 3 };

inline constexpr std::string_view kSuffixPlain = " 0 0 0 1 1";
inline constexpr std::string_view kSuffixDetail = " 0 0 0 1 1 134217728 0 0";

ColourClass DominantChannel(const PaletteEntry& a, const PaletteEntry& b, const PaletteEntry& c);
const std::string& FaceTexture(const AppSettings& settings, bool isSide, ColourClass cls);
std::string_view FaceSuffix(const AppSettings& settings, ColourClass cls);

} // namespace hw
