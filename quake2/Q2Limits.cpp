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
    // The bottom corners stand on the floor.
    m_lowest.z = std::min<std::int64_t>(m_lowest.z, 0);
    m_highest.z = std::max<std::int64_t>(m_highest.z, 0);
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

namespace {

std::vector<std::string> Passed(const Q2LimitsCounter& c) {
    std::vector<std::string> passed;
    const std::uint64_t sides = c.BrushSides();
    if (c.Brushes() > kQ2MaxBrushes) {
        passed.push_back(std::to_string(c.Brushes()) + " brushes > " +
                         std::to_string(kQ2MaxBrushes));
    }
    if (sides > kQ2MaxBrushSides) {
        passed.push_back(std::to_string(sides) + " brush sides > " +
                         std::to_string(kQ2MaxBrushSides));
    }
    if (c.Planes() > kQ2MaxPlanes) {
        passed.push_back("at least " + std::to_string(c.Planes()) + " planes > " +
                         std::to_string(kQ2MaxPlanes));
    }
    const std::array<std::int64_t, 3> lowest = {c.Lowest().x, c.Lowest().y, c.Lowest().z};
    const std::array<std::int64_t, 3> highest = {c.Highest().x, c.Highest().y, c.Highest().z};
    const char* const names[] = {"x", "y", "z"};
    for (std::size_t a = 0; a < 3; ++a) {
        if (lowest[a] <= -kQ2WorldBound) {
            passed.push_back(std::string(names[a]) + " reaches " + std::to_string(lowest[a]));
        }
        if (highest[a] >= kQ2WorldBound) {
            passed.push_back(std::string(names[a]) + " reaches " + std::to_string(highest[a]));
        }
    }
    return passed;
}

} // namespace

bool Q2LimitsCounter::Within() const {
    return Passed(*this).empty();
}

std::string Q2LimitsCounter::Line() const {
    const std::vector<std::string> passed = Passed(*this);
    if (passed.empty()) {
        return "Quake 2 limits: within";
    }
    std::string line = "Quake 2 limits: over (";
    for (std::size_t i = 0; i < passed.size(); ++i) {
        if (i > 0) {
            line += "; ";
        }
        line += passed[i];
    }
    return line + ")";
}

void AddSkyBrushes(Q2LimitsCounter& limits, const SealedMap& sealed) {
    for (const MapBox& box : sealed.sky) {
        limits.AddBox(box.lowest, box.highest);
    }
}

Q2LimitsCounter CountExactQ2Limits(const TerrainInput& in, const AppSettings& settings,
                                   SplitStyle style) {
    Q2LimitsCounter counter(0);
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
