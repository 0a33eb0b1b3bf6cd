#pragma once
// Changing the heights of a loaded image with a brush: raise, lower, flatten,
// smooth and pin. The edits work on the image's 16-bit heights and keep its
// 8-bit rows in step (each the 16-bit height rounded to its level), so the
// edited image is the same value a 16-bit grey file gives when it is read:
// nothing after it knows the heights were changed.
//
// Pixels are named as in the pixel grid: column x from the left, row r from
// the bottom of the picture.

#include "image/LoadChecks.h"
#include "image/PackedDib.h"
#include "image/Palette.h"
#include "settings/AppSettings.h"
#include "terrain/HeightRows.h"

#include <cstdint>
#include <optional>

namespace hw {

class EditHistory;

enum class EditTool { Raise, Lower, Flatten, Smooth, Pin };
enum class BrushShape { Round, Square };

struct BrushSettings {
    EditTool tool = EditTool::Raise;
    BrushShape shape = BrushShape::Round;
    // Pixels from the centre to the edge; 0 is the centre pixel alone.
    std::uint32_t radius = 16;
    // The most a height moves in one pass of the brush, in 16-bit steps
    // (Pin sets its height at once and does not use it).
    std::uint32_t strength = 1024;
    // The height Flatten moves towards and Pin sets at the centre.
    std::uint16_t height = 0;
};

// The image has 16-bit heights for every pixel and all its 8-bit rows: the
// brush can work on it as it is.
bool HasEditableHeights(const PackedDib& image);

// The image as 16-bit grey heights, ready for the brush: a 16-bit grey image
// comes back the same; any other gets each pixel's level (ColourLevel of its
// colour with the method, 0 to 255) times 257, which is the same height in
// the map, the 256 greys as its palette and no colours of its own. The image's
// rows must lie within its block (CheckLoadedImage makes sure of it).
LoadedImage GreyHeightsOf(const PackedDib& image, const Palette& palette, ColourMethod method);

// The height pixel (x, row) has in GreyHeightsOf's image, read from the image
// as it is; nothing for a pixel outside the image or one its planes lack.
std::optional<std::uint16_t> GreyHeightAt(const PackedDib& image, const Palette& palette,
                                          ColourMethod method, std::uint32_t x, std::uint32_t row);

// Whether editing loses something the map would show: textures or detail are
// chosen by colour and the image has colours other than grey.
bool ColoursChooseTextures(const PackedDib& image, const Palette& palette,
                           const AppSettings& settings);

// The 16-bit height of pixel (x, row), which must lie in the image.
std::uint16_t HeightAt(const PackedDib& image, std::uint32_t x, std::uint32_t row);

// One pass of the brush centred on pixel (x, row), which may lie outside the
// image (only the part of the brush over it acts). Keeps what it is about to
// change in the history's open stroke first. Returns the pixels it may have
// changed; empty when the brush misses the image.
//   Raise, Lower: each pixel moves by the strength times the brush's soft
//     edge (1 at the centre, falling smoothly to nothing at the rim).
//   Flatten: each pixel moves towards the brush's height by at most the
//     strength, all over the brush, so a square brush gives a square pad.
//   Smooth: each pixel moves towards the mean of its 3 x 3 neighbours, by at
//     most the strength, times the soft edge.
//   Pin: the centre takes the brush's height and the pixels around it move
//     towards it by the soft edge, blending the pin into the ground.
// The image must have editable heights.
PixelRect ApplyDab(PackedDib& image, const BrushSettings& brush, std::int64_t x, std::int64_t row,
                   EditHistory& history);

// The brush's soft edge at dx, dy pixels from its centre: 1 at the centre,
// 0 outside the brush.
double BrushWeight(const BrushSettings& brush, std::int64_t dx, std::int64_t dy);
// Whether the pixel dx, dy from the centre is under the brush.
bool UnderBrush(const BrushSettings& brush, std::int64_t dx, std::int64_t dy);

} // namespace hw
