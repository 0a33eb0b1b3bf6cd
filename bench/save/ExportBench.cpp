// Exports a 513 x 513 height map at grid size 1 (524,288 brushes, some 224 MB)
// to a file, with the machine's thread count and with one thread, and after
// each export writes as many plain bytes to the same folder in 1 MiB blocks,
// synced the same way; the ratio of each round's pair is taken, so that a
// machine busy with other work moves both sides of a ratio alike. Then a
// 2049 x 2049 map (8.4 million brushes, some 3.6 GB) is exported the same way,
// if the folder has room, to show whether the time per brush stays flat as
// maps grow; its file is removed. Peak memory is the whole process's.
//
//   hw_export_bench [FOLDER] [ROUNDS] [THREADS] [BIG_ROUNDS]
//   /usr/bin/time -v hw_export_bench      (peak memory, as the system sees it)
//
// THREADS 0 (the default) takes one per hardware thread; BIG_ROUNDS 0 skips
// the big map. Build it optimised (RelWithDebInfo or Release) to get
// meaningful figures.

#include "image/PackedDib.h"
#include "quake2/BlockWriter.h"
#include "quake2/MapText.h"
#include "save/ExportRun.h"
#include "settings/AppSettings.h"
#include "terrain/ImageTerrain.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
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
class DiscardSink : public hw::ITextSink {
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

// One export and the plain write of as many bytes, in seconds.
struct Round {
    double exportSeconds = 0;
    double plainSeconds = 0;
};

struct Summary {
    double exportSeconds = 0; // medians
    double plainSeconds = 0;
    double ratio = 0; // median over the rounds of plain time / export time
    std::uint64_t bytes = 0;
    std::uint64_t brushes = 0;
    int rounds = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One export, then the plain write of as many bytes to the same folder; each
// file is removed before the next is written. nullopt after saying why not.
std::optional<Round> MeasureRound(const hw::LoadedImage& image, const hw::ExportOptions& options,
                                  const fs::path& folder, std::uint64_t& bytes) {
    const hw::AppSettings settings = hw::DefaultSettings();
    hw::ExportCallbacks callbacks;
    // 512 cells of 32 units exceed the size limit; the user said go on.
    callbacks.confirmLimit = [](const hw::UserMessage&) { return true; };
    const fs::path mapPath = folder / "bench-export.map";
    const fs::path plainPath = folder / "bench-plain.bin";

    Round round;
    const auto t0 = std::chrono::steady_clock::now();
    const hw::ExportResult result =
        hw::RunExport(mapPath.string(), &image, options, settings, callbacks);
    const auto t1 = std::chrono::steady_clock::now();
    if (result.status != hw::ExportStatus::Written) {
        std::fprintf(stderr, "export failed: %s\n",
                     result.messages.empty() ? "not written" : result.messages[0].text.c_str());
        return std::nullopt;
    }
    round.exportSeconds = Seconds(t1 - t0);
    bytes = fs::file_size(mapPath);
    std::error_code ec;
    fs::remove(mapPath, ec);

    const auto t2 = std::chrono::steady_clock::now();
    const bool written = PlainWrite(plainPath, bytes);
    const auto t3 = std::chrono::steady_clock::now();
    fs::remove(plainPath, ec);
    if (!written) {
        std::fprintf(stderr, "plain write failed\n");
        return std::nullopt;
    }
    round.plainSeconds = Seconds(t3 - t2);
    return round;
}

class Series {
  public:
    Series(const hw::LoadedImage& image, const hw::ExportOptions& options)
        : m_image(image), m_options(options) {}

    bool Run(const fs::path& folder) {
        const auto round = MeasureRound(m_image, m_options, folder, m_bytes);
        if (round)
            m_rounds.push_back(*round);
        return round.has_value();
    }

    Summary Summarise() const {
        Summary s;
        std::vector<double> e, p, r;
        for (const Round& round : m_rounds) {
            e.push_back(round.exportSeconds);
            p.push_back(round.plainSeconds);
            r.push_back(round.plainSeconds / round.exportSeconds);
        }
        s.exportSeconds = Median(e);
        s.plainSeconds = Median(p);
        s.ratio = Median(r);
        s.bytes = m_bytes;
        std::vector<std::uint8_t> grid;
        const hw::TerrainInput in = hw::MakeTerrainInput(m_image, m_options, grid);
        s.brushes = 2 * hw::CellsAcross(in) * hw::CellsDown(in);
        s.rounds = static_cast<int>(m_rounds.size());
        return s;
    }

