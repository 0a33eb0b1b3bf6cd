// The text of a map of prisms: fed the exact prisms, it is the exact map's
// text with the simplified line.

#include "quake2/MapText.h"
#include "tests/quake2/MapTextTestUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace hw {
namespace {

TEST(PrismMapText, PrismTextIsTheCellBrushText) {
    // Fed the exact prisms, the prism writer writes the exact map plus its one line.
    std::mt19937 rng(4);
    const Palette palette = test::RandomPalette(rng);
    const auto terrain = test::RandomHills(rng, 9, 7, 255, palette);
    AppSettings settings = DefaultSettings();
    settings.TextureByColour = 1;
    settings.DetailRed = 1;
    settings.DetailFace = 1;
    for (const SplitStyle style : {SplitStyle::Backslash, SplitStyle::Slash, SplitStyle::Cross}) {
        SimplifiedTerrain exact;
        ForEachExactPrism(terrain.In(), settings, style,
                          [&](const TerrainPrism& p) { exact.prisms.push_back(p); });
        exact.errorReached = 0;
        test::StringSink sink;
        WritePrismMapText(sink, terrain.In(), settings, style, exact);
        std::string expected = test::MapTextOf(terrain.In(), settings, style);
        const std::size_t third = expected.find("\r\n{\r\n");
        ASSERT_NE(third, std::string::npos);
        expected.insert(third + 2, "// Simplified terrain: max error 0, 96 brushes\r\n");
        EXPECT_EQ(sink.text, expected);
    }
}

} // namespace
} // namespace hw
