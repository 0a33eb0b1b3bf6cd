#pragma once
// The height map the limits and simplify benchmarks share: hills of several
// sizes and a grain of one level, the kind of picture that needs detail
// everywhere, not a few flat plains. size x size pixels, row by row, always
// the same for a size.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace hw::bench {

inline std::vector<std::uint8_t> RollingHills(std::uint32_t size) {
    std::vector<std::uint8_t> pixels(std::size_t{size} * size);
    std::uint32_t seed = 12345;
    for (std::uint32_t r = 0; r < size; ++r) {
        for (std::uint32_t x = 0; x < size; ++x) {
            const double u = static_cast<double>(x) / size, v = static_cast<double>(r) / size;
            double h = 120 + 60 * std::sin(6.1 * u) * std::cos(4.3 * v) +
                       25 * std::sin(23.0 * u + 3.0 * v) * std::sin(19.0 * v) +
                       8 * std::sin(71.0 * u) * std::cos(67.0 * v);
            seed = seed * 1103515245u + 12345u;
            h += static_cast<double>((seed >> 16) % 3);
            pixels[x + std::size_t{r} * size] =
                static_cast<std::uint8_t>(std::clamp(h, 0.0, 255.0));
        }
    }
    return pixels;
}

} // namespace hw::bench
