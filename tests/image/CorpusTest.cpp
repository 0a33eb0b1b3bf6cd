// Every BMP of the shared corpus of real-world files: each loads with its size and
// colour count, or is refused with the messages the user would see.

#include "ImageTestUtil.h"
#include "image/PixelGrid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace hw::test {
namespace {

// Checks the BMP loader against real files: a table row gives a path, a verdict and, for files
// that load, the size and colour count. A parameterised test runs each row through ReadBmpFile and
// CheckLoadedImage and compares the image or the messages with that verdict. Two plain tests back
// it up: one compares the pixels of three files that place their rows differently, the other
// compares the table with the directory tree. Without the corpus directory the tests skip instead
// of failing.
const std::filesystem::path kBmpDir = std::filesystem::path(HW_CORPUS_DIR) / "bmp";

// The three refusals differ in the messages expected: Refused has the general one alone, while
// Not8Bit and TooLarge each put their own reason before it.
enum class Expect { Loads, Refused, Not8Bit, TooLarge };

// The path uses forward slashes, because NamesEveryFile compares it as text with the paths found
// on disk.
struct CorpusFile {
    const char* path; // below bmp/
    Expect expect;
    // Read for Loads rows alone, so refused files leave them at 0. The colour count is the
    // palette's size and may pass 256: pal8oversizepal.bmp keeps all its 300 entries.
    std::uint32_t width = 0, height = 0, colours = 0;
};

// Pixel rows start where bfOffBits says (right after the colour table when it is 0 or
// the table's start); another offset into the headers or the colour table, or rows that
// end past the file's end, are refused.
const CorpusFile kFiles[] = {
    {"bmpsuite/b/badbitcount.bmp", Expect::Not8Bit},
    {"bmpsuite/b/badbitssize.bmp", Expect::Not8Bit},
    {"bmpsuite/b/baddens1.bmp", Expect::Not8Bit},
    {"bmpsuite/b/baddens2.bmp", Expect::Not8Bit},
    {"bmpsuite/b/badfilesize.bmp", Expect::Not8Bit},
    {"bmpsuite/b/badheadersize.bmp", Expect::Not8Bit},
    {"bmpsuite/b/badpalettesize.bmp", Expect::Refused}, // 4660 colours claimed
    {"bmpsuite/b/badplanes.bmp", Expect::Not8Bit},
    {"bmpsuite/b/badrle.bmp", Expect::Refused},
    {"bmpsuite/b/badrle4.bmp", Expect::Not8Bit},
    {"bmpsuite/b/badrle4bis.bmp", Expect::Not8Bit},
    {"bmpsuite/b/badrle4ter.bmp", Expect::Not8Bit},
    {"bmpsuite/b/badrlebis.bmp", Expect::Refused},
    {"bmpsuite/b/badrleter.bmp", Expect::Refused},
    {"bmpsuite/b/badwidth.bmp", Expect::TooLarge},
    {"bmpsuite/b/pal8badindex.bmp", Expect::Loads, 127, 64, 101},
    {"bmpsuite/b/reallybig.bmp", Expect::Not8Bit},
    {"bmpsuite/b/rgb16-880.bmp", Expect::Not8Bit},
    {"bmpsuite/b/rletopdown.bmp", Expect::Refused},
    {"bmpsuite/b/shortfile.bmp", Expect::Not8Bit},
    {"bmpsuite/g/pal1.bmp", Expect::Not8Bit},
    {"bmpsuite/g/pal1bg.bmp", Expect::Not8Bit},
    {"bmpsuite/g/pal1wb.bmp", Expect::Not8Bit},
    {"bmpsuite/g/pal4.bmp", Expect::Not8Bit},
    {"bmpsuite/g/pal4gs.bmp", Expect::Not8Bit},
    {"bmpsuite/g/pal4rle.bmp", Expect::Not8Bit},
    {"bmpsuite/g/pal8-0.bmp", Expect::Loads, 127, 64, 256},
    {"bmpsuite/g/pal8.bmp", Expect::Loads, 127, 64, 252},
    {"bmpsuite/g/pal8gs.bmp", Expect::Loads, 127, 64, 252},
    {"bmpsuite/g/pal8nonsquare.bmp", Expect::Loads, 127, 32, 252},
    {"bmpsuite/g/pal8os2.bmp", Expect::Loads, 127, 64, 256},
    {"bmpsuite/g/pal8rle.bmp", Expect::Refused},
    {"bmpsuite/g/pal8topdown.bmp", Expect::Loads, 127, 64, 252},
    {"bmpsuite/g/pal8v4.bmp", Expect::Loads, 127, 64, 252},
    {"bmpsuite/g/pal8v5.bmp", Expect::Loads, 127, 64, 252},
    {"bmpsuite/g/pal8w124.bmp", Expect::Loads, 124, 61, 252},
    {"bmpsuite/g/pal8w125.bmp", Expect::Loads, 125, 62, 252},
    {"bmpsuite/g/pal8w126.bmp", Expect::Loads, 126, 63, 252},
    {"bmpsuite/g/rgb16-565.bmp", Expect::Not8Bit},
    {"bmpsuite/g/rgb16-565pal.bmp", Expect::Not8Bit},
    {"bmpsuite/g/rgb16.bmp", Expect::Not8Bit},
    {"bmpsuite/g/rgb16bfdef.bmp", Expect::Not8Bit},
    {"bmpsuite/g/rgb24.bmp", Expect::Not8Bit},
    {"bmpsuite/g/rgb24pal.bmp", Expect::Not8Bit},
    {"bmpsuite/g/rgb32.bmp", Expect::Not8Bit},
    {"bmpsuite/g/rgb32bf.bmp", Expect::Not8Bit},
    {"bmpsuite/g/rgb32bfdef.bmp", Expect::Not8Bit},
    {"bmpsuite/q/pal1huffmsb.bmp", Expect::Not8Bit},
    {"bmpsuite/q/pal1p1.bmp", Expect::Not8Bit},
    {"bmpsuite/q/pal2.bmp", Expect::Not8Bit},
    {"bmpsuite/q/pal2color.bmp", Expect::Not8Bit},
    {"bmpsuite/q/pal4rlecut.bmp", Expect::Not8Bit},
    {"bmpsuite/q/pal4rletrns.bmp", Expect::Not8Bit},
    {"bmpsuite/q/pal8offs.bmp", Expect::Loads, 127, 64, 252},
    {"bmpsuite/q/pal8os2-hs.bmp", Expect::Loads, 127, 64, 256},
    {"bmpsuite/q/pal8os2-sz.bmp", Expect::Loads, 127, 64, 256},
    // 252 colours stored where the header implies 256: the rows' offset lies in the table.
    {"bmpsuite/q/pal8os2sp.bmp", Expect::Refused},
    // A 16-byte header is a core header: its bit count field holds the height's high half.
    {"bmpsuite/q/pal8os2v2-16.bmp", Expect::Not8Bit},
    {"bmpsuite/q/pal8os2v2-40sz.bmp", Expect::Loads, 127, 64, 252},
    {"bmpsuite/q/pal8os2v2-sz.bmp", Expect::Loads, 127, 64, 252},
    {"bmpsuite/q/pal8os2v2.bmp", Expect::Loads, 127, 64, 252},
    {"bmpsuite/q/pal8oversizepal.bmp", Expect::Loads, 127, 64, 300},
    {"bmpsuite/q/pal8rlecut.bmp", Expect::Refused},
    {"bmpsuite/q/pal8rletrns.bmp", Expect::Refused},
    {"bmpsuite/q/rgb16-231.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgb16-3103.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgb16faketrns.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgb24jpeg.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgb24largepal.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgb24lprof.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgb24png.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgb24prof.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgb24prof2.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgb24rle24.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgb32-111110.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgb32-7187.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgb32-xbgr.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgb32fakealpha.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgb32h52.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgba16-1924.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgba16-4444.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgba16-5551.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgba32-1.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgba32-1010102.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgba32-2.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgba32-61754.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgba32-81284.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgba32abf.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgba32h56.bmp", Expect::Not8Bit},
    {"bmpsuite/q/rgba64.bmp", Expect::Not8Bit},
    {"bmpsuite/x/ba-bm.bmp", Expect::Refused},
    {"pillow/bmp_q_rgb32bf-xbgr.bmp", Expect::Not8Bit},
    {"pillow/bmp_q_rgba32.bmp", Expect::Not8Bit},
    {"pillow/clipboard.dib", Expect::Refused}, // no file header
    {"pillow/eps_1.bmp", Expect::Not8Bit},
    {"pillow/hopper.bmp", Expect::Not8Bit},
    {"pillow/hopper_4bit.bmp", Expect::Not8Bit},
    {"pillow/hopper_emboss.bmp", Expect::Not8Bit},
    {"pillow/hopper_emboss_5x5.bmp", Expect::Not8Bit},
    {"pillow/hopper_emboss_more.bmp", Expect::Not8Bit},
    {"pillow/hopper_rle4.bmp", Expect::Not8Bit},
    {"pillow/hopper_rle8.bmp", Expect::Refused},
    {"pillow/hopper_rle8_grayscale.bmp", Expect::Refused},
    {"pillow/hopper_rle8_row_overflow.bmp", Expect::Refused},
    {"pillow/hopper_roundDown.bmp", Expect::Not8Bit},
    {"pillow/l2rgb_read.bmp", Expect::Not8Bit},
    {"pillow/mmap_error.bmp", Expect::Refused}, // one byte short of its rows
    // bfOffBits at the colour table's start: the rows right after the table.
    {"pillow/pal8_offset.bmp", Expect::Loads, 127, 64, 252},
    {"pillow/rgb32bf-abgr.bmp", Expect::Not8Bit},
    {"pillow/rgb32bf-rgba.bmp", Expect::Not8Bit},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CorpusFile; without it a failure would show the struct's raw bytes instead of the path.
void PrintTo(const CorpusFile& c, std::ostream* os) {
    *os << c.path;
}

class Corpus : public ::testing::TestWithParam<CorpusFile> {
  protected:
    // A skip raised in SetUp also keeps the test body from running, so no file is opened when the
    // corpus is absent.
    void SetUp() override {
        if (!std::filesystem::is_directory(kBmpDir)) {
            GTEST_SKIP() << "no corpus at " << kBmpDir;
        }
    }
};

TEST_P(Corpus, LoadsOrIsRefusedAsExpected) {
    const CorpusFile& c = GetParam();
    FileByteSource source(kBmpDir / c.path);
    // The reader returns an optional block, and the checks turn it, empty or not, into an image or
    // a list of messages. Both stages are therefore covered by one expectation.
    const LoadOutcome outcome = CheckLoadedImage(ReadBmpFile(source));
    switch (c.expect) {
    case Expect::Loads: {
        // This has to be an ASSERT, since the lines below dereference the image; the messages are
        // printed to show why a file was refused.
        ASSERT_TRUE(outcome.image) << ::testing::PrintToString(Texts(outcome.messages));
        EXPECT_TRUE(outcome.messages.empty());
        const DibView view = outcome.image->dib.View();
        EXPECT_EQ(ImageWidth(view), c.width);
        // A top-down file stores a negative height, but a loaded image has its rows turned
        // bottom-up and its height positive, so pal8topdown.bmp expects 64 like its bottom-up
        // twin.
        EXPECT_EQ(ImageHeight(view), c.height);
        EXPECT_EQ(outcome.image->palette.size(), c.colours);
        // Everything the export and the preview will read lies in the block.
        EXPECT_GE(ImageBits(view).size(), RowStride8(c.width) * c.height);
        break;
    }
    // The whole list is compared, so an additional message or another order fails as well as a
    // missing one.
    case Expect::Refused:
        EXPECT_FALSE(outcome.image);
        EXPECT_EQ(Texts(outcome.messages), kRefused);
        break;
    case Expect::Not8Bit:
        EXPECT_FALSE(outcome.image);
        EXPECT_EQ(Texts(outcome.messages), kRefusedNot8Bit);
        break;
    case Expect::TooLarge:
        EXPECT_FALSE(outcome.image);
        EXPECT_EQ(Texts(outcome.messages), kRefusedTooLarge);
        break;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
// bmpsuite/g/pal8-0.bmp becomes bmpsuite_g_pal8_0_bmp; two paths that differ only in punctuation
// would clash.
std::string CaseName(const ::testing::TestParamInfo<CorpusFile>& info) {
    std::string name = info.param.path;
    for (char& ch : name) {
        // The cast matters because isalnum is undefined for negative values, which a signed char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(kFiles), CaseName);

// The same picture with a gap between colour table and rows, or with an offset that
// leaves the colour table out, gives the same pixels.
TEST(CorpusPixels, RowsAfterAGapAreTheSameRows) {
    // Plain tests do not use the Corpus fixture, so they repeat its check.
    if (!std::filesystem::is_directory(kBmpDir)) {
        GTEST_SKIP() << "no corpus at " << kBmpDir;
    }
    const auto rows = [](const char* name) {
        FileByteSource source(kBmpDir / name);
        const LoadOutcome outcome = CheckLoadedImage(ReadBmpFile(source));
        // A refused file gives an empty vector, which the comparisons below report as a failure.
        if (!outcome.image)
            return std::vector<std::uint8_t>{};
        const DibView view = outcome.image->dib.View();
        // Rows of 127 pixels are padded to a stride of 128, the next multiple of 4. Copying 64
        // rows without the padding byte leaves 127 * 64 = 8128 bytes, so differing padding cannot
        // affect the comparison.
        return CopyPixelRows(ImageBits(view), 127, 128, 64);
    };
    const std::vector<std::uint8_t> plain = rows("bmpsuite/g/pal8.bmp");
    // Checked first, because three files that all failed to load would give three equal empty
    // vectors and pass.
    ASSERT_EQ(plain.size(), 127u * 64u);
    EXPECT_EQ(rows("bmpsuite/q/pal8offs.bmp"), plain);
    EXPECT_EQ(rows("pillow/pal8_offset.bmp"), plain);
}

// A file added to the corpus without an expectation here would go untested.
TEST(CorpusTable, NamesEveryFile) {
    if (!std::filesystem::is_directory(kBmpDir)) {
        GTEST_SKIP() << "no corpus at " << kBmpDir;
    }
    std::set<std::string> listed;
    for (const CorpusFile& c : kFiles) {
        listed.insert(c.path);
    }
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kBmpDir)) {
        // The recursive walk also visits the directories themselves, which have no row in the
        // table.
        if (entry.is_regular_file()) {
            // generic_string writes forward slashes on every platform; native Windows separators
            // would match no row.
            present.insert(std::filesystem::relative(entry.path(), kBmpDir).generic_string());
        }
    }
    // Works both ways: a row whose file is gone fails too, and so does a stray file that is not a
    // picture.
    EXPECT_EQ(present, listed);
}

} // namespace
} // namespace hw::test