  private:
    const hw::LoadedImage& m_image;
    hw::ExportOptions m_options;
    std::vector<Round> m_rounds;
    std::uint64_t m_bytes = 0;
};

double NanosecondsPerBrush(const Summary& s) {
    return s.exportSeconds * 1e9 / static_cast<double>(s.brushes);
}

void Print(const char* what, const Summary& s) {
    const double mb = static_cast<double>(s.bytes) / 1e6;
    std::printf("%-26s %7.1f MB/s  (median of %d, %.3f s, %.1f ns per brush)\n", what,
                mb / s.exportSeconds, s.rounds, s.exportSeconds, NanosecondsPerBrush(s));
    std::printf("%-26s %7.1f MB/s  ratio export / plain %.2f (median of the rounds' ratios)\n",
                "  plain write, same bytes", mb / s.plainSeconds, s.ratio);
}

double TextAlone(const hw::LoadedImage& image, const hw::ExportOptions& options, int rounds) {
    std::vector<std::uint8_t> grid;
    const hw::TerrainInput in = hw::MakeTerrainInput(image, options, grid);
    std::vector<double> speeds;
    for (int round = 0; round < rounds; ++round) {
        DiscardSink discard;
        const auto t0 = std::chrono::steady_clock::now();
        hw::WriteMapText(discard, in, hw::DefaultSettings(), options.style, {}, options.threads);
        speeds.push_back(static_cast<double>(discard.bytes) / 1e6 /
                         Seconds(std::chrono::steady_clock::now() - t0));
    }
    return Median(speeds);
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(HW_BENCH_DEFAULT_DIR);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const unsigned threads = argc > 3 ? static_cast<unsigned>(std::max(0, std::atoi(argv[3]))) : 0;
    const int bigRounds = argc > 4 ? std::max(0, std::atoi(argv[4])) : 1;
    const unsigned machine = threads == 0 ? hw::DefaultExportThreads() : threads;

    hw::ExportOptions options; // grid 1, H factor 1, sizes 32, X style
    options.threads = machine;
    hw::ExportOptions single = options;
    single.threads = 1;

    const hw::LoadedImage image = MakeHills(513);
    // The two thread counts take turns, so that both see the same machine.
    Series many(image, options), one(image, single);
    for (int round = 0; round < rounds; ++round)
        if (!many.Run(folder) || !one.Run(folder))
            return 1;
    const Summary small = many.Summarise();
    const Summary smallOne = one.Summarise();
    const long peakSmall = PeakRssKiB();

    std::printf("513 x 513 map:             %llu brushes, %.1f MB, in %s\n",
                static_cast<unsigned long long>(small.brushes),
                static_cast<double>(small.bytes) / 1e6, folder.string().c_str());
    char what[64];
    std::snprintf(what, sizeof what, "export, %u threads", machine);
    Print(what, small);
    Print("export, 1 thread", smallOne);
    std::printf("%-26s %7.1f MB/s with %u threads, %.1f MB/s with 1 (into a sink that drops it)\n",
                "text alone", TextAlone(image, options, rounds), machine,
                TextAlone(image, single, rounds));
    std::printf("%-26s %7.1f MB (goal < 64 MB)\n", "peak RSS",
                static_cast<double>(peakSmall) / 1024);

    if (bigRounds == 0)
        return 0;
    const hw::LoadedImage big = MakeHills(2049);
    const double bigBytes = 8.4e6 * 430;
    std::error_code ec;
    const fs::space_info space = fs::space(folder, ec);
    if (ec || static_cast<double>(space.available) < 1.5 * bigBytes) {
        std::printf("2049 x 2049 map:           skipped, %s has less than %.1f GB free\n",
                    folder.string().c_str(), 1.5 * bigBytes / 1e9);
        return 0;
    }
    Series large(big, options);
    for (int round = 0; round < bigRounds; ++round)
        if (!large.Run(folder))
            return 1;
    const Summary bigSummary = large.Summarise();
    std::printf("2049 x 2049 map:           %llu brushes, %.1f MB\n",
                static_cast<unsigned long long>(bigSummary.brushes),
                static_cast<double>(bigSummary.bytes) / 1e6);
    Print(what, bigSummary);
    std::printf("%-26s %7.2f (2049 x 2049 / 513 x 513; goal <= 1.2)\n", "time per brush",
                NanosecondsPerBrush(bigSummary) / NanosecondsPerBrush(small));
    std::printf("%-26s %7.1f MB (goal < 64 MB)\n", "peak RSS",
                static_cast<double>(PeakRssKiB()) / 1024);
    return 0;
}
