#include "cli/CliApp.h"

#include "export/ExportRun.h"
#include "export/Figures.h"
#include "image/BmpReader.h"
#include "image/FileError.h"
#include "image/LoadChecks.h"
#include "image/PackedDib.h"
#include "image/SystemPath.h"
#include "settings/AppSettings.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <optional>
#include <ostream>
#include <string>

namespace hw {

namespace {
// Set from a signal handler on POSIX and from the console's own thread on
// Windows: a lock-free atomic is safe for both.
std::atomic<int> g_stopRequested{0};
static_assert(std::atomic<int>::is_always_lock_free);
} // namespace

void RequestCliStop() {
    g_stopRequested = 1;
}


namespace {

struct CliOptions {
    std::string heightMap;
    std::string output = "terrain.map";
    int grid = 1;
    std::string style = "x";
    int hFactor = 1;
    int xSize = 32;
    int ySize = 32;
    std::string colourMethod = "greyscale";
    AppSettings settings = DefaultSettings();
    bool textureByColour = false;
    bool detailFace = false, detailRed = false, detailGreen = false, detailBlue = false;
    bool force = false;
    bool figures = false;
};

void AddOptions(CLI::App& app, CliOptions& o) {
    app.add_option("HEIGHTMAP.bmp", o.heightMap, "8-bit palettized BMP height map")->required();
    app.add_option("-o,--output", o.output, "map file to write")->capture_default_str();
    app.add_option("-g,--grid", o.grid,
                   "grid size in pixels; 1..200 and at most min(width, height) - 1")
        ->check(CLI::Range(1, 200))
        ->capture_default_str();
    app.add_option("--style", o.style, "how cells are split")
        ->check(CLI::IsMember({"x", "backslash", "slash"}))
        ->capture_default_str();
    app.add_option("--hfactor", o.hFactor, "height multiplier")
        ->check(CLI::Range(1, 60))
        ->capture_default_str();
    app.add_option("--xsize", o.xSize, "cell size along map X, in map units")
        ->check(CLI::Range(4, 8000))
        ->capture_default_str();
    app.add_option("--ysize", o.ySize, "cell size along map Y, in map units")
        ->check(CLI::Range(4, 8000))
        ->capture_default_str();
    app.add_option("--colour-method", o.colourMethod,
                   "colour to height: mean of the components, or the largest")
        ->check(CLI::IsMember({"greyscale", "bright"}))
        ->capture_default_str();
    app.add_option("--face-texture", o.settings.TextureFace, "texture of top and bottom faces")
        ->capture_default_str();
    app.add_option("--side-texture", o.settings.TextureSide, "texture of side faces")
        ->capture_default_str();
    app.add_option("--red-texture", o.settings.TextureRed, "top texture of red brushes")
        ->capture_default_str();
    app.add_option("--green-texture", o.settings.TextureGreen, "top texture of green brushes")
        ->capture_default_str();
    app.add_option("--blue-texture", o.settings.TextureBlue, "top texture of blue brushes")
        ->capture_default_str();
    app.add_flag("--textures-by-colour", o.textureByColour,
                 "top faces take the texture of their brush's dominant colour");
    app.add_flag("--detail-face", o.detailFace, "grey brushes are detail brushes (by colour only)");
    app.add_flag("--detail-red", o.detailRed, "red brushes are detail brushes (by colour only)");
    app.add_flag("--detail-green", o.detailGreen,
                 "green brushes are detail brushes (by colour only)");
    app.add_flag("--detail-blue", o.detailBlue, "blue brushes are detail brushes (by colour only)");
    app.add_flag("--force", o.force, "write even when the map exceeds the size limit");
    app.add_flag("--figures", o.figures, "print the figures and write nothing");
}

void PrintMessages(const std::vector<UserMessage>& messages, std::ostream& err) {
    for (const UserMessage& m : messages)
        err << m.text << '\n';
}

// Reads and checks the height map as the load command does; nullopt after
// the messages have been printed.
std::optional<LoadedImage> Load(const std::string& path, std::ostream& err) {
    std::optional<FileByteSource> source;
    try {
        source.emplace(PathFromUtf8(path));
    } catch (const FileError&) {
        err << "Can't open file:\n" << path << '\n';
        return std::nullopt;
    }
    std::optional<PackedDib> read;
    try {
        read = ReadBmpFile(*source);
    } catch (const FileError& e) {
        // A failed read is reported with the standard text for its cause.
        err << FileErrorMessage(e.Cause(), path) << '\n';
        return std::nullopt;
    }
    LoadOutcome outcome = CheckLoadedImage(std::move(read));
    PrintMessages(outcome.messages, err);
    return std::move(outcome.image);
}

} // namespace

int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Writes a Quake 2 map of terrain brushes from an 8-bit BMP height map.",
                 "hillwright-cli"};
    CliOptions o;
    AddOptions(app, o);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e, out, err) == 0 ? kExitOk : kExitUsage;
    }

    try {
        const std::optional<LoadedImage> image = Load(o.heightMap, err);
        if (!image)
            return kExitRefused;

        const DibView dib = image->dib.View();
        const std::uint32_t width = ImageWidth(dib);
        const std::uint32_t height = ImageHeight(dib);
        const std::int64_t maxGrid = std::int64_t{std::min(width, height)} - 1;
        if (o.grid > maxGrid) {
            // The grid's range depends on the image, so it is checked once the image is in.
            err << "--grid: ";
            if (maxGrid < 1)
                err << "no grid size fits";
            else
                err << "Value " << o.grid << " not in range 1 to "
                    << std::min<std::int64_t>(maxGrid, 200);
            err << " (at most min(width, height) - 1 for this " << width << "x" << height
                << " image)\n";
            return kExitUsage;
        }

        ExportOptions options;
        options.gridSize = static_cast<std::uint32_t>(o.grid);
        options.hFactor = static_cast<std::uint32_t>(o.hFactor);
        options.xSize = static_cast<std::uint32_t>(o.xSize);
        options.ySize = static_cast<std::uint32_t>(o.ySize);
        options.style = o.style == "backslash" ? SplitStyle::Backslash
                        : o.style == "slash"   ? SplitStyle::Slash
                                               : SplitStyle::Cross;

        if (o.figures) {
            const Figures f = ComputeFigures(width, height, options.gridSize, options.hFactor,
                                             options.xSize, options.ySize);
            out << "Image size: " << width << "x" << height << '\n'
                << "Polyhedrons: " << f.polyhedrons << '\n'
                << "Faces: " << f.faces << '\n'
                << "SurFaces: " << f.surFaces << '\n'
                << "Max map size: " << FormatMaxMapSize(f) << '\n';
            return kExitOk;
        }

        AppSettings settings = o.settings;
        settings.ColourMethod = o.colourMethod == "bright" ? 1 : 0;
        settings.TextureByColour = o.textureByColour ? 1 : 0;
        settings.DetailFace = o.detailFace ? 1 : 0;
        settings.DetailRed = o.detailRed ? 1 : 0;
        settings.DetailGreen = o.detailGreen ? 1 : 0;
        settings.DetailBlue = o.detailBlue ? 1 : 0;

        ExportCallbacks callbacks;
        callbacks.progress = [](std::uint64_t, std::uint64_t) { return g_stopRequested == 0; };
        callbacks.confirmLimit = [&](const UserMessage& question) {
            if (o.force)
                return true;
            err << question.text << '\n' << "Not written; --force writes it anyway.\n";
            return false;
        };
        const ExportResult result = RunExport(o.output, &*image, options, settings, callbacks);
        PrintMessages(result.messages, err);
        if (result.status == ExportStatus::Cancelled) {
            err << "Interrupted; " << o.output << " was not written.\n";
            return kExitInterrupted;
        }
        return result.status == ExportStatus::Written ? kExitOk : kExitRefused;
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return kExitRefused;
    }
}

} // namespace hw
