#pragma once
// Turning a palette colour into a height level.

#include <cstdint>

namespace hw {

// Colour to height level 0..255. Method 1 ("Bright") takes the largest
// component; every other value ("Crayscale") the mean, remainder dropped, so a
// stored method the page does not know still gives sensible heights.
int ColourLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int32_t colourMethod);

} // namespace hw
