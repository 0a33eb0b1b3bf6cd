/*
 * Turns a loaded image and a set of options into a map file, or into a result that says why none
 * was made. The public overloads and the command line's used-up variant funnel into one internal
 * function, which opens the target, runs the checks, builds the terrain input, writes the text and
 * replaces the target last. The open file object is the shared state: leaving early destroys it
 * uncommitted, which removes the temporary file. Progress and cancelling travel through the
 * callbacks, failures as exceptions turned into a status here.
 */
#include "save/ExportRun.h"

#include "image/FileError.h"
#include "image/PackedDib.h"
#include "image/Palette.h"
#include "image/SystemPath.h"
#include "quake2/Figures.h"
#include "quake2/MapText.h"
#include "quake2/Targets.h"
#include "save/MapFile.h"
#include "terrain/ImageTerrain.h"
#include "terrain/Simplify.h"
#include "terrain/TerrainLayers.h"

#include <optional>
#include <stdexcept>

namespace hw {

namespace {

// Fits outcomes that have something to tell; Declined and Cancelled results are built by hand
// because they carry no message.
ExportResult Stop(ExportStatus status, std::string text, MessageIcon icon = MessageIcon::None) {
    ExportResult result;
    result.status = status;
    result.messages.push_back({std::move(text), icon});
    return result;
}

} // namespace

FitOptions FitOptionsOf(const ExportOptions& options) {
    FitOptions fit;
    fit.target = options.target;
    fit.reserve = options.reserve;
    fit.maxError = options.simplify.maxError;
    fit.maxBrushes = options.simplify.maxBrushes;
    fit.threads = options.threads;
    return fit;
}

ExportResult RunExport(const std::string& mapFile, const LoadedImage* image,
                       const ExportOptions& options, const AppSettings& settings,
                       const ExportCallbacks& callbacks) {
    // A null image becomes two null pointers, which the run refuses after the target has been
    // opened. The pointer to the block selects the overload below, so this does not call itself.
    return RunExport(mapFile, image ? &image->dib : nullptr, image ? &image->palette : nullptr,
                     options, settings, callbacks);
}

namespace {

// usedUp is either null or the same block as image: the const pointer serves the checks, the other
// one permits moving the rows.
ExportResult Run(const std::string& mapFile, const PackedDib* image, PackedDib* usedUp,
                 const Palette* palette, const ExportOptions& options, const AppSettings& settings,
                 const ExportCallbacks& callbacks) {
    if (mapFile.empty()) {
        return Stop(ExportStatus::Refused, kMsgEnterOutputFile);
    }

    // Held in an optional so that only the opening sits inside this try, while the file lives on
    // to the end of the run. Opening comes before the image checks, so a bad path is reported even
    // when no bitmap is loaded.
    std::optional<AtomicMapFile> file;
    try {
        file.emplace(PathFromUtf8(mapFile));
    } catch (const FileError& e) {
        ExportResult result = Stop(ExportStatus::Refused, kMsgCantOpenFile);
        result.detail = FileErrorMessage(e.Cause(), e.FileName());
        result.osError = e.OsError();
        return result;
    }
    // Compares file identities, not names, so the height map is recognised under another path too.
    // That needs the target opened first.
    if (options.heightMapFile && file->Overwrites(*options.heightMapFile)) {
        return Stop(ExportStatus::Refused, kMsgMapIsHeightMap, MessageIcon::Exclamation);
    }

    if (!image || !palette) {
        return Stop(ExportStatus::Refused, kMsgBitmapNotLoaded);
    }

    const DibView dib = image->View();
    const std::uint16_t colours = ColourCount(dib);
    if (colours == 0 || colours > 256) {
        return Stop(ExportStatus::Refused, kMsgColourCount);
    }

    // A ceiling or a cave that cannot be made is refused before anything is asked.
    if (const auto problem =
            OrientationProblem(options.orientation, options.gap, options.hFactor,
                               IsOn(settings.SealInSkyBox), TargetOf(options.target).worldBound)) {
        return Stop(ExportStatus::Refused, *problem, MessageIcon::Exclamation);
    }

    if (ExceedsMapLimit(ImageWidth(dib), ImageHeight(dib), options.gridSize, options.hFactor,
                        options.xSize, options.ySize, IsOn(settings.SealInSkyBox),
                        TargetOf(options.target).mapSizeLimit, options.orientation, options.gap)) {
        const UserMessage question{kMsgMapLimit, MessageIcon::Question};
        // An empty callback has to be tested first, since calling an empty std::function throws.
        if (!callbacks.confirmLimit || !callbacks.confirmLimit(question)) {
            ExportResult result;
            result.status = ExportStatus::Declined;
            return result;
        }
    }

    // The pixels are held once: over the block's own rows, padding and all,
    // or moved together in a block that is used up.
    TerrainInput in;
    // The view taken above describes the rows as they lay before packing, so it must not be read
    // after this step.
    try {
        in = usedUp ? TerrainInputPackedInBlock(*usedUp, *palette, options)
                    : TerrainInputOverBlock(*image, *palette, options);
    } catch (const std::invalid_argument&) {
        // A block whose rows are not all there was never a usable image.
        return Stop(ExportStatus::Refused, kMsgBitmapNotLoaded);
    }
    std::uint64_t brushes = ExactPrismCount(in);
    // A fit simplifies even when no simplifier limit is set, and it takes precedence below when
    // both are.
    const bool simplified = options.simplify.Enabled() || options.fit;
    try {
        if (simplified) {
            // The triangulation takes the first half of the progress, the text the second.
            ExportProgress first, second;
            if (callbacks.progress) {
                // Scales to thousandths: 3 of 8 gives 375 of 2000 here and 1375 in the second
                // half. A total of zero must not be divided by; it reads as 0 here and as finished
                // there. The callback's answer is passed back, so false still cancels.
                first = [&](std::uint64_t done, std::uint64_t total) {
                    return callbacks.progress(total == 0 ? 0 : done * 1000 / total, 2000);
                };
                second = [&](std::uint64_t done, std::uint64_t total) {
                    return callbacks.progress(1000 + (total == 0 ? 1000 : done * 1000 / total),
                                              2000);
                };
            }
            SimplifiedTerrain terrain;
            if (options.fit) {
                FitResult fit =
                    FitToTarget(in, settings, options.style, FitOptionsOf(options), first);
                // Both refusals return before the first byte is written, so even a map that would
                // be written in place keeps its contents.
                if (fit.refused) {
                    return Stop(ExportStatus::Refused, fit.refusal, MessageIcon::Exclamation);
                }
                terrain = std::move(fit.terrain);
            } else {
                terrain = SimplifyTerrain(in, settings, options.style, options.simplify, first);
                if (terrain.refused) {
                    return Stop(ExportStatus::Refused,
                                RefusalMessage(terrain, options.simplify.maxBrushes.value_or(0)),
                                MessageIcon::Exclamation);
                }
            }
            brushes = terrain.prisms.size();
            WritePrismMapText(*file, in, settings, options.style, terrain, second, options.threads);
        } else {
            WriteMapText(*file, in, settings, options.style, callbacks.progress, options.threads);
        }
        // Syncing a big map takes a while: a Cancel meanwhile still keeps
        // the old map, so ask once more before it is replaced.
        file->Flush();
        // Repeats the full count as both done and total, in the units the branch above used, so
        // the display stays at its end.
        const std::uint64_t rows = simplified ? 2000 : CellsAcross(in) == 0 ? 0 : CellsDown(in);
        if (callbacks.progress && !callbacks.progress(rows, rows)) {
            throw ExportCancelled{};
        }
        file->Replace();
    } catch (const ExportCancelled&) {
        ExportResult result;
        result.status = ExportStatus::Cancelled;
        return result;
    } catch (const FileError& e) {
        return Stop(ExportStatus::Failed, FileErrorMessage(e.Cause(), e.FileName()),
                    MessageIcon::Exclamation);
    }
    ExportResult written;
    written.status = ExportStatus::Written;
    written.brushes = brushes;
    return written;
}

} // namespace

ExportResult RunExport(const std::string& mapFile, const PackedDib* image, const Palette* palette,
                       const ExportOptions& options, const AppSettings& settings,
                       const ExportCallbacks& callbacks) {
    return Run(mapFile, image, nullptr, palette, options, settings, callbacks);
}

ExportResult RunExport(const std::string& mapFile, LoadedImage&& image,
                       const ExportOptions& options, const AppSettings& settings,
                       const ExportCallbacks& callbacks) {
    // The image is altered in place, not moved from. A run stopped before the terrain input is
    // built leaves its block as it was.
    return Run(mapFile, &image.dib, &image.dib, &image.palette, options, settings, callbacks);
}

} // namespace hw
