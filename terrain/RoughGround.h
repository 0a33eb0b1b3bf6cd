#pragma once
// Rough, survey-like ground: fractal gradient noise with sharp ridges in the
// mountains, rolling hills between them and winding valleys cut through both,
// detail down to a couple of pixels. This is the kind of picture where every
// brush counts, and where the simplifier and the limits are measured.
//
// The same seed gives the same heights on every system: only integer hashing
// and IEEE double arithmetic, each operation rounded once (the file is built
// without fused multiply-add), and no library function whose last bit may
// differ (floor, abs and clamp are exact). The features have a fixed size in
// pixels, so a larger picture is a larger piece of the same country, and a
// smaller one of the same seed is its top left corner.

#include <cstdint>

namespace hw {

// The height, about -1..1, at pixel (x, y) counted from the top left corner.
double RoughHeight(double x, double y, std::uint32_t seed);

// The 16-bit height of pixel (x, y) on ground whose heights span 0 to relief
// (at most 65535).
std::uint16_t RoughSample(std::uint32_t x, std::uint32_t y, std::uint32_t seed,
                          std::uint32_t relief);

} // namespace hw
