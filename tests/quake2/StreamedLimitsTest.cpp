// The limits counted from a BMP file a few rows at a time are those of the
// whole image: brushes, brush sides and bounds, for every layout, grid size
// and style.

#include "quake2/StreamedLimits.h"
#include "image/HeightMapFile.h"
#include "terrain/ImageTerrain.h"
#include "tests/support/PgmBuilder.h"
#include "tests/support/ScratchFiles.h"
#include "tests/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace hw {
namespace {

// The streamed figures are those the whole image, loaded as the dialog loads
// it, gives.
void ExpectLimitsOfWholeImage(const StreamedLimits& streamed, const std::filesystem::path& path,
                              const ExportOptions& options, const AppSettings& settings,
                              SplitStyle style, std::uint32_t width, std::uint32_t height) {
    // The file is opened again through a source of its own, so the expected figures owe nothing to
    // the one the streamed count has already read.
    FileByteSource whole(path);
    const LoadOutcome loaded = LoadHeightMap(whole);
    // A failed ASSERT leaves only this helper; the caller's loops then go on with the next grid
    // size and style.
    ASSERT_TRUE(loaded.image);
    // Holds the rows copied without their padding. The terrain input reads them from here, so they
    // must live until the count is done.
    std::vector<std::uint8_t> grid;
    const Q2LimitsCounter expected =
        CountExactQ2Limits(MakeTerrainInput(*loaded.image, options, grid), settings, style);
    EXPECT_EQ(streamed.limits.Brushes(), expected.Brushes());
    EXPECT_EQ(streamed.limits.BrushSides(), expected.BrushSides());
    EXPECT_EQ(streamed.limits.Lowest(), expected.Lowest());
    EXPECT_EQ(streamed.limits.Highest(), expected.Highest());
    EXPECT_EQ(streamed.limits.Line(), expected.Line());
    EXPECT_EQ(streamed.width, width);
    EXPECT_EQ(streamed.height, height);
}

TEST(StreamedLimits, AreTheWholeImagesLimits) {
    struct Case {
        const char* what;
        std::uint32_t width, height;
        // Runs after the rows and palette are filled in and before the bytes are made, so a case
        // can change the layout and keep the samples.
        std::function<void(test::Bmp8&)> edit;
        bool gap;
    };
    // Does nothing, but has to be there: calling an empty std::function throws.
    const auto none = [](test::Bmp8&) {};
    const Case cases[] = {
        {"plain", 9, 7, none, false},
        {"width a multiple of 4", 12, 5, none, false},
        {"top-down", 10, 9, [](test::Bmp8& b) { b.topDown = true; }, false},
        {"core header", 7, 8, [](test::Bmp8& b) { b.headerSize = 12; }, false},
        {"rows after a gap", 8, 11, none, true},
        {"tall", 5, 23, none, false},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        test::Bmp8 bmp;
        // The x * y term twists each cell: samples (0,0), (1,0), (0,1) and (1,1) are 0, 53, 97 and
        // 163, where a plane would give 150 for the last. The four samples at a cell's corners so
        // never lie on one plane, at any of the grid sizes below.
        bmp.rows = test::MakeRows(c.width, c.height, [](std::uint32_t x, std::uint32_t y) {
            return static_cast<std::uint8_t>((x * 53 + y * 97 + x * y * 13) & 0xFF);
        });
        bmp.palette = test::GreyPalette();
        // Every fifth entry, from 0 to 255, is no grey: entry 5 becomes {5, 40, 250, 0}. The
        // others stay grey.
        for (std::size_t i = 0; i < 256; i += 5)
            bmp.palette[i] = {static_cast<std::uint8_t>(i), 40, static_cast<std::uint8_t>(255 - i),
                              0};
        c.edit(bmp);
        std::vector<std::uint8_t> bytes = test::MakeBmp(bmp);
        if (c.gap) {
            // For width 8 and height 11 the rows are the last 88 bytes. The filler goes in just
            // before them, and the pixel offset at byte 10 of the file header is worked out from
            // the size after the insertion, so it points past the filler. A counter that took the
            // rows to follow the colour table would read 0xEE as samples.
            const std::size_t rows = test::Stride8(c.width) * c.height;
            bytes.insert(bytes.end() - static_cast<std::ptrdiff_t>(rows), 40, 0xEE);
            test::PutLE32(bytes, 10, static_cast<std::uint32_t>(bytes.size() - rows));
        }
        const std::filesystem::path path = dir / "case.bmp";
        ASSERT_TRUE(test::WriteFileBytes(path, bytes));
        for (const SplitStyle style :
             {SplitStyle::Cross, SplitStyle::Slash, SplitStyle::Backslash}) {
            for (std::uint32_t g : {1u, 2u, 3u, 4u}) {
                SCOPED_TRACE(testing::Message()
                             << c.what << ", style " << static_cast<int>(style) << ", grid " << g);
                ExportOptions options;
                options.gridSize = g;
                options.hFactor = 17;
                options.xSize = 900; // far enough to reach the world's bounds
                options.ySize = 40;
                options.style = style;
                AppSettings settings = DefaultSettings();
                // Odd grid sizes run with 1 and even ones with 0, so each picture and style meets
                // both without another loop.
                settings.ColourMethod = g % 2;

                FileByteSource file(path);
                const std::optional<StreamedLimits> streamed =
                    CountBmpLimitsStreamed(file, options, settings);
                ASSERT_TRUE(streamed);
                ASSERT_TRUE(streamed->checked.image);

                ExpectLimitsOfWholeImage(*streamed, path, options, settings, style, c.width,
                                         c.height);
            }
        }
    }
}

// A greymap's rows are read as they are needed too, 16-bit heights included;
// each counter leaves the other's format to it.
TEST(StreamedLimits, OfAGreymapAreTheWholeImagesLimits) {
    const struct {
        const char* what;
        std::uint32_t width, height, top;
        bool peakOnTop; // one high sample in the picture's top row, the rest 0
    } cases[] = {
        {"8-bit", 9, 7, 255, false},
        {"8-bit, largest value 37", 6, 11, 37, false},
        {"16-bit", 8, 9, 65535, false},
        {"16-bit, largest value 300", 11, 5, 300, false},
        // The corners are counted from the bottom row: at grid sizes 2 and 3
        // the top row holds none.
        {"peak on the top row", 7, 12, 255, true},
        {"16-bit peak on the top row", 7, 12, 4000, true},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        std::vector<std::uint32_t> samples;
        // Row 0 is the picture's top row in a greymap. The remainder by top + 1 keeps the samples
        // within 0 to top, both included: with top 37, x = 1 and y = 0 give 40503 % 38 = 33.
        for (std::uint32_t y = 0; y < c.height; ++y)
            for (std::uint32_t x = 0; x < c.width; ++x)
                samples.push_back(c.peakOnTop
                                      ? (y == 0 && x == 0 ? c.top : 0)
                                      : (x * 40503u + y * 9973u + x * y * 7u) % (c.top + 1));
        const std::filesystem::path path = dir / "case.pgm";
        ASSERT_TRUE(test::WriteFileBytes(
            path, test::MakePgm("P5\n" + std::to_string(c.width) + " " + std::to_string(c.height) +
                                    "\n" + std::to_string(c.top) + "\n",
                                samples, c.top > 255)));
        for (const SplitStyle style :
             {SplitStyle::Cross, SplitStyle::Slash, SplitStyle::Backslash}) {
            // The peak pictures have 12 rows, 0 to 11 from the bottom. Grid size 1 reaches row 11,
            // but size 2 stops at row 10 and size 3 at row 9, so the peak counts in the first and
            // not in the others.
            for (std::uint32_t g : {1u, 2u, 3u}) {
                SCOPED_TRACE(testing::Message()
                             << c.what << ", style " << static_cast<int>(style) << ", grid " << g);
                ExportOptions options;
                options.gridSize = g;
                options.hFactor = 3000; // 16-bit tops reach the world's bounds
                options.xSize = 700;
                options.ySize = 50;
                options.style = style;
                const AppSettings settings = DefaultSettings();

                FileByteSource file(path);
                // The same source goes to the wrong counter first: turning a file down must leave
                // the source fit for the counter that does read it.
                EXPECT_FALSE(CountBmpLimitsStreamed(file, options, settings));
                const std::optional<StreamedLimits> streamed =
                    CountPgmLimitsStreamed(file, options, settings);
                ASSERT_TRUE(streamed);
                ASSERT_TRUE(streamed->checked.image);
                EXPECT_TRUE(streamed->checked.messages.empty());

                ExpectLimitsOfWholeImage(*streamed, path, options, settings, style, c.width,
                                         c.height);
            }
        }
    }
    // The other way round: a BMP file has to be turned down by the greymap counter.
    test::Bmp8 bmp;
    bmp.rows = test::MakeRows(5, 5, [](std::uint32_t x, std::uint32_t) { return x; });
    bmp.palette = test::GreyPalette();
    const std::filesystem::path path = dir / "case.bmp";
    ASSERT_TRUE(test::WriteFileBytes(path, test::MakeBmp(bmp)));
    FileByteSource file(path);
    EXPECT_FALSE(CountPgmLimitsStreamed(file, ExportOptions{}, DefaultSettings()));
}

} // namespace
} // namespace hw
