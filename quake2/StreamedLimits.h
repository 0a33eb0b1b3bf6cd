#pragma once
// The Quake 2 limits of a BMP or binary greymap height map's exact map, read
// from the file a few pixel rows at a time: memory stays at a few rows, whatever the image's size.
// The file is checked as the load command checks it, with the same messages.

#include "image/BmpReader.h"
#include "image/LoadChecks.h"
#include "quake2/Q2Limits.h"
#include "terrain/ExportOptions.h"

#include <optional>

namespace hw {

struct StreamedLimits {
    LoadOutcome checked; // the messages of a refusal; an adopted image holds headers only
                         // (a greymap's: one pixel and the grey palette)
    std::uint32_t width = 0, height = 0;
    Q2LimitsCounter limits{0}; // on every hardware thread
};

// nullopt when the file is not one to stream (not a BMP, or headers too big
// to be worth it): the caller loads it whole. FileError passes through.
std::optional<StreamedLimits> CountBmpLimitsStreamed(FileByteSource& file,
                                                     const ExportOptions& options,
                                                     const AppSettings& settings);

// The same for a binary greymap, whose samples are all read once to be
// checked, then its rows of corners as they are needed. nullopt when the file
// is not one (or its header is too long to be worth it).
std::optional<StreamedLimits> CountPgmLimitsStreamed(FileByteSource& file,
                                                     const ExportOptions& options,
                                                     const AppSettings& settings);

} // namespace hw
