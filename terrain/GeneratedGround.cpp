#include "terrain/GeneratedGround.h"

#include "base/Assert.h"
#include "image/ImageBuilder.h"
#include "settings/OptionLimits.h"
#include "settings/WholeNumber.h"
#include "terrain/RoughGround.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace hw {

namespace {

bool InRange(std::uint32_t value, const OptionRange& range) {
    return std::int64_t{value} >= range.min && std::int64_t{value} <= range.max;
}

// Waves in whole numbers only, so every system gives the same bits: a phase
// is a 32-bit turn that wraps by itself, and the sine a polynomial in 2.30
// fixed point.
namespace waves {

constexpr int kFraction = 30;
constexpr std::int64_t kOne = std::int64_t{1} << kFraction;

// sin(pi / 2 * x) for x from 0 to 1 in 2.30: an odd polynomial of degree 7,
// its first coefficient pi / 2 and the last two chosen so that it reaches 1
// with a level tangent at x = 1, where the quarter waves meet (within 2e-4
// of the sine everywhere).
std::int64_t QuarterSine(std::int64_t x) {
    constexpr std::int64_t c1 = 1686629713, c3 = -693598668, c5 = 85404581, c7 = -4693802;
    const std::int64_t x2 = (x * x) >> kFraction;
    std::int64_t r = c7;
    r = c5 + ((r * x2) >> kFraction);
    r = c3 + ((r * x2) >> kFraction);
    r = c1 + ((r * x2) >> kFraction);
    return (r * x) >> kFraction;
}

// The sine of a phase (2^32 a whole turn), in 2.30.
std::int64_t Sine(std::uint32_t phase) {
    const std::uint32_t quadrant = phase >> 30;
    std::int64_t x = phase & 0x3FFFFFFFu;
    if (quadrant & 1u) {
        x = kOne - x;
    }
    const std::int64_t s = QuarterSine(x);
    return quadrant >= 2 ? -s : s;
}

// Directions whose length is a whole number (a, b, c with a^2 + b^2 = c^2), so
// that a wave's step per pixel needs no square root; none along the axes,
// where waves would look laid out by hand.
constexpr std::array<std::array<std::int64_t, 3>, 7> kTriples{{
    {3, 4, 5},
    {5, 12, 13},
    {8, 15, 17},
    {7, 24, 25},
    {20, 21, 29},
    {12, 35, 37},
    {9, 40, 41},
}};

std::uint32_t Mix(std::uint32_t h) {
    h = (h ^ (h >> 16)) * 0x7FEB352Du;
    h = (h ^ (h >> 15)) * 0x846CA68Bu;
    return h ^ (h >> 16);
}

struct Wave {
    std::uint32_t phase = 0; // at pixel (0, 0)
    std::uint32_t stepX = 0; // per pixel to the right
    std::uint32_t stepY = 0; // per pixel down
    std::int64_t amplitude = 0;
};

// The phase step of a wave of that wavelength along a direction component
// a / c, rounded to the nearest 2^-32 of a turn.
std::uint32_t Step(std::int64_t a, std::int64_t c, std::int64_t wavelength) {
    const std::int64_t d = c * wavelength;
    const std::int64_t n = a * (std::int64_t{1} << 32);
    const std::int64_t q = (n >= 0 ? n + d / 2 : n - d / 2) / d;
    return static_cast<std::uint32_t>(q);
}

// Four waves, each about half as long and as high as the one before, so the
// slopes of all four are alike: long swells with smaller ones over them.
constexpr int kWaves = 4;

std::array<Wave, kWaves> MakeWaves(std::uint32_t seed) {
    std::array<Wave, kWaves> result{};
    std::int64_t wavelength = 520;
    for (int i = 0; i < kWaves; ++i) {
        const std::uint32_t h1 =
            Mix(seed * 0x9E3779B9u + static_cast<std::uint32_t>(i) * 0x632BE5ABu);
        const std::uint32_t h2 = Mix(h1 ^ 0x5BD1E995u);
        const auto& t = kTriples[h1 % kTriples.size()];
        // One of the eight ways round: swap the legs, then the signs.
        std::int64_t a = t[0], b = t[1];
        if (h1 & 0x100u) {
            std::swap(a, b);
        }
        if (h1 & 0x200u) {
            a = -a;
        }
        if (h1 & 0x400u) {
            b = -b;
        }
        // Within a quarter either way of the nominal length.
        const std::int64_t length =
            wavelength * (768 + static_cast<std::int64_t>(h2 % 513u)) / 1024;
        Wave& w = result[static_cast<std::size_t>(i)];
        w.stepX = Step(a, t[2], length);
        w.stepY = Step(b, t[2], length);
        w.phase = Mix(h2);
        w.amplitude = length;
        wavelength = wavelength * 11 / 20;
    }
    return result;
}

std::uint16_t Sample(const std::array<Wave, kWaves>& all, std::int64_t total, std::uint32_t x,
                     std::uint32_t y, std::uint32_t relief) {
    std::int64_t sum = 0;
    for (const Wave& w : all) {
        sum += w.amplitude * Sine(w.phase + x * w.stepX + y * w.stepY);
    }
    // -total to total onto 0 to relief, rounded to the nearest step.
    const std::int64_t span = 2 * total;
    const std::int64_t v = ((sum + total) * relief + total) / span;
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, relief));
}

} // namespace waves

} // namespace

const char* GroundKindName(GroundKind kind) {
    switch (kind) {
    case GroundKind::Rough:
        return "rough";
    case GroundKind::Waves:
        return "waves";
    case GroundKind::Flat:
        return "flat";
    }
    return "rough";
}

