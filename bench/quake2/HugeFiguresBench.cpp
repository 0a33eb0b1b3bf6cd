// The figures of a height map far past every limit end in moments: a count
// stops once the brushes or the sides are past twice their limit. Writes a
// SIZE x SIZE 8-bit BMP of rolling ground (20,000 x 20,000 by default, 800
// million brushes at grid size 1; 400 MB of disk) to FILE, then counts its
// limits as `hillwright-cli --figures` does: streamed a few rows at a time
// for both targets, and from the whole image held in memory, sealed, as the
// dialog's background count does (on one thread). Prints each one's time
// and figures; peak memory is /usr/bin/time -v's to measure.
//
//   hw_huge_figures_bench FILE [SIZE]
//
// Build it optimised (RelWithDebInfo or Release) to get meaningful figures.

#include "image/BmpReader.h"
#include "quake2/Q2Limits.h"
#include "quake2/SealedMap.h"
#include "quake2/StreamedLimits.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::uint8_t Level(std::uint32_t x, std::uint32_t y) {
    // Long waves with a grain of one level: every cell leans its own way.
    return static_cast<std::uint8_t>((x * 7 / 97 + y * 5 / 89 + ((x ^ y) & 1)) % 256);
}

void WriteBmp(const std::string& path, std::uint32_t size) {
    std::ofstream out(path, std::ios::binary);
    const std::uint32_t stride = (size + 3) / 4 * 4;
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    const auto le = [&](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.put(static_cast<char>((v >> (8 * i)) & 0xff));
        }
    };
    out.put('B');
    out.put('M');
    le(offset + std::uint64_t{stride} * size, 4);
    le(0, 4);
    le(offset, 4);
    le(40, 4);
    le(size, 4);
    le(size, 4);
    le(1, 2);
    le(8, 2);
    le(0, 4);
    le(std::uint64_t{stride} * size, 4);
    le(2835, 4);
    le(2835, 4);
    le(256, 4);
    le(256, 4);
    for (std::uint32_t i = 0; i < 256; ++i) {
        le(i | (i << 8) | (i << 16), 4);
    }
    std::vector<char> row(stride, 0);
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            row[x] = static_cast<char>(Level(x, y));
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hw_huge_figures_bench FILE [SIZE]\n");
        return 2;
    }
    const std::string path = argv[1];
    const auto size = static_cast<std::uint32_t>(argc > 2 ? std::atoi(argv[2]) : 20000);
    auto start = std::chrono::steady_clock::now();
    WriteBmp(path, size);
    std::printf("%u x %u BMP written in %.1f s\n", size, size, Since(start));

    for (const hw::TargetId target : {hw::TargetId::Quake2, hw::TargetId::Qbsp}) {
        hw::ExportOptions options;
        options.target = target;
        hw::AppSettings settings = hw::DefaultSettings();
        start = std::chrono::steady_clock::now();
        hw::FileByteSource file(path);
        std::optional<hw::StreamedLimits> streamed =
            hw::CountBmpLimitsStreamed(file, options, settings);
        if (!streamed) {
            std::fprintf(stderr, "not streamed\n");
            return 1;
        }
        std::printf("streamed, %s: %.2f s\n  %s\n  %s\n", hw::TargetOf(target).name, Since(start),
                    streamed->limits.Line().c_str(), streamed->limits.UsageLine().c_str());
    }

    // The whole image in memory, sealed, on one thread.
    std::vector<std::uint8_t> pixels(std::size_t{size} * size);
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            pixels[std::size_t{y} * size + x] = Level(x, y);
        }
    }
    hw::TerrainInput in;
    in.pixels = pixels;
    in.width = size;
    in.height = size;
    for (std::size_t i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        in.colours[i] = {v, v, v, 0};
    }
    hw::AppSettings settings = hw::DefaultSettings();
    settings.SealInSkyBox = 1;
    start = std::chrono::steady_clock::now();
    const hw::Q2LimitsCounter sealed = hw::CountExactQ2Limits(in, settings, hw::SplitStyle::Cross);
    std::printf("in memory, sealed: %.2f s\n  %s\n", Since(start), sealed.Line().c_str());
    return 0;
}
