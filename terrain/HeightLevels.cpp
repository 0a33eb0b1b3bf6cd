/*
 * Reduces one colour to a height level; components widen to int, so 255, 255 and 254 average 254
 * without wrapping.
 */
#include "terrain/HeightLevels.h"

#include <algorithm>

namespace hw {

int ColourLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, ColourMethod method) {
    if (method == ColourMethod::Bright) {
        return std::max({int{red}, int{green}, int{blue}});
    }
    return (int{red} + int{green} + int{blue}) / 3;
}

} // namespace hw
