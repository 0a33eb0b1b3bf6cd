// One export run as "Done" and the command line make it: the checks and their
// messages in order, the limit question, cancelling, failing, and what is left
// on disk each time.

#include "save/ExportRun.h"
#include "terrain/ImageTerrain.h"
#include "tests/quake2/MapTextTestUtil.h"
#include "tests/support/ScratchFiles.h"

#include "image/ImageBuilder.h"
#include "terrain/TerrainPrisms.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace hw {
namespace {

using test::Names;
using test::ReadText;
using test::TempDir;
using test::WriteText;

// The samples go up by 37 a column and 11 a row and wrap at 256. In the 7 by 5 picture the fixture
// uses, the highest is 6 x 37 + 3 x 11 = 255, at x = 6 and y = 3; the limit test counts on that
// height.
test::Bmp8 Picture(std::uint32_t width, std::uint32_t height) {
    test::Bmp8 bmp;
    bmp.rows = test::MakeRows(
        width, height, [](std::uint32_t x, std::uint32_t y) { return (x * 37 + y * 11) & 0xFF; });
    bmp.palette = test::GreyPalette();
    return bmp;
}

std::vector<std::string> Texts(const ExportResult& result) {
    std::vector<std::string> texts;
    for (const auto& m : result.messages)
        texts.push_back(m.text);
    return texts;
}

// GoogleTest makes a new fixture for each test, so a test may change the options or replace the
// map without the next one noticing. Each starts with an old map on the disk, which tells a run
// that replaced the file from one that left it alone.
class ExportRunTest : public testing::Test {
  protected:
    ExportRunTest() { WriteText(target, kOldMap); }

    // The old map is there, exactly, and nothing else is.
    void ExpectOldMapAlone() const {
        EXPECT_EQ(ReadText(target), kOldMap);
        // A temporary file left behind by a run would show up here as a second name.
        EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));
    }

    // Writes the map text straight to memory, past RunExport and its file handling. It uses the
    // fixture's settings, so a test must hand the same ones to the run.
    std::string TextOf(const LoadedImage& image, const ExportOptions& options) const {
        std::vector<std::uint8_t> grid;
        test::StringSink sink;
        WriteMapText(sink, MakeTerrainInput(image, options, grid), settings, options.style);
        return sink.text;
    }

    static constexpr std::string_view kOldMap = "the user's previous map\r\n";
    // The directory is declared before the target because members are initialised in that order
    // and the path is built from it.
    TempDir dir;
    fs::path target = dir / "terrain.map";
    AppSettings settings = DefaultSettings();
    ExportOptions options;
    // Five rows of samples make four rows of cells with the options as they stand; the cancel
    // tests expect that 4 as their total.
    LoadedImage image = test::LoadedFrom(Picture(7, 5));
};

// Some cases have a second fault that a later check would report: the empty name and the
// unopenable one come with no image, and the folder comes with too many colours. The one message
// that appears therefore shows which check runs first.
TEST_F(ExportRunTest, RefusalsInTheirOrder) {
    test::Bmp8 tooMany = Picture(4, 4);
    tooMany.clrUsed = 300;
    test::Bmp8 noColours = Picture(4, 4);
    noColours.bitCount = 24; // a header that names no colour table
    const LoadedImage tooManyColours = test::LoadedFrom(tooMany);
    const LoadedImage noColourTable = test::LoadedFrom(noColours);
    fs::create_directory(dir / "folder");

    struct Case {
        const char* what;
        std::string name;
        const LoadedImage* image;
        const char* message;
    };
    const Case cases[] = {
        {"empty name first", "", nullptr, kMsgEnterOutputFile},
        {"unopenable before no image", (dir / "none" / "x.map").string(), nullptr,
         kMsgCantOpenFile},
        {"a folder as the file", (dir / "folder").string(), &tooManyColours, kMsgCantOpenFile},
        {"no image", target.string(), nullptr, kMsgBitmapNotLoaded},
        {"more than 256 colours", target.string(), &tooManyColours, kMsgColourCount},
        {"no colours", target.string(), &noColourTable, kMsgColourCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExportResult result = RunExport(c.name, c.image, options, settings);
        EXPECT_EQ(result.status, ExportStatus::Refused);
        EXPECT_EQ(Texts(result), std::vector<std::string>{c.message});
        EXPECT_EQ(ReadText(target), kOldMap);
        EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"folder", "terrain.map"}));
        EXPECT_TRUE(fs::is_empty(dir / "folder"));
    }
}

