#pragma once
// Fitting simplified terrain to a target's limits in one step: the least max
// error, in whole map units, at which the map's brushes, brush sides, plane
// table, leaf brushes and (sealed) vis data stay within what the target
// allows less a reserve kept for the rest of the level, and its world within
// the target's bound.
//
// The counts need not fall steadily as the error grows (a coarser surface can
// lean its brushes more ways), so the search keeps two errors: one at which
// the map fits and a smaller one at which it does not, and closes in until
// they are one unit apart. It ends at an error that fits with the one unit
// finer known not to fit, whatever the counts do in between. Several errors
// are tried at once, one per thread.

#include "quake2/Q2Limits.h"
#include "quake2/Targets.h"
#include "terrain/Simplify.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hw {

struct FitOptions {
    TargetId target = TargetId::Quake2;
    unsigned reserve = kDefaultReserve; // percent of brushes, sides and planes kept free
    // The least error the fit may end at (the larger of it and the least
    // error that fits is the answer), and a brush budget every try keeps to.
    std::optional<std::uint32_t> maxError;
    std::optional<std::uint64_t> maxBrushes;
    unsigned threads = 0; // errors tried at once; 0: one per hardware thread
    friend bool operator==(const FitOptions&, const FitOptions&) = default;
};

// Which bound decided the fitted map.
enum class FitBound : std::uint8_t {
    Limits,   // the map one unit finer is over what the target allows
    MaxError, // the least error asked for fits already
    Budget,   // the brush budget stopped the refinement, and that map fits
    Exact,    // error 0 fits: nothing had to give
};

struct FitResult {
    bool refused = false;
    std::string refusal;       // what is over, when refused; nothing is to be written
    std::uint32_t error = 0;   // the max error the map was simplified with
    SimplifiedTerrain terrain; // the fitted map
    FitBound held = FitBound::Limits;
    // The fitted map's counts (against the target's full limits, as the
    // compiler judges it), and for FitBound::Limits those of the map one unit
    // finer, with what it passes of the allowance.
    Q2LimitsCounter limits{1};
    std::optional<Q2LimitsCounter> finer;
    std::string finerOver;  // "at least 49154 planes > 49152"
    std::string finerKinds; // what it is over: "planes", "brush sides and planes"
    // A larger error tried on the way that did not fit, when there was one:
    // the counts do not fall steadily there.
    std::optional<std::uint32_t> unsteadyAt;
    unsigned tries = 0; // simplifications run
};

// Fits the terrain (sealed in its sky box when the settings say so). A map
// that no simplification brings within the target (its world too large for
// the bound, which only the cell size changes, or more brushes, sides or
// planes than allowed even at the coarsest, as the texture borders may need)
// is refused, naming what is over; so is a budget below what the texture
// borders need, with the budget's own message. progress is called on the
// calling thread only; answering false throws ExportCancelled.
FitResult FitToTarget(const TerrainInput& in, const AppSettings& settings, SplitStyle style,
                      const FitOptions& options, const ExportProgress& progress = {});

// The figures' line on the fit, saying which bound held, e.g. "Fit: max
// error 28 within the Quake 2 limits less 25%, held by the planes (at max
// error 27: at least 49154 planes > 49152)".
std::string FitLine(const FitResult& fit, const FitOptions& options);

// What a fit may use of the target's counts: the allowance less the reserve,
// and of the brush sides and planes 99.5 % of that allowance, whatever the
// reserve. Those two are counted as the stock compiler counts them, within
// 0.2 % of its own figures but not always above them: a map fitted to the
// last entry of the plane table could still stop the compiler. The tables of
// the compiler's tree are estimated on the safe side already.
LimitBounds FitBounds(const LimitsTarget& target, unsigned reserve);

// "Quake 2 limits less 25%", or "Quake 2 limits" with nothing reserved.
std::string AllowanceName(const LimitsTarget& target, unsigned reserve);
// "a", "a and b", "a, b and c".
std::string JoinedWithAnd(const std::vector<std::string>& items);

} // namespace hw
