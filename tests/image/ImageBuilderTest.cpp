// The builder's stated preconditions: a reader that breaks one stops the
// program where it does, rather than writing past the block it builds.

#include "image/ImageBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace hw {
namespace {

TEST(ImageBuilder, TheLastPaletteEntryAndRowAreTheBuildersOwn) {
    ImageBuilder builder(2, 3, PixelKind::Indexed, 2);
    builder.SetPaletteEntry(1, 10, 20, 30);
    const std::uint8_t indices[] = {1, 0};
    builder.SetIndexRow(2, indices);
    const LoadedImage image = builder.Finish();
    ASSERT_EQ(image.palette.size(), 2u);
    EXPECT_EQ(image.palette[1], (PaletteEntry{10, 20, 30, 0}));
}

TEST(ImageBuilderDeathTest, WhatLiesOutsideTheImageStopsTheProgram) {
#ifdef NDEBUG
    GTEST_SKIP() << "preconditions are checked in builds without NDEBUG";
#else
    const std::vector<std::uint8_t> indices(2), rgb(6);
    const std::vector<std::uint16_t> heights(2);
    EXPECT_DEATH(ImageBuilder(2, 3, PixelKind::Indexed, 0), "precondition failed");
    EXPECT_DEATH(ImageBuilder(2, 3, PixelKind::Indexed, 257), "precondition failed");
    EXPECT_DEATH(ImageBuilder(2, 3, PixelKind::Indexed, 2).SetPaletteEntry(2, 0, 0, 0),
                 "precondition failed");
    EXPECT_DEATH(ImageBuilder(2, 3, PixelKind::Grey8).SetIndexRow(3, indices.data()),
                 "precondition failed");
    // The planes a kind has no room for.
    EXPECT_DEATH(ImageBuilder(2, 3, PixelKind::Grey8).SetHeightRow(0, heights.data()),
                 "precondition failed");
    EXPECT_DEATH(ImageBuilder(2, 3, PixelKind::Grey16).SetRgbRow(0, rgb.data(), 3),
                 "precondition failed");
#endif
}

} // namespace
} // namespace hw