std::optional<GroundKind> GroundKindNamed(std::string_view name) {
    for (const GroundKind kind : {GroundKind::Rough, GroundKind::Waves, GroundKind::Flat}) {
        if (name == GroundKindName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

std::vector<std::uint16_t> GroundHeights(const GroundParameters& p, unsigned threads) {
    HW_ASSERT(InRange(p.width, kGroundSizeRange) && InRange(p.height, kGroundSizeRange));
    HW_ASSERT(InRange(p.seed, kGroundSeedRange) && InRange(p.relief, kGroundReliefRange));
    std::vector<std::uint16_t> heights(std::size_t{p.width} * p.height);
    if (p.kind == GroundKind::Flat) {
        std::fill(heights.begin(), heights.end(), static_cast<std::uint16_t>(p.relief / 2));
        return heights;
    }

    const std::array<waves::Wave, waves::kWaves> all = waves::MakeWaves(p.seed);
    std::int64_t total = 0;
    for (const waves::Wave& w : all) {
        total += w.amplitude * waves::kOne;
    }
    auto row = [&](std::uint32_t y) {
        std::uint16_t* out = heights.data() + std::size_t{y} * p.width;
        if (p.kind == GroundKind::Rough) {
            for (std::uint32_t x = 0; x < p.width; ++x) {
                out[x] = RoughSample(x, y, p.seed, p.relief);
            }
        } else {
            for (std::uint32_t x = 0; x < p.width; ++x) {
                out[x] = waves::Sample(all, total, x, y, p.relief);
            }
        }
    };

    // Every row is a function of its number alone: the workers take the next
    // one free until none is left, and write only their own rows.
    if (threads == 0) {
        threads = std::max(1u, std::thread::hardware_concurrency());
    }
    threads = std::min({threads, 64u, p.height});
    std::atomic<std::uint32_t> next{0};
    auto work = [&] {
        for (std::uint32_t y = next++; y < p.height; y = next++) {
            row(y);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 1; i < threads; ++i) {
        workers.emplace_back(work);
    }
    work();
    for (std::thread& t : workers) {
        t.join();
    }
    return heights;
}

LoadedImage GenerateGround(const GroundParameters& p, unsigned threads) {
    const std::vector<std::uint16_t> heights = GroundHeights(p, threads);
    ImageBuilder builder(p.width, p.height, PixelKind::Grey16);
    for (std::uint32_t y = 0; y < p.height; ++y) {
        builder.SetHeightRow(y, heights.data() + std::size_t{y} * p.width);
    }
    return builder.Finish();
}

namespace {

std::string RangeText(const OptionRange& range) {
    return std::to_string(range.min) + " to " + std::to_string(range.max);
}

// A whole number in its range, or the error that names the field.
std::optional<std::uint32_t> Field(std::string_view name, std::string_view text,
                                   const OptionRange& range, std::string& error) {
    const std::optional<std::uint32_t> value = ParseWholeNumber(text);
    if (!value || !InRange(*value, range)) {
        error = std::string(name) + " '" + std::string(text) + "' is not a whole number from " +
                RangeText(range);
        return std::nullopt;
    }
    return value;
}

} // namespace

GroundSpecParse ParseGroundSpec(std::string_view text) {
    GroundSpecParse result;
    GroundParameters p;
    std::string& error = result.error;
    std::size_t colon = text.find(':');
    const std::string_view kindName = text.substr(0, colon);
    const std::optional<GroundKind> kind = GroundKindNamed(kindName);
    if (!kind) {
        error = "kind '" + std::string(kindName) + "' is none of rough, waves, flat";
        return result;
    }
    p.kind = *kind;
    bool size = false, seed = false, relief = false;
    while (colon != std::string_view::npos) {
        text.remove_prefix(colon + 1);
        colon = text.find(':');
        const std::string_view field = text.substr(0, colon);
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos) {
            const std::size_t cross = field.find('x');
            if (cross == std::string_view::npos) {
                error = "'" + std::string(field) + "' is none of WIDTHxHEIGHT, seed=N, relief=N";
                return result;
            }
            if (size) {
                error = "the size is given twice";
                return result;
            }
            size = true;
            const auto width = Field("width", field.substr(0, cross), kGroundSizeRange, error);
            if (!width) {
                return result;
            }
            const auto height = Field("height", field.substr(cross + 1), kGroundSizeRange, error);
            if (!height) {
                return result;
            }
            p.width = *width;
            p.height = *height;
            continue;
        }
        const std::string_view name = field.substr(0, equals);
        const std::string_view value = field.substr(equals + 1);
        bool* given = name == "seed" ? &seed : name == "relief" ? &relief : nullptr;
        if (!given) {
            error = "'" + std::string(name) + "' is none of seed, relief";
            return result;
        }
        if (*given) {
            error = "the " + std::string(name) + " is given twice";
            return result;
        }
        *given = true;
        const auto number =
            Field(name, value, name == "seed" ? kGroundSeedRange : kGroundReliefRange, error);
        if (!number) {
            return result;
        }
        (name == "seed" ? p.seed : p.relief) = *number;
    }
    result.parameters = p;
    return result;
}

std::string GroundSpecText(const GroundParameters& p) {
    return std::string(GroundKindName(p.kind)) + ":" + std::to_string(p.width) + "x" +
           std::to_string(p.height) + ":seed=" + std::to_string(p.seed) +
           ":relief=" + std::to_string(p.relief);
}

} // namespace hw