// The name is checked before the image, so this run has got past a name that can be opened when it
// finds no image. Trying the name must leave no empty file behind.
TEST_F(ExportRunTest, RefusedRunCreatesNoFile) {
    const fs::path fresh = dir / "fresh.map";
    EXPECT_EQ(RunExport(fresh.string(), nullptr, options, settings).status, ExportStatus::Refused);
    EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(ExportRunTest, BlockWithoutItsRowsIsRefusedNotThrown) {
    // Cut the pixel rows off a good image: the dialog never holds such a block,
    // but the run must still refuse it rather than throw.
    std::vector<std::uint8_t> bytes(image.dib.View().begin(), image.dib.View().end());
    // Keeps the header, the colour table and 3 bytes of pixels. A row 7 wide takes 8 bytes with
    // its padding, so not even one row is complete.
    bytes.resize(static_cast<std::size_t>(ImageBitsOffset(image.dib.View())) + 3);
    const PackedDib cut(std::move(bytes));
    const ExportResult result = RunExport(target.string(), &cut, &image.palette, options, settings);
    EXPECT_EQ(result.status, ExportStatus::Refused);
    EXPECT_EQ(Texts(result), std::vector<std::string>{kMsgBitmapNotLoaded});
    ExpectOldMapAlone();
}

TEST_F(ExportRunTest, WrittenMapIsTheMapText) {
    for (SplitStyle style : {SplitStyle::Cross, SplitStyle::Backslash, SplitStyle::Slash}) {
        SCOPED_TRACE(static_cast<int>(style));
        options.style = style;
        options.gridSize = 2;
        options.hFactor = 7;
        options.xSize = 48;
        const ExportResult result = RunExport(target.string(), &image, options, settings);
        EXPECT_EQ(result.status, ExportStatus::Written);
        EXPECT_TRUE(result.messages.empty());
        EXPECT_EQ(ReadText(target), TextOf(image, options));
        EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));
    }
}

