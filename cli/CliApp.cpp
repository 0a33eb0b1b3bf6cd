/*
 * Turns a command line into a written map, printed figures or a refusal, each with its exit code.
 * RunCli has CLI11 fill a CliOptions, checks what the parser cannot judge, and copies the values
 * into ExportOptions and AppSettings. From there one path is taken: figures counted from a few
 * pixel rows at a time, figures of a fitted map, figures counted from the loaded image, or an
 * export through RunExport. Results go to one stream and reasons to the other. RequestCliStop may
 * run at any moment and shares two atomics with RunCli, which decide whether the process ends at
 * once or the export is asked to stop.
 */
#include "cli/CliApp.h"

#include "base/Version.h"
#include "image/BmpReader.h"
#include "image/FileError.h"
#include "image/HeightMapFile.h"
#include "image/LoadChecks.h"
#include "image/PackedDib.h"
#include "image/SystemPath.h"
#include "quake2/Figures.h"
#include "quake2/Fit.h"
#include "quake2/Q2Limits.h"
#include "quake2/SealedMap.h"
#include "quake2/StreamedLimits.h"
#include "quake2/Targets.h"
#include "quake2/VisStructure.h"
#include "save/ExportRun.h"
#include "settings/AppSettings.h"
#include "settings/OptionLimits.h"
#include "settings/TextureName.h"
#include "settings/WholeNumber.h"
#include "terrain/GeneratedGround.h"
#include "terrain/ImageTerrain.h"
#include "terrain/TerrainLayers.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

