#include "quake2/Q2Limits.h"

#include "quake2/SealedMap.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace hw {

namespace {

// Enough prisms that a batch keeps every thread busy for some milliseconds,
// few enough that a batch's memory stays at a few megabytes.
constexpr std::size_t kBatch = std::size_t{1} << 15;
// Below this a batch is counted on the calling thread: threads cost more.
constexpr std::size_t kThreadedFrom = 2048;

} // namespace

void Q2LimitsCounter::CountPending() const {
    const std::size_t n = m_pending.size();
    if (n == 0) {
        return;
    }
    const TerrainPrism* const prisms = m_pending.data();
    const std::size_t wanted = m_threads != 0 ? m_threads : std::thread::hardware_concurrency();
    const std::size_t threads =
        n < kThreadedFrom ? 1 : std::clamp<std::size_t>(wanted, 1, n / (kThreadedFrom / 2));
    // The planes are only wanted until the table is past its limit.
    const bool planes = !m_planes.Over();
    std::vector<std::vector<Q2Plane>> found(threads);
    const auto addFound = [&] {
        for (const std::vector<Q2Plane>& slice : found) {
            for (const Q2Plane& plane : slice) {
                if (m_planes.Over()) {
                    return;
                }
                m_planes.Add(plane);
            }
        }
    };
    if (threads <= 1) {
        m_brushSides += CountPrismSidesInSinglePrecision(prisms, prisms + n, m_planes,
                                                         planes ? &found[0] : nullptr);
        addFound();
        m_pending.clear();
        return;
    }
    std::vector<std::uint64_t> sums(threads, 0);
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    const auto slice = [&](std::size_t t) {
        try {
            sums[t] = CountPrismSidesInSinglePrecision(prisms + n * t / threads,
                                                       prisms + n * (t + 1) / threads, m_planes,
                                                       planes ? &found[t] : nullptr);
        } catch (...) {
            failures[t] = std::current_exception();
        }
    };
    try {
        for (std::size_t t = 1; t < threads; ++t) {
            workers.emplace_back(slice, t);
        }
    } catch (...) {
        // No thread to be had: what is not started is counted here.
        for (std::size_t t = workers.size() + 1; t < threads; ++t) {
            slice(t);
        }
    }
    slice(0);
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    for (const std::uint64_t sum : sums) {
        m_brushSides += sum;
    }
    addFound();
    m_pending.clear();
}

void Q2LimitsCounter::Add(const TerrainPrism& prism) {
    const bool first = m_brushes == 0;
    ++m_brushes;
    if (m_threads == 1 && m_planes.Over()) {
        m_brushSides += CountBrushSidesInSinglePrecision(prism).Total();
    } else if (m_threads == 1) {
        m_brushSides += CountBrushSidesInSinglePrecision(prism, m_planes).Total();
    } else {
        m_pending.push_back(prism);
        if (m_pending.size() == kBatch) {
            CountPending();
        }
    }
    if (first) {
        m_lowest = prism.top[0];
        m_highest = prism.top[0];
    }
    for (const MapPoint& p : prism.top) {
        m_lowest = {std::min(m_lowest.x, p.x), std::min(m_lowest.y, p.y),
                    std::min(m_lowest.z, p.z)};
        m_highest = {std::max(m_highest.x, p.x), std::max(m_highest.y, p.y),
                     std::max(m_highest.z, p.z)};
    }
    // The other corners stand on the floor, or hang from the roof.
    m_lowest.z = std::min<std::int64_t>(m_lowest.z, prism.flat);
    m_highest.z = std::max<std::int64_t>(m_highest.z, prism.flat);
}

void Q2LimitsCounter::AddBox(const MapPoint& lowest, const MapPoint& highest) {
    if (m_brushes == 0) {
        m_lowest = lowest;
        m_highest = highest;
    }
    ++m_brushes;
    m_brushSides += 6;
    // The box's planes go in after the prisms gathered so far, which are
    // counted first to keep the map's order.
    CountPending();
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const std::array<std::int64_t, 3> low = {lowest.x, lowest.y, lowest.z};
        const std::array<std::int64_t, 3> high = {highest.x, highest.y, highest.z};
        Q2Plane plane{{0, 0, 0}, 0};
        plane.normal[axis] = -1;
        plane.dist = -static_cast<float>(low[axis]);
        m_planes.Add(plane);
        plane.normal[axis] = 1;
        plane.dist = static_cast<float>(high[axis]);
        m_planes.Add(plane);
    }
    m_lowest = {std::min(m_lowest.x, lowest.x), std::min(m_lowest.y, lowest.y),
                std::min(m_lowest.z, lowest.z)};
    m_highest = {std::max(m_highest.x, highest.x), std::max(m_highest.y, highest.y),
                 std::max(m_highest.z, highest.z)};
}