TEST_F(ExportRunTest, PixelGridIsBottomRowFirstAndUnknownIndicesBlack) {
    test::Bmp8 bmp = Picture(5, 3);
    bmp.clrUsed = 16; // indices 16 and up name no colour
    bmp.palette = test::GreyPalette(16);
    // Red makes each of the 16 entries differ from black, entry 0 included, so a colour that is
    // missing can't be mistaken for one that is there.
    for (auto& e : bmp.palette)
        e.red = 255;
    const LoadedImage small = test::LoadedFrom(bmp);
    std::vector<std::uint8_t> grid;
    const TerrainInput in = MakeTerrainInput(small, options, grid);
    ASSERT_EQ(in.width, 5u);
    ASSERT_EQ(in.height, 3u);
    // Row r of the grid is picture row 2 - r, so pixels[0] is rows[2][0], which is 22. The rows
    // lie 5 apart, without padding. Sample 37, at x = 1 of the top row, keeps its value although
    // only 16 colours are named.
    for (std::uint32_t r = 0; r < 3; ++r)
        for (std::uint32_t x = 0; x < 5; ++x)
            EXPECT_EQ(in.pixels[x + r * 5], bmp.rows[2 - r][x]) << x << "," << r;
    EXPECT_EQ(in.colours[15], (PaletteEntry{255, 15, 15, 0}));
    EXPECT_EQ(in.colours[16], (PaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(in.colours[255], (PaletteEntry{0, 0, 0, 0}));
}

// The highest sample is 255, so factor 31 gives 255 x 31 + 1 = 7906 and factor 32 gives 8161: one
// step takes the map across the limit of 8000.
TEST_F(ExportRunTest, LimitQuestionDecides) {
    options.hFactor = 32; // 255 x 32 + 1 = 8161
    std::vector<UserMessage> asked;
    ExportCallbacks no;
    no.confirmLimit = [&](const UserMessage& q) {
        asked.push_back(q);
        return false;
    };
    const ExportResult declined = RunExport(target.string(), &image, options, settings, no);
    EXPECT_EQ(declined.status, ExportStatus::Declined);
    EXPECT_TRUE(declined.messages.empty());
    EXPECT_EQ(asked, (std::vector<UserMessage>{{kMsgMapLimit, MessageIcon::Question}}));
    ExpectOldMapAlone();

    // Nobody to ask counts as no.
    EXPECT_EQ(RunExport(target.string(), &image, options, settings).status, ExportStatus::Declined);
    ExpectOldMapAlone();

    ExportCallbacks yes;
    yes.confirmLimit = [](const UserMessage&) { return true; };
    EXPECT_EQ(RunExport(target.string(), &image, options, settings, yes).status,
              ExportStatus::Written);
    EXPECT_EQ(ReadText(target), TextOf(image, options));

    // Within the limit nobody is asked.
    options.hFactor = 31;
    // The list still holds the question from the declined run. The callback that says no is used
    // again: were it asked, the run would end as Declined.
    asked.clear();
    EXPECT_EQ(RunExport(target.string(), &image, options, settings, no).status,
              ExportStatus::Written);
    EXPECT_TRUE(asked.empty());
}

TEST_F(ExportRunTest, CancelledRunKeepsTheOldMap) {
    ExportCallbacks callbacks;
    int calls = 0;
    callbacks.progress = [&](std::uint64_t done, std::uint64_t total) {
        ++calls;
        EXPECT_EQ(total, 4u);
        // Says yes at 1 and 2 and no at 3. Three calls in all mean that the run asks nothing more
        // once it has been told to stop.
        return done < 3;
    };
    const ExportResult result = RunExport(target.string(), &image, options, settings, callbacks);
    EXPECT_EQ(result.status, ExportStatus::Cancelled);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(calls, 3);
    ExpectOldMapAlone();
}

TEST_F(ExportRunTest, CancelOnceEverythingIsWrittenStillKeepsTheOldMap) {
    // The last question comes after the text is on the disk, before the old
    // map is replaced: the slow sync of a big map can still be cancelled.
    std::vector<std::uint64_t> asked;
    ExportCallbacks callbacks;
    callbacks.progress = [&](std::uint64_t done, std::uint64_t total) {
        asked.push_back(done);
        EXPECT_EQ(total, 4u);
        // The call is recorded before the answer is worked out, so the first four get a yes and
        // the fifth, which reports 4 a second time, gets a no.
        return asked.size() <= 4; // every row goes; the question after them does not
    };
    const ExportResult result = RunExport(target.string(), &image, options, settings, callbacks);
    EXPECT_EQ(result.status, ExportStatus::Cancelled);
    EXPECT_EQ(asked, (std::vector<std::uint64_t>{1, 2, 3, 4, 4}));
    ExpectOldMapAlone();
}

TEST_F(ExportRunTest, FullDiskKeepsTheOldMap) {
    HW_SKIP_ON_WINDOWS("a file size limit (setrlimit) stands in for the full disk");
#ifndef _WIN32
    const LoadedImage big = test::LoadedFrom(Picture(90, 90)); // some 8 MB of text
    // Declared outside the block so that the size limit can end with the run, before the checks;
    // such a limit holds for the whole process, not only for the map.
    ExportResult result;
    {
        // Two full buffers and 100 bytes fit, so the writing fails part way through the file and
        // not at its start.
        test::FileSizeLimit limit(2 * TextWriter::kBufferSize + 100);
        result = RunExport(target.string(), &big, options, settings);
    }
    EXPECT_EQ(result.status, ExportStatus::Failed);
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].text, "Disk full while accessing " + target.string() + ".");
    EXPECT_EQ(result.messages[0].icon, MessageIcon::Exclamation);
    ExpectOldMapAlone();
#endif
}

