// Counts the Quake 2 limits of the exact map of a 1025 x 1025 height map
// (rolling hills with a grain of one level, 2 million brushes at grid size 1)
// on every hardware thread and on one, then that of a flat map of the same size (which stays
// within the plane table, so that every plane is looked up), and reports the time per brush
// and the figures, so that a faster count can be seen to give the same ones.
//
//   hw_limits_bench [ROUNDS] [SIZE]
//
// Counted against the larger format's limits: the stock ones stop a count
// once it is past twice a limit, long before the map's last brush.
//
// Build it optimised (RelWithDebInfo or Release) to get meaningful figures.

#include "quake2/Q2Limits.h"

#include "bench/RollingHills.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const auto size = static_cast<std::uint32_t>(argc > 2 ? std::max(2, std::atoi(argv[2])) : 1025);
    const std::vector<std::uint8_t> pixels = hw::bench::RollingHills(size);
    hw::TerrainInput in;
    in.pixels = pixels;
    in.width = size;
    in.height = size;
    for (std::size_t i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        in.colours[i] = {v, v, v, 0};
    }
    double best = 1e9;
    hw::Q2LimitsCounter counter(0, hw::TargetId::Qbsp);
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        counter = hw::CountExactQ2Limits(in, hw::DefaultSettings(), hw::SplitStyle::Cross,
                                         hw::TargetId::Qbsp);
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("%u x %u at grid size 1, one thread per hardware thread: %.3f s (best of %d), "
                "%.0f ns per brush; %llu brushes, %llu brush sides, %llu planes\n",
                size, size, best, rounds, 1e9 * best / static_cast<double>(counter.Brushes()),
                static_cast<unsigned long long>(counter.Brushes()),
                static_cast<unsigned long long>(counter.BrushSides()),
                static_cast<unsigned long long>(counter.Planes()));
    // One thread, as the dialog's limits line counts.
    best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        hw::Q2LimitsCounter one(1, hw::TargetId::Qbsp);
        hw::ForEachExactPrism(in, hw::DefaultSettings(), hw::SplitStyle::Cross,
                              [&](const hw::TerrainPrism& p) { one.Add(p); });
        counter = one;
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("%u x %u at grid size 1, one thread: %.3f s (best of %d), %.0f ns per brush; "
                "%llu brush sides, %llu planes\n",
                size, size, best, rounds, 1e9 * best / static_cast<double>(counter.Brushes()),
                static_cast<unsigned long long>(counter.BrushSides()),
                static_cast<unsigned long long>(counter.Planes()));
    // The hills fill the plane table within a few thousand brushes, after
    // which no plane is looked up; a flat map shares its planes and stays
    // within the table, so every plane of every brush is looked up.
    const std::vector<std::uint8_t> flat(pixels.size(), 128);
    in.pixels = flat;
    best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        counter = hw::CountExactQ2Limits(in, hw::DefaultSettings(), hw::SplitStyle::Cross,
                                         hw::TargetId::Qbsp);
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("%u x %u flat, one thread per hardware thread: %.3f s (best of %d), %.0f ns per "
                "brush; %llu brush sides, %llu planes\n",
                size, size, best, rounds, 1e9 * best / static_cast<double>(counter.Brushes()),
                static_cast<unsigned long long>(counter.BrushSides()),
                static_cast<unsigned long long>(counter.Planes()));
    return 0;
}
