// Painting the preview from a big height map. The picture is converted when the
// image is set; a repaint stretches it once per preview size and then only blits.
//   hw_bench_preview --benchmark_filter=Repaint

#include "ui/CHeightMapView.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kSide = 8192;

struct BigImage {
    hw::PackedDib dib;
    hw::Palette palette;
};

const BigImage& Image() {
    static const BigImage image = [] {
        BigImage made;
        std::vector<std::uint8_t> bytes(40 + 256 * 4 + static_cast<std::size_t>(kSide) * kSide, 0);
        auto put32 = [&](std::size_t at, std::uint32_t v) {
            for (std::size_t i = 0; i < 4; ++i) {
                bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
            }
        };
        put32(0, 40);
        put32(4, kSide);
        put32(8, kSide);
        bytes[12] = 1; // planes
        bytes[14] = 8; // bits per pixel
        for (std::size_t i = 0; i < 256; ++i) {
            bytes[40 + 4 * i] = static_cast<std::uint8_t>(i);
            bytes[41 + 4 * i] = static_cast<std::uint8_t>(255 - i);
            bytes[42 + 4 * i] = static_cast<std::uint8_t>(i / 2);
            made.palette.push_back({static_cast<std::uint8_t>(i / 2),
                                    static_cast<std::uint8_t>(255 - i),
                                    static_cast<std::uint8_t>(i), 0});
        }
        std::uint8_t* pixels = bytes.data() + 40 + 256 * 4;
        for (std::size_t y = 0; y < kSide; ++y) {
            for (std::size_t x = 0; x < kSide; ++x) {
                pixels[y * kSide + x] = static_cast<std::uint8_t>((x ^ y) >> 5);
            }
        }
        made.dib = hw::PackedDib(std::move(bytes));
        return made;
    }();
    return image;
}

// Setting the image: the one conversion of the whole picture.
void BM_SetImage(benchmark::State& state) {
    const BigImage& image = Image();
    hw::CHeightMapView view;
    view.resize(256, 256);
    for (auto _ : state) {
        view.SetImage(&image.dib, &image.palette);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetImage)->Unit(benchmark::kMillisecond);

// The first repaint after a new image: the stretch to 257 x 257 is made here.
void BM_FirstRepaint(benchmark::State& state) {
    const BigImage& image = Image();
    hw::CHeightMapView view;
    view.resize(256, 256);
    view.SetGrid(static_cast<int>(state.range(0)), state.range(0) > 0);
    QImage target(256, 256, QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        view.SetImage(&image.dib, &image.palette);
        state.ResumeTiming();
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_FirstRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Repainting, as when another window moves over the dialog.
void BM_Repaint(benchmark::State& state) {
    const BigImage& image = Image();
    hw::CHeightMapView view;
    view.resize(256, 256);
    view.SetImage(&image.dib, &image.palette);
    view.SetGrid(static_cast<int>(state.range(0)), state.range(0) > 0);
    QImage target(256, 256, QImage::Format_RGB32);
    view.render(&target);
    for (auto _ : state) {
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_Repaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
