#include "quake2/Fit.h"

#include "quake2/SealedMap.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace hw {

namespace {

// A try's refinement may run to this many times the brushes allowed before
// it is taken as not fitting without being finished and counted: a map that
// far past them rarely comes back within them in the last pass. Where one
// does, the search finds out (the one error the answer rests on, one unit
// finer than the answer, is always tried in full) and tries again with more
// room.
constexpr std::uint64_t kCapFactor = 2;
constexpr std::uint64_t kMinCap = 256;
constexpr unsigned kRoundWidth = 8;
// Once a map fits, the brushes it takes of each count tell how many the
// fitted map will have; the refinement before the last pass makes about
// three times as many on rough ground.
constexpr std::uint64_t kExpectedFactor = 4;
// A second try for the slope has at least this part of the first's share,
// and without one the counts are taken to fall by this power of the error.
constexpr double kFairShare = 30;
constexpr double kTypicalSlope = -2.2;
// The first round's look at the counts stops at this share of the cap.
constexpr std::uint64_t kProbeShare = 8;
// Where the cap turned out to stop a map that fits, the tries get this many
// times the brushes allowed.
constexpr std::uint64_t kRetryFactor = 4;

struct Try {
    bool capped = false;  // stopped at the cap: not finished, taken as over
    bool refused = false; // the budget is below what the texture borders need
    std::string refusal;  // its message
    bool fits = false;
    bool budgetHeld = false;                  // the user's budget stopped the refinement
    std::optional<SimplifiedTerrain> terrain; // kept while it may be the answer
    std::optional<Q2LimitsCounter> limits;
    std::vector<PassedLimit> over; // what it passes of the allowance
};

class Fitter {
  public:
    Fitter(const TerrainInput& in, const AppSettings& settings, SplitStyle style,
           const FitOptions& options)
        : m_in(in), m_settings(settings), m_style(style), m_options(options),
          m_target(TargetOf(options.target)),
          m_allowed(FitBounds(m_target, std::min(options.reserve, 100u))) {
        if (IsOn(settings.SealInSkyBox)) {
            m_sealed = MakeSealedMap(in, ColourMethodOf(settings.ColourMethod));
        }
        const std::uint64_t sky = m_sealed ? 6 : 0;
        const std::uint64_t terrainBrushes = m_allowed.brushes > sky ? m_allowed.brushes - sky : 0;
        m_cap = std::max(kMinCap, kCapFactor * terrainBrushes);
        const unsigned wanted =
            options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
        m_threads = std::clamp(wanted, 1u, kRoundWidth);
    }

    FitResult Run(const ExportProgress& progress);

  private:
    // Simplifies at the error; with a cap, a refinement that passes that many
    // brushes before the error holds is stopped there and taken as over.
    Try Evaluate(std::uint32_t error, std::optional<std::uint64_t> cap,
                 const std::atomic<bool>& stop) const;
    // full, when set, is tried with no cap.
    void EvaluateAll(std::vector<std::uint32_t> errors, std::optional<std::uint64_t> cap,
                     const ExportProgress& progress, std::optional<std::uint32_t> full = {});
    std::optional<std::uint64_t> ExpectedBrushes() const;
    static std::vector<std::uint32_t> Between(std::int64_t lo, std::uint32_t hi, unsigned count);
    std::vector<std::uint32_t> Around(std::int64_t lo, std::uint32_t hi) const;
    std::optional<double> Predict(std::int64_t lo, std::uint32_t hi) const;
    // The largest share of its allowance a try's counts take; none for a try
    // that was not counted, or whose plane table stopped at its limit.
    std::optional<double> Share(const Try& t) const;
    FitResult Refuse(const Try& coarsest, std::uint32_t error) const;
    void Report(const ExportProgress& progress);

