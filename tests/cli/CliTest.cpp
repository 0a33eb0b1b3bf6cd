// The command-line exporter: usage errors and ranges, the figures, refusals
// and their exit codes, and maps byte-identical to a direct export.

#include "cli/CliApp.h"
#include "image/BmpReader.h"
#include "image/HeightMapFile.h"
#include "quake2/Q2Limits.h"
#include "save/ExportRun.h"
#include "terrain/GeneratedGround.h"
#include "terrain/ImageTerrain.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/PgmBuilder.h"
#include "tests/support/ScratchFiles.h"
#include "tests/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

namespace hw {
namespace {

// The split style a --style value names.
SplitStyle StyleNamed(const std::string& name) {
    // A name that is neither x nor slash falls through to Backslash without complaint, so callers
    // must pass one of the three names the tool itself accepts.
    return name == "x"       ? SplitStyle::Cross
           : name == "slash" ? SplitStyle::Slash
                             : SplitStyle::Backslash;
}

using test::Names;
using test::ReadText;
using test::TempDir;

// What one run of the tool left behind. The defaulted comparison lets a test check code and both
// streams in one expectation, and GoogleTest finds PrintTo by argument-dependent lookup, so a
// failed comparison prints all three instead of raw bytes.
struct CliRun {
    // The tests expect 0 for success, 2 for a command line that is refused, and 1 for a run that
    // fails on its files, its limits or a size question. The start value -1 is none of these.
    int code = -1;
    std::string out;
    std::string err;
    friend bool operator==(const CliRun&, const CliRun&) = default;
    friend void PrintTo(const CliRun& run, std::ostream* os) {
        *os << run.code << " out: " << run.out << " err: " << run.err;
    }
};

// Calls RunCli inside the test's own process with args as the words after the program name, and
// collects what it writes to its two streams. No shell is involved, so spaces, quotes and empty
// words in args reach the parser unchanged.
CliRun RunTool(std::vector<std::string> args) {
    // The name goes in before the pointers are taken: inserting into the vector later would move
    // the strings and leave argv dangling.
    args.insert(args.begin(), "hillwright-cli");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // The closing null follows the convention of main. The count passed below comes from args, so
    // it leaves this entry out: for one option it is 2 while argv holds 3 pointers.
    argv.push_back(nullptr);
    std::ostringstream out, err;
    CliRun run;
    run.code = RunCli(static_cast<int>(args.size()), argv.data(), out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// The line of out that starts so, without its line break; empty when none does.
std::string LineStarting(const std::string& out, const std::string& start) {
    // Searching for the line break together with start keeps a match in the middle of a line from
    // counting. rfind takes the last such line if there are several.
    const std::size_t at = out.rfind("\n" + start);
    // rfind(start, 0) can match at position 0 alone, so it is a prefix test for the first line,
    // which has no line break before it. Otherwise at + 1 steps over the line break. In "A\nFit:
    // x\n" with start "Fit: ", at is 1 and from is 2.
    const std::size_t from = out.rfind(start, 0) == 0 ? 0 : at == std::string::npos ? at : at + 1;
    if (from == std::string::npos)
        return {};
    // A last line without a line break makes find return npos. The length is then still larger
    // than the rest of the text, and substr cuts it to what is there.
    return out.substr(from, out.find('\n', from) - from);
}

// Builds a test picture whose pixels follow from their position alone, so a rerun gives the same
// map. A step in x adds 29 and a step in y adds 13, and the mask wraps the sum: x = 8, y = 6 gives
// 310 and so 54, which puts sudden drops among the even slopes. Every third palette entry is
// replaced by a colour that shifts from its third component to its first as the index grows.
test::Bmp8 Slopes(std::uint32_t width, std::uint32_t height) {
    test::Bmp8 bmp;
    bmp.rows = test::MakeRows(
        width, height, [](std::uint32_t x, std::uint32_t y) { return (x * 29 + y * 13) & 0xFF; });
    bmp.palette = test::GreyPalette();
    // A few coloured entries, so textures by colour have something to do.
    for (std::size_t i = 0; i < 256; i += 3)
        bmp.palette[i] = {static_cast<std::uint8_t>(i), 10, static_cast<std::uint8_t>(255 - i), 0};
    return bmp;
}

// Gives each test a scratch folder with two pictures, 9 x 7 and 100 x 50 pixels, and the path of a
// map that does not exist yet. GoogleTest builds a new fixture for every test, so no test sees the
// files of another. The expected figures and ranges below are worked out from these two sizes.
class CliTest : public testing::Test {
  protected:
    // The paths are members with initialisers, so they are set by the time this body writes to
    // them.
    CliTest() {
        test::WriteFileBytes(bmp, test::MakeBmp(Slopes(9, 7)));
        test::Bmp8 wide = Slopes(100, 50);
        test::WriteFileBytes(bmp100x50, test::MakeBmp(wide));
    }

    // What the dialog's export writes for the same image and options.
    std::string DirectExport(const fs::path& image, const ExportOptions& options,
                             const AppSettings& settings) const {
        // The picture is loaded from its file afresh, so the expected map does not depend on what
        // the tool did with it before.
        FileByteSource source(image);
        LoadOutcome loaded = LoadHeightMap(source);
        EXPECT_TRUE(loaded.image.has_value());
        const fs::path direct = dir / "direct.map";
        ExportCallbacks yes;
        // Answering yes to the size question lets maps past the limits be written here, which is
        // what --force has to match on the command line.
        yes.confirmLimit = [](const UserMessage&) { return true; };
        EXPECT_EQ(RunExport(direct.string(), &*loaded.image, options, settings, yes).status,
                  ExportStatus::Written);
        // The text has to be read before the file goes. Removing it leaves the folder as it was,
        // and the name differs from out.map, so a map the tool has written stays in place for
        // comparison.
        std::string text = ReadText(direct);
        fs::remove(direct);
        return text;
    }

    // Must stay the first member: members are initialised in the order of their declaration, and
    // the three paths below are built from dir.
    TempDir dir;
    fs::path bmp = dir / "slopes.bmp";
    fs::path bmp100x50 = dir / "wide.bmp";
    // Only the path is set, and no file is made. Tests that expect a refusal rely on this when
    // they check that the file does not exist.
    fs::path map = dir / "out.map";
};

// Command lines that are wrong in themselves end with code 2, a message on the error stream and
// nothing on the output stream.
TEST_F(CliTest, UsageErrors) {
    // Most cases add a good picture, so the option is the one thing to refuse. Among them: a style
    // is a name and not its number, a vis choice is matched with its case (Structural fails where
    // structural is accepted further down), an option at the end lacks its value, and --reserve
    // does not go with --max-error alone.
    const std::vector<std::vector<std::string>> cases = {
        {}, // no height map
        {"--no-such-option", bmp.string()},
        {bmp.string(), bmp.string()}, // two height maps
        {"--style", "diagonal", bmp.string()},
        {"--style", "0", bmp.string()},
        {"--colour-method", "red", bmp.string()},
        {"--grid", "abc", bmp.string()},
        {"--grid", "2.5", bmp.string()},
        {"--threads", "two", bmp.string()},
        {"-o", map.string(), "--xsize"},
        {"--target", "quake3", bmp.string()},
        {"--vis", "Structural", "--seal", bmp.string()},
        {"--vis", "", bmp.string()},
        {"--reserve", "25", bmp.string()}, // the reserve is the fit's
        {"--reserve", "25", "--max-error", "2", bmp.string()},
        {"--fit", "--reserve", "ten", bmp.string()},
    };
    for (const auto& args : cases) {
        // The trace adds the arguments to any failure below, which would otherwise not say which
        // row of the table it came from.
        SCOPED_TRACE(testing::PrintToString(args));
        const CliRun run = RunTool(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_FALSE(run.err.empty());
        EXPECT_TRUE(run.out.empty());
    }
    // The folder still holds exactly the fixture's two pictures, so neither the case that names an
    // output nor any other left a file here.
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"slopes.bmp", "wide.bmp"}));
}

// A vis choice that is none of the names is refused, naming it and the names.
TEST_F(CliTest, AnUnknownVisChoiceIsNamed) {
    // The valid options around the bad one make sure that the refusal is about the vis choice, and
    // the named output shows whether anything was written.
    const CliRun run = RunTool({"--seal", "--vis", "ridges", "-o", map.string(), bmp.string()});
    EXPECT_EQ(run.code, 2);
    // The list is matched as a whole, so adding, renaming or reordering a vis choice has to be
    // followed here.
    EXPECT_NE(run.err.find("--vis: ridges not in {auto,structural,skeleton,detail}"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(map));
}

// Each range is tried from both sides: the nearest values outside must be refused with the range
// in the message, and the end values themselves must be taken.
TEST_F(CliTest, OutOfRangeValuesNameTheRange) {
    struct Case {
        const char* option;
        const char* value;
        const char* range;
    };
    // The ranges are fixed except that of the grid, which also depends on the picture. The top of
    // --high-above is the highest a surface can get: level 255 at the largest H factor gives 255 *
    // 60 + 1 = 15301.
    const Case cases[] = {
        {"--grid", "0", "1 to 200"},
        {"--grid", "201", "1 to 200"},
        {"--hfactor", "0", "1 to 60"},
        {"--hfactor", "61", "1 to 60"},
        {"--xsize", "3", "4 to 8000"},
        {"--xsize", "8001", "4 to 8000"},
        {"--ysize", "8001", "4 to 8000"},
        {"--threads", "0", "1 to 256"},
        {"--threads", "257", "1 to 256"},
        {"--steep-angle", "0", "1 to 89"},
        {"--steep-angle", "90", "1 to 89"},
        {"--high-above", "0", "1 to 15301"},
        {"--high-above", "15302", "1 to 15301"},
        {"-g", "7", "1 to 6"}, // 9 x 7 pixels: at most min(width, height) - 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.value);
        // The picture is a good one and the output is named, so without the range check a map
        // would appear at this path and the last expectation would catch it.
        const CliRun run = RunTool({c.option, c.value, "-o", map.string(), bmp.string()});
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find(c.range), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(map));
    }
    // The edges of every range are accepted.
    for (const auto& [option, value] :
         std::vector<std::pair<std::string, std::string>>{{"--grid", "6"},
                                                          {"--grid", "1"},
                                                          {"--hfactor", "60"},
                                                          {"--hfactor", "1"},
                                                          {"--xsize", "4"},
                                                          {"--xsize", "8000"},
                                                          {"--ysize", "4"},
                                                          {"--ysize", "8000"},
                                                          {"--threads", "1"},
                                                          {"--threads", "256"},
                                                          {"--steep-angle", "1"},
                                                          {"--steep-angle", "89"},
                                                          {"--high-above", "1"},
                                                          {"--high-above", "15301"}}) {
        SCOPED_TRACE(option + " " + value);
        // With --figures nothing is written and a size past the world's limits is still code 0.
        // That matters here: 8 cells of 8000 units are 64000 units across, so a real export would
        // stop at the size question.
        EXPECT_EQ(RunTool({option, value, "--figures", bmp.string()}).code, 0);
    }
    // The reserve, which goes with the fit.
    const CliRun over = RunTool({"--fit", "--reserve", "91", "-o", map.string(), bmp.string()});
    // The reserve is tried together with --fit, because without it the option is refused whatever
    // its value, and the range would not be tested.
    EXPECT_EQ(over.code, 2);
    EXPECT_NE(over.err.find("0 to 90"), std::string::npos) << over.err;
    EXPECT_FALSE(fs::exists(map));
    for (const char* value : {"0", "90"})
        EXPECT_EQ(RunTool({"--fit", "--reserve", value, "--figures", bmp.string()}).code, 0)
            << value;
}

// Numbers are read as the dialog's boxes read them: decimal, also with
// leading zeros, and nothing else.
TEST_F(CliTest, NumbersAreWholeDecimalNumbers) {
    // At -g 2 the 9 x 7 picture has 4 x 3 cells, so the first figure is 4 times --xsize and the
    // second is 3 * 32 = 96. The third is 255 * 1 + 1 = 256. The first figure therefore tells
    // which number was read: 40 for ten, 16 for four.
    const std::pair<const char*, const char*> accepted[] = {
        {"010", "Max map size: 40x96x256"}, // ten, not eight (32x96x256)
        {"4", "Max map size: 16x96x256"},
        {"004", "Max map size: 16x96x256"},
        {" 4 ", "Max map size: 16x96x256"},
    };
    for (const auto& [value, line] : accepted) {
        SCOPED_TRACE(value);
        const CliRun run = RunTool({"--figures", "--xsize", value, "-g", "2", bmp.string()});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
    }
    // Comparing the position with the length of "--grid: " pins two things: the message starts
    // with the long name although -g was given, and the value follows at once. Both 8 and 10 are
    // out of range for this picture, so the printed 10 is what shows that 010 was read as decimal.
    EXPECT_EQ(RunTool({"-g", "010", "--figures", bmp.string()}).err.find("Value 10 not in range"),
              0u + std::string("--grid: ").size());

    // Every value is tried with every option, so an option that reads its number in some other way
    // is found.
    for (const char* option : {"-g", "--hfactor", "--xsize", "--ysize", "--threads"}) {
        // Hexadecimal, signs, a fraction, an exponent, a trailing letter, nothing at all, and
        // octal and binary prefixes. The message has to be the one about whole numbers and not one
        // about ranges, even for -4.
        for (const char* value : {"0x10", "+4", "-4", "4.0", "1e1", "4x", "", "0o7", "0b1"}) {
            SCOPED_TRACE(testing::Message() << option << " '" << value << "'");
            const CliRun run = RunTool({option, value, "-o", map.string(), bmp.string()});
            EXPECT_EQ(run.code, 2);
            EXPECT_NE(run.err.find("a whole number is expected"), std::string::npos) << run.err;
        }
        // A number made of digits that does not fit has a message of its own: 99999999999 is past
        // 4294967295, the largest unsigned 32-bit value, and must not wrap round into the range.
        const CliRun huge = RunTool({option, "99999999999", "--figures", bmp.string()});
        EXPECT_EQ(huge.code, 2);
        EXPECT_NE(huge.err.find("too large"), std::string::npos) << huge.err;
    }
    // One check after the loops is enough: no run above may have written the file, and nothing
    // removes it in between.
    EXPECT_FALSE(fs::exists(map));
}

// A texture name that would break the map is refused, naming the option,
// before anything is read or written.
// The figures of a BMP are counted a few rows at a time: the same figures and
// limits as from the whole image, for any layout, grid size and style, and
// the same refusals.
TEST_F(CliTest, FiguresFromRowsReadAsNeededAreTheWholeImagesFigures) {
    // One picture to count. edit changes the description of the picture before it is encoded,
    // patch changes the finished bytes, which is how files are made that the builder would not
    // write.
    struct Case {
        const char* what;
        std::uint32_t width, height;
        std::function<void(test::Bmp8&)> edit;
        std::function<void(std::vector<std::uint8_t>&)> patch;
    };
    // Cases without a change need these functions that do nothing: the loop calls both members,
    // and calling an empty std::function throws.
    const auto noEdit = [](test::Bmp8&) {};
    const auto noPatch = [](std::vector<std::uint8_t>&) {};
    // The sizes vary the padding, since rows of a BMP are filled up to a multiple of 4 bytes: 9
    // pixels take 12 bytes, 12 pixels take 12 as well and need none. Later rows damage the file,
    // use another depth or are too narrow, so that refusals are compared too.
    const Case cases[] = {
        {"plain", 9, 7, noEdit, noPatch},
        {"width a multiple of 4", 12, 5, noEdit, noPatch},
        {"top-down", 10, 9, [](test::Bmp8& b) { b.topDown = true; }, noPatch},
        {"core header", 7, 8, [](test::Bmp8& b) { b.headerSize = 12; }, noPatch},
        {"124-byte header, 16 colours", 6, 6,
         [](test::Bmp8& b) {
             b.headerSize = 124;
             // With 16 entries declared, the pixels have to be masked to 0 to 15 below, or they
             // would point past the end of the colour table.
             b.clrUsed = 16;
             for (auto& r : b.rows)
                 for (auto& p : r)
                     p &= 15;
         },
         noPatch},
        {"rows after a gap", 8, 6, noEdit,
         [](std::vector<std::uint8_t>& f) {
             // Eight pixels are already a multiple of 4, so a row has no padding and the pixel
             // data is exactly the last 48 bytes of the file.
             const std::size_t rows = 8 * 6;
             // The 32 filler bytes go in front of the pixel data. A reader that expects the rows
             // straight after the colour table would take them for pixels and count different
             // brushes.
             f.insert(f.end() - static_cast<std::ptrdiff_t>(rows), 32, 0xEE);
             // Bytes 10 to 13 of a BMP hold the offset of the pixel data. f.size() is read after
             // the insertion, so the new offset points behind the filler.
             test::PutLE32(f, 10, static_cast<std::uint32_t>(f.size() - rows));
         }},
        {"one byte short", 9, 7, noEdit, [](std::vector<std::uint8_t>& f) { f.pop_back(); }},
        {"offset into the table", 9, 7, noEdit,
         [](std::vector<std::uint8_t>& f) { test::PutLE32(f, 10, 100); }},
        {"24 bits", 9, 7, [](test::Bmp8& b) { b.bitCount = 24; }, noPatch},
        {"1 x 5", 1, 5, noEdit, noPatch},
    };
    for (const Case& c : cases) {
        // This local picture hides the fixture's path of the same name for the rest of the loop,
        // so the tool has to be given file instead.
        test::Bmp8 bmp = Slopes(c.width, c.height);
        // The order matters: edit works on the picture, MakeBmp turns it into bytes, and patch
        // works on those bytes.
        c.edit(bmp);
        std::vector<std::uint8_t> bytes = test::MakeBmp(bmp);
        c.patch(bytes);
        // One name serves all cases. Each round overwrites the file, so the runs below read the
        // case just written.
        const fs::path file = dir / "case.bmp";
        test::WriteFileBytes(file, bytes);
        for (const char* style : {"x", "slash", "backslash"}) {
            for (const char* grid : {"1", "2", "3"}) {
                SCOPED_TRACE(testing::Message() << c.what << ", " << style << ", -g " << grid);
                // The options given here have to agree with the ones set by hand below: H factor
                // 20, the bright colour method, and the style and grid size of the loops.
                const CliRun run = RunTool({"--figures", "--style", style, "-g", grid, "--hfactor",
                                            "20", "--colour-method", "bright", file.string()});
                // What the whole image gives, loaded as the export loads it.
                FileByteSource source(file);
                LoadOutcome loaded = LoadHeightMap(source);
                // The loader's messages are joined with a line break after each, the form in which
                // the tool prints them, so the two texts can be compared whole.
                std::string err;
                for (const UserMessage& m : loaded.messages)
                    err += m.text + "\n";
                // A file the full load refuses must be refused by the tool with the same words,
                // although it reads rows as it needs them. There are no figures to compare after
                // that.
                if (!loaded.image) {
                    EXPECT_EQ(run.code, 1);
                    EXPECT_EQ(run.err, err);
                    continue;
                }
                const DibView view = loaded.image->dib.View();
                // A grid size has to be smaller than both sides of the picture. In this table that
                // excludes just the 1 x 5 picture, at every grid size: its smaller side is 1, and
                // the others have at least 5 against a largest grid of 3.
                if (std::min(ImageWidth(view), ImageHeight(view)) <= std::stoul(grid)) {
                    // The code is left open here. Other tests fix it: 1 for a picture that no grid
                    // size fits, 2 for a grid size outside the picture's range.
                    EXPECT_NE(run.code, 0);
                    continue;
                }
                // An assertion and not an expectation, because without figures the comparisons
                // below would just repeat the failure.
                ASSERT_EQ(run.code, 0) << run.err;
                ExportOptions options;
                options.gridSize = static_cast<std::uint32_t>(std::stoul(grid));
                options.hFactor = 20;
                options.style = StyleNamed(style);
                AppSettings settings = DefaultSettings();
                // 1 is the setting that --colour-method bright stands for. The default settings
                // would not match the run above.
                settings.ColourMethod = 1;
                std::vector<std::uint8_t> grid8;
                // The expected line comes from counting the brushes of the fully loaded picture,
                // so the test holds the two ways of reading against each other instead of against
                // fixed numbers.
                const std::string limits =
                    CountExactQ2Limits(MakeTerrainInput(*loaded.image, options, grid8), settings,
                                       options.style)
                        .Line();
                // The line breaks on both sides make this a match of the whole line: a line that
                // goes on after the expected text would fail.
                EXPECT_NE(run.out.find("\n" + limits + "\n"), std::string::npos)
                    << run.out << "expected " << limits;
                EXPECT_NE(run.out.find("Image size: " + std::to_string(ImageWidth(view)) + "x" +
                                       std::to_string(ImageHeight(view)) + "\n"),
                          std::string::npos)
                    << run.out;
            }
        }
    }
}

// A greymap's figures are counted from its rows as well: the same figures and
// limits as the whole load gives, 8-bit and 16-bit, and its refusals with
// the same messages.
TEST_F(CliTest, GreymapFiguresFromRowsReadAsNeededAreTheWholeLoadsFigures) {
    // Samples spread over the range by position alone. The remainder by top + 1 keeps them within
    // 0 to top, so the builder's files are valid until a case damages one: for x = 1, y = 0 and
    // top 100, 7919 % 101 is 41.
    const auto samples = [](std::uint32_t width, std::uint32_t height, std::uint32_t top) {
        std::vector<std::uint32_t> v;
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                v.push_back((x * 7919u + y * 104729u + x * y * 31u) % (top + 1));
        return v;
    };
    // Builds a greymap with a plain header, or with the one given. A given header has to state the
    // same width, height and largest value as the other arguments, since those alone decide the
    // samples.
    const auto pgm = [&](std::uint32_t width, std::uint32_t height, std::uint32_t top,
                         const std::string& header = "") {
        const std::string text = header.empty() ? "P5\n" + std::to_string(width) + " " +
                                                      std::to_string(height) + "\n" +
                                                      std::to_string(top) + "\n"
                                                : header;
        // A largest value above 255 means two bytes for each sample in this format, the higher
        // byte first, and one byte otherwise.
        return test::MakePgm(text, samples(width, height, top), top > 255);
    };
    // The cases hold finished files. The damaged ones are made by lambdas that are called on the
    // spot: each builds a good file and then changes a few bytes of it.
    const struct {
        const char* what;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"8-bit", pgm(9, 7, 255)},
        {"8-bit, largest value 100", pgm(8, 9, 100)},
        {"16-bit", pgm(7, 8, 65535)},
        {"16-bit, largest value 1000", pgm(10, 6, 1000)},
        {"comments in the header", pgm(9, 7, 255, "P5 # made by hand\n9\t7\n# levels\n255\n")},
        {"bytes after the samples",
         [&] {
             auto f = pgm(6, 6, 255);
             // Three bytes more than the 36 samples, looking like the start of another picture.
             // What counts is that the tool does with them what the full load does.
             f.insert(f.end(), {'P', '5', '\n'});
             return f;
         }()},
        {"one sample short",
         [&] {
             auto f = pgm(9, 7, 255);
             // Leaves 62 of the 63 samples, so the lack shows in the last row, after the other
             // rows have been read.
             f.pop_back();
             return f;
         }()},
        {"16-bit, one byte short",
         [&] {
             auto f = pgm(7, 8, 65535);
             // Leaves 111 of 112 bytes: half of the last sample is there, which a count of started
             // samples would miss.
             f.pop_back();
             return f;
         }()},
        {"last sample above the largest value",
         [&] {
             auto f = pgm(9, 7, 100);
             // The bad value is the very last one, 101 where the header allows 100. A reader that
             // checks as it goes has to get through all the rows to find it.
             f.back() = 101;
             return f;
         }()},
        {"16-bit sample above the largest value",
         [&] {
             auto f = pgm(7, 8, 1000);
             // The last two bytes become 0x03E9, which is 3 * 256 + 233 = 1001, one more than the
             // header's 1000.
             f[f.size() - 2] = 0x03; // 1001 and up
             f.back() = 0xE9;
             return f;
         }()},
        {"height missing", test::MakePgm("P5\n9\n255\n", {}, false)},
        {"no white space after the header", test::MakePgm("P5\n1 1\n255x", {1}, false)},
        {"width 0", test::MakePgm("P5\n0 7\n255\n", {}, false)},
        {"too many pixels", test::MakePgm("P5\n20000 20000\n255\n", {}, false)},
        {"above the dimension limit", test::MakePgm("P5\n2147483648 1\n255\n", {}, false)},
        {"1 x 5", pgm(1, 5, 255)},
    };
    for (const auto& c : cases) {
        const fs::path file = dir / "case.pgm";
        test::WriteFileBytes(file, c.file);
        for (const char* style : {"x", "slash", "backslash"}) {
            for (const char* grid : {"1", "2", "3"}) {
                SCOPED_TRACE(testing::Message() << c.what << ", " << style << ", -g " << grid);
                // No colour method is given, so the expected limits below are counted with the
                // default settings. The H factor of 3 is repeated in the options.
                const CliRun run = RunTool(
                    {"--figures", "--style", style, "-g", grid, "--hfactor", "3", file.string()});
                FileByteSource source(file);
                LoadOutcome loaded = LoadHeightMap(source);
                std::string err;
                for (const UserMessage& m : loaded.messages)
                    err += m.text + "\n";
                // Here the output stream must be empty as well: no line of figures may have been
                // printed before the fault in the file was found.
                if (!loaded.image) {
                    EXPECT_EQ(run.code, 1);
                    EXPECT_EQ(run.err, err);
                    EXPECT_EQ(run.out, "");
                    continue;
                }
                const DibView view = loaded.image->dib.View();
                // As with the BMPs, the 1 x 5 picture is the one case that gets here.
                if (std::min(ImageWidth(view), ImageHeight(view)) <= std::stoul(grid)) {
                    EXPECT_NE(run.code, 0);
                    continue;
                }
                ASSERT_EQ(run.code, 0) << run.err;
                ExportOptions options;
                options.gridSize = static_cast<std::uint32_t>(std::stoul(grid));
                options.hFactor = 3;
                options.style = StyleNamed(style);
                std::vector<std::uint8_t> grid8;
                const std::string limits =
                    CountExactQ2Limits(MakeTerrainInput(*loaded.image, options, grid8),
                                       DefaultSettings(), options.style)
                        .Line();
                // The limits line is looked for with its line breaks, so it has to be a line by
                // itself and match to its end.
                EXPECT_NE(run.out.find("\n" + limits + "\n"), std::string::npos)
                    << run.out << "expected " << limits;
                // Searching backwards from position 0 finds the text just there, so the image size
                // must be the first line of the figures.
                EXPECT_EQ(run.out.rfind("Image size: " + std::to_string(ImageWidth(view)) + "x" +
                                            std::to_string(ImageHeight(view)) + "\n",
                                        0),
                          0u)
                    << run.out;
            }
        }
    }
}

// Every texture option refuses a name that the map text could not hold as one plain word. The
// names cover nothing at all, white space, a quote, a carriage return, brackets and the signs that
// would start a comment.
TEST_F(CliTest, TextureNamesThatWouldBreakTheMapAreRefused) {
    // An existing map stands at the output path, so the test shows more than that no file is made:
    // the old one must survive.
    test::WriteText(map, "previous map");
    for (const char* option :
         {"--face-texture", "--side-texture", "--red-texture", "--green-texture", "--blue-texture",
          "--steep-texture", "--high-texture"}) {
        for (const char* name : {"", "two words", "a\"b", "{", "(x)", "//x", ";x", "#x", "a\rb"}) {
            SCOPED_TRACE(testing::Message() << option << " '" << name << "'");
            const CliRun run = RunTool({option, name, "-o", map.string(), bmp.string()});
            EXPECT_EQ(run.code, 2);
            // The message has to begin with the option as it was given, so the user learns which
            // of the seven names is at fault.
            EXPECT_EQ(run.err.rfind(std::string(option) + ": the texture name ", 0), 0u) << run.err;
        }
    }
    // After 63 refusals, 7 options with 9 names each, the file still has its first content.
    EXPECT_EQ(ReadText(map), "previous map");
    // The comment signs are refused at the start of a name but taken inside one, and this accepted
    // name has all three of them there.
    EXPECT_EQ(RunTool({"--face-texture", "e1u1/a;b#c//d", "-o", map.string(), bmp.string()}).code,
              0);
}

// The six lines of old, then what the map uses of each limit.
TEST_F(CliTest, FiguresPrintTheirLinesAndWriteNothing) {
    // At -g 8 the 100 x 50 picture has 99 / 8 = 12 by 49 / 8 = 6 cells, cut to whole cells, which
    // the expected text below builds on.
    const CliRun run = RunTool({"--figures", "-g", "8", "--xsize", "32", "--ysize", "16",
                                "--hfactor", "2", "-o", map.string(), bmp100x50.string()});
    EXPECT_EQ(run.code, 0);
    // 72 cells of two brushes are 144, with five faces each 720. The size is 12 * 32 by 6 * 16 by
    // 255 * 2 + 1 = 511. The world reach is lower, 507 = 253 * 2 + 1, since it comes from the
    // brushes and not from the full range of levels.
    EXPECT_EQ(run.out, "Image size: 100x50\n"
                       "Polyhedrons: 144\n"
                       "Faces: 720\n"
                       "SurFaces: 144\n"
                       "Max map size: 384x96x511\n"
                       "Quake 2 limits: within\n"
                       "Used: brushes 144 of 8191 (1%), brush sides 1517 of 65530 (2%), planes "
                       "1012 of 65524 (1%), leaf brushes 2225 of 65535 (3%), world reach 507 of "
                       "4096 (12%)\n");
    EXPECT_EQ(run.err, "");
    // An output was named as well, and --figures must leave it alone.
    EXPECT_FALSE(fs::exists(map));
}

TEST_F(CliTest, FiguresSayWhichQuake2LimitsTheMapPasses) {
    // The side count and the bounds come from the brushes: hills.bmp's header
    // says 4128 x 4128, its brushes span x -4096..0 and y 0..4096.
    const std::string hills = (fs::path(HW_SAMPLES_DIR) / "hills.bmp").string();
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // The picture has 128 x 128 cells at grid size 1. At 2 there are 64 x 64, which gives 8192
    // brushes, one too many; at 4 there are 2048. The highest pixel is 211: H factor 19 puts it at
    // 211 * 19 + 1 = 4010, inside the reach of 4096, and 20 at 4221, outside.
    const Case cases[] = {
        // Past twice the brushes the count stops: the rows of cells left are
        // not read, and every figure is a least one.
        {{},
         "Quake 2 limits: over (at least 16383 brushes > 8191; at least 175488 brush sides > "
         "65530; at least 65526 planes > 65524; at least 301680 leaf brushes > 65535; y "
         "reaches 4096)"},
        {{"-g", "2"},
         "Quake 2 limits: over (8192 brushes > 8191; 88741 brush sides > 65530; 148435 leaf "
         "brushes > 65535)"},
        {{"-g", "4"}, "Quake 2 limits: within"},
        // The header's 255 levels would reach 4846 and 5101; the highest pixel does not.
        {{"-g", "4", "--hfactor", "19"}, "Quake 2 limits: within"},
        {{"-g", "4", "--hfactor", "20"}, "Quake 2 limits: over (z reaches 4221)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--figures", hills});
        const CliRun run = RunTool(args);
        SCOPED_TRACE(testing::PrintToString(args));
        // Passing a limit is a result of the figures and not a failure, so the code stays 0.
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(LineStarting(run.out, "Quake 2 limits: "), c.line);
    }
}

