// The brush's tools on the 16-bit heights, the 8-bit rows kept in step, the
// conversion of 8-bit maps, and undo and redo of whole strokes.

#include "terrain/HeightEdit.h"
#include "image/ImageBuilder.h"
#include "terrain/EditHistory.h"
#include "terrain/ImageTerrain.h"
#include "tests/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace hw {
namespace {

// A 16-bit grey image whose every height is height(x, row), row 0 the bottom.
LoadedImage Grey16(std::uint32_t width, std::uint32_t height,
                   const std::function<std::uint16_t(std::uint32_t, std::uint32_t)>& heightAt) {
    // The image is filled from the top down while heightAt counts from the bottom, so rows are
    // turned over: with height 9, y = 0 asks for row 8.
    ImageBuilder builder(width, height, PixelKind::Grey16);
    std::vector<std::uint16_t> line(width);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x)
            line[x] = heightAt(x, height - 1 - y);
        builder.SetHeightRow(y, line.data());
    }
    return builder.Finish();
}

LoadedImage Flat(std::uint32_t side, std::uint16_t height) {
    return Grey16(side, side, [=](std::uint32_t, std::uint32_t) { return height; });
}

// Every 8-bit pixel is the level of its 16-bit height.
void ExpectRowsInStep(const PackedDib& image) {
    // The two planes differ in layout: 8-bit rows step by RowStride8, which includes DIB padding,
    // while heights16 is packed at w per row, so in a 33-wide image pixel (1, 2) is heights16[67].
    // A failed ASSERT leaves only this helper; the calling test runs on.
    const DibView dib = image.View();
    const std::uint32_t w = ImageWidth(dib);
    const std::uint64_t stride = RowStride8(w);
    const DibView bits = ImageBits(dib);
    const auto& heights = image.Planes().heights16;
    for (std::uint32_t r = 0; r < ImageHeight(dib); ++r)
        for (std::uint32_t x = 0; x < w; ++x)
            ASSERT_EQ(bits[r * stride + x], Level8(heights[x + std::size_t{r} * w]))
                << "pixel " << x << ", " << r;
}

// The corner probe tells the shapes apart: (20, 20) is about 5.7 pixels from the centre, beyond a
// round brush of radius 4 but inside the square one.
struct ToolCase {
    // Ends up in the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    BrushSettings brush;
    // Heights after one pass over a flat 1000 at the centre (16, 16), at
    // (20, 16) on the rim, at (20, 20) in the corner of a square of radius 4,
    // and at (21, 16) just outside.
    std::uint16_t centre, rim, corner, outside;
};

class BrushTool : public testing::TestWithParam<ToolCase> {};

TEST_P(BrushTool, MovesThePixelsUnderTheBrushOnly) {
    const ToolCase& c = GetParam();
    LoadedImage image = Flat(33, 1000);
    EditHistory history;
    history.BeginStroke(33, 33);
    const PixelRect changed = ApplyDab(image.dib, c.brush, 16, 16, history);
    // The far edges are exclusive: radius 4 round 16 covers 12 to 20. The rectangle is what the
    // brush's square covers, not what differed, as SmoothFlat expects it too.
    EXPECT_EQ(changed, (PixelRect{12, 12, 21, 21}));
    EXPECT_EQ(HeightAt(image.dib, 16, 16), c.centre);
    EXPECT_EQ(HeightAt(image.dib, 20, 16), c.rim);
    EXPECT_EQ(HeightAt(image.dib, 20, 20), c.corner);
    EXPECT_EQ(HeightAt(image.dib, 21, 16), c.outside);
    ExpectRowsInStep(image.dib);
}

// The radius stays 4 because the expected heights depend on it; a test that needs another sets
// b.radius afterwards. Strength is the step at the centre for Raise and Lower and the most a pixel
// may move for Flatten; height is the target of Flatten and Pin.
BrushSettings Brush(EditTool tool, BrushShape shape, std::uint32_t strength, std::uint16_t height) {
    BrushSettings b;
    b.tool = tool;
    b.shape = shape;
    b.radius = 4;
    b.strength = strength;
    b.height = height;
    return b;
}

// The soft edge at the rim of a radius-4 brush: s = 1 - 4/5, s^2 (3 - 2s).
constexpr double kRimWeight = 0.2 * 0.2 * (3 - 0.4);

