#include "terrain/RoughGround.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hw {

namespace {

// A well-mixed 32-bit hash of a lattice point and the seed.
std::uint32_t Hash(std::int64_t x, std::int64_t y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h = (h ^ (h >> 16)) * 0x7FEB352Du;
    h = (h ^ (h >> 15)) * 0x846CA68Bu;
    return h ^ (h >> 16);
}

double Fade(double t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

// Gradient noise at (x, y), about -1..1, 0 on the lattice points.
double Noise(double x, double y, std::uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
    const double dx = x - fx, dy = y - fy;
    auto corner = [&](std::int64_t cx, std::int64_t cy, double ox, double oy) {
        const std::uint32_t h = Hash(ix + cx, iy + cy, seed);
        const double gx = static_cast<double>(h & 0xFFFFu) / 32767.5 - 1.0;
        const double gy = static_cast<double>(h >> 16) / 32767.5 - 1.0;
        return gx * ox + gy * oy;
    };
    const double u = Fade(dx), v = Fade(dy);
    const double a = corner(0, 0, dx, dy), b = corner(1, 0, dx - 1, dy);
    const double c = corner(0, 1, dx, dy - 1), d = corner(1, 1, dx - 1, dy - 1);
    const double top = a + (b - a) * u, bottom = c + (d - c) * u;
    return 1.6 * (top + (bottom - top) * v);
}

// Each octave at twice the frequency, turned by the 3-4-5 angle (about 37 degrees) so
// the lattices of the octaves do not line up.
struct Octave {
    double x, y;
    void Next() {
        const double nx = 2 * (0.8 * x - 0.6 * y), ny = 2 * (0.6 * x + 0.8 * y);
        x = nx + 17.3;
        y = ny - 9.1;
    }
};

// Fractal sum of octaves; gain is each octave's amplitude against the one before.
double Fbm(double x, double y, int octaves, double gain, std::uint32_t seed) {
    double sum = 0, amp = 1, norm = 0;
    Octave p{x, y};
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise(p.x, p.y, seed + static_cast<std::uint32_t>(i));
        norm += amp;
        amp *= gain;
        p.Next();
    }
    return sum / norm;
}

// Ridged fractal: creases where the noise crosses zero, each octave weighted by the
// one before, so ridges carry the fine detail and the slopes between them are calmer.
double Ridges(double x, double y, int octaves, double gain, std::uint32_t seed) {
    double sum = 0, amp = 1, norm = 0, weight = 1;
    Octave p{x, y};
    for (int i = 0; i < octaves; ++i) {
        double n = 1 - std::abs(Noise(p.x, p.y, seed + 101u + static_cast<std::uint32_t>(i)));
        n *= n;
        sum += amp * n * weight;
        norm += amp;
        weight = std::clamp(n * 1.5, 0.0, 1.0);
        amp *= gain;
        p.Next();
    }
    return sum / norm;
}

double SmoothStep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

} // namespace

double RoughHeight(double x, double y, std::uint32_t seed) {
    constexpr double kFeature = 1.0 / 192; // the largest features, in pixels
    const double px = x * kFeature, py = y * kFeature;
    // Warp the plane a little so ridges and valleys wind instead of running straight.
    const double wx = px + 0.2 * Fbm(px * 1.7 + 5.2, py * 1.7 + 1.3, 4, 0.5, seed + 11u);
    const double wy = py + 0.2 * Fbm(px * 1.7 + 8.3, py * 1.7 + 2.8, 4, 0.5, seed + 23u);

    const double hills = Fbm(wx, wy, 9, 0.55, seed + 31u);
    const double ridges = Ridges(wx * 1.3, wy * 1.3, 9, 0.55, seed + 47u);
    // Mountains over part of the country, hills and plains elsewhere.
    const double mountains = SmoothStep(-0.25, 0.35, Fbm(px * 0.6, py * 0.6, 3, 0.5, seed + 59u));
    // Valleys: narrow where a smooth field crosses zero, their floors flatter.
    const double course = std::abs(Fbm(wx * 0.9 + 3.7, wy * 0.9 - 6.1, 5, 0.5, seed + 67u));
    const double valley = SmoothStep(0.0, 0.22, course);

    const double land = 0.55 * hills + mountains * (1.35 * ridges - 0.35);
    return land * (0.3 + 0.7 * valley) - 0.25 * (1 - valley);
}

std::uint16_t RoughSample(std::uint32_t x, std::uint32_t y, std::uint32_t seed,
                          std::uint32_t relief) {
    // About -0.45 to 1 maps to 0 to relief; the rare heights beyond are clipped.
    const auto top = static_cast<double>(relief);
    const double v = top * (RoughHeight(x, y, seed) + 0.45) / 1.45;
    return static_cast<std::uint16_t>(std::clamp(v + 0.5, 0.0, top));
}

} // namespace hw