// Leaf brushes: both compilers list, for every leaf of their tree, the
// brushes that reach into it, in a table of 65,536 entries that a terrain
// brush takes a dozen or more of. The crater's every height at H factor 2
// (4,416 brushes once fitted without them) and 6,000 brushes of it stopped
// both compilers on that table while every other count was within.
TEST_F(CliTest, FiguresCountTheLeafBrushes) {
    const std::string crater = (fs::path(HW_SAMPLES_DIR) / "crater.bmp").string();
    struct Case {
        std::vector<std::string> args;
        std::string over; // what the line names, or "" for within
    };
    // The first entry starts with a semicolon because that map is over on something else too,
    // which is named before the leaf brushes. The two brush budgets lie on either side of the
    // point where the leaf brushes run out.
    const Case cases[] = {
        {{"-g", "1", "--hfactor", "2"}, "; 144624 leaf brushes > 65535"},
        {{"--max-brushes", "6000"}, "leaf brushes > 65535"},
        {{"--max-brushes", "3500"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--seal", "--figures", crater});
        const CliRun run = RunTool(args);
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(run.code, 0);
        const std::string line = LineStarting(run.out, "Quake 2 limits: ");
        // An empty entry asks just that the leaf brushes are not named. The line may still report
        // something else.
        if (c.over.empty()) {
            EXPECT_EQ(line.find("leaf brushes"), std::string::npos) << line;
        } else {
            EXPECT_NE(line.find(c.over), std::string::npos) << line;
        }
    }
    // The fit no longer keeps every height: the map it ends at is within
    // the leaf brushes too.
    const CliRun fit =
        RunTool({"--fit", "--reserve", "0", "--hfactor", "2", "--seal", "--figures", crater});
    EXPECT_EQ(fit.code, 0);
    // At no reserve the fit may use the limits to the full, so a count that left out the leaf
    // brushes would show up here as a map that is over.
    EXPECT_EQ(LineStarting(fit.out, "Quake 2 limits: "), "Quake 2 limits: within");
    EXPECT_EQ(LineStarting(fit.out, "Fit: ").find("every height kept"), std::string::npos)
        << fit.out;
    // The comma in front shows that the leaf brushes stand among the other counts of the line and
    // not at its start.
    const std::string used = LineStarting(fit.out, "Used: ");
    EXPECT_NE(used.find(", leaf brushes "), std::string::npos) << used;
}

// Simplified, the prisms lean their own ways and share few planes: the stock
// compiler stops on its plane table of hills.bmp at 4,300 brushes before the
// sides run out (64,281 sides; it would need 67,748 entries), and fits it at a
// maximum error of 2, whose 2,879 brushes take 51,246 entries.
TEST_F(CliTest, SimplifiedFiguresCountThePlaneTable) {
    const std::string hills = (fs::path(HW_SAMPLES_DIR) / "hills.bmp").string();
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // The lines are compared whole, so the first case also says that the brush sides are not over
    // at 4300 brushes, and the second that nothing is over at the lower count.
    const Case cases[] = {
        {{"--max-brushes", "4300"},
         "Quake 2 limits: over (at least 65526 planes > 65524; 78051 leaf brushes > 65535)"},
        {{"--max-error", "2"}, "Quake 2 limits: within"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Cells of 16 units make the 128 cells 2048 units across. At the default size the terrain
        // would reach 4096 units and the line would name the bounds as well.
        args.insert(args.end(), {"--xsize", "16", "--ysize", "16", "--figures", hills});
        const CliRun run = RunTool(args);
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(LineStarting(run.out, "Quake 2 limits: "), c.line);
    }
}

// A sealed map's figures count its sky box, and the limits its walls.
TEST_F(CliTest, SealedFiguresCountTheSkyBox) {
    // The same picture and sizes as in the test of the plain figures, so the difference between
    // the two texts is what the sky box adds.
    const CliRun run = RunTool({"--figures", "--seal", "-g", "8", "--xsize", "32", "--ysize", "16",
                                "--hfactor", "2", bmp100x50.string()});
    EXPECT_EQ(run.code, 0);
    // Six box brushes make 144 into 150, and their six faces each make 720 into 756. Clusters and
    // vis data appear in the line of use here, which the unsealed map's line does not have.
    EXPECT_EQ(run.out, "Image size: 100x50\n"
                       "Polyhedrons: 150\n"
                       "Faces: 756\n"
                       "SurFaces: 150\n"
                       "Max map size: 416x160x799\n"
                       "Quake 2 limits: within\n"
                       "Used: brushes 150 of 8191 (1%), brush sides 1528 of 65530 (2%), planes "
                       "1002 of 65524 (1%), leaf brushes 2338 of 65535 (3%), clusters 16 of 2032 "
                       "(0%), vis data up to 196 of 1048576 (0%), world reach 783 of 4096 "
                       "(19%)\n");
    EXPECT_EQ(run.err, "");
    // Structural everywhere, the terrain's surface makes the clusters, and
    // they the vis data's worst case.
    const CliRun structural =
        RunTool({"--figures", "--seal", "--vis", "structural", "-g", "8", "--xsize", "32",
                 "--ysize", "16", "--hfactor", "2", bmp100x50.string()});
    // The vis figure follows from the clusters: 4 bytes, 8 for each cluster, and two rows of one
    // bit per cluster rounded up to bytes. For 210 clusters that is 4 + 1680 + 2 * 210 * 27 =
    // 13024, and for the 16 above 4 + 128 + 2 * 16 * 2 = 196.
    EXPECT_NE(structural.out.find(", clusters 210 of 2032 (10%), vis data up to 13024 of "
                                  "1048576 (1%), "),
              std::string::npos)
        << structural.out;

    // The sky texture is checked as the other texture names are.
    const CliRun bad =
        RunTool({"--seal", "--sky-texture", "my sky", "-o", map.string(), bmp.string()});
    // The seal is asked for and the picture is good, so the blank in the name is what is left to
    // refuse.
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("--sky-texture: the texture name "), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(map));
}

// The terrain's group changes what the editor sees, never the figures: the
// compilers merge it into the world. Sealed, the sky box stays in the world.
TEST_F(CliTest, GroupedFiguresAreThePlainMapsAndTheMapHasTheGroup) {
    // The group is tried on an exact, a sealed, a simplified and a fitted map, since the figures
    // of these come about in different ways.
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, {"--seal"}, {"--max-error", "6"}, {"--fit", "--seal"}}) {
        SCOPED_TRACE(testing::PrintToString(extra));
        std::vector<std::string> args = {"--figures", "-g", "8", bmp100x50.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliRun plain = RunTool(args);
        // The second run is the first with one word added, so any difference in the output is due
        // to the group.
        args.push_back("--group");
        const CliRun grouped = RunTool(args);
        EXPECT_EQ(grouped.code, 0);
        EXPECT_EQ(grouped.out, plain.out);
    }
    ASSERT_EQ(
        RunTool({"--group", "--seal", "-g", "8", "-o", map.string(), bmp100x50.string()}).code, 0);
    const std::string text = ReadText(map);
    // The first brace closes the world's entity and the next opens the group's. The _tb_ keys are
    // the ones by which the TrenchBroom editor knows a group. The last line, a brace after a
    // blank, opens the group's first brush, so the group cannot be empty.
    const std::size_t group = text.find("\r\n}\r\n{\r\n\"classname\" \"func_group\"\r\n"
                                        "\"_tb_type\" \"_tb_group\"\r\n\"_tb_name\" \"Terrain\"\r\n"
                                        "\"_tb_id\" \"1\"\r\n {\r\n");
    // The position is used by the comparisons that follow, and npos would make them say nothing,
    // so the test stops here if the group is not found.
    ASSERT_NE(group, std::string::npos);
    // The sky brushes come before the group, the player start after it.
    EXPECT_LT(text.find(" 0 0 0 1 1 0 4 0\r\n"), group);
    EXPECT_GT(text.find("info_player_start"), group);
}

// A ceiling or a cave: the map of the direct export with the same
// orientation, sealed, grouped and simplified alike; figures that count both
// of a cave's layers, from rows read as needed as from the whole image; and
// what cannot be made refused, with the reason, before anything is written.
TEST_F(CliTest, CeilingsAndCavesAreTheDirectExport) {
    // A command line next to the same choice made through the options and settings. Simplifying
    // and grouping have no member of their own: the loop reads them from args.
    struct Case {
        std::vector<std::string> args;
        Orientation orientation;
        std::uint32_t gap;
        bool seal;
    };
    // The gap of 0300 checks that this number too is read as decimal, and 64 is the smallest gap a
    // cave may have.
    const Case cases[] = {
        {{"--ceiling"}, Orientation::Ceiling, kDefaultGap, false},
        {{"--cave"}, Orientation::Cave, kDefaultGap, false},
        {{"--cave", "--gap", "0300", "--seal"}, Orientation::Cave, 300, true},
        {{"--ceiling", "--seal", "--group"}, Orientation::Ceiling, kDefaultGap, true},
        {{"--cave", "--gap", "64", "--max-error", "5"}, Orientation::Cave, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-g", "4", "-o", map.string(), bmp100x50.string()});
        ASSERT_EQ(RunTool(args).code, 0);
        ExportOptions options;
        options.gridSize = 4;
        options.orientation = c.orientation;
        options.gap = c.gap;
        // The 5 repeats the value in the table. A case with another maximum error would need it
        // taken from its arguments.
        if (std::find(c.args.begin(), c.args.end(), "--max-error") != c.args.end())
            options.simplify.maxError = 5;
        AppSettings settings = DefaultSettings();
        settings.SealInSkyBox = c.seal ? 1 : 0;
        settings.GroupTerrain =
            std::find(c.args.begin(), c.args.end(), "--group") != c.args.end() ? 1 : 0;
        // Byte for byte the same text, so the order of the layers, the sky box and the group have
        // to agree as well as the geometry.
        EXPECT_EQ(ReadText(map), DirectExport(bmp100x50, options, settings));
    }

    // A cave's figures count both layers; its extent is the raised roof.
    const CliRun floor = RunTool({"--figures", "-g", "8", bmp100x50.string()});
    const CliRun cave =
        RunTool({"--figures", "-g", "8", "--cave", "--gap", "100", bmp100x50.string()});
    EXPECT_EQ(cave.code, 0);
    // The plain terrain is counted first so that the cave's 288 can be seen to be twice its 144.
    EXPECT_EQ(LineStarting(floor.out, "Polyhedrons: "), "Polyhedrons: 144");
    EXPECT_EQ(LineStarting(cave.out, "Polyhedrons: "), "Polyhedrons: 288");
    // 12 x 6 cells of 32 units give 384 by 192. The height is the highest possible surface, 255 +
    // 1, plus the gap of 100 and one unit more: 357.
    EXPECT_EQ(LineStarting(cave.out, "Max map size: "), "Max map size: 384x192x357");
    // Counted from the whole image (sealed) or from its rows: the same brushes.
    const CliRun sealed =
        RunTool({"--figures", "-g", "8", "--cave", "--gap", "100", "--seal", bmp100x50.string()});
    // Two layers of 144 and the six brushes of the sky box.
    EXPECT_EQ(LineStarting(sealed.out, "Polyhedrons: "), "Polyhedrons: 294");
    FileByteSource source(bmp100x50);
    const LoadOutcome loaded = LoadHeightMap(source);
    ASSERT_TRUE(loaded.image.has_value());
    ExportOptions caveOptions;
    caveOptions.gridSize = 8;
    caveOptions.orientation = Orientation::Cave;
    caveOptions.gap = 100;
    // The third way to the same count: the picture is loaded whole and the library counts it,
    // without the command line.
    const TerrainInput whole =
        TerrainInputOverBlock(loaded.image->dib, loaded.image->palette, caveOptions);
    // The run above named no style, so this has to be the tool's default, the cross.
    const Q2LimitsCounter limits = CountExactQ2Limits(whole, DefaultSettings(), SplitStyle::Cross);
    EXPECT_EQ(LineStarting(cave.out, "Used: "), limits.UsageLine());

    // Gaps just below and well above the range, then roofs past the reach. At H factor 16 the
    // surface can get to 255 * 16 + 1 = 4081, so a ceiling's roof is at 4082. That alone would
    // pass, but its sky at 4098 does not. The cave's roof lies its default gap of 128 higher, at
    // 4210.
    const struct {
        std::vector<std::string> args;
        const char* err;
    } refused[] = {
        {{"--cave", "--gap", "63"},
         "--cave: A gap of 63 units is too low to stand in: a cave's gap is 64 to 1024 units.\n"},
        {{"--cave", "--gap", "2000"},
         "--cave: A gap of 2000 units is more than a cave's 1024: its gap is 64 to 1024 "
         "units.\n"},
        {{"--cave", "--hfactor", "16"},
         "--cave: The roof at 4210 is past the world's reach of 4096: lower the H factor or "
         "the gap.\n"},
        {{"--ceiling", "--hfactor", "16", "--seal"},
         "--ceiling: The roof at 4082 (its sky at 4098) is past the world's reach of 4096: "
         "lower the H factor.\n"},
        {{"--gap", "100"}, "--gap: only with --cave\n"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(testing::PrintToString(r.args));
        std::vector<std::string> args = r.args;
        args.insert(args.end(), {"-o", map.string(), bmp.string()});
        // The exports at the top of this test left a map at this path. Without removing it the
        // check at the end of the loop would fail for the wrong reason.
        fs::remove(map);
        const CliRun run = RunTool(args);
        EXPECT_EQ(run.code, 2);
        // The whole text is compared, so the message must give the numbers of this very command
        // line and nothing may follow it.
        EXPECT_EQ(run.err, r.err);
        EXPECT_FALSE(fs::exists(map));
    }
    // The wider world of the extended format takes the same roof.
    EXPECT_EQ(
        RunTool({"--cave", "--hfactor", "16", "--target", "qbsp", "-o", map.string(), bmp.string()})
            .code,
        0);
    const CliRun both = RunTool({"--cave", "--ceiling", "-o", map.string(), bmp.string()});
    // Excluding options are a fault of the command line, hence 2, as for the refusals above.
    EXPECT_EQ(both.code, 2);
    EXPECT_NE(both.err.find("--ceiling excludes --cave"), std::string::npos) << both.err;
}

// Files that cannot be used as height maps give code 1, the fault being in the file and not in the
// command line, with the loader's own message and no map.
TEST_F(CliTest, RefusedHeightMaps) {
    test::Bmp8 deep = Slopes(4, 4);
    deep.bitCount = 24;
    test::WriteFileBytes(dir / "deep.bmp", test::MakeBmp(deep));
    // Sixteen bytes of plain text that start with the mark of neither a BMP nor a greymap.
    test::WriteFileBytes(dir / "text.bmp", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd',
                                            '!', '!', '!', '!', '!'});
    // The header promises 16 samples and the file holds three.
    test::WriteFileBytes(dir / "cut.pgm", test::MakePgm("P5\n4 4\n65535\n", {1, 2, 3}, true));
    const fs::path missing = dir / "missing.bmp";
    struct Case {
        fs::path file;
        std::string err;
    };
#if defined(__unix__)
    // A FIFO nobody writes to is refused at once instead of waiting for a writer.
    const fs::path fifo = dir / "fifo.bmp";
    // The pipe has no writer, and opening it in the ordinary way would block, so a tool that did
    // so would hang the whole test run.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
#else
    // Without named pipes the missing file takes the place in the table, which keeps the cases the
    // same on every platform.
    const fs::path fifo = missing;
#endif
    // The depth case prints two lines, the particular reason and then the general one. The others
    // that fail in loading have the general line alone.
    const Case cases[] = {
        {missing, "Can't open file:\n" + missing.string() + "\n"},
        {fifo, "Can't open file:\n" + fifo.string() + "\n"},
        {dir / "text.bmp", "Cannot load Bitmap\n"},
        {dir / "deep.bmp", "Bitmap must be 8-bit.\nCannot load Bitmap\n"},
        {dir / "cut.pgm", "Cannot load Bitmap\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const CliRun run = RunTool({"-o", map.string(), c.file.string()});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(fs::exists(map));
    }

    // Too small for any grid size: the image is refused, with or without --grid.
    test::WriteFileBytes(dir / "dot.bmp", test::MakeBmp(Slopes(1, 5)));
    // A picture 1 pixel wide has no cell at all, since a cell needs two columns of pixels.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--figures", (dir / "dot.bmp").string()},
          std::vector<std::string>{"-g", "1", "-o", map.string(), (dir / "dot.bmp").string()}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const CliRun run = RunTool(args);
        // This is 1 even where -g 1 was given. A grid size outside the range of a usable picture
        // ends with 2, but here no other value would help.
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find("no grid size fits"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(map));
}

#if defined(__linux__)
// Output that cannot be written is a failure, said on standard error: the
// figures, the version, the help.
TEST_F(CliTest, OutputThatCannotBeWrittenFails) {
    // The picture's name is put in quotes because these arguments pass through a shell, unlike
    // those of RunTool.
    for (const std::string& args :
         {"--figures '" + bmp.string() + "'", std::string("--version"), std::string("--help")}) {
        SCOPED_TRACE(args);
        // The built program itself is run here, since RunTool replaces the output by a string
        // stream that does not fail. On Linux every write to /dev/full fails for want of space.
        const std::string command = std::string(HW_CLI_PATH) + " " + args + " >/dev/full 2>'" +
                                    (dir / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        // system returns a wait status and not the exit code. WEXITSTATUS has a meaning only if
        // the program ended by itself, so that is checked first.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(ReadText(dir / "err.txt"), "Disk full while accessing standard output.\n");
    }
}
#endif

// A 16-bit greymap, named as a BMP or not, exports as the dialog exports it,
// with tops between the 8-bit levels.
TEST_F(CliTest, GreymapsExportLikeBmps) {
    std::vector<std::uint32_t> samples;
    // Values from 7 to 24 * 2000 + 7 = 48007, in steps that are no multiple of an 8-bit level,
    // which is 257 of these units.
    for (std::uint32_t i = 0; i < 25; ++i)
        samples.push_back(i * 2000 + 7);
    const auto pgm = test::MakePgm("P5\n5 5\n65535\n", samples, true);
    // The same bytes under both endings: the kind of file has to be found from the content.
    for (const char* name : {"hills.pgm", "hills.bmp"}) {
        SCOPED_TRACE(name);
        test::WriteFileBytes(dir / name, pgm);
        const CliRun run = RunTool({"--hfactor", "3", "-o", map.string(), (dir / name).string()});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ExportOptions options;
        options.hFactor = 3;
        const std::string text = ReadText(map);
        EXPECT_EQ(text, DirectExport(dir / name, options, DefaultSettings()));
        // The top left pixel, 7: round(7 * 255 * 3 / 65535) + 1 = 1, at row 4 from the bottom;
        // the bottom left one, 40007: round(467.0) + 1 = 468.
        EXPECT_NE(text.find("( -128 0 1 )"), std::string::npos);
        // The picture's rows run along x with the bottom one at 0, and its left column is at y 0.
        // The height of 468 needs the full 16 bits: rounded to an 8-bit level first, the pixel
        // would give 155 * 3 + 1 = 466 or 156 * 3 + 1 = 469.
        EXPECT_NE(text.find("( 0 0 468 )"), std::string::npos);
    }
}

// Generated ground stands in for the height map: the map is that of the
// same heights saved as a 16-bit greymap and read back. A bad value is named,
// and nothing is written.
TEST_F(CliTest, GeneratedGroundTakesThePlaceOfTheHeightMap) {
    // Numbers are tried one past the end of their ranges, and the clash with a height map file in
    // both orders, because the parser may meet either one first.
    const struct {
        std::vector<std::string> args;
        std::string error; // empty: any message
    } refused[] = {
        {{"--generate", "hills"}, "--generate: kind 'hills' is none of rough, waves, flat\n"},
        {{"--generate", "rough:4098x9"},
         "--generate: width '4098' is not a whole number from 2 to 4097\n"},
        {{"--generate", "waves:seed=2147483648"},
         "--generate: seed '2147483648' is not a whole number from 0 to 2147483647\n"},
        {{"--generate", "flat:relief=65536"},
         "--generate: relief '65536' is not a whole number from 0 to 65535\n"},
        {{"--generate", "flat:high"},
         "--generate: 'high' is none of WIDTHxHEIGHT, seed=N, relief=N\n"},
        {{"--generate", "rough:9x9", bmp.string()},
         "--generate: not together with a height map file (" + bmp.string() + ")\n"},
        {{bmp.string(), "--generate", "rough:9x9"},
         "--generate: not together with a height map file (" + bmp.string() + ")\n"},
        {{"--generate"}, ""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", map.string()});
        const CliRun run = RunTool(args);
        EXPECT_EQ(run.code, 2);
        // An empty entry leaves the wording open, as for the option without a value. That there is
        // some message is checked for every case below.
        if (!c.error.empty()) {
            EXPECT_EQ(run.err, c.error);
        }
        EXPECT_FALSE(run.err.empty());
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(fs::exists(map));
    }

    // One specification with every part given and two that leave the seed and the relief to their
    // defaults.
    for (const char* generate : {"waves:40x30:seed=3:relief=30000", "rough:21x17", "flat:9x5"}) {
        SCOPED_TRACE(generate);
        const CliRun run = RunTool({"--generate", generate, "--hfactor", "7", "-o", map.string()});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // The same text is parsed by the library here, so the defaults for what it leaves out are
        // the tool's own. The run above has accepted it, so the parameters are there to be read.
        const GroundParameters ground = *ParseGroundSpec(generate).parameters;
        const std::vector<std::uint16_t> heights = GroundHeights(ground);
        const fs::path saved = dir / "saved.pgm";
        // 65535 as the largest value keeps the heights as they are, so saving and loading must not
        // change the map.
        test::WriteFileBytes(saved, test::MakePgm("P5\n" + std::to_string(ground.width) + " " +
                                                      std::to_string(ground.height) + "\n65535\n",
                                                  {heights.begin(), heights.end()}, true));
        ExportOptions options;
        options.hFactor = 7;
        EXPECT_EQ(ReadText(map), DirectExport(saved, options, DefaultSettings()));
        // Removed so that the next round cannot compare a map left over from this one.
        fs::remove(map);
    }
    // The figures of generated ground are counted from its heights.
    const CliRun figures = RunTool({"--generate", "waves:40x30", "--figures"});
    EXPECT_EQ(figures.code, 0) << figures.err;
    EXPECT_EQ(LineStarting(figures.out, "Image size: "), "Image size: 40x30");
    // At grid size 1 a picture of 40 x 30 has 39 * 29 = 1131 cells, and so 2262 brushes.
    EXPECT_EQ(LineStarting(figures.out, "Polyhedrons: "), "Polyhedrons: 2262");
}

// A map that passes the size limit needs an answer. The command line cannot ask, so it refuses
// unless --force says yes beforehand.
TEST_F(CliTest, SizeLimitNeedsForce) {
    test::WriteText(map, "previous map");
    // H factor 32 puts the highest level at 255 * 32 + 1 = 8161, about twice the reach of 4096.
    const CliRun refused = RunTool({"--hfactor", "32", "-o", map.string(), bmp.string()});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("Map size exceede Quake2 limits. Continue?"), std::string::npos);
    // The refusal comes before the output is opened for writing, or the old text would be gone.
    EXPECT_EQ(ReadText(map), "previous map");

    const CliRun forced = RunTool({"--hfactor", "32", "--force", "-o", map.string(), bmp.string()});
    EXPECT_EQ(forced.code, 0);
    // Forced, the question must not even be printed.
    EXPECT_EQ(forced.err, "");
    ExportOptions options;
    options.hFactor = 32;
    EXPECT_EQ(ReadText(map), DirectExport(bmp, options, DefaultSettings()));

    // The larger format's world is 65,536 units across: 8161 units up is no
    // question there, 99 cells of 700 units across are.
    fs::remove(map);
    // The whole run is compared at once: code 0 and both streams empty, so no question was raised.
    EXPECT_EQ(RunTool({"--target", "qbsp", "--hfactor", "32", "-o", map.string(), bmp.string()}),
              (CliRun{0, "", ""}));
    // The expected text comes from the export without a target, so for this picture the target
    // changes the limits and not the map.
    EXPECT_EQ(ReadText(map), DirectExport(bmp, options, DefaultSettings()));
    fs::remove(map);
    const CliRun wide =
        RunTool({"--target", "qbsp", "--xsize", "700", "-o", map.string(), bmp100x50.string()});
    // 99 cells of 700 units are 69300 units, more than the 65536 of this world.
    EXPECT_EQ(wide.code, 1);
    EXPECT_NE(wide.err.find("Map size exceede Quake2 limits. Continue?"), std::string::npos);
    EXPECT_FALSE(fs::exists(map));
}

// The stock target named is the default: the same map and the same figures.
TEST_F(CliTest, TheStockTargetNamedIsTheDefault) {
    const std::string hills = (fs::path(HW_SAMPLES_DIR) / "hills.bmp").string();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-g", "4"}, {"-g", "2", "--seal"}, {"--max-error", "6"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        // The second command line is copied from the first and differs by the target alone.
        std::vector<std::string> named = args;
        named.insert(named.end(), {"--target", "quake2"});
        std::vector<std::string> figures = args, namedFigures = named;
        figures.insert(figures.end(), {"--figures", hills});
        namedFigures.insert(namedFigures.end(), {"--figures", hills});
        EXPECT_EQ(RunTool(figures).out, RunTool(namedFigures).out);
        std::vector<std::string> write = args, namedWrite = named;
        write.insert(write.end(), {"-o", map.string(), hills});
        ASSERT_EQ(RunTool(write).code, 0);
        // Both runs write to the same path, so the first text has to be read before the second run
        // replaces it.
        const std::string text = ReadText(map);
        namedWrite.insert(namedWrite.end(), {"-o", map.string(), hills});
        ASSERT_EQ(RunTool(namedWrite).code, 0);
        EXPECT_EQ(ReadText(map), text);
    }
}

// The other target's figures carry its name and its limits.
TEST_F(CliTest, TheLargerFormatsFiguresCountAgainstItsLimits) {
    const std::string hills = (fs::path(HW_SAMPLES_DIR) / "hills.bmp").string();
    // Without a grid size all 128 x 128 cells are counted, which makes the 32768 brushes below.
    // This target has room for them.
    const CliRun run = RunTool({"--target", "qbsp", "--figures", hills});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(LineStarting(run.out, "QBSP limits: "), "QBSP limits: within");
    // The plane table is counted whole: the stock one stops at 65,526.
    EXPECT_EQ(LineStarting(run.out, "Used: "),
              "Used: brushes 32768 of 1048576 (3%), brush sides 352160 of 4194304 (8%), planes "
              "139980 of 1048576 (13%), leaf brushes 603152 of 1048576 (57%), world reach 4096 "
              "of 32768 (12%)");
    const CliRun wide = RunTool({"--target", "qbsp", "--xsize", "300", "--figures", hills});
    // 128 cells of 300 units are 38400 units, past the reach of 32768, so the bounds are named
    // here although every count is within.
    EXPECT_EQ(LineStarting(wide.out, "QBSP limits: "), "QBSP limits: over (x reaches -38400)");
}

// The fit: its figures are those of the map it writes, with what the map
// uses and which bound held after the lines of a simplified map; where no
// error can fit, nothing is written and the message names what is over.
TEST_F(CliTest, TheFitWritesTheMapItsFiguresDescribe) {
    const std::string hills = (fs::path(HW_SAMPLES_DIR) / "hills.bmp").string();
    // The same fit is made twice, once for its figures and once for the map. They must agree, so
    // the search has to end at the same error each time.
    const CliRun counted = RunTool({"--fit", "--seal", "--figures", hills});
    ASSERT_EQ(counted.code, 0) << counted.err;
    ASSERT_EQ(RunTool({"--fit", "--seal", "-o", map.string(), hills}).code, 0);
    const std::string text = ReadText(map);
    // Every brush starts a line with " {", the entities with "{".
    std::uint64_t brushes = 0;
    // The blank tells brushes from entities. Starting the next search at at + 1 moves past the
    // line break just found, without which the loop would not end.
    for (std::size_t at = text.find("\n {"); at != std::string::npos;
         at = text.find("\n {", at + 1))
        ++brushes;
    EXPECT_EQ(LineStarting(counted.out, "Polyhedrons: "),
              "Polyhedrons: " + std::to_string(brushes));
    // 19 is the length of "Max error reached: ". Were the line missing, substr would throw on the
    // empty text and fail the test.
    const std::string error = LineStarting(counted.out, "Max error reached: ").substr(19);
    // The map's own note counts the terrain's brushes, so the six of the sky box are taken off the
    // count of the whole text.
    EXPECT_NE(text.find("// Simplified terrain: max error " + error + ", " +
                        std::to_string(brushes - 6) + " brushes\r\n"),
              std::string::npos);
    const std::string fit = LineStarting(counted.out, "Fit: ");
    EXPECT_EQ(fit.rfind("Fit: max error ", 0), 0u) << fit;
    // No reserve was given, so the 25% in this line is the default. Which limit held the fit is
    // left open.
    EXPECT_NE(fit.find(" within the Quake 2 limits less 25%, held by the "), std::string::npos)
        << fit;
    // The lines of a simplified map come first, in their order.
    const std::size_t limits = counted.out.find("\nQuake 2 limits: within\nMax error reached: ");
    EXPECT_NE(limits, std::string::npos) << counted.out;
    EXPECT_LT(limits, counted.out.find("\nUsed: "));
    EXPECT_LT(counted.out.find("\nUsed: "), counted.out.find("\nFit: "));

    // Unsealed at 32 units a cell the terrain reaches the stock world's edge.
    test::WriteText(map, "previous map");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--fit", "-o", map.string(), hills},
          {"--fit", "--figures", hills}}) {
        // The first round names an output and the second asks for figures, and both have to fail
        // in the same way.
        const CliRun refused = RunTool(args);
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(refused.out, "");
        // At H factor 1 the surface heights differ by 254 or 255 units at the most, so an error of
        // 255 leaves nothing more to give up. The reach does not shrink with it, which is why the
        // message points to the cell size.
        EXPECT_EQ(refused.err,
                  "No simplification fits the Quake 2 limits less 25%: at max error 255, x "
                  "reaches -4096; y reaches 4096. Only the cell size changes how far the map "
                  "reaches.\n");
    }
    EXPECT_EQ(ReadText(map), "previous map");
}

TEST_F(CliTest, UnwritableOutput) {
    // A folder standing where the file should go is one of the two ways to fail, and a path
    // through a folder that does not exist is the other.
    fs::create_directory(dir / "folder");
    // The refusal keeps its text; the system's reason follows on its own line.
    const std::pair<fs::path, std::string> cases[] = {
        {dir / "none" / "out.map", "No such file or directory"},
        {dir / "folder", "Is a directory"},
    };
    for (const auto& [out, reason] : cases) {
        SCOPED_TRACE(out.string());
        const CliRun run = RunTool({"-o", out.string(), bmp.string()});
        EXPECT_EQ(run.code, 1);
        // The name is repeated in front of the system's reason. The reasons in the table are the
        // usual POSIX texts.
        EXPECT_EQ(run.err, "Can't open file\n" + out.string() + ": " + reason + "\n");
    }
    const CliRun empty = RunTool({"-o", "", bmp.string()});
    // An empty output name is code 1 and not 2: it is refused in the words of the export and not
    // by the parser.
    EXPECT_EQ(empty.code, 1);
    EXPECT_EQ(empty.err, "Please enter output file\n");
}

// Each command line is held against an export made from options and settings filled in by hand, so
// an option that sets the wrong field or none shows up as a different map.
TEST_F(CliTest, MapIsTheDirectExport) {
    struct Case {
        std::vector<std::string> args;
        ExportOptions options;
        AppSettings settings;
    };
    // Every texture gets a name of its own here, so that two texture options mixed up would change
    // the text.
    AppSettings byColour = DefaultSettings();
    byColour.ColourMethod = 1;
    byColour.TextureByColour = 1;
    byColour.DetailRed = 1;
    byColour.DetailBlue = 1;
    byColour.TextureFace = "f/face";
    byColour.TextureSide = "s/side";
    byColour.TextureRed = "r/red";
    byColour.TextureGreen = "g/green";
    byColour.TextureBlue = "b/blue";
    // A ground rule is on when any of its options is given; the other value
    // keeps its default.
    AppSettings steepByAngle = DefaultSettings();
    // Giving the angle has to switch the rule on as well, so both fields are set here although the
    // command line has one option.
    steepByAngle.TextureBySlope = 1;
    steepByAngle.SteepAngle = 20;
    AppSettings highByTexture = DefaultSettings();
    highByTexture.TextureByHeight = 1;
    highByTexture.TextureHigh = "h/snow";
    // The steep rule gets just its texture and the high rule just its height, the reverse of the
    // two settings above. The textures by colour are on too, so that painted tops and both rules
    // meet in one map.
    AppSettings bothRules = DefaultSettings();
    bothRules.TextureBySlope = bothRules.TextureByHeight = bothRules.TextureByColour = 1;
    bothRules.TextureSteep = "s/cliff";
    bothRules.HighAbove = 60;
    AppSettings detailAll = DefaultSettings();
    detailAll.TextureByColour = 1;
    detailAll.DetailFace = detailAll.DetailRed = detailAll.DetailGreen = detailAll.DetailBlue = 1;

    // The options are listed in the order of their members: grid size, H factor, cell size along x
    // and y, and style. The second long case needs --force, because 6 cells of 8000 units are
    // 48000 units, far past the world's reach.
    const std::vector<Case> cases = {
        {{}, {}, DefaultSettings()},
        {{"--style", "backslash", "-g", "2", "--hfactor", "5"},
         {2, 5, 32, 32, SplitStyle::Backslash, {}, {}},
         DefaultSettings()},
        {{"--style",
          "slash",
          "--xsize",
          "4",
          "--ysize",
          "8000",
          "--colour-method",
          "bright",
          "--textures-by-colour",
          "--detail-red",
          "--detail-blue",
          "--face-texture",
          "f/face",
          "--side-texture",
          "s/side",
          "--red-texture",
          "r/red",
          "--green-texture",
          "g/green",
          "--blue-texture",
          "b/blue",
          "--force"},
         {1, 1, 4, 8000, SplitStyle::Slash, {}, {}},
         byColour},
        {{"--textures-by-colour", "--detail-face", "--detail-red", "--detail-green",
          "--detail-blue", "-g", "3"},
         {3, 1, 32, 32, SplitStyle::Cross, {}, {}},
         detailAll},
        {{"--steep-angle", "20"}, {}, steepByAngle},
        {{"--high-texture", "h/snow"}, {}, highByTexture},
        {{"--steep-texture", "s/cliff", "--high-above", "60", "--textures-by-colour"},
         {},
         bothRules},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", map.string(), bmp.string()});
        const CliRun run = RunTool(args);
        // The map of the previous case is still at this path. Stopping here keeps a failed run
        // from being compared with that one.
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(ReadText(map), DirectExport(bmp, c.options, c.settings));
    }
}

// Either option of a rule switches it on: the slopes of the test picture take
// the steep texture, its heights the high one.
TEST_F(CliTest, EitherOptionOfAGroundRuleSwitchesItOn) {
    // The map without any rule, to show that each option alone changes something.
    const std::string plain = DirectExport(bmp, {}, DefaultSettings());
    // The values suit the picture: at H factor 1 its even slopes rise 29 units one way and 13 the
    // other over cells of 32, which is about 45 degrees and so more than 40, and its pixels go
    // beyond 192.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--steep-texture", "s/cliff"},
                                               {"--steep-angle", "40"},
                                               {"--high-texture", "h/snow"},
                                               {"--high-above", "192"}}) {
        SCOPED_TRACE(args[0]);
        std::vector<std::string> all = args;
        all.insert(all.end(), {"-o", map.string(), bmp.string()});
        ASSERT_EQ(RunTool(all).code, 0);
        const std::string text = ReadText(map);
        EXPECT_NE(text, plain);
        const bool steep = args[0].rfind("--steep", 0) == 0;
        // An option that names a texture must bring in that one. An angle or a height must bring
        // in the default texture of its own rule.
        const std::string texture = args[0] == "--steep-texture"  ? "s/cliff"
                                    : args[0] == "--high-texture" ? "h/snow"
                                    : steep                       ? kDefaultTextureSteep
                                                                  : kDefaultTextureHigh;
        // Some brush's top face (its first line) carries it; the steep
        // default is the side texture's name, so the sides do not count.
        bool onATop = false;
        for (std::size_t at = text.find(" {\r\n"); at != std::string::npos && !onATop;
             at = text.find(" {\r\n", at + 1)) {
            // The searched text is 4 characters long, a blank, a brace and the line end, so start
            // is the first character of the brush's first face line.
            const std::size_t start = at + 4;
            const std::string top = text.substr(start, text.find("\r\n", start) - start);
            // Two blanks follow the name: one ends it and the other begins the suffix. The bracket
            // in front keeps a longer name with the same ending from matching.
            onATop = top.ends_with(") " + texture + "  0 0 0 1 1");
        }
        EXPECT_TRUE(onATop) << texture;
    }
}

