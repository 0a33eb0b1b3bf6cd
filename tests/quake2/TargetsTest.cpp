// The targets' table, the shares of their limits, what a reserve leaves, and
// the limits counted for the larger format: its name, its bounds, its table.

#include "quake2/Targets.h"
#include "quake2/Fit.h"
#include "quake2/Q2Limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace hw {
namespace {

TEST(Targets, TheTableHoldsEachTargetsLimits) {
    const LimitsTarget& stock = TargetOf(TargetId::Quake2);
    EXPECT_STREQ(stock.name, "Quake 2");
    EXPECT_STREQ(stock.option, "quake2");
    // The engine's: it keeps a brush, six sides, twelve planes and a leaf
    // brush for a box of its own, and loads 1 MiB of vis data.
    EXPECT_EQ(FullBounds(stock),
              (LimitBounds{kQ2MaxBrushes, kQ2MaxBrushSides, 65524, 65535, 1048576, kQ2WorldBound}));
    EXPECT_EQ(FullBounds(stock), (LimitBounds{8191, 65530, 65524, 65535, 1048576, 4096}));
    EXPECT_EQ(stock.maxTexinfo, 8192u);
    EXPECT_EQ(stock.mapSizeLimit, 8000);
    const LimitsTarget& large = TargetOf(TargetId::Qbsp);
    EXPECT_STREQ(large.name, "QBSP");
    EXPECT_STREQ(large.option, "qbsp");
    EXPECT_EQ(FullBounds(large),
              (LimitBounds{1048576, 4194304, 1048576, 1048576, 0x8000000, 32768}));
    EXPECT_EQ(large.mapSizeLimit, 65536);

    EXPECT_EQ(TargetNamed("quake2"), TargetId::Quake2);
    EXPECT_EQ(TargetNamed("qbsp"), TargetId::Qbsp);
    EXPECT_EQ(TargetNamed("QBSP"), std::nullopt);
    EXPECT_EQ(TargetNamed(""), std::nullopt);
    // A stored value that names no target is the stock game.
    for (const std::int32_t stored : {0, 2, -1, 255})
        EXPECT_EQ(TargetFromStored(stored), TargetId::Quake2) << stored;
    EXPECT_EQ(TargetFromStored(StoredTarget(TargetId::Qbsp)), TargetId::Qbsp);
}

TEST(Targets, SharesAreRoundedDownAndNeverReadFullBelowTheLimit) {
    struct Case {
        std::uint64_t count, limit;
        const char* share;
    };
    const Case cases[] = {
        {0, 8192, "0%"},         {2724, 8192, "33%"},         {48039, 65536, "73%"},
        {64880, 65536, "98%"},   {64881, 65536, "99.0%"},     {65432, 65536, "99.8%"},
        {65535, 65536, "99.9%"}, {65536, 65536, "100%"},      {65538, 65536, "100%"},
        {8193, 8192, "100%"},    {16384, 8192, "200%"},       {1, 3, "33%"},
        {2, 3, "66%"},           {1048575, 1048576, "99.9%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShareText(c.count, c.limit), c.share) << c.count << " of " << c.limit;
}

TEST(Targets, TheReserveKeepsItsShareOfEachCountButNotOfTheWorld) {
    EXPECT_EQ(AllowedBounds(kQuake2Target, 25),
              (LimitBounds{6143, 49147, 49143, 49151, 786432, 4096}));
    EXPECT_EQ(AllowedBounds(kQuake2Target, 0), FullBounds(kQuake2Target));
    EXPECT_EQ(AllowedBounds(kQuake2Target, 90), (LimitBounds{819, 6553, 6552, 6553, 104857, 4096}));
    EXPECT_EQ(AllowedBounds(TargetOf(TargetId::Qbsp), 25),
              (LimitBounds{786432, 3145728, 786432, 786432, 100663296, 32768}));
    // The fit keeps half a percent of what it may use of the sides and
    // planes free, at every reserve: their count may fall a little short of
    // the compiler's (at reserve 25 it once counted 46 planes fewer).
    const struct {
        TargetId target;
        unsigned reserve;
        LimitBounds fit;
    } fits[] = {
        {TargetId::Quake2, 0, {8191, 65203, 65197, 65535, 1048576, 4096}},
        {TargetId::Quake2, 25, {6143, 48902, 48898, 49151, 786432, 4096}},
        {TargetId::Quake2, 90, {819, 6521, 6520, 6553, 104857, 4096}},
        {TargetId::Qbsp, 0, {1048576, 4173333, 1043334, 1048576, 0x8000000, 32768}},
    };
    for (const auto& f : fits) {
        SCOPED_TRACE(f.reserve);
        const LimitBounds allowed = AllowedBounds(TargetOf(f.target), f.reserve);
        EXPECT_EQ(FitBounds(TargetOf(f.target), f.reserve), f.fit);
        EXPECT_LE(f.fit.planes, allowed.planes - allowed.planes / 200);
        EXPECT_LE(f.fit.brushSides, allowed.brushSides - allowed.brushSides / 200);
    }
}

// A flat cell prism, corners (0, 32), (0, 0), (-32, 0), moved by dx, dy.
TerrainPrism FlatCell(std::int64_t dx, std::int64_t dy, std::int64_t z) {
    TerrainPrism p;
    p.top = {MapPoint{dx, 32 + dy, z}, MapPoint{dx, dy, z}, MapPoint{dx - 32, dy, z}};
    return p;
}

TEST(Targets, TheLargerFormatsLineAndUseCountAgainstItsOwnLimits) {
    struct Case {
        const char* what;
        TargetId target;
        std::int64_t dx;
        std::string line, used;
    };
    const Case cases[] = {
        {"stock, inside", TargetId::Quake2, 0, "Quake 2 limits: within",
         "Used: brushes 1 of 8191 (0%), brush sides 7 of 65530 (0%), planes 14 of 65524 (0%), "
         "leaf brushes 19 of 65535 (0%), world reach 32 of 4096 (0%)"},
        // Far from the origin the stock rounding adds sides: only the world's
        // share is the point here.
        {"stock, at its bound", TargetId::Quake2, 4096, "Quake 2 limits: over (x reaches 4096)",
         "world reach 4096 of 4096 (100%)"},
        {"larger, far past the stock bound", TargetId::Qbsp, 32767, "QBSP limits: within",
         "world reach 32767 of 32768 (99.9%)"},
        {"larger, at its bound", TargetId::Qbsp, 32768, "QBSP limits: over (x reaches 32768)",
         "world reach 32768 of 32768 (100%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Q2LimitsCounter counter(1, c.target);
        counter.Add(FlatCell(c.dx, 0, 10));
        EXPECT_EQ(counter.Line(), c.line);
        const std::string used = counter.UsageLine();
        if (c.used.rfind("Used: ", 0) == 0) {
            EXPECT_EQ(used, c.used);
        } else {
            EXPECT_EQ(used.substr(used.size() - std::min(used.size(), c.used.size())), c.used);
            EXPECT_NE(used.find(c.target == TargetId::Qbsp ? " of 1048576 (0%), brush sides "
                                                           : " of 8191 (0%), brush sides "),
                      std::string::npos)
                << used;
        }
        EXPECT_EQ(&counter.Target(), &TargetOf(c.target));
    }
}

TEST(Targets, TheLargerFormatsPlaneTableIsCountedToItsOwnLimit) {
    // 40,000 tops of their own, flat or leaning, below 20,002 units: 80,000
    // entries and then some.
    Q2LimitsCounter stock(1, TargetId::Quake2);
    Q2LimitsCounter large(1, TargetId::Qbsp);
    for (std::int64_t z = 1; z <= 20000; ++z) {
        TerrainPrism leaning = FlatCell(0, 0, z);
        leaning.top[2].z = z + 1;
        for (const TerrainPrism& prism : {FlatCell(0, 0, z), leaning}) {
            stock.Add(prism);
            large.Add(prism);
        }
    }
    EXPECT_EQ(stock.Planes(), kQuake2Target.maxPlanes + 2);
    EXPECT_NE(stock.UsageLine().find("planes at least 65526 of 65524 (100%)"), std::string::npos)
        << stock.UsageLine();
    EXPECT_GT(large.Planes(), 80000u);
    EXPECT_EQ(large.Line(), "QBSP limits: within");
    EXPECT_TRUE(large.Passed(AllowedBounds(TargetOf(TargetId::Qbsp), 25)).empty());
    // Against the stock limits it is over on every one, and says by how much.
    const std::vector<PassedLimit> over = large.Passed(FullBounds(kQuake2Target));
    ASSERT_EQ(over.size(), 5u);
    EXPECT_EQ(over[0].kind, LimitKind::Brushes);
    EXPECT_EQ(over[1].kind, LimitKind::BrushSides);
    EXPECT_EQ(over[2].kind, LimitKind::Planes);
    EXPECT_EQ(over[3].kind, LimitKind::LeafBrushes);
    EXPECT_EQ(over[4].text, "z reaches 20001");
    // Its own table holds them all: the count is the whole one.
    EXPECT_EQ(over[2].text, std::to_string(large.Planes()) + " planes > 65524");

    Q2PlaneTable table(1048576);
    for (int i = 0; i < 40000; ++i)
        ASSERT_TRUE(table.Add({{0, 0, 1}, static_cast<float>(i)}));
    EXPECT_EQ(table.Entries(), 80000u);
    EXPECT_FALSE(table.Over());
}

} // namespace
} // namespace hw
