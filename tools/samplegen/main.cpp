// Writes the sample height maps the project ships: 8-bit BMPs whose palette index is
// the height level, made from a few smooth functions so they export to pleasant maps,
// and rough.pgm, survey-like ground for measuring the simplifier (terrain/RoughGround.h).
//
//   hillwright-samplegen [OUTPUT_DIR]                         the samples, default samples/
//   hillwright-samplegen --rough WIDTHxHEIGHT [--seed N] FILE rough ground of any size

#include "image/BmpReader.h"
#include "image/FileError.h"
#include "image/HeightMapFile.h"
#include "image/LoadChecks.h"
#include "settings/OptionLimits.h"
#include "terrain/GeneratedGround.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/PgmBuilder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <string_view>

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

// Rough ground (terrain/GeneratedGround.h) as a 16-bit binary greymap, checked by loading it back
// the way the program does.
bool WriteRough(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                std::uint32_t seed) {
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    hw::GroundParameters rough;
    rough.width = width;
    rough.height = height;
    rough.seed = seed;
    const std::vector<std::uint16_t> heights = hw::GroundHeights(rough);
    std::vector<std::uint32_t> samples(heights.begin(), heights.end());
    const std::string header =
        "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n65535\n";
    if (!hw::test::WriteFileBytes(path, hw::test::MakePgm(header, samples, true))) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return false;
    }
    if (!hw::LoadHeightMapFile(path, path.string()).image) {
        std::fprintf(stderr, "%s does not load\n", path.string().c_str());
        return false;
    }
    std::printf("%s: %ux%u\n", path.string().c_str(), width, height);
    return true;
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

bool ParseNumber(std::string_view text, std::uint32_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && ptr == end;
}

int Usage() {
    std::fprintf(stderr, "usage: hillwright-samplegen [OUTPUT_DIR]\n"
                         "       hillwright-samplegen --rough WIDTHxHEIGHT [--seed N] FILE\n");
    return 2;
}

// --rough WIDTHxHEIGHT [--seed N] FILE
int RoughCommand(int argc, char** argv) {
    std::uint32_t width = 0, height = 0, seed = 1;
    const char* file = nullptr;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], seed) || seed > std::uint32_t{hw::kGroundSeedRange.max}) {
                return Usage();
            }
        } else if (width == 0) {
            const std::size_t cross = arg.find('x');
            if (cross == std::string_view::npos || !ParseNumber(arg.substr(0, cross), width) ||
                !ParseNumber(arg.substr(cross + 1), height) ||
                std::min(width, height) < std::uint32_t{hw::kGroundSizeRange.min} ||
                std::max(width, height) > std::uint32_t{hw::kGroundSizeRange.max}) {
                return Usage();
            }
        } else if (file == nullptr) {
            file = argv[i];
        } else {
            return Usage();
        }
    }
    if (file == nullptr) {
        return Usage();
    }
    return WriteRough(file, width, height, seed) ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--rough") == 0) {
        return RoughCommand(argc, argv);
    }
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        return Usage();
    }
    const std::filesystem::path dir = argc > 1 ? argv[1] : "samples";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    ok = WriteAndCheck(dir / "hills.bmp", Hills()) && ok;
    ok = WriteAndCheck(dir / "crater.bmp", Crater()) && ok;
    ok = WriteAndCheck(dir / "coloured.bmp", Coloured()) && ok;
    ok = WriteRough(dir / "rough.pgm", 403, 344, 1) && ok;
    return ok ? 0 : 1;
}
