// Exports a 513 x 513 height map at grid size 1 (524,288 brushes, some 270 MB)
// to a file, then writes as many plain bytes to the same folder in 1 MiB
// blocks, synced the same way, and compares the two. Peak memory is measured
// around the export alone, before the plain write runs.
//
//   hw_export_bench [FOLDER] [ROUNDS]
//   /usr/bin/time -v hw_export_bench      (peak memory of the whole process)
//
// Build it optimised (RelWithDebInfo or Release) to get meaningful figures.

#include "export/ExportRun.h"
#include "image/PackedDib.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#ifndef HW_BENCH_DEFAULT_DIR
#define HW_BENCH_DEFAULT_DIR "."
#endif

namespace fs = std::filesystem;

namespace {

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

// A grey 8-bit image of rolling hills, laid out as the loader leaves it.
hw::LoadedImage MakeHills(std::uint32_t size) {
    const std::uint32_t stride = (size + 3) & ~3u;
    const std::size_t header = 40, table = 256 * 4;
    std::vector<std::uint8_t> block(header + table + std::size_t{stride} * size + 14, 0);
    Put32(block, 0, 40);
    Put32(block, 4, size);
    Put32(block, 8, size);
    block[12] = 1; // planes
    block[14] = 8; // bits per pixel
    hw::Palette palette(256);
    for (std::uint32_t i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        block[header + 4 * i] = block[header + 4 * i + 1] = block[header + 4 * i + 2] = v;
        palette[i] = {v, v, v, 0};
    }
    for (std::uint32_t r = 0; r < size; ++r)
        for (std::uint32_t x = 0; x < size; ++x)
            block[header + table + std::size_t{r} * stride + x] =
                static_cast<std::uint8_t>((x * x / 5 + r * r / 7 + x * r / 3) % 256);
    return {hw::PackedDib(std::move(block)), std::move(palette)};
}

// Counts the bytes and drops them: the cost of making the text alone.
class DiscardSink : public hw::IMapSink {
  public:
    void Write(const char*, std::size_t size) override { bytes += size; }
    std::uint64_t bytes = 0;
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The baseline: the same number of bytes, written in 1 MiB blocks, synced and
// closed, to a fresh file in the same folder.
bool PlainWrite(const fs::path& path, std::uint64_t bytes) {
    std::vector<char> block(std::size_t{1} << 20, 'x');
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::uint64_t left = bytes;
    while (left > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        const ssize_t w = ::write(fd, block.data(), n);
        if (w <= 0) {
            ::close(fd);
            return false;
        }
        left -= static_cast<std::uint64_t>(w);
    }
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(HW_BENCH_DEFAULT_DIR);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const fs::path mapPath = folder / "bench-export.map";
    const fs::path plainPath = folder / "bench-plain.bin";

    const hw::LoadedImage image = MakeHills(513);
    const hw::AppSettings settings = hw::DefaultSettings();
    hw::ExportOptions options; // grid 1, H factor 1, sizes 32, X style
    hw::ExportCallbacks callbacks;
    // 512 cells of 32 units exceed the size limit; the user said go on.
    callbacks.confirmLimit = [](const hw::UserMessage&) { return true; };

    std::vector<double> exportTimes, plainTimes;
    std::uint64_t bytes = 0;
    long exportPeak = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        const hw::ExportResult result =
            hw::RunExport(mapPath.string(), &image, options, settings, callbacks);
        const auto t1 = std::chrono::steady_clock::now();
        if (result.status != hw::ExportStatus::Written) {
            std::fprintf(stderr, "export failed: %s\n",
                         result.messages.empty() ? "not written" : result.messages[0].text.c_str());
            return 1;
        }
        exportTimes.push_back(Seconds(t1 - t0));
        bytes = fs::file_size(mapPath);
        if (round == 0)
            exportPeak = PeakRssKiB();

        const auto t2 = std::chrono::steady_clock::now();
        if (!PlainWrite(plainPath, bytes)) {
            std::fprintf(stderr, "plain write failed\n");
            return 1;
        }
        const auto t3 = std::chrono::steady_clock::now();
        plainTimes.push_back(Seconds(t3 - t2));
    }
    std::vector<std::uint8_t> grid;
    const hw::TerrainInput in = hw::MakeTerrainInput(image, options, grid);
    DiscardSink discard;
    const auto t4 = std::chrono::steady_clock::now();
    hw::WriteMapText(discard, in, settings, options.style);
    const double textTime = Seconds(std::chrono::steady_clock::now() - t4);

    std::error_code ec;
    fs::remove(mapPath, ec);
    fs::remove(plainPath, ec);

    std::sort(exportTimes.begin(), exportTimes.end());
    std::sort(plainTimes.begin(), plainTimes.end());
    const double exportTime = exportTimes[exportTimes.size() / 2];
    const double plainTime = plainTimes[plainTimes.size() / 2];
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("output:          %s (%.1f MB, 524288 brushes)\n", mapPath.string().c_str(), mb);
    std::printf("export:          %.1f MB/s (median of %d, %.3f s)\n", mb / exportTime, rounds,
                exportTime);
    std::printf("plain write:     %.1f MB/s (median of %d, %.3f s)\n", mb / plainTime, rounds,
                plainTime);
    std::printf("text alone:      %.1f MB/s (into a sink that drops it)\n",
                static_cast<double>(discard.bytes) / 1e6 / textTime);
    std::printf("ratio:           %.2f (export / plain; goal >= 0.5)\n", plainTime / exportTime);
    std::printf("peak RSS export: %.1f MB (goal < 64 MB)\n",
                static_cast<double>(exportPeak) / 1024);
    return 0;
}