TEST_F(CliTest, ThreadCountLeavesTheMapAsItIs) {
    // 99 x 49 cells: the text falls into several blocks.
    const std::string direct = DirectExport(bmp100x50, {}, DefaultSettings());
    // One thread, an even and an odd number, and the largest the option takes. The blocks have to
    // be written in order whichever is ready first.
    for (const char* threads : {"1", "2", "7", "256"}) {
        SCOPED_TRACE(threads);
        const CliRun run = RunTool({"--threads", threads, "-o", map.string(), bmp100x50.string()});
        ASSERT_EQ(run.code, 0) << run.err;
        // The comparison sits inside EXPECT_TRUE, so a failure does not print two maps of 9702
        // brushes each.
        EXPECT_TRUE(ReadText(map) == direct);
    }
}

TEST_F(CliTest, WritesTerrainMapInTheWorkingFolderByDefault) {
    // The working folder belongs to the whole process, so it is kept here and put back below.
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path());
    const CliRun run = RunTool({bmp.string()});
    // Put back before anything is checked, so a failed expectation leaves the other tests in the
    // folder they started in.
    fs::current_path(before);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(ReadText(dir / "terrain.map"), DirectExport(bmp, {}, DefaultSettings()));
}

// The command line's names are UTF-8, as the system's own programs pass them;
// on Windows they must reach the file system as the same characters.
TEST_F(CliTest, NamesOutsideAsciiAreReadWrittenAndReported) {
    // In C++20 these literals are made of char8_t, which std::string does not take. The bytes are
    // passed on as they are, so the string holds UTF-8 whatever the system's own encoding is.
    const auto utf8 = [](std::u8string_view text) {
        return std::string(reinterpret_cast<const char*>(text.data()), text.size());
    };
    // The three names mix letters of Latin-1 with others outside it and with blanks, so a
    // conversion through a narrow character set would lose some.
    const std::u8string_view folder = u8"Höhen ĸarten";
    const std::u8string_view image = u8"Gipfel € 峰.bmp";
    const std::u8string_view output = u8"Ölberg 山.map";
    fs::create_directory(dir.Path() / fs::path(folder));
    fs::copy_file(bmp, dir.Path() / fs::path(folder) / fs::path(image));
    // u8string gives the path as UTF-8 on every platform, where string would use the system's
    // narrow encoding on Windows.
    const std::string inName = utf8((dir.Path() / fs::path(folder) / fs::path(image)).u8string());
    const std::string outName = utf8((dir.Path() / fs::path(folder) / fs::path(output)).u8string());

    const CliRun run = RunTool({"-o", outName, inName});
    ASSERT_EQ(run.code, 0) << run.err;
    // The expected map is made from the fixture's plainly named original, so it does not depend on
    // the names under test.
    EXPECT_EQ(ReadText(dir.Path() / fs::path(folder) / fs::path(output)),
              DirectExport(bmp, {}, DefaultSettings()));
    // Nothing else was made beside it, under a name mangled on the way.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / fs::path(folder)),
                            fs::directory_iterator()),
              2);

    const std::string missing = utf8((dir.Path() / fs::path(u8"fehlt ß.bmp")).u8string());
    const CliRun refused = RunTool({"-o", outName, missing});
    EXPECT_EQ(refused.code, 1);
    // The name has to come back in the message byte for byte, which shows that it is not converted
    // on the way out either.
    EXPECT_EQ(refused.err, "Can't open file:\n" + missing + "\n");
}

