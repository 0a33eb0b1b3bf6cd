// The limits counted from a BMP file a few rows at a time are those of the
// whole image: brushes, brush sides and bounds, for every layout, grid size
// and style.

#include "export/StreamedLimits.h"
#include "image/HeightMapFile.h"
#include "tests/export/ExportTestUtil.h"

#include <gtest/gtest.h>

#include <functional>

namespace hw {
namespace {

// Each case is counted twice from the same file on disk: once by CountBmpLimitsStreamed, once by
// LoadHeightMap, MakeTerrainInput and CountExactQ2Limits. The second result is the expected one,
// so no figures are written by hand, and a new layout needs only a new row in the table.
TEST(StreamedLimits, AreTheWholeImagesLimits) {
    struct Case {
        const char* what;
        std::uint32_t width, height;
        // Runs once rows and palette are filled in but before MakeBmp, so it changes how the same
        // pixels are encoded, not what they are.
        std::function<void(test::Bmp8&)> edit;
        bool gap;
    };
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
        // The x * y term makes the step between neighbours differ from row to row, so a row that
        // is skipped or taken twice changes the heights. Pixel (2, 3) is 106 + 291 + 78 = 475,
        // which wraps to 219.
        bmp.rows = test::MakeRows(c.width, c.height, [](std::uint32_t x, std::uint32_t y) {
            return static_cast<std::uint8_t>((x * 53 + y * 97 + x * y * 13) & 0xFF);
        });
        bmp.palette = test::GreyPalette();
        // Every fifth entry is made non-grey, with channels that differ: entry 5 is {5, 40, 250,
        // 0}. A pixel's index and its colour then no longer say the same thing.
        for (std::size_t i = 0; i < 256; i += 5)
            bmp.palette[i] = {static_cast<std::uint8_t>(i), 40, static_cast<std::uint8_t>(255 - i), 0};
        c.edit(bmp);
        std::vector<std::uint8_t> bytes = test::MakeBmp(bmp);
        if (c.gap) {
            // The pixel rows are the last bytes of the file, so counting back from the end finds
            // where they start. At 8 x 11 they take 88 bytes, and the 40 filler bytes go in just
            // before them.
            const std::size_t rows = test::Stride8(c.width) * c.height;
            bytes.insert(bytes.end() - static_cast<std::ptrdiff_t>(rows), 40, 0xEE);
            // Byte 10 of a BMP file header holds the offset of the pixels. It must be set after
            // the insertion, when the size already includes the gap; otherwise it would point into
            // the filler.
            test::PutLE32(bytes, 10, static_cast<std::uint32_t>(bytes.size() - rows));
        }
        const std::filesystem::path path = dir / "case.bmp";
        ASSERT_TRUE(test::WriteFileBytes(path, bytes));
        for (const SplitStyle style : {SplitStyle::Cross, SplitStyle::Slash, SplitStyle::Backslash}) {
            for (std::uint32_t g : {1u, 2u, 3u, 4u}) {
                SCOPED_TRACE(testing::Message() << c.what << ", style " << static_cast<int>(style)
                                                << ", grid " << g);
                ExportOptions options;
                options.gridSize = g;
                options.hFactor = 17;
                options.xSize = 900; // far enough to reach the world's bounds
                options.ySize = 40;
                options.style = style;
                AppSettings settings = DefaultSettings();
                // Grids 1 and 3 run with method 1, grids 2 and 4 with method 0, so both values are
                // covered without another loop.
                settings.ColourMethod = g % 2;

                FileByteSource file(path);
                const std::optional<StreamedLimits> streamed =
                    CountBmpLimitsStreamed(file, options, settings);
                ASSERT_TRUE(streamed);
                ASSERT_TRUE(streamed->checked.image);

                // A second source on the same path starts at the beginning, wherever the streamed
                // count stopped reading.
                FileByteSource whole(path);
                const LoadOutcome loaded = LoadHeightMap(whole);
                ASSERT_TRUE(loaded.image);
                std::vector<std::uint8_t> grid;
                const Q2LimitsCounter expected = CountExactQ2Limits(
                    MakeTerrainInput(*loaded.image, options, grid), settings, style);
                EXPECT_EQ(streamed->limits.Brushes(), expected.Brushes());
                EXPECT_EQ(streamed->limits.BrushSides(), expected.BrushSides());
                EXPECT_EQ(streamed->limits.Lowest(), expected.Lowest());
                EXPECT_EQ(streamed->limits.Highest(), expected.Highest());
                EXPECT_EQ(streamed->limits.Line(), expected.Line());
                // The size reported is the image's own: it is expected to be the same at every
                // grid size.
                EXPECT_EQ(streamed->width, c.width);
                EXPECT_EQ(streamed->height, c.height);
            }
        }
    }
}

} // namespace
} // namespace hw
