// The fit: on height maps, targets and reserves, the fitted map's counts are
// within what the target allows less the reserve and the map one unit finer
// is over; the least error and the budget bound it; and where no error can
// fit, it is refused with what is over.

#include "quake2/Fit.h"

#include "image/HeightMapFile.h"
#include "quake2/SealedMap.h"
#include "terrain/ImageTerrain.h"
#include "tests/support/BmpBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hw {
namespace {

// A sample as the command line loads it, and its terrain with these options.
struct Sample {
    LoadedImage image;
    TerrainInput in;
};

Sample Load(const char* name, const ExportOptions& options) {
    const std::filesystem::path path = std::filesystem::path(HW_SAMPLES_DIR) / name;
    HeightMapLoad load = LoadHeightMapFile(path, name);
    EXPECT_TRUE(load.image.has_value()) << name;
    Sample sample{std::move(*load.image), {}};
    sample.in = TerrainInputOverBlock(sample.image.dib, sample.image.palette, options);
    return sample;
}

// The limits of a simplified map as it is written (sealed: centred, with its sky).
Q2LimitsCounter Count(const TerrainInput& in, const AppSettings& settings,
                      const SimplifiedTerrain& terrain, TargetId target) {
    Q2LimitsCounter limits(1, target);
    std::optional<SealedMap> sealed;
    if (IsOn(settings.SealInSkyBox))
        sealed = MakeSealedMap(in, ColourMethodOf(settings.ColourMethod));
    const VisStructure vis = VisStructure::ForPrisms(settings, terrain.prisms);
    for (const TerrainPrism& prism : terrain.prisms)
        limits.Add(sealed ? Centred(prism, *sealed) : prism, vis.Structural(prism));
    if (sealed)
        AddSkyBrushes(limits, *sealed);
    return limits;
}

struct FitCase {
    const char* what;
    const char* image;
    std::uint32_t hFactor, cellSize;
    bool seal;
    TargetId target;
    unsigned reserve;
};

const FitCase kCases[] = {
    {"hills sealed", "hills.bmp", 1, 32, true, TargetId::Quake2, 25},
    {"hills sealed, nothing kept free", "hills.bmp", 1, 32, true, TargetId::Quake2, 0},
    {"hills in cells of 16, half kept free", "hills.bmp", 1, 16, false, TargetId::Quake2, 50},
    {"rough ground sealed", "rough.pgm", 4, 8, true, TargetId::Quake2, 25},
    {"rough ground, nine tenths kept free", "rough.pgm", 4, 8, true, TargetId::Quake2, 90},
    {"hills for the larger format, nine tenths kept free", "hills.bmp", 1, 32, false,
     TargetId::Qbsp, 90},
};

TEST(Fit, TheFittedMapFitsAndTheMapOneUnitFinerDoesNot) {
    for (const FitCase& c : kCases) {
        SCOPED_TRACE(c.what);
        ExportOptions options;
        options.hFactor = c.hFactor;
        options.xSize = options.ySize = c.cellSize;
        const Sample sample = Load(c.image, options);
        AppSettings settings = DefaultSettings();
        settings.SealInSkyBox = StoredFlag(c.seal);
        FitOptions fit;
        fit.target = c.target;
        fit.reserve = c.reserve;
        const FitResult result = FitToTarget(sample.in, settings, SplitStyle::Cross, fit);
        ASSERT_FALSE(result.refused) << result.refusal;
        ASSERT_EQ(result.held, FitBound::Limits) << FitLine(result, fit);
        ASSERT_GT(result.error, 0u);
        const LimitBounds allowed = FitBounds(TargetOf(c.target), c.reserve);

        // The map at the error found, counted afresh as it is written.
        SimplifyOptions at;
        at.maxError = result.error;
        const SimplifiedTerrain fitted =
            SimplifyTerrain(sample.in, settings, SplitStyle::Cross, at);
        EXPECT_EQ(fitted.prisms, result.terrain.prisms);
        const Q2LimitsCounter counted = Count(sample.in, settings, fitted, c.target);
        EXPECT_TRUE(counted.Passed(allowed).empty()) << counted.UsageLine();
        EXPECT_EQ(counted.Brushes(), result.limits.Brushes());
        EXPECT_EQ(counted.BrushSides(), result.limits.BrushSides());
        EXPECT_EQ(counted.Planes(), result.limits.Planes());
        EXPECT_EQ(counted.LeafBrushes(), result.limits.LeafBrushes());
        EXPECT_EQ(counted.VisData(), result.limits.VisData());
        EXPECT_EQ(counted.Line(), std::string(TargetOf(c.target).name) + " limits: within");

        // One unit finer it is over, on what the figures name.
        SimplifyOptions finer;
        finer.maxError = result.error - 1;
        const Q2LimitsCounter over =
            Count(sample.in, settings,
                  SimplifyTerrain(sample.in, settings, SplitStyle::Cross, finer), c.target);
        const std::vector<PassedLimit> passed = over.Passed(allowed);
        ASSERT_FALSE(passed.empty()) << over.UsageLine();
        EXPECT_EQ(result.finerOver.substr(0, passed[0].text.size()), passed[0].text);
        EXPECT_NE(FitLine(result, fit)
                      .find("(at max error " + std::to_string(result.error - 1) + ": " +
                            result.finerOver + ")"),
                  std::string::npos)
            << FitLine(result, fit);
    }
}

// The search is the same whatever the threads, so the map is too.
TEST(Fit, TheThreadsChangeNothing) {
    ExportOptions options;
    options.hFactor = 4;
    options.xSize = options.ySize = 8;
    const Sample sample = Load("rough.pgm", options);
    AppSettings settings = DefaultSettings();
    settings.SealInSkyBox = 1;
    FitOptions one;
    one.threads = 1;
    FitOptions many;
    many.threads = 16;
    const FitResult a = FitToTarget(sample.in, settings, SplitStyle::Cross, one);
    const FitResult b = FitToTarget(sample.in, settings, SplitStyle::Cross, many);
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.terrain.prisms, b.terrain.prisms);
    EXPECT_EQ(FitLine(a, one), FitLine(b, many));
}

