#pragma once
// Turning a palette colour into a height level.

#include "settings/AppSettings.h"

#include <cstdint>

namespace hw {

// Colour to height level 0..255. Bright takes the largest component,
// Crayscale the mean, remainder dropped. (A stored method the page does not
// know reads as Crayscale, so it still gives sensible heights.)
int ColourLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, ColourMethod method);

} // namespace hw