    const TerrainInput& m_in;
    const AppSettings& m_settings;
    SplitStyle m_style;
    FitOptions m_options;
    const LimitsTarget& m_target;
    LimitBounds m_allowed;
    std::optional<SealedMap> m_sealed;
    std::uint64_t m_cap = kMinCap;
    // Errors tried in a round, whatever the threads: the search, and with it
    // the map, is the same on every machine.
    unsigned m_width = kRoundWidth;
    unsigned m_threads = 1; // that run them
    std::map<std::uint32_t, Try> m_tries;
    unsigned m_runs = 0;
    std::uint64_t m_rounds = 0;
    std::uint64_t m_expectedRounds = 1;
};

Try Fitter::Evaluate(std::uint32_t error, std::optional<std::uint64_t> cap,
                     const std::atomic<bool>& stop) const {
    Try t;
    SimplifyOptions simplify;
    simplify.maxError = error;
    simplify.maxBrushes = m_options.maxBrushes;
    const bool capping = cap && (!simplify.maxBrushes || *simplify.maxBrushes > *cap);
    if (capping) {
        simplify.maxBrushes = cap;
    }
    SimplifiedTerrain terrain =
        SimplifyTerrain(m_in, m_settings, m_style, simplify,
                        [&](std::uint64_t, std::uint64_t) { return !stop.load(); });
    if (terrain.refused) {
        if (capping) {
            t.capped = true;
        } else {
            t.refused = true;
            t.refusal = RefusalMessage(terrain, *simplify.maxBrushes);
        }
        return t;
    }
    const bool stopped = terrain.errorReached > static_cast<std::int64_t>(error);
    if (capping && stopped) {
        t.capped = true;
        return t;
    }
    t.budgetHeld = stopped;
    Q2LimitsCounter limits(1, m_target.id);
    // Which brushes stay structural for vis, as the map is written.
    const VisStructure vis = VisStructure::ForPrisms(m_settings, terrain.prisms);
    for (const TerrainPrism& prism : terrain.prisms) {
        const TerrainPrism placed = m_sealed ? Centred(prism, *m_sealed) : prism;
        limits.Add(placed, vis.Structural(prism));
    }
    if (m_sealed) {
        AddSkyBrushes(limits, *m_sealed);
    }
    t.over = limits.Passed(m_allowed);
    t.fits = t.over.empty();
    t.limits = std::move(limits);
    if (t.fits) {
        t.terrain = std::move(terrain);
    }
    return t;
}

void Fitter::Report(const ExportProgress& progress) {
    if (progress && !progress(std::min(m_rounds, m_expectedRounds), m_expectedRounds + 1)) {
        throw ExportCancelled{};
    }
}

// Tries the errors at once, one thread each, while this thread keeps the
// progress going and passes a cancel on.
void Fitter::EvaluateAll(std::vector<std::uint32_t> errors, std::optional<std::uint64_t> cap,
                         const ExportProgress& progress, std::optional<std::uint32_t> full) {
    if (full && std::find(errors.begin(), errors.end(), *full) == errors.end()) {
        errors.push_back(*full);
    }
    std::atomic<bool> stop{false};
    std::vector<std::optional<Try>> results(errors.size());
    std::vector<std::exception_ptr> failures(errors.size());
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    const std::size_t threads = std::min<std::size_t>(m_threads, errors.size());
    workers.reserve(threads);
    // Each worker takes the next error not yet taken until none is left.
    const auto work = [&] {
        for (std::size_t i = next++; i < errors.size(); i = next++) {
            try {
                results[i] = Evaluate(errors[i], full == errors[i] ? std::nullopt : cap, stop);
            } catch (...) {
                failures[i] = std::current_exception();
                stop = true;
            }
            const std::lock_guard lock(mutex);
            ++done;
            finished.notify_all();
        }
    };
    try {
        for (std::size_t t = 0; t < threads; ++t) {
            workers.emplace_back(work);
        }
    } catch (...) {
        // No more threads to be had: what is left is tried here.
        if (workers.empty()) {
            work();
        }
    }
    bool cancelled = false;
    {
        std::unique_lock lock(mutex);
        while (done < errors.size()) {
            if (!cancelled && progress) {
                lock.unlock();
                cancelled = !progress(std::min(m_rounds, m_expectedRounds), m_expectedRounds + 1);
                lock.lock();
                if (cancelled) {
                    stop = true;
                }
            }
            finished.wait_for(lock, std::chrono::milliseconds(50));
        }
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (cancelled) {
        throw ExportCancelled{};
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    m_runs += static_cast<unsigned>(errors.size());
    ++m_rounds;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        m_tries[errors[i]] = std::move(*results[i]);
    }
}

// Up to one error per thread strictly between lo and hi: all of them when
// they are few, else spread evenly, or by equal ratios over a wide span,
// where the counts change most at the small errors.
std::vector<std::uint32_t> Fitter::Between(std::int64_t lo, std::uint32_t hi, unsigned count) {
    std::vector<std::uint32_t> errors;
    const auto inside = static_cast<std::uint64_t>(std::int64_t{hi} - lo - 1);
    if (inside <= count) {
        for (std::int64_t e = lo + 1; e < std::int64_t{hi}; ++e) {
            errors.push_back(static_cast<std::uint32_t>(e));
        }
        return errors;
    }
    const double from = static_cast<double>(lo + 1);
    const double to = static_cast<double>(hi) - 1;
    const bool wide = to > 4 * std::max(from, 1.0);
    for (unsigned i = 0; i < count; ++i) {
        const double t = (i + 0.5) / count;
        const double e = wide ? std::max(from, 1.0) * std::pow(to / std::max(from, 1.0), t)
                              : from + (to - from) * t;
        const auto error = static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(std::lround(e), lo + 1, std::int64_t{hi} - 1));
        if (errors.empty() || errors.back() < error) {
            errors.push_back(error);
        }
    }
    return errors;
}

std::optional<double> Fitter::Share(const Try& t) const {
    if (!t.limits || t.limits->Planes() > m_target.maxPlanes) {
        return std::nullopt;
    }
    const auto share = [](std::uint64_t count, std::uint64_t allowed) {
        return static_cast<double>(count) /
               static_cast<double>(std::max<std::uint64_t>(allowed, 1));
    };
    double most = std::max({share(t.limits->Brushes(), m_allowed.brushes),
                            share(t.limits->BrushSides(), m_allowed.brushSides),
                            share(t.limits->Planes(), m_allowed.planes),
                            share(t.limits->LeafBrushes(), m_allowed.leafBrushes)});
    // The vis data grows with the square of the clusters, which grow with
    // the brushes as the other counts do.
    if (t.limits->VisCounted()) {
        most = std::max(most, share(t.limits->Clusters(), MostClusters(m_allowed.visData)));
    }
    return most;
}

// Where the counts reach the allowance, from two tries by a power of the
// error (the counts of simplified terrain fall roughly so): lo and hi when
// both were counted, else hi and the next fitting try above it.
std::optional<double> Fitter::Predict(std::int64_t lo, std::uint32_t hi) const {
    const std::optional<double> atHi = Share(m_tries.at(hi));
    if (!atHi || *atHi <= 0) {
        return std::nullopt;
    }
    std::optional<std::pair<double, double>> other; // error, share
    const auto tried = lo > 0 ? m_tries.find(static_cast<std::uint32_t>(lo)) : m_tries.end();
    if (const std::optional<double> atLo =
            tried != m_tries.end() ? Share(tried->second) : std::nullopt;
        atLo && *atLo > *atHi) {
        other = std::pair{static_cast<double>(lo), *atLo};
    } else {
        // Two tries close together give a slope of little worth, and a map
        // near its coarsest (a few brushes, whatever the error) none: the
        // nearest a tenth further out that still has a fair share.
        for (auto it = m_tries.upper_bound(hi); it != m_tries.end(); ++it) {
            const std::optional<double> share = Share(it->second);
            if (share && *share > 0 && *share < *atHi && *share * kFairShare >= *atHi &&
                10 * std::uint64_t{it->first} >= 11 * std::uint64_t{hi}) {
                other = std::pair{static_cast<double>(it->first), *share};
                break;
            }
        }
    }
    // Without a second try, the counts of simplified terrain fall about as
    // the square of the error.
    double slope = kTypicalSlope;
    if (other) {
        slope = std::log(other->second / *atHi) / std::log(other->first / static_cast<double>(hi));
    }
    if (!(slope < 0)) {
        return std::nullopt;
    }
    return static_cast<double>(hi) * std::pow(*atHi, -1 / slope);
}

// One error per thread strictly between lo and hi: half of them side by side
// where the counts are expected to reach the allowance, the others spread
// over the whole span, so that it narrows by that many parts whatever the
// guess is worth; spread alone when there is no telling.
std::vector<std::uint32_t> Fitter::Around(std::int64_t lo, std::uint32_t hi) const {
    const std::optional<double> guess = Predict(lo, hi);
    if (!guess || std::int64_t{hi} - lo - 1 <= m_width || m_width < 2) {
        return Between(lo, hi, m_width);
    }
    std::vector<std::uint32_t> errors = Between(lo, hi, m_width / 2);
    const auto centre = static_cast<std::int64_t>(
        std::clamp(std::round(*guess), static_cast<double>(lo + 1), static_cast<double>(hi) - 1));
    const auto add = [&](std::int64_t e) {
        if (e > lo && e < std::int64_t{hi} &&
            std::find(errors.begin(), errors.end(), static_cast<std::uint32_t>(e)) ==
                errors.end()) {
            errors.push_back(static_cast<std::uint32_t>(e));
        }
    };
    // The guess, then around it, two below for one above: the error one unit
    // finer than the answer is the one to find.
    add(centre);
    for (std::int64_t d = 1; errors.size() < m_width && d < std::int64_t{hi}; ++d) {
        add(centre - d);
        if (errors.size() < m_width && d % 2 == 1) {
            add(centre + (d + 1) / 2);
        }
    }
    std::sort(errors.begin(), errors.end());
    return errors;
}

FitResult Fitter::Refuse(const Try& coarsest, std::uint32_t error) const {
    FitResult result;
    result.refused = true;
    result.tries = m_runs;
    if (coarsest.refused) {
        result.refusal = coarsest.refusal;
        return result;
    }
    std::string over;
    bool world = false;
    for (const PassedLimit& p : coarsest.over) {
        over += (over.empty() ? "" : "; ") + p.text;
        world = world || p.kind == LimitKind::World;
    }
    result.refusal = "No simplification fits the " + AllowanceName(m_target, m_options.reserve) +
                     ": at max error " + std::to_string(error) + ", " + over + ".";
    if (world) {
        result.refusal += " Only the cell size changes how far the map reaches.";
    } else if (IsOn(m_settings.TextureByColour)) {
        result.refusal += " The borders between textures need their own brushes.";
    }
    return result;
}

// The brushes the fitted map is expected to have: the allowance of each
// count over what a brush takes of it in the least fitting try so far.
std::optional<std::uint64_t> Fitter::ExpectedBrushes() const {
    for (const auto& entry : m_tries) {
        const Try& t = entry.second;
        if (!t.fits || !t.limits || t.limits->Brushes() == 0) {
            continue;
        }
        const auto per = [&](std::uint64_t count) {
            return static_cast<double>(count) / static_cast<double>(t.limits->Brushes());
        };
        double brushes = static_cast<double>(m_allowed.brushes);
        for (const auto& [allowed, used] :
             {std::pair{m_allowed.brushSides, per(t.limits->BrushSides())},
              std::pair{m_allowed.planes, per(t.limits->Planes())},
              std::pair{m_allowed.leafBrushes, per(t.limits->LeafBrushes())},
              std::pair{t.limits->VisCounted() ? MostClusters(m_allowed.visData) : 0,
                        t.limits->VisCounted() ? per(t.limits->Clusters()) : 0.0}}) {
            if (used > 0) {
                brushes = std::min(brushes, static_cast<double>(allowed) / used);
            }
        }
        return static_cast<std::uint64_t>(std::ceil(brushes));
    }
    return std::nullopt;
}

FitResult Fitter::Run(const ExportProgress& progress) {
    const std::uint32_t least = m_options.maxError.value_or(0);
    // At an error as large as the heights' whole range the surface needs no
    // corner inside the map: as coarse as it gets.
    const std::uint32_t coarsest =
        std::max<std::uint32_t>(least, 255 * std::max<std::uint32_t>(m_in.hFactor, 1));
    m_expectedRounds = 1 + static_cast<std::uint64_t>(
                               std::ceil(std::log(static_cast<double>(coarsest - least) + 2) /
                                         std::log(static_cast<double>(m_width) + 1)));
    Report(progress);

    // The first round spreads its errors over the whole range with a small
    // cap, a look at where the counts lie: a try it stops says nothing yet
    // and is forgotten. The coarsest is tried in full (it is quick, and what
    // it is over no error changes).
    std::vector<std::uint32_t> first = {least};
    if (coarsest > least) {
        for (const std::uint32_t e : Between(least, coarsest, std::max(m_width, 3u) - 2)) {
            first.push_back(e);
        }
    }
    EvaluateAll(first, std::max(kMinCap, m_cap / kProbeShare), progress, coarsest);
    // A budget below the texture borders' need fails at every error.
    if (m_tries.at(least).refused) {
        return Refuse(m_tries.at(least), least);
    }
    std::erase_if(m_tries, [](const auto& entry) { return entry.second.capped; });

    // The least fitting error, and the largest error below it that was tried.
    const auto bracket = [&] {
        std::optional<std::uint32_t> hi;
        std::optional<std::uint32_t> lo;
        for (const auto& [error, t] : m_tries) {
            if (t.fits) {
                hi = error;
                break;
            }
            lo = error;
        }
        return std::pair{hi, lo};
    };
    for (;;) {
        const auto [hi, lo] = bracket();
        if (!hi) {
            // Not even the coarsest map fits: what it is over is what no
            // error changes.
            return Refuse(m_tries.at(coarsest), coarsest);
        }
        // The errors still open lie between lo and hi, or from least up.
        const std::int64_t below = lo ? std::int64_t{*lo} : std::int64_t{least} - 1;
        if (*hi - below > 1) {
            // Now that a map fits, the refinement may stop well short of
            // what the first round allowed.
            if (const std::optional<std::uint64_t> expected = ExpectedBrushes()) {
                m_cap = std::max(kMinCap, std::min(m_cap, kExpectedFactor * *expected));
            }
            EvaluateAll(Around(below, *hi), m_cap, progress);
            continue;
        }
        if (!lo || !m_tries.at(*lo).capped) {
            break;
        }
        // The answer rests on this one: finished, however long it takes.
        EvaluateAll({*lo}, std::nullopt, progress);
        if (m_tries.at(*lo).fits) {
            // The cap judged a map that fits: the tries it stopped are
            // tried again, with room enough for any map that could fit.
            m_cap = kRetryFactor * std::max<std::uint64_t>(m_allowed.brushes, kMinCap);
            std::erase_if(m_tries, [](const auto& entry) { return entry.second.capped; });
        }
    }

    const auto [hi, lo] = bracket();
    Try& answer = m_tries.at(*hi);
    FitResult result;
    result.error = *hi;
    result.tries = m_runs;
    result.terrain = std::move(*answer.terrain);
    result.limits = std::move(*answer.limits);
    if (answer.budgetHeld) {
        result.held = FitBound::Budget;
    } else if (*hi == least) {
        result.held = m_options.maxError ? FitBound::MaxError : FitBound::Exact;
    } else {
        result.held = FitBound::Limits;
        Try& finer = m_tries.at(*lo);
        result.finer = std::move(finer.limits);
        std::vector<std::string> kinds;
        for (const PassedLimit& p : finer.over) {
            result.finerOver += (result.finerOver.empty() ? "" : "; ") + p.text;
            const std::string kind = LimitKindName(p.kind);
            if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
                kinds.push_back(kind);
            }
        }
        result.finerKinds = JoinedWithAnd(kinds);
    }
    for (const auto& [error, t] : m_tries) {
        if (error > *hi && !t.fits && !t.capped) {
            result.unsteadyAt = error;
            break;
        }
    }
    Report(progress);
    return result;
}

} // namespace