// With a least error, the answer is the larger of it and the least that
// fits; with a budget, the budget is kept and may be what holds.
TEST(Fit, TheLeastErrorAndTheBudgetBoundTheFit) {
    const Sample sample = Load("hills.bmp", {});
    AppSettings settings = DefaultSettings();
    settings.SealInSkyBox = 1;
    const FitResult free = FitToTarget(sample.in, settings, SplitStyle::Cross, {});
    ASSERT_FALSE(free.refused);
    ASSERT_EQ(free.held, FitBound::Limits);
    const std::uint32_t least = free.error;

    struct Case {
        const char* what;
        std::optional<std::uint32_t> maxError;
        std::optional<std::uint64_t> maxBrushes;
        std::uint32_t error;
        FitBound held;
        std::string line;
    };
    const std::string within = " within the Quake 2 limits less 25%";
    const Case cases[] = {
        {"a larger error",
         least + 3,
         {},
         least + 3,
         FitBound::MaxError,
         "Fit: max error " + std::to_string(least + 3) + within +
             ", held by the max error asked for"},
        {"a smaller error", least - 1, {}, least, FitBound::Limits, FitLine(free, {})},
        {"the error that fits",
         least,
         {},
         least,
         FitBound::MaxError,
         "Fit: max error " + std::to_string(least) + within + ", held by the max error asked for"},
        {"a budget the fit stays below", {}, 100000, least, FitBound::Limits, FitLine(free, {})},
        {"a budget that holds", {}, 500, 0, FitBound::Budget, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FitOptions fit;
        fit.maxError = c.maxError;
        fit.maxBrushes = c.maxBrushes;
        const FitResult result = FitToTarget(sample.in, settings, SplitStyle::Cross, fit);
        ASSERT_FALSE(result.refused) << result.refusal;
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.held, c.held);
        if (c.maxBrushes) {
            EXPECT_LE(result.terrain.prisms.size(), *c.maxBrushes);
        }
        if (c.held == FitBound::Budget) {
            EXPECT_EQ(FitLine(result, fit), "Fit: the budget of 500 brushes" + within +
                                                ", held by the budget (max error reached " +
                                                std::to_string(result.terrain.errorReached) + ")");
            EXPECT_GT(result.terrain.errorReached, static_cast<std::int64_t>(least));
        } else {
            EXPECT_EQ(FitLine(result, fit), c.line);
        }
    }

    // Where the exact heights fit, nothing has to give.
    // (Sealed and structural everywhere, its clusters' vis data takes 78 %
    // of the larger format's table at worst, so nothing is reserved.)
    FitOptions large;
    large.target = TargetId::Qbsp;
    large.reserve = 0;
    const FitResult exact = FitToTarget(sample.in, settings, SplitStyle::Cross, large);
    EXPECT_EQ(exact.held, FitBound::Exact);
    EXPECT_EQ(exact.error, 0u);
    EXPECT_EQ(FitLine(exact, large), "Fit: max error 0 within the QBSP limits, every height kept");
}

