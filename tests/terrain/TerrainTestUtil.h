#pragma once
// Shorthands the terrain tests share, and the tests of the stages above:
// terrains made from palette indices, random hills, and images as the loader
// leaves them.

#include "image/LoadChecks.h"
#include "settings/AppSettings.h"
#include "terrain/TerrainBrushes.h"
#include "tests/support/BmpBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace hw::test {

// A terrain that owns its pixel grid. In() hands out a view of it.
struct Terrain {
    std::vector<std::uint8_t> pixels;
    TerrainInput input;

    TerrainInput In() const {
        TerrainInput in = input;
        in.pixels = pixels;
        return in;
    }
};

// pixel(x, r) gives the palette index at column x, row r counted from the bottom.
inline Terrain MakeTerrain(std::uint32_t width, std::uint32_t height,
                           const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& pixel,
                           const Palette& palette = GreyPalette()) {
    Terrain t;
    t.pixels.resize(std::size_t{width} * height);
    for (std::uint32_t r = 0; r < height; ++r)
        for (std::uint32_t x = 0; x < width; ++x)
            t.pixels[x + std::size_t{r} * width] = pixel(x, r);
    t.input.width = width;
    t.input.height = height;
    t.input.colours = ColourTable(palette);
    return t;
}

// An image as the loader leaves it: the block is the file without its file
// header, padded with 14 zero bytes, and the palette holds ColourCount entries.
inline LoadedImage LoadedFrom(const Bmp8& bmp) {
    const std::vector<std::uint8_t> file = MakeBmp(bmp);
    std::vector<std::uint8_t> block(file.begin() + kFileHeaderSize, file.end());
    block.resize(file.size(), 0);
    LoadedImage image{PackedDib(std::move(block)), bmp.palette};
    image.palette.resize(bmp.TableEntries());
    return image;
}

// The default settings with every texture named after its role ("face",
// "side", "red", "green", "blue", "steep", "high"), so a test reads which one
// a face took.
inline AppSettings NamedTextures() {
    AppSettings s = DefaultSettings();
    s.TextureFace = "face";
    s.TextureSide = "side";
    s.TextureRed = "red";
    s.TextureGreen = "green";
    s.TextureBlue = "blue";
    s.TextureSteep = "steep";
    s.TextureHigh = "high";
    return s;
}

// A palette of random colours.
inline Palette RandomPalette(std::mt19937& rng) {
    Palette palette(256);
    for (auto& e : palette) {
        e.red = static_cast<std::uint8_t>(rng());
        e.green = static_cast<std::uint8_t>(rng());
        e.blue = static_cast<std::uint8_t>(rng());
    }
    return palette;
}

// Smooth hills plus noise, so that both flat stretches and detail occur.
inline Terrain RandomHills(std::mt19937& rng, std::uint32_t w, std::uint32_t h, int noise,
                           const Palette& palette = GreyPalette()) {
    const double fx = 0.05 + static_cast<double>(rng() % 100) / 400.0,
                 fy = 0.05 + static_cast<double>(rng() % 100) / 400.0;
    std::vector<int> jitter(std::size_t{w} * h);
    for (auto& j : jitter)
        j = noise == 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(noise));
    return MakeTerrain(
        w, h,
        [&](std::uint32_t x, std::uint32_t r) {
            const double s = 100 + 60 * std::sin(fx * x) * std::cos(fy * r) + 0.3 * x;
            const int v = static_cast<int>(s) + jitter[x + std::size_t{r} * w];
            return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        },
        palette);
}

} // namespace hw::test
