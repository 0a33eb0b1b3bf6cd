// Fits simplified terrain to the stock Quake 2 limits less a reserve of 25 %
// on a 1025 x 1025 rough height map (the samples' rough ground, sealed in its
// sky box at cells of 7 units and H factor 4, as the fit is used for a whole
// level), and reports the time of the fit, the error it found, the map's
// counts, the simplifications it ran and the peak memory; then the same with
// nothing kept free, and the 403 x 344 sample at cells of 8.
//
//   hw_fit_bench [ROUNDS [THREADS [HEIGHT_MAP]]]
//
// THREADS defaults to 8; HEIGHT_MAP to build/samples/rough-1025.pgm, which
// "ninja rough-samples" makes. Build it optimised (RelWithDebInfo or Release)
// to get meaningful figures.

#include "quake2/Fit.h"

#include "image/HeightMapFile.h"
#include "terrain/ImageTerrain.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Case {
    const char* what;
    std::string path;
    std::uint32_t cellSize;
    unsigned reserve;
};

int Run(const Case& c, int rounds, unsigned threads) {
    hw::HeightMapLoad load = hw::LoadHeightMapFile(c.path, c.path);
    if (!load.image) {
        std::fprintf(stderr, "%s: no usable height map (ninja rough-samples makes it)\n",
                     c.path.c_str());
        return 1;
    }
    hw::ExportOptions options;
    options.hFactor = 4;
    options.xSize = options.ySize = c.cellSize;
    const hw::TerrainInput in =
        hw::TerrainInputOverBlock(load.image->dib, load.image->palette, options);
    hw::AppSettings settings = hw::DefaultSettings();
    settings.SealInSkyBox = 1;
    hw::FitOptions fit;
    fit.reserve = c.reserve;
    fit.threads = threads;
    std::vector<double> times;
    hw::FitResult result;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        result = hw::FitToTarget(in, settings, hw::SplitStyle::Cross, fit);
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    if (result.refused) {
        std::printf("%s: refused: %s\n", c.what, result.refusal.c_str());
        return 1;
    }
    std::printf("%s (%ux%u, %u threads): best %.2f s, median %.2f s, worst %.2f s of %d; "
                "max error %u, %zu brushes, %llu sides, %llu planes, %u simplifications\n  %s\n",
                c.what, in.width, in.height, threads, times.front(), times[times.size() / 2],
                times.back(), rounds, result.error, result.terrain.prisms.size(),
                static_cast<unsigned long long>(result.limits.BrushSides()),
                static_cast<unsigned long long>(result.limits.Planes()), result.tries,
                hw::FitLine(result, fit).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::max(1, std::atoi(argv[2]))) : 8;
    const std::string large = argc > 3 ? argv[3] : HW_ROUGH_LARGE;
    const Case cases[] = {
        {"1025 x 1025 rough, stock, reserve 25", large, 7, 25},
        {"1025 x 1025 rough, stock, reserve 0", large, 7, 0},
        {"403 x 344 rough sample, stock, reserve 25", HW_ROUGH_SAMPLE, 8, 25},
    };
    for (const Case& c : cases) {
        if (const int failed = Run(c, rounds, threads))
            return failed;
    }
    std::printf("peak memory %ld KiB\n", PeakRssKiB());
    return 0;
}
