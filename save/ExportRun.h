#pragma once
// One export from a loaded image and a set of options: the steps "Done" runs
// once the grid size and the file name have been taken in, and the command
// line runs the same. Both call RunExport, so their files are byte-identical.

#include "image/LoadChecks.h"
#include "quake2/Fit.h"
#include "settings/AppSettings.h"
#include "terrain/ExportOptions.h"
#include "terrain/ExportProgress.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hw {

inline constexpr const char* kMsgEnterOutputFile = "Please enter output file";
inline constexpr const char* kMsgCantOpenFile = "Can't open file";
inline constexpr const char* kMsgBitmapNotLoaded = "Bitmap not loaded";
inline constexpr const char* kMsgColourCount = "Number of Bitmap colors must be >0 and <=256";
inline constexpr const char* kMsgMapLimit = "Map size exceede Quake2 limits. Continue?";
inline constexpr const char* kMsgMapIsHeightMap =
    "The map file is the height map. Choose another map file.";

enum class ExportStatus {
    Written,   // the map replaced the target
    Refused,   // a check failed before anything was written; see messages
    Declined,  // the limit question was answered no (the dialog then shows the "Style" page)
    Cancelled, // the progress callback answered false
    Failed,    // writing or replacing failed; messages hold the file error's text
};

struct ExportResult {
    ExportStatus status = ExportStatus::Refused;
    std::vector<UserMessage> messages; // to show, in this order; empty when written
    // With "Can't open file": why, naming the file ("Access to x was denied."),
    // and the system's own error number behind it (0 when there is none).
    std::string detail;
    int osError = 0;
    std::uint64_t brushes = 0; // in the map written
};

struct ExportCallbacks {
    // Asked with kMsgMapLimit (a question) when the map exceeds the size
    // limit; true goes on. Without it the run stops there as Declined.
    std::function<bool(const UserMessage& question)> confirmLimit;
    // Called after each row of cells; false cancels. May be empty.
    ExportProgress progress;
};

// The whole run, in this order: an empty mapFile is refused; the target is
// opened (AtomicMapFile; failure gives "Can't open file" with the reason in
// detail); a target that is the height map's own file is refused; image null gives
// "Bitmap not loaded"; a colour count of 0 or above 256 is refused; a map past
// the size limit asks confirmLimit; the text is written and the target
// replaced. Whatever stops the run, an existing file keeps its contents and no
// temporary file stays, with one exception: a map in a folder where no
// temporary file can be made is written in place (AtomicMapFile::InPlace), and
// a failure or a cancel once its writing has begun leaves it damaged. mapFile
// is used as given: a name of spaces is a name.
ExportResult RunExport(const std::string& mapFile, const LoadedImage* image,
                       const ExportOptions& options, const AppSettings& settings,
                       const ExportCallbacks& callbacks = {});
// The same run on an image block and its palette held apart, as the dialog
// holds them; either null gives "Bitmap not loaded".
ExportResult RunExport(const std::string& mapFile, const PackedDib* dib, const Palette* palette,
                       const ExportOptions& options, const AppSettings& settings,
                       const ExportCallbacks& callbacks = {});

// The same run on an image that is used up by it (the command line's): the
// pixel rows are moved together inside its block instead of being copied, so
// the pixels are held once whatever the width. The block is no image after a
// run that got as far as writing.
ExportResult RunExport(const std::string& mapFile, LoadedImage&& image,
                       const ExportOptions& options, const AppSettings& settings,
                       const ExportCallbacks& callbacks = {});

// The fit an export with these options runs (with fit set): its target,
// reserve and threads, the simplifier's limits as its least error and budget.
FitOptions FitOptionsOf(const ExportOptions& options);

} // namespace hw