TEST_F(CliTest, NamesStartingWithASlashAreFilesNotOptions) {
    // A path from the root (of the current drive, on Windows) is a height map
    // or an output like any other, not an option written the DOS way.
    for (const std::string name : {"/no-such-folder/height.bmp", "/o", "/figures"}) {
        SCOPED_TRACE(name);
        const CliRun run = RunTool({"-o", map.string(), name});
        // Code 1 with the message about the file shows that the name was taken as a height map.
        // Read as an option it would have ended with 2.
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, "Can't open file:\n" + name + "\n");
    }
    const CliRun out = RunTool({"-o", "/no-such-folder/out.map", bmp.string()});
    EXPECT_EQ(out.code, 1);
    // The comparison stops after the name, because the reason that follows is the system's and
    // differs between platforms.
    EXPECT_EQ(out.err.rfind("Can't open file\n/no-such-folder/out.map: ", 0), 0u) << out.err;
}

TEST_F(CliTest, HelpGoesToStandardOutput) {
    const CliRun run = RunTool({"--help"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    // The help is checked for the names and not for their wording. The list is kept by hand, so a
    // new option is covered once its name is added here.
    for (const char* option : {"--output",
                               "--grid",
                               "--style",
                               "--hfactor",
                               "--xsize",
                               "--ysize",
                               "--colour-method",
                               "--face-texture",
                               "--side-texture",
                               "--red-texture",
                               "--green-texture",
                               "--blue-texture",
                               "--textures-by-colour",
                               "--detail-face",
                               "--detail-red",
                               "--detail-green",
                               "--detail-blue",
                               "--steep-texture",
                               "--steep-angle",
                               "--high-texture",
                               "--high-above",
                               "--threads",
                               "--target",
                               "--fit",
                               "--reserve",
                               "--seal",
                               "--group",
                               "--force",
                               "--figures",
                               "--version"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

// The version, with no height map, and before anything else on the line.
TEST_F(CliTest, VersionNeedsNoHeightMap) {
    // Alone, in front of a complete export, and behind another option. In the second case the
    // export must not take place.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"},
          std::vector<std::string>{"--version", "-o", map.string(), bmp.string()},
          std::vector<std::string>{"-g", "4", "--version"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const CliRun run = RunTool(args);
        EXPECT_EQ(run.code, 0);
        // The exact text, so a new version number has to be entered here as well.
        EXPECT_EQ(run.out, "hillwright-cli 1.0\n");
        EXPECT_EQ(run.err, "");
    }
    EXPECT_FALSE(fs::exists(map));
}

} // namespace
} // namespace hw

namespace hw {
namespace {

// The figures of a simplified map and the map itself come from two runs, and this test holds the
// counts of one against the text of the other.
TEST_F(CliTest, SimplifiedFiguresAreThoseOfTheMapWrittenWithTheErrorAfterTheLimits) {
    const std::string hills = (fs::path(HW_SAMPLES_DIR) / "hills.bmp").string();
    // most is the largest number of brushes the case may give. An empty error means that the error
    // reached is not fixed, as it follows from a budget of brushes.
    struct Case {
        std::vector<std::string> args;
        std::uint64_t most;
        std::string limits, error;
    };
    // The last case allows no error and a budget too large to matter. Its bound is the exact
    // export at -g 4, two brushes for each of 32 x 32 cells, since simplifying must not add any.
    const Case cases[] = {
        {{"--max-error", "2", "--xsize", "16", "--ysize", "16"},
         4000,
         "Quake 2 limits: within",
         "Max error reached: 2"},
        {{"--max-brushes", "500"},
         500,
         "Quake 2 limits: over (x reaches -4096; y reaches 4096)",
         ""},
        {{"--max-error", "0", "--max-brushes", "100000", "-g", "4"},
         2048,
         "Quake 2 limits: within",
         "Max error reached: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> figures = c.args;
        figures.insert(figures.end(), {"--figures", hills});
        const CliRun counted = RunTool(figures);
        ASSERT_EQ(counted.code, 0) << counted.err;
        std::vector<std::string> write = c.args;
        write.insert(write.end(), {"-o", map.string(), hills});
        const CliRun written = RunTool(write);
        ASSERT_EQ(written.code, 0) << written.err;
        const std::string text = ReadText(map);
        const std::size_t at = text.find("// Simplified terrain: max error ");
        ASSERT_NE(at, std::string::npos);
        // Every brush and every entity opens one brace, and taking off one leaves the brushes.
        // This holds for a map whose world is its one entity, so sealed or grouped cases cannot be
        // added to the table.
        const auto brushes =
            static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '{') - 1);
        EXPECT_LE(brushes, c.most);
        const std::string lines = counted.out;
        EXPECT_NE(lines.find("Polyhedrons: " + std::to_string(brushes) + "\n"), std::string::npos)
            << lines;
        // Simplified brushes are prisms as well, with five faces each.
        EXPECT_NE(lines.find("Faces: " + std::to_string(5 * brushes) + "\n"), std::string::npos);
        const std::size_t limits = lines.find(c.limits + "\n");
        ASSERT_NE(limits, std::string::npos) << lines;
        const std::size_t error = lines.find("Max error reached: ");
        ASSERT_NE(error, std::string::npos);
        EXPECT_GT(error, limits);
        // The error is cut out of the figures up to the end of its line, so it can be compared
        // with the table and then with the note in the map.
        const std::string errorLine = lines.substr(error, lines.find('\n', error) - error);
        if (!c.error.empty()) {
            EXPECT_EQ(errorLine, c.error);
        }
        // Only what the map uses follows.
        EXPECT_EQ(lines.substr(error + errorLine.size() + 1).rfind("Used: ", 0), 0u) << lines;
        // The header line says the same as the figures.
        const std::string reached = errorLine.substr(19);
        // The note is compared up to its line end, so neither the error nor the count of brushes
        // may be written in another form there.
        EXPECT_EQ(text.substr(at, text.find("\r\n", at) - at),
                  "// Simplified terrain: max error " + reached + ", " + std::to_string(brushes) +
                      " brushes");
    }
}

TEST_F(CliTest, SimplifyOptionsAreCheckedAndABudgetBelowTheBordersIsRefused) {
    // A sign, an error one past 255 * 60 = 15300, the greatest difference in height there can be,
    // a budget below two brushes, and one that is no number.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--max-error", "-1"},
                                                 {"--max-error", "15301"},
                                                 {"--max-brushes", "1"},
                                                 {"--max-brushes", "x"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        std::vector<std::string> all = args;
        all.insert(all.end(), {"-o", map.string(), bmp.string()});
        EXPECT_EQ(RunTool(all).code, 2);
        EXPECT_FALSE(fs::exists(map));
    }
    // This picture is exported with its textures by colour, so brushes of different textures must
    // not be merged.
    const std::string coloured = (fs::path(HW_SAMPLES_DIR) / "coloured.bmp").string();
    test::WriteText(map, "the previous map\r\n");
    const CliRun run =
        RunTool({"--textures-by-colour", "--max-brushes", "2", "-o", map.string(), coloured});
    // A budget of 2 is a valid value, so this is not an error of the command line with code 2. It
    // fails with 1 because this picture cannot be made with so few brushes.
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("The borders between textures need "), std::string::npos) << run.err;
    // The number of brushes needed stands between the two parts and is left open, so the test does
    // not depend on how well the borders are simplified.
    EXPECT_NE(run.err.find(" brushes, more than the budget of 2."), std::string::npos);
    EXPECT_EQ(ReadText(map), "the previous map\r\n");
}

} // namespace
} // namespace hw
