#pragma once
#include <cstdint>

namespace hw {
// Colour to height level 0..255: method 1 "Bright" takes the largest component,
// any other value "Crayscale" the truncated mean.
int ColourLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::int32_t colourMethod);
} // namespace hw