TEST_F(ExportRunTest, SeveralThreadsWriteCancelAndFailAsOne) {
    const LoadedImage big = test::LoadedFrom(Picture(90, 90)); // some 8 MB of text
    for (unsigned threads : {2u, 3u, 16u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        options.threads = threads;

        ExportCallbacks cancel;
        std::uint64_t asked = 0;
        // Ninety rows of samples make 89 rows of cells. The answer turns to no at 40, and the last
        // count seen must still be 40 after the run: with several threads, too, no further rows
        // may be reported once it is stopped.
        cancel.progress = [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_EQ(total, 89u);
            asked = done;
            return done < 40;
        };
        EXPECT_EQ(RunExport(target.string(), &big, options, settings, cancel).status,
                  ExportStatus::Cancelled);
        EXPECT_EQ(asked, 40u);
        ExpectOldMapAlone();

#ifndef _WIN32 // the full disk is a file size limit (setrlimit): POSIX only
        ExportResult full;
        {
            test::FileSizeLimit limit(2 * TextWriter::kBufferSize + 100);
            full = RunExport(target.string(), &big, options, settings);
        }
        EXPECT_EQ(full.status, ExportStatus::Failed);
        EXPECT_EQ(Texts(full),
                  std::vector<std::string>{"Disk full while accessing " + target.string() + "."});
        ExpectOldMapAlone();
#endif

        ASSERT_EQ(RunExport(target.string(), &big, options, settings).status,
                  ExportStatus::Written);
        // The comparison is made inside EXPECT_TRUE because EXPECT_EQ would print both texts, some
        // 8 MB each, on a failure.
        EXPECT_TRUE(ReadText(target) == TextOf(big, options));
        EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));
        // Puts the old map back, as the next thread count starts by checking that a cancelled run
        // keeps it.
        WriteText(target, kOldMap);
    }
}

TEST_F(ExportRunTest, SecondRunWritesTheSameFile) {
    // The second run finds the first one's map in place of the old text, and that must not change
    // a byte of what it writes.
    ASSERT_EQ(RunExport(target.string(), &image, options, settings).status, ExportStatus::Written);
    const std::string first = ReadText(target);
    ASSERT_EQ(RunExport(target.string(), &image, options, settings).status, ExportStatus::Written);
    EXPECT_EQ(ReadText(target), first);
}

} // namespace
} // namespace hw