LimitBounds FitBounds(const LimitsTarget& target, unsigned reserve) {
    // The half percent is of what the fit may use, so that it holds at
    // every reserve: at 25 % the compiler once stored 46 planes more than
    // the count, past three quarters of the table.
    LimitBounds bounds = AllowedBounds(target, reserve);
    const auto margin = [](std::uint64_t allowed) { return allowed - allowed / 200; };
    bounds.brushSides = margin(bounds.brushSides);
    bounds.planes = margin(bounds.planes);
    return bounds;
}

std::string JoinedWithAnd(const std::vector<std::string>& items) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            joined += i + 1 == items.size() ? " and " : ", ";
        }
        joined += items[i];
    }
    return joined;
}

std::string AllowanceName(const LimitsTarget& target, unsigned reserve) {
    std::string name = std::string(target.name) + " limits";
    if (reserve != 0) {
        name += " less " + std::to_string(reserve) + "%";
    }
    return name;
}

FitResult FitToTarget(const TerrainInput& in, const AppSettings& settings, SplitStyle style,
                      const FitOptions& options, const ExportProgress& progress) {
    if (CellsAcross(in) == 0 || CellsDown(in) == 0) {
        FitResult none;
        none.held = FitBound::Exact;
        return none;
    }
    Fitter fitter(in, settings, style, options);
    return fitter.Run(progress);
}

std::string FitLine(const FitResult& fit, const FitOptions& options) {
    const std::string within =
        " within the " + AllowanceName(TargetOf(options.target), options.reserve);
    std::string line;
    switch (fit.held) {
    case FitBound::Limits:
        line = "Fit: max error " + std::to_string(fit.error) + within + ", held by the " +
               fit.finerKinds + " (at max error " + std::to_string(fit.error - 1) + ": " +
               fit.finerOver + ")";
        break;
    case FitBound::MaxError:
        line = "Fit: max error " + std::to_string(fit.error) + within +
               ", held by the max error asked for";
        break;
    case FitBound::Budget:
        line = "Fit: the budget of " + std::to_string(options.maxBrushes.value_or(0)) + " brushes" +
               within + ", held by the budget (max error reached " +
               std::to_string(fit.terrain.errorReached) + ")";
        break;
    case FitBound::Exact:
        line = "Fit: max error 0" + within + ", every height kept";
        break;
    }
    if (fit.unsteadyAt) {
        line += "; the counts do not fall steadily here: max error " +
                std::to_string(*fit.unsteadyAt) + " is over";
    }
    return line;
}

} // namespace hw
