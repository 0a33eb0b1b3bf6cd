#pragma once
// Which texture and which suffix every face line of a brush carries.

#include "base/Assert.h"
#include "image/Palette.h"
#include "settings/AppSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hw {

// The colour class of a brush. Values above Grey are treated as Grey.
enum class ColourClass : std::uint8_t { Red = 0, Green = 1, Blue = 2, Grey = 3 };

// The texture alignment fields, and the same followed by the detail contents
// flag (0x08000000), surface flags 0 and value 0.
inline constexpr std::string_view kSuffixPlain = " 0 0 0 1 1";
inline constexpr std::string_view kSuffixDetail = " 0 0 0 1 1 134217728 0 0";

// The channel whose sum over the three colours is strictly the largest; any tie
// for the largest gives Grey. The order of the colours does not matter.
ColourClass DominantChannel(const PaletteEntry& a, const PaletteEntry& b, const PaletteEntry& c);

// The kinds of face a brush has, which is what its textures go by: its top, its
// bottom and its sides.
enum class BrushFace : std::uint8_t { Top, Bottom, Side };
inline constexpr std::size_t kBrushFaceKinds = 3;

// face as an index into a table by kind, 0 to kBrushFaceKinds - 1. It is also
// the position of the first face of that kind among a brush's faces (top,
// bottom, then the sides). face must be one of the kinds.
inline std::size_t FaceIndex(BrushFace face) {
    const auto index = static_cast<std::size_t>(face);
    HW_ASSERT(index < kBrushFaceKinds);
    return index;
}

// What the ground makes of a top face that its paint leaves alone (see
// GroundRules in GroundTextures.h): nothing, steep or high.
enum class Ground : std::uint8_t { Plain = 0, Steep = 1, High = 2 };
inline constexpr std::size_t kGroundKinds = 3;

// Whether the top of a brush of class cls keeps the texture its paint gives
// it: textures go by colour and the class is red, green or blue. The paint is
// the designer's own choice, so no rule of the ground overrides it.
bool PaintedTop(const AppSettings& settings, ColourClass cls);

// The texture of one face of a brush of class cls: sides always take the side
// texture and bottoms the face texture; a top takes the texture of its class
// when its paint keeps it, else the steep or the high texture when ground says
// so and that rule is on, else the face texture. The reference points into
// settings.
const std::string& FaceTexture(const AppSettings& settings, BrushFace face, ColourClass cls,
                               Ground ground = Ground::Plain);

// Whether the tops of brushes of classes a and b read alike wherever they lie:
// the same texture on every ground and the same suffix. A surface may merge
// such brushes without a word of the map changing.
bool TopsAlike(const AppSettings& settings, ColourClass a, ColourClass b);

// The text after the texture name on all five face lines of a brush of class cls.
std::string_view FaceSuffix(const AppSettings& settings, ColourClass cls);

} // namespace hw