namespace hw {
namespace {

// The input can lie over the image's own padded rows: it gives the same
// prisms and the same map text as the input over a copy without padding, for
// every width, with 16-bit heights and pixel colours beside the rows too.
TEST(TerrainInputOverBlock, IsTheCopiedInputWithoutTheCopy) {
    // Fills all three row buffers each time and hands over only the one the image's kind takes.
    // The casts wrap: at x = 8 and y = 0 the height is 72008 - 65536 = 6472.
    const auto build = [](std::uint32_t width, std::uint32_t height, PixelKind kind) {
        ImageBuilder image(width, height, kind);
        std::vector<std::uint8_t> levels(width), rgb(3 * width);
        std::vector<std::uint16_t> heights(width);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                levels[x] = static_cast<std::uint8_t>(x * 67 + y * 29 + x * y * 5);
                heights[x] = static_cast<std::uint16_t>(x * 9001 + y * 4099 + x * y * 77);
                rgb[3 * x] = levels[x];
                rgb[3 * x + 1] = static_cast<std::uint8_t>(255 - levels[x]);
                rgb[3 * x + 2] = static_cast<std::uint8_t>(x * 31);
            }
            if (kind == PixelKind::Grey16)
                image.SetHeightRow(y, heights.data());
            else if (kind == PixelKind::Rgb8)
                image.SetRgbRow(y, rgb.data(), 3);
            else
                image.SetIndexRow(y, levels.data());
        }
        return image.Finish();
    };
    const struct {
        const char* what;
        PixelKind kind;
    } kinds[] = {{"grey levels", PixelKind::Grey8},
                 {"16-bit heights", PixelKind::Grey16},
                 {"pixel colours", PixelKind::Rgb8}};
    for (const auto& k : kinds) {
        // Rows are padded to a multiple of 4 bytes, so widths 4 and 8 have no padding and the
        // others have 1 to 3 bytes. The height changes with the width, between 2 and 5.
        for (std::uint32_t width = 2; width <= 9; ++width) {
            const std::uint32_t height = 2 + width % 4;
            const LoadedImage image = build(width, height, k.kind);
            for (std::uint32_t g : {1u, 2u}) {
                SCOPED_TRACE(testing::Message()
                             << k.what << ", " << width << " x " << height << ", grid " << g);
                ExportOptions options;
                options.gridSize = g;
                options.hFactor = 3;
                const TerrainInput over = TerrainInputOverBlock(image.dib, image.palette, options);
                const DibView bits = ImageBits(image.dib.View());
                EXPECT_EQ(over.pixels.data(), bits.data()); // no copy
                // The step from row to row takes in the padding: 8 for a width of 5. Reading the
                // rows as if they were 5 apart would shift each one after the first.
                EXPECT_EQ(over.rowStride, RowStride8(width));
                std::vector<std::uint8_t> grid;
                const TerrainInput copied = MakeTerrainInput(image, options, grid);
                AppSettings settings = DefaultSettings();
                settings.TextureByColour = 1;
                for (const SplitStyle style :
                     {SplitStyle::Cross, SplitStyle::Slash, SplitStyle::Backslash}) {
                    std::vector<TerrainPrism> a, b;
                    ForEachExactPrism(over, settings, style,
                                      [&](const TerrainPrism& p) { a.push_back(p); });
                    ForEachExactPrism(copied, settings, style,
                                      [&](const TerrainPrism& p) { b.push_back(p); });
                    EXPECT_EQ(a, b);
                    EXPECT_EQ(test::MapTextOf(over, settings, style),
                              test::MapTextOf(copied, settings, style));
                }
            }
        }
    }
}

// A run that may use its image up packs the rows inside the block instead of
// copying them: the map is the same for every width, padded rows or not.
TEST(ExportRunUsingTheImageUp, WritesTheSameMapForEveryWidth) {
    TempDir dir;
    // A width of 1 leaves no second column for a cell, and the run must still end as Written.
    for (std::uint32_t width = 1; width <= 9; ++width) {
        SCOPED_TRACE(width);
        const test::Bmp8 bmp = Picture(width, 6);
        const LoadedImage kept = test::LoadedFrom(bmp);
        ExportOptions options;
        options.style = width % 2 ? SplitStyle::Cross : SplitStyle::Slash;
        ASSERT_EQ(RunExport((dir / "kept.map").string(), &kept, options, DefaultSettings()).status,
                  ExportStatus::Written);
        // The image is handed over as a temporary here and lent by pointer above; only a run that
        // is given the image may change its block.
        ASSERT_EQ(RunExport((dir / "used.map").string(), test::LoadedFrom(bmp), options,
                            DefaultSettings())
                      .status,
                  ExportStatus::Written);
        EXPECT_EQ(ReadText(dir / "used.map"), ReadText(dir / "kept.map"));
        // The image that was only lent is untouched.
        EXPECT_EQ(kept.dib.View().size(), test::LoadedFrom(bmp).dib.View().size());
        // The image made for the comparison is a temporary that lives to the end of the full
        // expression, so its iterator holds while std::equal runs.
        EXPECT_TRUE(std::equal(kept.dib.View().begin(), kept.dib.View().end(),
                               test::LoadedFrom(bmp).dib.View().begin()));
    }
}

} // namespace
} // namespace hw