namespace hw {

namespace {
// Set from a signal handler on POSIX and from the console's own thread on
// Windows: a lock-free atomic is safe for both.
std::atomic<int> g_stopSignal{0};     // the signal that asked to stop, or 0
// Holds 1 just around the RunExport call in RunCli. It is what makes RequestCliStop record the
// signal and return instead of ending the process.
std::atomic<int> g_cleanupPending{0}; // an export has files to clean up
// An atomic that needed a lock could hang in a signal handler, when the handler interrupts the
// thread that holds the lock. A platform where that could happen fails to build here.
static_assert(std::atomic<int>::is_always_lock_free);
} // namespace

// The signal is stored first, so an export under way finds it at its next progress call. With no
// export running the process ends here. _Exit runs no destructors and flushes no streams, which is
// what makes it usable in a signal handler. The exit code is the base plus the signal, so signal 2
// gives kExitSignalBase + 2.
void RequestCliStop(int signal) {
    g_stopSignal = signal;
    if (g_cleanupPending == 0)
        std::_Exit(kExitSignalBase + signal);
}

namespace {

// The values as the parser leaves them. The initialisers are also the defaults that
// capture_default_str shows in the help, so changing one changes both. An optional field tells
// "not given" apart from any value the user can type, which the checks in RunCli rely on.
struct CliOptions {
    std::string heightMap;
    std::optional<std::string> generate; // in place of the height map
    std::string output = "terrain.map";
    int grid = 1;
    std::string style = "x";
    int hFactor = 1;
    int xSize = 32;
    int ySize = 32;
    std::string colourMethod = "greyscale";
    // Only the texture names, the steep angle and the height for high faces are parsed straight
    // into this. The flags and named choices are kept in the fields around it and are translated
    // into a copy of these settings in RunCli.
    AppSettings settings = DefaultSettings();
    bool textureByColour = false;
    bool detailFace = false, detailRed = false, detailGreen = false, detailBlue = false;
    bool seal = false;
    std::string vis = "auto";
    bool group = false;
    bool force = false;
    bool figures = false;
    // 0 is an accepted bound here, so a plain number could not say that no bound was given.
    std::optional<std::uint32_t> maxError;
    std::optional<std::uint64_t> maxBrushes;
    std::string target = kQuake2Target.option;
    bool fit = false;
    std::optional<int> reserve; // only with the fit
    int threads = 0;            // 0: one per hardware thread
    bool ceiling = false;
    bool cave = false;
    std::optional<int> gap; // only with the cave
};

// Numbers are read as the dialog reads them (010 is ten, 0x10 no number);
// the option's own range check then sees the plain decimal text.
const CLI::Validator kWholeNumber(
    [](std::string& text) -> std::string {
        const std::optional<std::uint32_t> value = ParseWholeNumber(text);
        // Text made of digits alone that still did not parse can only be too big for 32 bits, so
        // 5000000000 is told it is too large. Text with any other character, such as 0x10, or no
        // text at all, gets the general message below.
        if (!value && !text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
            return "Value " + text + " is too large";
        if (!value)
            return "a whole number is expected, not '" + text + "'";
        // Rewriting the text is why the options attach this validator with transform and not with
        // check, which may not alter it. 010 goes on as 10; left as it was, a conversion that
        // takes a leading 0 for octal would read 8. The empty string returned next is how a CLI11
        // validator accepts a value.
        text = std::to_string(*value);
        return {};
    },
    "", "WHOLE NUMBER");

// Both ends are accepted, as CLI::Range includes them. That agrees with the "min..max" RangeText
// puts in the help from the same OptionRange.
CLI::Range RangeOf(const OptionRange& range) {
    return CLI::Range(range.min, range.max);
}

std::string RangeText(const OptionRange& range) {
    return std::to_string(range.min) + ".." + std::to_string(range.max);
}

// Binds each option to a field of o by reference, so o must still exist when the app is parsed.
// The only rule between options set up here is that a ceiling excludes a cave. The other rules,
// such as a reserve needing the fit, are checked by hand in RunCli.
void AddOptions(CLI::App& app, CliOptions& o) {
    // Not marked as required, because --generate can take its place. RunCli refuses a command line
    // that has both or neither.
    app.add_option("HEIGHTMAP", o.heightMap,
                   "height map: 8-bit palettized BMP, PNG (grey, palette or RGB) or binary PGM");
    // The value stays plain text here and is read by ParseGroundSpec in RunCli. The defaults in
    // the help are taken from a default GroundParameters, so they follow when that type changes.
    app.add_option("--generate", o.generate,
                   "in place of HEIGHTMAP, generated ground as \"New...\" in the dialog makes it: "
                   "KIND[:WIDTHxHEIGHT][:seed=N][:relief=N] with KIND rough, waves or flat, "
                   "width and height " +
                       RangeText(kGroundSizeRange) + " (default " +
                       std::to_string(GroundParameters{}.width) + "x" +
                       std::to_string(GroundParameters{}.height) + "), seed " +
                       RangeText(kGroundSeedRange) + " (default " +
                       std::to_string(GroundParameters{}.seed) +
                       "), relief (the height range "
                       "in 16-bit steps) " +
                       RangeText(kGroundReliefRange) + " (default " +
                       std::to_string(GroundParameters{}.relief) + "); e.g. rough:1025x1025:seed=7")
        ->type_name("GROUND");
    app.add_option("-o,--output", o.output, "map file to write")->capture_default_str();
    // Only the fixed range can be checked while parsing. The bound that comes from the image's
    // size waits for gridRefused in RunCli.
    app.add_option("-g,--grid", o.grid,
                   "grid size in pixels; " + RangeText(kGridSizeRange) +
                       " and at most min(width, height) - 1")
        ->transform(kWholeNumber)
        ->check(RangeOf(kGridSizeRange))
        ->capture_default_str();
    app.add_option("--style", o.style, "how cells are split")
        ->check(CLI::IsMember({"x", "backslash", "slash"}))
        ->capture_default_str();
    app.add_option("--hfactor", o.hFactor, "height multiplier")
        ->transform(kWholeNumber)
        ->check(RangeOf(kHFactorRange))
        ->capture_default_str();
    app.add_option("--xsize", o.xSize, "cell size along map X, in map units")
        ->transform(kWholeNumber)
        ->check(RangeOf(kCellSizeRange))
        ->capture_default_str();
    app.add_option("--ysize", o.ySize, "cell size along map Y, in map units")
        ->transform(kWholeNumber)
        ->check(RangeOf(kCellSizeRange))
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
    // A ground rule is on as soon as one of its options is given; the other
    // keeps its default.
    app.add_option("--steep-texture", o.settings.TextureSteep,
                   "top texture of faces sloping more than --steep-angle; giving either "
                   "option turns the rule on")
        ->capture_default_str();
    app.add_option("--steep-angle", o.settings.SteepAngle,
                   "steep faces: degrees from the horizontal")
        ->transform(kWholeNumber)
        ->check(RangeOf(kSteepAngleRange))
        ->capture_default_str();
    app.add_option("--high-texture", o.settings.TextureHigh,
                   "top texture of faces with a corner above --high-above; giving either "
                   "option turns the rule on (textures by colour come first, then steep faces)")
        ->capture_default_str();
    app.add_option("--high-above", o.settings.HighAbove, "high faces: height in map units")
        ->transform(kWholeNumber)
        ->check(RangeOf(kHighAboveRange))
        ->capture_default_str();
    app.add_flag("--detail-face", o.detailFace, "grey brushes are detail brushes (by colour only)");
    app.add_flag("--detail-red", o.detailRed, "red brushes are detail brushes (by colour only)");
    app.add_flag("--detail-green", o.detailGreen,
                 "green brushes are detail brushes (by colour only)");
    app.add_flag("--detail-blue", o.detailBlue, "blue brushes are detail brushes (by colour only)");
    app.add_option("--max-error", o.maxError,
                   "simplify: every corner within this many map units of its height")
        ->transform(kWholeNumber)
        ->check(CLI::Range(0, kSimplifyMaxErrorLimit));
    app.add_option("--max-brushes", o.maxBrushes, "simplify: never more brushes than this")
        ->transform(kWholeNumber)
        ->check(CLI::Range(kSimplifyMinBrushes, kSimplifyMaxBrushesLimit));
    // The accepted names are spelled out as the first two entries of kTargets. A target added to
    // that table is refused on the command line until it is listed here too.
    app.add_option("--target", o.target, "the game the map is for, whose limits count")
        ->check(CLI::IsMember({kTargets[0].option, kTargets[1].option}))
        ->capture_default_str();
    app.add_flag("--fit", o.fit,
                 "simplify to the least max error at which the map fits the target's limits "
                 "less the reserve");
    // There is no capture_default_str here, since an empty optional has no default to show. The
    // help text names kDefaultReserve itself, and RunCli puts that value in when the option is
    // absent.
    app.add_option("--reserve", o.reserve,
                   "with --fit: percent of the brushes, brush sides and planes kept free for "
                   "the rest of the level; " +
                       RangeText(kReserveRange) + ", default " + std::to_string(kDefaultReserve))
        ->transform(kWholeNumber)
        ->check(RangeOf(kReserveRange));
    app.add_option("--threads", o.threads,
                   "threads that make the map text; the map is the same whatever the count "
                   "(default: one per hardware thread)")
        ->transform(kWholeNumber)
        ->check(RangeOf(kThreadsRange));
    app.add_flag("--seal", o.seal,
                 "seal in a sky box: a whole level with sky, player start and light");
    app.add_option("--sky-texture", o.settings.TextureSky, "texture of the sky box")
        ->capture_default_str();
    app.add_option("--vis", o.vis,
                   "how the terrain meets vis: structural (every brush), skeleton (the highest "
                   "brushes structural, the rest detail), detail (every brush), or auto "
                   "(structural, skeleton with --seal); brushes of a colour whose detail "
                   "option is on stay detail")
        ->check(CLI::IsMember({"auto", "structural", "skeleton", "detail"}))
        ->capture_default_str();
    app.add_flag("--group", o.group,
                 "as one group: the terrain brushes in one func_group that the level editor "
                 "hides, locks and selects as one thing; the sky box stays in the world");
    auto* ceiling =
        app.add_flag("--ceiling", o.ceiling,
                     "a ceiling: the same surface with the solid above it, up to a flat roof");
    auto* cave = app.add_flag("--cave", o.cave,
                              "a cave: a floor and a ceiling raised by --gap over it, in one map");
    // CLI11 makes an exclusion work both ways, so giving both flags in either order is a parse
    // error. RunCli can therefore test the two in any order when it picks the orientation.
    ceiling->excludes(cave);
    // Only the form of the number is checked at this point. The value is judged later by
    // OrientationProblem, together with the height factor, the seal and the target's world bound.
    app.add_option("--gap", o.gap,
                   "with --cave: the height of the passage in map units; " + RangeText(kGapRange) +
                       ", default " + std::to_string(kDefaultGap))
        ->transform(kWholeNumber);
    app.add_flag("--force", o.force, "write even when the map exceeds the size limit");
    app.add_flag("--figures", o.figures, "print the figures and write nothing");
}

void PrintMessages(const std::vector<UserMessage>& messages, std::ostream& err) {
    for (const UserMessage& m : messages)
        err << m.text << '\n';
}

// Standard output is a file like any other: a failure to write it (a full
// disk, a closed pipe) is reported, not taken for success.
// A stream that has already failed keeps the errno its failed write left.
int FinishOutput(std::ostream& out, std::ostream& err) {
    // On a stream that is still good, errno may hold something left by unrelated calls. Clearing
    // it means that a value found after the flush comes from the flush.
    if (out)
        errno = 0;
    out.flush();
    if (out)
        return kExitOk;
    // Copied before anything is written to the error stream, because that write may change errno.
    // A failure that left no errno is reported with the generic cause.
    const int cause = errno;
    err << FileErrorMessage(cause != 0 ? FileErrorCauseFromErrno(cause) : FileErrorCause::Generic,
                            "standard output")
        << '\n';
    return kExitRefused;
}

} // namespace

// kExitUsage stands for a command line that is wrong in itself, kExitRefused for input, output or
// limits that stop the work, and kExitSignalBase plus the signal for an interrupted export. Checks
// that need only the command line come first, so that such mistakes are reported before a height
// map is opened.
int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Writes a Quake 2 map of terrain brushes from a height map image.",
                 "hillwright-cli"};
    // Options are the same everywhere: on Windows, "/name" is a file (a path
    // from the drive's root), not an option, as it is on POSIX.
    app.allow_windows_style_options(false);
    CliOptions o;
    AddOptions(app, o);
    app.set_version_flag("--version", std::string("hillwright-cli ") + kVersion,
                         "print the version and exit");
    // The help and the version are output like the figures: one that cannot be
    // written fails.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForVersion& e) {
        // CallForVersion is itself a ParseError, so its handler has to stand ahead of the general
        // one to be reached.
        out << e.what() << '\n';
        return FinishOutput(out, err);
    } catch (const CLI::ParseError& e) {
        // The help is made whole first and written in one go, so that a
        // write that fails says why (a longer text than the stream's buffer
        // would fail while it is made, and its cause be lost by the flush).
        std::ostringstream help;
        // CLI11 reports a request for help as a parse error too, but with exit code 0. A real
        // error gives another code and has its message written to the error stream by this same
        // call, so nothing is left to print.
        if (app.exit(e, help, err) != 0)
            return kExitUsage;
        // FinishOutput keeps errno as it is when the stream has already failed. Without this
        // reset, an older value could be reported as the reason the help was not written.
        errno = 0;
        out << help.str();
        return FinishOutput(out, err);
    }
    // A texture name stands unquoted in the map: one that would break it is
    // refused before anything is read or written.
    const std::pair<const char*, const std::string*> textures[] = {
        {"--face-texture", &o.settings.TextureFace},
        {"--side-texture", &o.settings.TextureSide},
        {"--red-texture", &o.settings.TextureRed},
        {"--green-texture", &o.settings.TextureGreen},
        {"--blue-texture", &o.settings.TextureBlue},
        {"--sky-texture", &o.settings.TextureSky},
        {"--steep-texture", &o.settings.TextureSteep},
        {"--high-texture", &o.settings.TextureHigh},
    };
    // Every name is checked, including those whose rule is off: a bad --sky-texture is refused
    // even without --seal. A new texture option needs its own row in the table above to be
    // covered.
    for (const auto& [option, name] : textures) {
        // A null pointer means the name is fine. Otherwise the text returned completes the
        // sentence begun with "the texture name".
        if (const char* problem = TextureNameProblem(*name)) {
            err << option << ": the texture name " << problem << '\n';
            return kExitUsage;
        }
    }
    // The ground comes from one place: a file or the generator.
    std::optional<GroundParameters> generated;
    if (o.generate) {
        if (!o.heightMap.empty()) {
            err << "--generate: not together with a height map file (" << o.heightMap << ")\n";
            return kExitUsage;
        }
        const GroundSpecParse parse = ParseGroundSpec(*o.generate);
        if (!parse.parameters) {
            err << "--generate: " << parse.error << '\n';
            return kExitUsage;
        }
        // From here on a set value means there is no file. It rules out the streamed figures,
        // replaces the load, and leaves options.heightMapFile at its default.
        generated = parse.parameters;
    } else if (o.heightMap.empty()) {
        err << "HEIGHTMAP is required (or --generate)\n"
            << "Run with --help for more information.\n";
        return kExitUsage;
    }
    // The reserve is what the fit leaves free: alone it would change nothing.
    if (o.reserve && !o.fit) {
        err << "--reserve: only with --fit\n";
        return kExitUsage;
    }

    if (o.gap && !o.cave) {
        err << "--gap: only with --cave\n";
        return kExitUsage;
    }

    try {
        ExportOptions options;
        // kWholeNumber passes on nothing but unsigned decimal digits, so none of these ints can be
        // negative and the casts keep their values.
        options.gridSize = static_cast<std::uint32_t>(o.grid);
        options.hFactor = static_cast<std::uint32_t>(o.hFactor);
        options.xSize = static_cast<std::uint32_t>(o.xSize);
        options.ySize = static_cast<std::uint32_t>(o.ySize);
        options.threads = static_cast<unsigned>(o.threads);
        options.style = o.style == "backslash" ? SplitStyle::Backslash
                        : o.style == "slash"   ? SplitStyle::Slash
                                               : SplitStyle::Cross;

        // Handed over still optional, so a bound of 0 stays distinct from no bound.
        options.simplify.maxError = o.maxError;
        options.simplify.maxBrushes = o.maxBrushes;
        options.target = TargetNamed(o.target).value_or(TargetId::Quake2);
        options.fit = o.fit;
        options.reserve = static_cast<unsigned>(o.reserve.value_or(kDefaultReserve));
        options.orientation = o.cave      ? Orientation::Cave
                              : o.ceiling ? Orientation::Ceiling
                                          : Orientation::Floor;
        options.gap = static_cast<std::uint32_t>(o.gap.value_or(kDefaultGap));
        // A ceiling or a cave that cannot be made is refused, with the reason,
        // before anything is read.
        if (const auto problem =
                OrientationProblem(options.orientation, options.gap, options.hFactor, o.seal,
                                   TargetOf(options.target).worldBound)) {
            err << (o.cave ? "--cave: " : "--ceiling: ") << *problem << '\n';
            return kExitUsage;
        }

        // A copy, so that the flags and named choices can be put in while o stays as it was
        // parsed.
        AppSettings settings = o.settings;
        settings.ColourMethod =
            o.colourMethod == "bright" ? kColourMethodBright : kColourMethodCrayscale;
        settings.TextureByColour = StoredFlag(o.textureByColour);
        settings.DetailFace = StoredFlag(o.detailFace);
        settings.DetailRed = StoredFlag(o.detailRed);
        settings.DetailGreen = StoredFlag(o.detailGreen);
        settings.DetailBlue = StoredFlag(o.detailBlue);
        settings.SealInSkyBox = StoredFlag(o.seal);
        settings.VisTerrain = StoredVisTerrain(VisTerrainNamed(o.vis).value_or(VisTerrain::Auto));
        settings.GroupTerrain = StoredFlag(o.group);
        // What counts is that the option was typed, not that its value differs from the default.
        // --steep-angle given with its default angle still makes the sum 0 + 1 and turns the rule
        // on.
        settings.TextureBySlope =
            StoredFlag(app.count("--steep-texture") + app.count("--steep-angle") > 0);
        settings.TextureByHeight =
            StoredFlag(app.count("--high-texture") + app.count("--high-above") > 0);

        // The grid's range depends on the image, so it is checked once the image is in.
        const auto gridRefused = [&](std::uint32_t width, std::uint32_t height) -> int {
            // Returns 0 when the grid fits and otherwise the exit code to leave with, which is why
            // callers can test the result directly. By the limit in the message, a 513x257 image
            // allows grids up to 256, so 300 is a usage error. An image one pixel wide allows
            // none, and then it is the image that is refused.
            const std::int64_t maxGrid = GridSizeLimit(width, height);
            if (o.grid <= maxGrid)
                return 0;
            err << "--grid: ";
            if (maxGrid < 1)
                err << "no grid size fits";
            else
                err << "Value " << o.grid << " not in range " << kGridSizeRange.min << " to "
                    << std::min<std::int64_t>(maxGrid, kGridSizeRange.max);
            err << " (at most min(width, height) - 1 for this " << width << "x" << height
                << " image)\n";
            // No grid size at all fits: the image is what is refused.
            return maxGrid < 1 ? kExitRefused : kExitUsage;
        };
        // Prints the part that the three ways of getting figures have in common. Each caller adds
        // its own lines on the limits afterwards, so the order of the output is fixed by both
        // together.
        const auto printFigures = [&](std::uint32_t width, std::uint32_t height, const Figures& f) {
            out << "Image size: " << width << "x" << height << '\n'
                << "Polyhedrons: " << f.polyhedrons << '\n'
                << "Faces: " << f.faces << '\n'
                << "SurFaces: " << f.surFaces << '\n'
                << "Max map size: " << FormatMaxMapSize(f) << '\n';
        };

        // (A skeleton for vis needs every cell's height first.)
        if (o.figures && !options.simplify.Enabled() && !o.fit && !o.seal && !generated &&
            EffectiveVisTerrain(settings) != VisTerrain::Skeleton) {
            // The figures of a BMP or a greymap need a few pixel rows at a time, not the image
            // (a simplified or sealed map needs the whole terrain).
            std::optional<FileByteSource> source;
            // Opening has its own try block, apart from the reading below, so that a file that
            // cannot be opened and one that fails halfway get different messages.
            try {
                source.emplace(PathFromUtf8(o.heightMap));
            } catch (const FileError&) {
                PrintMessages({CannotOpenMessage(o.heightMap)}, err);
                return kExitRefused;
            }
            std::optional<StreamedLimits> streamed;
            try {
                // An empty result means the file is not of that kind, so the greymap reader is
                // tried on the same source next. If neither takes it, as with a PNG, control falls
                // through to the full load below.
                streamed = CountBmpLimitsStreamed(*source, options, settings);
                if (!streamed)
                    streamed = CountPgmLimitsStreamed(*source, options, settings);
            } catch (const FileError& e) {
                PrintMessages({ReadFailedMessage(e.Cause(), o.heightMap)}, err);
                return kExitRefused;
            }
            if (streamed) {
                // Printed before the image is tested, because messages can come with an image that
                // is accepted as well as with one that is refused.
                PrintMessages(streamed->checked.messages, err);
                if (!streamed->checked.image)
                    return kExitRefused;
                if (const int refused = gridRefused(streamed->width, streamed->height))
                    return refused;
                // The seal argument is plain false because this path is entered only when no sky
                // box was asked for.
                printFigures(streamed->width, streamed->height,
                             ComputeFigures(streamed->width, streamed->height, options.gridSize,
                                            options.hFactor, options.xSize, options.ySize, false,
                                            options.orientation, options.gap));
                out << streamed->limits.Line() << '\n' << streamed->limits.UsageLine() << '\n';
                return FinishOutput(out, err);
            }
        }

        std::optional<LoadedImage> image;
        if (generated) {
            image = GenerateGround(*generated);
        } else {
            HeightMapLoad load = LoadHeightMapFile(PathFromUtf8(o.heightMap), o.heightMap);
            PrintMessages(load.messages, err);
            if (!load.image)
                return kExitRefused;
            image = std::move(load.image);
            options.heightMapFile = load.identity;
        }

        // The view looks into the image's own block, which is moved into RunExport further down,
        // so it must not be used after that. The width and height are copies and stay valid.
        const DibView dib = image->dib.View();
        const std::uint32_t width = ImageWidth(dib);
        const std::uint32_t height = ImageHeight(dib);
        if (const int refused = gridRefused(width, height))
            return refused;

        if (o.figures && o.fit) {
            const TerrainInput in = TerrainInputOverBlock(image->dib, image->palette, options);
            const FitOptions fitOptions = FitOptionsOf(options);
            const FitResult fit = FitToTarget(in, settings, options.style, fitOptions);
            // Has to be tested before the fitted terrain is used: a refused fit ends here with its
            // reason and prints no figures.
            if (fit.refused) {
                err << fit.refusal << '\n';
                return kExitRefused;
            }
            // These are the counts for the full grid. The three that depend on the number of
            // brushes are replaced below, and the rest, such as the maximum map size, is kept.
            Figures f =
                ComputeFigures(width, height, options.gridSize, options.hFactor, options.xSize,
                               options.ySize, o.seal, options.orientation, options.gap);
            const std::uint64_t sky = o.seal ? 6 : 0;
            const std::uint64_t brushes = fit.terrain.prisms.size();
            f.polyhedrons = brushes + sky;
            // A terrain brush is a triangular prism with 5 faces, and each of the 6 sky brushes is
            // a box with 6. A sealed map of 1000 terrain brushes gives 1006 polyhedrons, 5 * 1000
            // + 6 * 6 = 5036 faces and 1006 surfaces.
            f.faces = 5 * brushes + 6 * sky;
            f.surFaces = brushes + sky;
            printFigures(width, height, f);
            out << fit.limits.Line() << '\n'
                << "Max error reached: " << fit.terrain.errorReached << '\n'
                << fit.limits.UsageLine() << '\n'
                << FitLine(fit, fitOptions) << '\n';
            return FinishOutput(out, err);
        }
        if (o.figures) {
            Figures f =
                ComputeFigures(width, height, options.gridSize, options.hFactor, options.xSize,
                               options.ySize, o.seal, options.orientation, options.gap);
            std::optional<TerrainPrismsSummary> simplified;
            Q2LimitsCounter simplifiedLimits(1, options.target);
            if (options.simplify.Enabled()) {
                // The counts of the map that would be written: the simplified one.
                const TerrainInput in = TerrainInputOverBlock(image->dib, image->palette, options);
                std::optional<SealedMap> sealed;
                if (o.seal)
                    sealed = MakeSealedMap(in, ColourMethodOf(settings.ColourMethod));
                // Which brushes stay structural depends on them all.
                std::vector<TerrainPrism> prisms;
                simplified = ForEachTerrainPrism(
                    in, settings, options.style, options.simplify, [&](const TerrainPrism& prism) {
                        // In a sealed map the prisms are passed through Centred before they are
                        // kept, so the counter sees them as that map holds them, along with the
                        // sky brushes added from the same SealedMap.
                        prisms.push_back(sealed ? Centred(prism, *sealed) : prism);
                    });
                // Needs the finished list, so the counting is a second pass over the prisms and
                // cannot be done in the callback above.
                const VisStructure vis = VisStructure::ForPrisms(settings, prisms);
                for (const TerrainPrism& prism : prisms)
                    simplifiedLimits.Add(prism, vis.Structural(prism));
                if (sealed)
                    AddSkyBrushes(simplifiedLimits, *sealed);
                // Nothing has gone to the output stream yet, so a refusal here simply drops the
                // counts gathered so far.
                if (simplified->refused) {
                    err << simplified->refusal << '\n';
                    return kExitRefused;
                }
                const std::uint64_t sky = o.seal ? 6 : 0;
                f.polyhedrons = simplified->brushes + sky;
                f.faces = 5 * simplified->brushes + 6 * sky;
                f.surFaces = simplified->brushes + sky;
            }
            printFigures(width, height, f);
            // The limits need the heights, so the brushes themselves are counted.
            if (simplified) {
                out << simplifiedLimits.Line() << '\n';
                out << "Max error reached: " << simplified->errorReached << '\n';
                out << simplifiedLimits.UsageLine() << '\n';
            } else {
                // Without simplification the counter works from the terrain input itself, and
                // learns of a sky box only through settings.
                const TerrainInput in = TerrainInputOverBlock(image->dib, image->palette, options);
                const Q2LimitsCounter limits =
                    CountExactQ2Limits(in, settings, options.style, options.target);
                out << limits.Line() << '\n' << limits.UsageLine() << '\n';
            }
            return FinishOutput(out, err);
        }

        ExportCallbacks callbacks;
        // This is how a recorded signal reaches the export: the next progress call answers false,
        // which asks the run to stop.
        callbacks.progress = [](std::uint64_t, std::uint64_t) { return g_stopSignal == 0; };
        // There is nobody to ask on a command line, so --force is the answer given in advance.
        // Without it the question is printed as the reason and the answer is no.
        callbacks.confirmLimit = [&](const UserMessage& question) {
            if (o.force)
                return true;
            err << question.text << '\n' << "Not written; --force writes it anyway.\n";
            return false;
        };
        // From here on a signal stops the run, which cleans up, instead of
        // ending the process.
        g_cleanupPending = 1;
        // The image is not needed afterwards: the run may use its block up.
        const ExportResult result =
            RunExport(o.output, std::move(*image), options, settings, callbacks);
        // Back to ending at once on a signal, since the export has returned and has no more files
        // to clean up.
        g_cleanupPending = 0;
        PrintMessages(result.messages, err);
        // At most one of the two is printed: the system's reason goes first, and the detail text
        // is used only when there is no error number.
        if (result.osError != 0)
            err << o.output << ": " << SystemReason(result.osError) << '\n';
        else if (!result.detail.empty())
            err << result.detail << '\n';
        if (result.status == ExportStatus::Cancelled) {
            err << "Interrupted; " << o.output << " was not written.\n";
            // Gives the same code that RequestCliStop would have ended with, so a caller cannot
            // tell whether the signal came before or during the export. A cancelled run with no
            // recorded signal is reported as SIGINT.
            return kExitSignalBase + (g_stopSignal != 0 ? g_stopSignal.load() : SIGINT);
        }
        return result.status == ExportStatus::Written ? kExitOk : kExitRefused;
    } catch (const std::exception& e) {
        // Any standard exception from reading, generating, counting or exporting ends as a refusal
        // with its text, so the caller gets an exit code and not an uncaught exception.
        err << e.what() << '\n';
        return kExitRefused;
    }
}

} // namespace hw
