// The 3D view's speed and memory on a 513 x 513 height map at grid size 1
// (524,288 brushes): how long building the vertex data takes, and, where a
// display with OpenGL is at hand (Xvfb and Mesa will do), frames per second at
// 800 x 600, still, with the wireframe and while the camera moves, and what
// the view adds to the program's memory.
//   hw_bench_view3d [seconds per fps figure, default 3]
#include "save/ExportRun.h"
#include "ui/C3DViewWidget.h"
#include "ui/view3d/TerrainMesh.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::uint32_t kSide =
    qEnvironmentVariableIsSet("HW_BENCH_SIDE")
        ? static_cast<std::uint32_t>(qEnvironmentVariableIntValue("HW_BENCH_SIDE"))
        : 513;

// Resident and peak memory of this process in MB, from /proc where it exists.
double MemoryMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::char_traits<char>::length(field)) / 1024.0;
    return 0;
}

struct Terrain {
    std::vector<std::uint8_t> pixels;
    hw::TerrainInput in;
};

Terrain MakeTerrain() {
    Terrain t;
    t.pixels.resize(std::size_t{kSide} * kSide);
    for (std::uint32_t r = 0; r < kSide; ++r)
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const double h = 127.5 + 60 * std::sin(x / 37.0) * std::cos(r / 53.0) +
                             50 * std::sin((x + 2 * r) / 91.0);
            t.pixels[x + std::size_t{r} * kSide] =
                static_cast<std::uint8_t>(std::clamp(h, 0.0, 255.0));
        }
    for (std::size_t i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        // Some of each class, so the tints and detail marks are all drawn.
        t.in.colours[i] = i % 3 == 0 ? hw::PaletteEntry{v, v, v, 0}
                          : i % 3 == 1
                              ? hw::PaletteEntry{v, static_cast<std::uint8_t>(v / 2), 0, 0}
                              : hw::PaletteEntry{0, static_cast<std::uint8_t>(v / 2), v, 0};
    }
    t.in.pixels = t.pixels;
    t.in.width = t.in.height = kSide;
    t.in.gridSize = 1;
    t.in.hFactor = 2;
    return t;
}

double Fps(hw::C3DViewWidget& view, double seconds, bool orbit) {
    int frames = 0;
    QObject::connect(&view, &QOpenGLWidget::frameSwapped, &view, [&] {
        ++frames;
        if (orbit)
            view.Camera().Orbit(3, 0);
        view.update();
    });
    // Warm up: the first frames upload the buffers and compile the shaders.
    view.update();
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    frames = 0;
    QElapsedTimer timer;
    timer.start();
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double fps = frames / (static_cast<double>(timer.elapsed()) / 1000.0);
    QObject::disconnect(&view, &QOpenGLWidget::frameSwapped, nullptr, nullptr);
    return fps;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const double startMb = MemoryMb("VmRSS:");
    // The program as it stands before any 3D view: Qt, and the OpenGL driver
    // loaded by the probe, which the program runs before it makes a view.
    QApplication app(argc, argv);
    QString reason;
    const bool gl = hw::Probe3DView(&reason);
    const double baseMb = MemoryMb("VmRSS:");
    Terrain terrain = MakeTerrain();
    hw::AppSettings settings = hw::DefaultSettings();
    settings.TextureByColour = 1;
    settings.DetailRed = 1;

    std::vector<double> times;
    hw::TerrainMesh mesh;
    for (int run = 0; run < 7; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        mesh = hw::BuildTerrainMesh(terrain.in, settings, hw::SplitStyle::Cross);
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("vertex data, %u x %u at grid 1: %llu brushes, %zu vertices (%.1f MB)\n", kSide,
                kSide, static_cast<unsigned long long>(mesh.prismCount), mesh.vertices.size(),
                static_cast<double>(mesh.vertices.size() * sizeof(hw::ViewVertex)) / 1048576.0);
    std::printf("  build: best %.3f s, median %.3f s (of %zu)\n", times.front(),
                times[times.size() / 2], times.size());
    hw::TerrainInput coarseIn = terrain.in;
    coarseIn.gridSize = hw::CoarseGridSize(coarseIn, hw::C3DViewWidget::kCoarseBudget);
    hw::TerrainMesh coarse = hw::BuildTerrainMesh(coarseIn, settings, hw::SplitStyle::Cross);
    std::printf("  coarse mesh while moving: grid %u, %llu brushes\n", coarseIn.gridSize,
                static_cast<unsigned long long>(coarse.prismCount));

    if (!gl) {
        std::printf("frames per second: no OpenGL 3.3 here (%s)\n", qPrintable(reason));
        return 0;
    }
    {
        hw::C3DViewWidget view;
        view.resize(800, 600);
        view.SetMeshes(std::move(mesh), std::move(coarse), {"Grid square: 32 x 32 units"}, true);
        view.show();
        const double still = Fps(view, seconds, false);
        view.SetWireframe(true);
        const double wire = Fps(view, seconds, false);
        view.SetWireframe(false);
        view.SetMoving(true);
        const double moving = Fps(view, seconds, true);
        view.SetWireframe(true);
        const double movingWire = Fps(view, seconds, true);
        std::printf("frames per second at 800 x 600 (%s):\n",
                    qPrintable(QString::fromLatin1(reinterpret_cast<const char*>(
                        view.context()->functions()->glGetString(GL_RENDERER)))));
        std::printf("  full detail %.1f, with wireframe %.1f; moving %.1f, with wireframe %.1f\n",
                    still, wire, moving, movingWire);
        // The view: its vertex data (built, handed over, freed once on the
        // card) and all the driver needs to draw them.
        const double nowMb = MemoryMb("VmRSS:");
        std::printf("memory: %.1f MB at start, %.1f MB with Qt and the driver, %.1f MB with the "
                    "view drawn: the view %.1f MB; peak %.1f MB\n",
                    startMb, baseMb, nowMb, nowMb - baseMb, MemoryMb("VmHWM:"));
    }
    return 0;
}