std::vector<PassedLimit> Q2LimitsCounter::Passed(const LimitBounds& bounds) const {
    std::vector<PassedLimit> passed;
    const std::uint64_t sides = BrushSides();
    if (Brushes() > bounds.brushes) {
        passed.push_back({LimitKind::Brushes, std::to_string(Brushes()) + " brushes > " +
                                                  std::to_string(bounds.brushes)});
    }
    if (sides > bounds.brushSides) {
        passed.push_back({LimitKind::BrushSides, std::to_string(sides) + " brush sides > " +
                                                     std::to_string(bounds.brushSides)});
    }
    if (Planes() > bounds.planes) {
        passed.push_back({LimitKind::Planes, "at least " + std::to_string(Planes()) + " planes > " +
                                                 std::to_string(bounds.planes)});
    }
    const std::array<std::int64_t, 3> lowest = {m_lowest.x, m_lowest.y, m_lowest.z};
    const std::array<std::int64_t, 3> highest = {m_highest.x, m_highest.y, m_highest.z};
    const char* const names[] = {"x", "y", "z"};
    for (std::size_t a = 0; a < 3; ++a) {
        if (lowest[a] <= -bounds.world) {
            passed.push_back({LimitKind::World,
                              std::string(names[a]) + " reaches " + std::to_string(lowest[a])});
        }
        if (highest[a] >= bounds.world) {
            passed.push_back({LimitKind::World,
                              std::string(names[a]) + " reaches " + std::to_string(highest[a])});
        }
    }
    return passed;
}

bool Q2LimitsCounter::Within() const {
    return Passed(FullBounds(Target())).empty();
}

std::string Q2LimitsCounter::Line() const {
    const std::vector<PassedLimit> passed = Passed(FullBounds(Target()));
    const std::string name = std::string(Target().name) + " limits: ";
    if (passed.empty()) {
        return name + "within";
    }
    std::string line = name + "over (";
    for (std::size_t i = 0; i < passed.size(); ++i) {
        if (i > 0) {
            line += "; ";
        }
        line += passed[i].text;
    }
    return line + ")";
}

std::string Q2LimitsCounter::UsageLine() const {
    const LimitsTarget& target = Target();
    const auto used = [](const char* what, std::uint64_t count, std::uint64_t limit) {
        return std::string(what) + std::to_string(count) + " of " + std::to_string(limit) + " (" +
               ShareText(count, limit) + ")";
    };
    const std::uint64_t planes = Planes();
    const std::int64_t reach = std::max({-m_lowest.x, -m_lowest.y, -m_lowest.z, m_highest.x,
                                         m_highest.y, m_highest.z, std::int64_t{0}});
    return "Used: " + used("brushes ", Brushes(), target.maxBrushes) + ", " +
           used("brush sides ", BrushSides(), target.maxBrushSides) + ", " +
           used(planes > target.maxPlanes ? "planes at least " : "planes ", planes,
                target.maxPlanes) +
           ", " +
           used("world reach ", static_cast<std::uint64_t>(reach),
                static_cast<std::uint64_t>(target.worldBound));
}

void AddSkyBrushes(Q2LimitsCounter& limits, const SealedMap& sealed) {
    for (const MapBox& box : sealed.sky) {
        limits.AddBox(box.lowest, box.highest);
    }
}

Q2LimitsCounter CountExactQ2Limits(const TerrainInput& in, const AppSettings& settings,
                                   SplitStyle style, TargetId target) {
    Q2LimitsCounter counter(0, target);
    if (!IsOn(settings.SealInSkyBox)) {
        ForEachExactPrism(in, settings, style, [&](const TerrainPrism& p) { counter.Add(p); });
        return counter;
    }
    const SealedMap sealed = MakeSealedMap(in, ColourMethodOf(settings.ColourMethod));
    ForEachExactPrism(CentredInput(in, sealed), settings, style,
                      [&](const TerrainPrism& p) { counter.Add(p); });
    AddSkyBrushes(counter, sealed);
    return counter;
}

} // namespace hw
