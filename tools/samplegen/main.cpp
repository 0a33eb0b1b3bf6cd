// Writes the sample height maps the project ships: 8-bit BMPs whose palette index is
// the height level, made from a few smooth functions so they export to pleasant maps.

#include "image/BmpReader.h"
#include "image/FileError.h"
#include "image/LoadChecks.h"
#include "tests/support/BmpBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>

namespace {

using hw::test::Bmp8;

int Level(double value) {
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

// Rolling hills: a few long waves crossing at angles.
Bmp8 Hills() {
    constexpr double tau = 2 * std::numbers::pi;
    Bmp8 bmp;
    bmp.rows = hw::test::MakeRows(129, 129, [&](std::uint32_t x, std::uint32_t y) {
        const double u = x, v = y;
        return Level(120 + 55 * std::sin(u * tau / 70) * std::cos(v * tau / 90) +
                     30 * std::sin((u + v) * tau / 50 + 1.0) +
                     12 * std::cos((u - 2 * v) * tau / 33));
    });
    bmp.palette = hw::test::GreyPalette();
    return bmp;
}

// A crater on a plain: a bowl, a steep rim, and the rim's slope fading into the plain.
Bmp8 Crater() {
    constexpr double centre = 32, rim = 20, plain = 70, top = 215, floor = 25;
    Bmp8 bmp;
    bmp.rows = hw::test::MakeRows(65, 65, [&](std::uint32_t x, std::uint32_t y) {
        const double r = std::hypot(x - centre, y - centre);
        if (r < rim) {
            return Level(floor + (top - floor) * std::pow(r / rim, 3.0));
        }
        const double t = (r - rim) / 6;
        return Level(plain + (top - plain) * std::exp(-t * t));
    });
    bmp.palette = hw::test::GreyPalette();
    return bmp;
}

// Hills whose palette tints low ground blue, the middle green and the heights red. Each
// tint keeps the mean of red, green and blue at the level, so the greyscale heights are
// the palette index while textures by colour tell the three bands apart.
Bmp8 Coloured() {
    constexpr double tau = 2 * std::numbers::pi;
    Bmp8 bmp;
    bmp.rows = hw::test::MakeRows(128, 96, [&](std::uint32_t x, std::uint32_t y) {
        const double u = x, v = y;
        return Level(125 + 70 * std::sin(u * tau / 100 + 0.5) * std::sin(v * tau / 80 + 0.3) +
                     35 * std::cos((u + 1.5 * v) * tau / 60));
    });
    bmp.palette.resize(256);
    for (int t = 0; t < 256; ++t) {
        const int d = std::min({t, (255 - t) / 2, 36});
        const auto main = static_cast<std::uint8_t>(t + 2 * d);
        const auto rest = static_cast<std::uint8_t>(t - d);
        hw::PaletteEntry& e = bmp.palette[static_cast<std::size_t>(t)];
        e = {rest, rest, rest, 0};
        (t < 90 ? e.blue : t < 170 ? e.green : e.red) = main;
    }
    return bmp;
}

bool WriteAndCheck(const std::filesystem::path& path, const Bmp8& bmp) {
    if (!hw::test::WriteFileBytes(path, hw::test::MakeBmp(bmp))) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return false;
    }
    // Read it back the way the program will.
    try {
        hw::FileByteSource source(path);
        if (!hw::CheckLoadedImage(hw::ReadBmpFile(source)).image) {
            std::fprintf(stderr, "%s does not load\n", path.string().c_str());
            return false;
        }
    } catch (const hw::FileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    std::printf("%s: %ux%u\n", path.string().c_str(), bmp.Width(), bmp.Height());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = argc > 1 ? argv[1] : "samples";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    ok = WriteAndCheck(dir / "hills.bmp", Hills()) && ok;
    ok = WriteAndCheck(dir / "crater.bmp", Crater()) && ok;
    ok = WriteAndCheck(dir / "coloured.bmp", Coloured()) && ok;
    return ok ? 0 : 1;
}