// Stripes of red and blue two pixels wide: every border between them keeps
// its cells.
test::Bmp8 Stripes(std::uint32_t size) {
    test::Bmp8 bmp;
    bmp.rows = test::MakeRows(
        size, size, [](std::uint32_t x, std::uint32_t) { return static_cast<int>(x / 2 % 2); });
    bmp.palette = test::GreyPalette();
    bmp.palette[0] = {255, 0, 0, 0};
    bmp.palette[1] = {0, 0, 255, 0};
    return bmp;
}

TEST(Fit, WhatNoErrorChangesIsRefusedByName) {
    AppSettings settings = DefaultSettings();
    // Unsealed, cells of 32 units put hills.bmp on the stock world's edge.
    const Sample hills = Load("hills.bmp", {});
    const FitResult wide = FitToTarget(hills.in, settings, SplitStyle::Cross, {});
    EXPECT_TRUE(wide.refused);
    EXPECT_EQ(wide.refusal,
              "No simplification fits the Quake 2 limits less 25%: at max error 255, x reaches "
              "-4096; y reaches 4096. Only the cell size changes how far the map reaches.");

    // Textures by colour on narrow stripes: the borders need more brushes
    // than a tenth of the stock limit.
    const std::vector<std::uint8_t> file = test::MakeBmp(Stripes(65));
    std::vector<std::uint8_t> block(file.begin() + 14, file.end());
    LoadOutcome outcome = CheckLoadedImage(PackedDib(std::move(block)));
    ASSERT_TRUE(outcome.image);
    const TerrainInput in = TerrainInputOverBlock(outcome.image->dib, outcome.image->palette, {});
    settings.TextureByColour = 1;
    FitOptions nine;
    nine.reserve = 90;
    const FitResult borders = FitToTarget(in, settings, SplitStyle::Cross, nine);
    EXPECT_TRUE(borders.refused) << FitLine(borders, nine) << " " << borders.limits.UsageLine();
    EXPECT_EQ(borders.refusal.rfind("No simplification fits the Quake 2 limits less 90%: at max "
                                    "error 255, ",
                                    0),
              0u)
        << borders.refusal;
    EXPECT_NE(borders.refusal.find("The borders between textures need their own brushes."),
              std::string::npos);
    // A budget below the borders' need is refused as the budget is anywhere.
    FitOptions budget;
    budget.maxBrushes = 100;
    const FitResult small = FitToTarget(in, settings, SplitStyle::Cross, budget);
    EXPECT_TRUE(small.refused);
    EXPECT_EQ(small.refusal.rfind("The borders between textures need ", 0), 0u) << small.refusal;
    EXPECT_NE(small.refusal.find("more than the budget of 100."), std::string::npos);
}

} // namespace
} // namespace hw
