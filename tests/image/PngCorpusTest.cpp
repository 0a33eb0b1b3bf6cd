// Every PNG of the shared corpus of real-world files: each loads with its size
// and the planes its depth and colour type call for, or is refused cleanly;
// interlaced files give the same picture as their plain twins.

#include "ImageTestUtil.h"
#include "image/HeightMapFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace hw::test {
namespace {

#if HW_WITH_PNG

const std::filesystem::path kPngDir = std::filesystem::path(HW_CORPUS_DIR) / "png";

LoadOutcome LoadFile(const std::filesystem::path& path) {
    FileByteSource source(path);
    return LoadHeightMap(source);
}

std::vector<std::filesystem::path> CorpusPngs() {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(kPngDir))
        return files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(kPngDir))
        if (e.is_regular_file() && e.path().extension() == ".png")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The suite's names carry the colour type and depth: "0g16" grey 16-bit,
// "2c08" RGB, "3p04" palette, "4a16" grey with alpha, "6a08" RGB with alpha.
struct NamedKind {
    char type;
    int depth;
};
std::optional<NamedKind> KindFromName(const std::string& name) {
    for (std::size_t i = 0; i + 3 < name.size(); ++i) {
        const char t = name[i];
        if ((t == '0' || t == '2' || t == '3' || t == '4' || t == '6') &&
            (name[i + 1] == 'g' || name[i + 1] == 'c' || name[i + 1] == 'p' ||
             name[i + 1] == 'a') &&
            std::isdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(name[i + 3])))
            return NamedKind{t, std::stoi(name.substr(i + 2, 2))};
    }
    return std::nullopt;
}

// The colour the export sees at each pixel (from the pixel's own colour or its
// palette entry) and its 16-bit height, in the order of the pixel grid.
struct Content {
    std::vector<std::array<std::uint8_t, 3>> colours;
    std::vector<std::uint16_t> heights16;
    bool operator==(const Content&) const = default;
};

Content ContentOf(const LoadedImage& image) {
    const DibView dib = image.dib.View();
    const std::uint32_t w = ImageWidth(dib);
    const std::uint32_t h = ImageHeight(dib);
    const auto table = ColourTable(image.palette);
    const auto& rgb = image.dib.Planes().rgb;
    Content c;
    c.heights16 = image.dib.Planes().heights16;
    for (std::uint32_t r = 0; r < h; ++r)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t at = std::size_t{r} * w + x;
            if (!rgb.empty()) {
                c.colours.push_back({rgb[3 * at], rgb[3 * at + 1], rgb[3 * at + 2]});
            } else {
                const PaletteEntry& e = table[ImageBits(dib)[r * RowStride8(w) + x]];
                c.colours.push_back({e.red, e.green, e.blue});
            }
        }
    return c;
}

TEST(PngCorpus, EveryFileLoadsWithItsSizeAndDepthOrIsRefused) {
    const auto files = CorpusPngs();
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << kPngDir;
    int loaded = 0;
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(path.string());
        const LoadOutcome out = LoadFile(path);
        const auto kind = KindFromName(name);
        if (!kind) {
            // libpng's own test image, 91 x 69.
            ASSERT_TRUE(out.image);
            EXPECT_EQ(ImageWidth(out.image->dib.View()), 91u);
            EXPECT_EQ(ImageHeight(out.image->dib.View()), 69u);
            continue;
        }
        const bool colour = kind->type == '2' || kind->type == '6';
        if (colour && kind->depth == 16) {
            EXPECT_FALSE(out.image);
            EXPECT_EQ(Texts(out.messages), kRefused);
            continue;
        }
        ASSERT_TRUE(out.image);
        EXPECT_TRUE(out.messages.empty());
        ++loaded;
        const DibView dib = out.image->dib.View();
        EXPECT_EQ(ImageWidth(dib), 32u);
        EXPECT_EQ(ImageHeight(dib), 32u);
        const PixelPlanes& planes = out.image->dib.Planes();
        EXPECT_EQ(planes.heights16.size(), kind->depth == 16 ? 32u * 32u : 0u);
        EXPECT_EQ(planes.rgb.size(), colour ? 3u * 32u * 32u : 0u);
        if (kind->type == '3')
            EXPECT_LE(out.image->palette.size(), std::size_t{1} << kind->depth);
        else
            EXPECT_EQ(out.image->palette.size(), 256u);
    }
    EXPECT_GT(loaded, 30);
}

TEST(PngCorpus, InterlacedFilesGiveTheirPlainTwinsPicture) {
    const auto files = CorpusPngs();
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << kPngDir;
    int pairs = 0;
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        if (name.size() < 2 || name[0] != 'i')
            continue;
        const std::filesystem::path twin = kPngDir / "pngsuite" / name.substr(1);
        if (!std::filesystem::exists(twin))
            continue;
        SCOPED_TRACE(path.string());
        const LoadOutcome a = LoadFile(path);
        const LoadOutcome b = LoadFile(twin);
        ASSERT_EQ(a.image.has_value(), b.image.has_value());
        if (a.image) {
            EXPECT_TRUE(ContentOf(*a.image) == ContentOf(*b.image));
            ++pairs;
        }
    }
    EXPECT_GT(pairs, 10);
}

// The suite's 16-bit grey gradient, read independently: the first row's
// samples step by 0x0900 from 0, high byte first in the file.
TEST(PngCorpus, SixteenBitSamplesKeepTheirValue) {
    const auto path = kPngDir / "pngsuite" / "basn0g16.png";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no corpus at " << kPngDir;
    const LoadOutcome out = LoadFile(path);
    ASSERT_TRUE(out.image);
    const auto& heights = out.image->dib.Planes().heights16;
    ASSERT_EQ(heights.size(), 32u * 32u);
    const std::size_t top = 31u * 32u; // the picture's top row is the last in the plane
    EXPECT_EQ(heights[top + 0], 0x0000);
    EXPECT_EQ(heights[top + 1], 0x0900);
    EXPECT_EQ(heights[top + 2], 0x1200);
}

#endif // HW_WITH_PNG

} // namespace
} // namespace hw::test
