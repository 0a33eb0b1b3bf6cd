// Terrain from images that carry more than a palette index per pixel: 16-bit
// heights set the tops with their full precision, and pixel colours go through
// the colour methods and colour classes as palette colours do.

#include "tests/quake2/MapTextTestUtil.h"
#include "tests/support/ScratchFiles.h"

#include "image/ImageBuilder.h"
#include "save/ExportRun.h"
#include "terrain/ImageTerrain.h"

#include <gtest/gtest.h>

#include <random>

namespace hw::test {
namespace {

TEST(Top16, EndsAndMiddleOfTheRange) {
    const struct {
        std::uint16_t v;
        std::uint32_t h;
        std::int64_t top;
    } cases[] = {
        {0, 1, 1},       {0, 60, 1},        {65535, 1, 256},   {65535, 60, 15301}, {32768, 1, 129},
        {32767, 1, 128}, {32768, 60, 7651}, {128, 1, 1},       {129, 1, 2},        {1, 60, 1},
        {2, 60, 1},      {3, 60, 2},        {65535, 31, 7906}, {65534, 1, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "v " << c.v << ", H " << c.h);
        EXPECT_EQ(Top16(c.v, c.h), c.top);
    }
}

// v = 257 x level is the 8-bit level in 16 bits: the same top as 8 bits give.
TEST(Top16, AgreesWithTheEightBitFormulaOnEveryLevel) {
    for (std::uint32_t h = 1; h <= 60; ++h)
        for (std::uint32_t level = 0; level <= 255; ++level)
            ASSERT_EQ(Top16(static_cast<std::uint16_t>(257 * level), h),
                      std::int64_t{level} * h + 1)
                << "level " << level << ", H " << h;
}

// 256 x H distinct heights: every step of v moves the top by at most one.
TEST(Top16, TopsRiseInSingleStepsOverTheWholeRange) {
    for (const std::uint32_t h : {1u, 7u, 60u}) {
        std::int64_t last = Top16(0, h);
        std::int64_t distinct = 1;
        for (std::uint32_t v = 1; v <= 65535; ++v) {
            const std::int64_t top = Top16(static_cast<std::uint16_t>(v), h);
            ASSERT_GE(top, last);
            ASSERT_LE(top - last, 1);
            distinct += top != last;
            last = top;
        }
        EXPECT_EQ(distinct, 255 * std::int64_t{h} + 1);
    }
}

struct PlaneTerrain {
    Terrain terrain;
    std::vector<std::uint16_t> heights;
    std::vector<std::uint8_t> rgb;
    TerrainInput In() const {
        TerrainInput in = terrain.In();
        in.heights16 = heights;
        in.rgb = rgb;
        return in;
    }
};

// A terrain of 16-bit heights 257 x level writes the very text of the 8-bit
// grey terrain of those levels, whatever the indices beside them say.
TEST(PixelPlanes, SixteenBitLevelsWriteTheEightBitText) {
    std::mt19937 random(7);
    const std::uint32_t w = 7, h = 5;
    std::vector<std::uint8_t> levels(w * h);
    for (auto& l : levels)
        l = static_cast<std::uint8_t>(random() % 256);
    const Terrain grey = MakeTerrain(w, h, [&](auto x, auto r) { return levels[x + r * w]; });
    PlaneTerrain planes{MakeTerrain(w, h, [](auto, auto) { return std::uint8_t{0}; }), {}, {}};
    for (auto l : levels)
        planes.heights.push_back(static_cast<std::uint16_t>(257 * l));
    for (const SplitStyle style : {SplitStyle::Cross, SplitStyle::Backslash, SplitStyle::Slash}) {
        for (const std::uint32_t hf : {1u, 13u}) {
            SCOPED_TRACE(testing::Message() << "H " << hf);
            TerrainInput a = grey.In();
            TerrainInput b = planes.In();
            a.hFactor = b.hFactor = hf;
            EXPECT_EQ(MapTextOf(b, DefaultSettings(), style),
                      MapTextOf(a, DefaultSettings(), style));
        }
    }
}

TEST(PixelPlanes, SixteenBitHeightsSetTheTopsBetweenLevels) {
    PlaneTerrain t{
        MakeTerrain(2, 2, [](auto, auto) { return std::uint8_t{0}; }), {0, 65535, 32768, 300}, {}};
    TerrainInput in = t.In();
    in.hFactor = 2;
    // Pixel (column, row): (0, 0) 0, (1, 0) 65535, (0, 1) 32768, (1, 1) 300.
    EXPECT_EQ(CornerOfCell(in, ColourMethod::Crayscale, 0, 0, 0, 0).top.z, 1);
    EXPECT_EQ(CornerOfCell(in, ColourMethod::Crayscale, 0, 0, 1, 0).top.z, 511);
    EXPECT_EQ(CornerOfCell(in, ColourMethod::Crayscale, 0, 0, 0, 1).top.z,
              256); // 255.0039 rounds to 255
    EXPECT_EQ(CornerOfCell(in, ColourMethod::Crayscale, 0, 0, 1, 1).top.z, 3); // 2.33 rounds to 2
    const std::string text = MapTextOf(in, DefaultSettings(), SplitStyle::Cross);
    EXPECT_NE(text.find("( 0 0 1 ) ( -32 0 256 )"), std::string::npos) << text;
    EXPECT_NE(text.find("( -32 32 3 )"), std::string::npos) << text;
}

// Pixel colours stand where palette colours stood: a terrain of colours writes
// the text of the palette terrain whose entries are those colours, under both
// colour methods and with textures and detail flags chosen by colour.
TEST(PixelPlanes, PixelColoursActAsPaletteColours) {
    std::mt19937 random(11);
    const std::uint32_t w = 6, h = 4;
    Palette palette(w * h);
    for (auto& e : palette) {
        e.red = static_cast<std::uint8_t>(random() % 256);
        e.green = static_cast<std::uint8_t>(random() % 256);
        e.blue = static_cast<std::uint8_t>(random() % 256);
    }
    palette[3] = {200, 0, 0, 0};
    palette[4] = {0, 200, 0, 0};
    palette[5] = {0, 0, 200, 0};
    const Terrain indexed = MakeTerrain(
        w, h, [&](auto x, auto r) { return static_cast<std::uint8_t>(x + r * w); }, palette);
    PlaneTerrain coloured{MakeTerrain(w, h, [](auto, auto) { return std::uint8_t{9}; }), {}, {}};
    for (std::uint32_t i = 0; i < w * h; ++i)
        coloured.rgb.insert(coloured.rgb.end(),
                            {palette[i].red, palette[i].green, palette[i].blue});

    AppSettings settings = DefaultSettings();
    settings.TextureByColour = 1;
    settings.DetailRed = 1;
    settings.DetailBlue = 1;
    for (const std::int32_t method : {0, 1}) {
        SCOPED_TRACE(method);
        settings.ColourMethod = method;
        EXPECT_EQ(MapTextOf(coloured.In(), settings, SplitStyle::Cross),
                  MapTextOf(indexed.In(), settings, SplitStyle::Cross));
    }
}

Bmp8 Grey3x3() {
    Bmp8 bmp;
    bmp.rows = MakeRows(3, 3, [](std::uint32_t x, std::uint32_t y) { return x + 3 * y; });
    bmp.palette = GreyPalette();
    return bmp;
}

TEST(PixelPlanes, TheExportTakesThePlanesOfTheLoadedImage) {
    LoadedImage image = LoadedFrom(Grey3x3());
    image.dib.Planes().heights16.assign(9, 65535);
    std::vector<std::uint8_t> grid;
    const TerrainInput in = MakeTerrainInput(image, ExportOptions{}, grid);
    EXPECT_EQ(in.heights16.size(), 9u);
    EXPECT_EQ(CornerOfCell(in, ColourMethod::Crayscale, 1, 1, 1, 1).top.z, 256);

    // Planes that do not cover every pixel were never made by a reader; they
    // are refused rather than read past.
    for (const auto& cut :
         {std::pair{std::size_t{8}, std::size_t{0}}, std::pair{std::size_t{0}, std::size_t{26}},
          std::pair{std::size_t{10}, std::size_t{0}}}) {
        LoadedImage bad = LoadedFrom(Grey3x3());
        bad.dib.Planes().heights16.assign(cut.first, 1);
        bad.dib.Planes().rgb.assign(cut.second, 1);
        EXPECT_THROW(MakeTerrainInput(bad, ExportOptions{}, grid), std::invalid_argument);
    }
}

// Images of pixel colours or 16-bit heights carry no palette of their own:
// the export's colour count check passes them, and the file holds their text.
TEST(PixelPlanes, ImagesOfColoursAndHeightsExportWholeMaps) {
    TempDir dir;
    for (const PixelKind kind : {PixelKind::Rgb8, PixelKind::Grey16}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ImageBuilder builder(3, 2, kind);
        const std::uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
        const std::uint16_t heights[] = {0, 40000, 65535};
        for (std::uint32_t y = 0; y < 2; ++y) {
            if (kind == PixelKind::Rgb8)
                builder.SetRgbRow(y, rgb, 3);
            else
                builder.SetHeightRow(y, heights);
        }
        const LoadedImage image = builder.Finish();
        const auto target = dir / "planes.map";
        ASSERT_EQ(RunExport(target.string(), &image, ExportOptions{}, DefaultSettings()).status,
                  ExportStatus::Written);
        std::vector<std::uint8_t> grid;
        const TerrainInput in = MakeTerrainInput(image, ExportOptions{}, grid);
        EXPECT_EQ(ReadText(target), MapTextOf(in, DefaultSettings(), SplitStyle::Cross));
    }
}

} // namespace
} // namespace hw::test