// kRimWeight is 0.104, so strength 500 moves the rim by 52, to 1052 or 948. The square's corner
// weighs the same as its rim, both being 4 away along an axis. PinRound adds 8000 * 0.104 = 832 at
// the rim, giving 1832, in spite of its strength of 1.
INSTANTIATE_TEST_SUITE_P(
    Tools, BrushTool,
    testing::Values(
        ToolCase{"RaiseRound", Brush(EditTool::Raise, BrushShape::Round, 500, 0), 1500,
                 static_cast<std::uint16_t>(1000 + std::lround(500 * kRimWeight)), 1000, 1000},
        ToolCase{"LowerSquare", Brush(EditTool::Lower, BrushShape::Square, 500, 0), 500,
                 static_cast<std::uint16_t>(1000 - std::lround(500 * kRimWeight)),
                 static_cast<std::uint16_t>(1000 - std::lround(500 * kRimWeight)), 1000},
        // Flatten moves every pixel under the brush alike, by at most the strength.
        ToolCase{"FlattenSquare", Brush(EditTool::Flatten, BrushShape::Square, 65535, 3000), 3000,
                 3000, 3000, 1000},
        ToolCase{"FlattenRoundSlowly", Brush(EditTool::Flatten, BrushShape::Round, 300, 3000), 1300,
                 1300, 1000, 1000},
        // Pin sets the centre and blends towards it.
        ToolCase{"PinRound", Brush(EditTool::Pin, BrushShape::Round, 1, 9000), 9000,
                 static_cast<std::uint16_t>(1000 + std::lround(8000 * kRimWeight)), 1000, 1000},
        // Smooth leaves flat ground flat.
        ToolCase{"SmoothFlat", Brush(EditTool::Smooth, BrushShape::Square, 500, 0), 1000, 1000,
                 1000, 1000}),
    [](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

TEST(HeightEdit, HeightsStopAtTheEndsOfTheRange) {
    for (const EditTool tool : {EditTool::Raise, EditTool::Lower}) {
        // Each start is less than one step of 1000 from the end of the range. Without the stop,
        // 65000 + 1000 would wrap to 464 and 300 - 1000 to 64836.
        LoadedImage image = Flat(9, tool == EditTool::Raise ? 65000 : 300);
        EditHistory history;
        history.BeginStroke(9, 9);
        ApplyDab(image.dib, Brush(tool, BrushShape::Round, 1000, 0), 4, 4, history);
        EXPECT_EQ(HeightAt(image.dib, 4, 4), tool == EditTool::Raise ? 65535 : 0);
    }
}

TEST(HeightEdit, SmoothTakesASpikeDownAndItsNeighboursUp) {
    LoadedImage image = Grey16(9, 9, [](std::uint32_t x, std::uint32_t r) -> std::uint16_t {
        return x == 4 && r == 4 ? 10000 : 1000;
    });
    EditHistory history;
    history.BeginStroke(9, 9);
    ApplyDab(image.dib, Brush(EditTool::Smooth, BrushShape::Square, 65535, 0), 4, 4, history);
    // The mean of the 3 x 3 round the spike is 2000; its neighbours' is 2000 too.
    EXPECT_EQ(HeightAt(image.dib, 4, 4), 2000);
    // One pixel out the soft edge already weighs less than 1: s = 1 - 1/5 gives 0.64 * 1.4 =
    // 0.896. The neighbour therefore rises towards 2000 without reaching it.
    EXPECT_GT(HeightAt(image.dib, 5, 4), 1000);
    EXPECT_LT(HeightAt(image.dib, 5, 4), 2000);
    EXPECT_EQ(HeightAt(image.dib, 0, 0), 1000);
}

TEST(HeightEdit, BrushOverTheEdgeWorksOnThePartOverTheImage) {
    LoadedImage image = Flat(10, 1000);
    EditHistory history;
    history.BeginStroke(10, 10);
    // Flattening to 0 at this strength takes one dab, so a height of 0 or 1000 tells whether the
    // pixel was under the brush.
    const BrushSettings b = Brush(EditTool::Flatten, BrushShape::Square, 65535, 0);
    // Uncut, the square spans columns -6 to 2 and rows 5 to 13; over the image that leaves columns
    // 0 to 2 and rows 5 to 9.
    EXPECT_EQ(ApplyDab(image.dib, b, -2, 9, history), (PixelRect{0, 5, 3, 10}));
    EXPECT_EQ(HeightAt(image.dib, 2, 9), 0);
    EXPECT_EQ(HeightAt(image.dib, 3, 9), 1000);
    // Both centres are one pixel too far out for radius 4: the first brush ends at column -1, the
    // second begins at row 10.
    EXPECT_TRUE(ApplyDab(image.dib, b, -5, 4, history).Empty());
    EXPECT_TRUE(ApplyDab(image.dib, b, 4, 14, history).Empty());
    EXPECT_TRUE(history.EndStroke(image.dib));
}

TEST(HeightEdit, GreyHeightsOfAnEightBitMapGiveTheSameCorners) {
    std::mt19937 rng(5);
    struct Case {
        const char* name;
        Palette palette;
        ColourMethod method;
    };
    const Case cases[] = {{"grey", test::GreyPalette(), ColourMethod::Crayscale},
                          {"colours, crayscale", test::RandomPalette(rng), ColourMethod::Crayscale},
                          {"colours, bright", test::RandomPalette(rng), ColourMethod::Bright}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Bmp8 bmp;
        bmp.palette = c.palette;
        // Eleven is no multiple of four, so the DIB rows carry padding, and 11 by 7 shows up a
        // swap of width and height.
        for (std::uint32_t y = 0; y < 7; ++y) {
            std::vector<std::uint8_t> row(11);
            for (auto& v : row)
                v = static_cast<std::uint8_t>(rng());
            bmp.rows.push_back(row);
        }
        const LoadedImage eight = test::LoadedFrom(bmp);
        const LoadedImage sixteen = GreyHeightsOf(eight.dib, eight.palette, c.method);
        ASSERT_TRUE(HasEditableHeights(sixteen.dib));
        EXPECT_FALSE(HasEditableHeights(eight.dib));
        ExpectRowsInStep(sixteen.dib);
        EXPECT_EQ(sixteen.palette, test::GreyPalette());
        // A pixel's height read at once is the converted image's, before and after.
        for (std::uint32_t row = 0; row < 7; ++row)
            for (std::uint32_t x = 0; x < 11; ++x) {
                ASSERT_EQ(GreyHeightAt(eight.dib, eight.palette, c.method, x, row),
                          HeightAt(sixteen.dib, x, row));
                ASSERT_EQ(GreyHeightAt(sixteen.dib, sixteen.palette, c.method, x, row),
                          HeightAt(sixteen.dib, x, row));
            }
        // Column 11 and row 7 are the first outside the image, where the answer is nullopt rather
        // than some height.
        EXPECT_EQ(GreyHeightAt(eight.dib, eight.palette, c.method, 11, 0), std::nullopt);
        EXPECT_EQ(GreyHeightAt(eight.dib, eight.palette, c.method, 0, 7), std::nullopt);

        AppSettings settings = DefaultSettings();
        settings.ColourMethod = c.method == ColourMethod::Bright ? 1 : 0;
        ExportOptions options;
        options.hFactor = 3;
        std::vector<std::uint8_t> grid8, grid16;
        const TerrainInput a = MakeTerrainInput(eight, options, grid8);
        const TerrainInput b = MakeTerrainInput(sixteen, options, grid16);
        // The two bits of k choose a cell's corner: 0 to 3 give (0, 0), (1, 0), (0, 1) and (1, 1).
        for (std::uint64_t j = 0; j < CellsDown(a); ++j)
            for (std::uint64_t i = 0; i < CellsAcross(a); ++i)
                for (unsigned k = 0; k < 4; ++k)
                    ASSERT_EQ(CornerOfCell(a, c.method, i, j, k & 1, k >> 1).top,
                              CornerOfCell(b, c.method, i, j, k & 1, k >> 1).top);
        // A 16-bit grey image stays what it is.
        const LoadedImage again = GreyHeightsOf(sixteen.dib, sixteen.palette, ColourMethod::Bright);
        EXPECT_EQ(again.dib.Planes().heights16, sixteen.dib.Planes().heights16);
    }
}

TEST(HeightEdit, ColoursChooseTexturesOnlyWithTexturesByColourAndColours) {
    std::mt19937 rng(2);
    test::Bmp8 bmp;
    bmp.rows = {{0, 1}, {2, 3}};
    bmp.palette = test::RandomPalette(rng);
    const LoadedImage coloured = test::LoadedFrom(bmp);
    bmp.palette = test::GreyPalette();
    const LoadedImage grey = test::LoadedFrom(bmp);
    AppSettings on = DefaultSettings();
    on.TextureByColour = 1;
    const AppSettings off = DefaultSettings();
    // Both conditions are needed: a coloured palette fails with the switch off, and the switch
    // fails with a grey palette. The two images share their pixels and differ only in palette.
    EXPECT_TRUE(ColoursChooseTextures(coloured.dib, coloured.palette, on));
    EXPECT_FALSE(ColoursChooseTextures(coloured.dib, coloured.palette, off));
    EXPECT_FALSE(ColoursChooseTextures(grey.dib, grey.palette, on));
}

// Strokes of random tools, each of a few dabs.
void RandomStroke(std::mt19937& rng, PackedDib& image, EditHistory& history) {
    const std::uint32_t w = ImageWidth(image.View());
    const std::uint32_t h = ImageHeight(image.View());
    BrushSettings b;
    // Relies on the tools being numbered 0 to 4; one with a higher number would not be drawn here.
    b.tool = static_cast<EditTool>(rng() % 5);
    b.shape = rng() % 2 ? BrushShape::Round : BrushShape::Square;
    b.radius = static_cast<std::uint32_t>(rng() % 20);
    b.strength = static_cast<std::uint32_t>(1 + rng() % 5000);
    b.height = static_cast<std::uint16_t>(rng());
    history.BeginStroke(w, h);
    const int dabs = 1 + static_cast<int>(rng() % 5);
    // With w = 70 the centres run from -10 to 79, so a dab may hang over an edge or miss the
    // image. The remainder is made signed before 10 is taken off, since an unsigned one would
    // wrap.
    for (int d = 0; d < dabs; ++d)
        ApplyDab(image, b, static_cast<std::int64_t>(rng() % (w + 20)) - 10,
                 static_cast<std::int64_t>(rng() % (h + 20)) - 10, history);
    history.EndStroke(image);
}

TEST(EditHistory, UndoAndRedoWalkBackAndForthThroughTheStrokes) {
    std::mt19937 rng(11);
    // The highest point is 69 * 700 + 44 * 300 = 61500, which still fits 16 bits.
    LoadedImage image = Grey16(70, 45, [&](std::uint32_t x, std::uint32_t r) {
        return static_cast<std::uint16_t>(x * 700 + r * 300);
    });
    EditHistory history;
    // states[n] holds the heights after n kept strokes, states[0] the untouched image.
    std::vector<std::vector<std::uint16_t>> states{image.dib.Planes().heights16};
    // Counts kept strokes, not attempts: a random stroke may change nothing, and then neither the
    // history nor states grows.
    while (history.UndoCount() < 30) {
        const std::size_t before = history.UndoCount();
        RandomStroke(rng, image.dib, history);
        if (history.UndoCount() > before)
            states.push_back(image.dib.Planes().heights16);
    }
    ASSERT_EQ(states.size(), 31u);
    // The unsigned counter is tested before it is lowered, so the body sees 29 down to 0, and
    // undoing stroke 30 must restore states[29].
    for (std::size_t n = 30; n-- > 0;) {
        EXPECT_FALSE(history.Undo(image.dib).Empty());
        ASSERT_EQ(image.dib.Planes().heights16, states[n]) << "after undoing stroke " << n + 1;
        ExpectRowsInStep(image.dib);
    }
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(history.Undo(image.dib).Empty());
    for (std::size_t n = 1; n <= 30; ++n) {
        history.Redo(image.dib);
        ASSERT_EQ(image.dib.Planes().heights16, states[n]) << "after redoing stroke " << n;
    }
    EXPECT_FALSE(history.CanRedo());

    // A new stroke after an undo drops what could be redone.
    history.Undo(image.dib);
    history.Undo(image.dib);
    EXPECT_EQ(history.RedoCount(), 2u);
    // Two of the 30 strokes are undone, leaving 28; the new one makes 29 and clears the two that
    // could be redone.
    history.BeginStroke(70, 45);
    ApplyDab(image.dib, Brush(EditTool::Raise, BrushShape::Round, 100, 0), 10, 10, history);
    EXPECT_TRUE(history.EndStroke(image.dib));
    EXPECT_EQ(history.RedoCount(), 0u);
    EXPECT_EQ(history.UndoCount(), 29u);
}

TEST(EditHistory, StrokeThatChangesNothingIsNotKept) {
    LoadedImage image = Flat(40, 65535);
    EditHistory history;
    // Every height is already at the top, so the raise is stopped at 65535 and nothing differs
    // when the stroke ends.
    history.BeginStroke(40, 40);
    ApplyDab(image.dib, Brush(EditTool::Raise, BrushShape::Round, 100, 0), 20, 20, history);
    EXPECT_FALSE(history.EndStroke(image.dib));
    EXPECT_FALSE(history.CanUndo());
}

TEST(EditHistory, OldestStrokesGoBeyondTheLimits) {
    struct Case {
        const char* name;
        // The stroke limit comes first, then the bytes. A tile takes 32 * 32 * 2 = 2048 bytes, so
        // 5096 bytes hold two with some bookkeeping but not a third, while a limit of 10 still
        // leaves the newest stroke.
        EditHistory::Limits limits;
        std::size_t kept;
    };
    // Each stroke below keeps one tile of 32 x 32 heights.
    const Case cases[] = {{"strokes", {5, std::size_t{1} << 30}, 5},
                          {"bytes", {100, 2 * 2048 + 1000}, 2},
                          {"the newest always", {100, 10}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedImage image = Flat(64, 0);
        EditHistory history(c.limits);
        for (int n = 0; n < 8; ++n) {
            history.BeginStroke(64, 64);
            // The square covers columns and rows 1 to 9, inside a single tile, and adds 10 at its
            // centre.
            ApplyDab(image.dib, Brush(EditTool::Raise, BrushShape::Square, 10, 0), 5, 5, history);
            history.EndStroke(image.dib);
        }
        EXPECT_EQ(history.UndoCount(), c.kept);
        while (history.CanUndo())
            history.Undo(image.dib);
        // Dropped strokes can't be undone and stay in the heights: eight make 80, and undoing the
        // 5 kept ones leaves 30.
        EXPECT_EQ(HeightAt(image.dib, 5, 5), 10 * (8 - c.kept));
    }
}

TEST(EditHistory, FiftyStrokesOfA64PixelBrushOnA4097MapHoldUnder64MB) {
    // One full copy of these heights takes about 32 MiB, and two already exceed the 64 MiB checked
    // below, so the history must keep just the tiles a stroke touches.
    constexpr std::uint32_t kSide = 4097;
    LoadedImage image = Flat(kSide, 20000);
    EditHistory history;
    std::mt19937 rng(3);
    BrushSettings b = Brush(EditTool::Raise, BrushShape::Square, 2000, 0);
    b.radius = 64;
    // Summed per stroke, so a tile touched by two strokes counts twice.
    std::size_t tiles = 0;
    for (int n = 0; n < 50; ++n) {
        history.BeginStroke(kSide, kSide);
        const auto x = static_cast<std::int64_t>(rng() % kSide);
        const auto r = static_cast<std::int64_t>(rng() % kSide);
        // A short drag of a quarter of the brush.
        for (std::int64_t d = 0; d <= 16; d += 4)
            ApplyDab(image.dib, b, x + d, r, history);
        ASSERT_TRUE(history.EndStroke(image.dib));
        // The tiles the stroke's square covers.
        const auto span = [](std::int64_t from, std::int64_t to) {
            from = std::clamp<std::int64_t>(from, 0, kSide - 1);
            to = std::clamp<std::int64_t>(to, 0, kSide - 1);
            // Pixels 100 to 244 lie in tiles 3 to 7, which makes 5.
            return static_cast<std::size_t>(to / 32 - from / 32 + 1);
        };
        // The drag widens the square to 145 columns by 129 rows, at most 6 x 5 tiles or 61440
        // bytes of heights per stroke.
        tiles += span(x - 64, x + 16 + 64) * span(r - 64, r + 64);
    }
    EXPECT_EQ(history.UndoCount(), 50u);
    // Every tile's heights are counted, and the rest is small beside them.
    EXPECT_GE(history.Bytes(), tiles * 32 * 32 * 2 / 2);
    // On top of the tiles' heights this allows 4096 bytes per stroke and 1 MiB overall.
    EXPECT_LE(history.Bytes(), tiles * 32 * 32 * 2 + 50 * 4096 + (std::size_t{1} << 20));
    EXPECT_LT(history.Bytes(), std::size_t{64} << 20);
    while (history.CanUndo())
        history.Undo(image.dib);
    // Strokes may overlap, so the flat map returns only if each undo restores what its own stroke
    // found, newest first.
    EXPECT_EQ(image.dib.Planes().heights16,
              std::vector<std::uint16_t>(std::size_t{kSide} * kSide, 20000));
}

} // namespace
} // namespace hw
