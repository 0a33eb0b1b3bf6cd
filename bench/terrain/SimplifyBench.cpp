// Simplifies a 1025 x 1025 height map (rolling hills with fine detail, 2M
// exact brushes at grid 1) to a budget of 8,000 brushes on one thread, and
// reports the time, the brushes and error reached, and the peak memory. Then
// the same at 513 x 513, so that the memory can be compared per corner.
//
//   hw_simplify_bench [ROUNDS]
//
// Build it optimised (RelWithDebInfo or Release) to get meaningful figures.

#include "terrain/Simplify.h"

#include "bench/RollingHills.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

namespace {

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Outcome {
    double seconds;
    std::size_t brushes;
    std::int64_t error;
};

Outcome Run(std::uint32_t size, std::uint64_t budget) {
    const std::vector<std::uint8_t> pixels = hw::bench::RollingHills(size);
    hw::TerrainInput in;
    in.pixels = pixels;
    in.width = size;
    in.height = size;
    for (std::size_t i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        in.colours[i] = {v, v, v, 0};
    }
    hw::SimplifyOptions options;
    options.maxBrushes = budget;
    const auto start = std::chrono::steady_clock::now();
    const hw::SimplifiedTerrain s =
        hw::SimplifyTerrain(in, hw::DefaultSettings(), hw::SplitStyle::Cross, options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds, s.prisms.size(), s.errorReached};
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const long base = PeakRssKiB();
    for (const std::uint32_t size : {513u, 1025u}) {
        double best = 1e9;
        Outcome o{};
        for (int round = 0; round < rounds; ++round) {
            o = Run(size, 8000);
            best = std::min(best, o.seconds);
        }
        std::printf("%u x %u to a budget of 8000: %.3f s (best of %d), %zu brushes, "
                    "max error %lld; peak memory %ld KiB above the start\n",
                    size, size, best, rounds, o.brushes, static_cast<long long>(o.error),
                    PeakRssKiB() - base);
    }
    return 0;
}
