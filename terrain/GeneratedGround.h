#pragma once
// Ground made from numbers instead of read from a file: rough country, rolling
// waves or a flat plain, as a 16-bit height map that loads like any file, so
// nothing after it knows the heights were made. The same parameters give the
// same heights, bit for bit, on every system and with any number of threads;
// the dialog's "New..." and the command line's --generate share these
// functions and write the same maps.

#include "image/LoadChecks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

enum class GroundKind {
    Rough, // survey-like hills, ridges and valleys (RoughGround.h)
    Waves, // a few long waves crossing at angles
    Flat,  // one height everywhere: half the relief, so it can be raised and lowered
};

struct GroundParameters {
    GroundKind kind = GroundKind::Rough;
    // Each in kGroundSizeRange.
    std::uint32_t width = 257;
    std::uint32_t height = 257;
    // In kGroundSeedRange; flat ground takes none.
    std::uint32_t seed = 1;
    // The height range in 16-bit steps, in kGroundReliefRange: the heights lie
    // from 0 to relief.
    std::uint32_t relief = 65535;

    bool operator==(const GroundParameters&) const = default;
};

// The kinds as the command line names them: "rough", "waves", "flat".
const char* GroundKindName(GroundKind kind);
std::optional<GroundKind> GroundKindNamed(std::string_view name);

// The heights, width x height, row by row from the top row of the picture.
// threads 0 takes one per hardware thread; the heights do not depend on it.
// The parameters must lie in their ranges. Throws std::bad_alloc when memory
// runs out.
std::vector<std::uint16_t> GroundHeights(const GroundParameters& parameters, unsigned threads = 0);

// The same heights as a checked 16-bit height map, as a greymap of them loads.
LoadedImage GenerateGround(const GroundParameters& parameters, unsigned threads = 0);

// The command line's form of the parameters: a kind, then any of
// WIDTHxHEIGHT, seed=N and relief=N, each at most once, separated by colons
// ("rough:1025x1025:seed=7"); what is not given keeps its default.
struct GroundSpecParse {
    std::optional<GroundParameters> parameters; // set when the text is good
    std::string error;                          // otherwise: what is wrong, naming it
};
GroundSpecParse ParseGroundSpec(std::string_view text);
// The text that ParseGroundSpec reads back as these parameters, every field given.
std::string GroundSpecText(const GroundParameters& parameters);

} // namespace hw
