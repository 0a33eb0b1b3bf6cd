// The checks a freshly read image goes through, and the messages the user sees when
// it is refused.

#include "ImageTestUtil.h"

#include "image/PixelGrid.h"

#include <gtest/gtest.h>

#include <functional>

namespace hw::test {
namespace {

struct RefusalCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> file;
    std::vector<std::string> messages;
};

std::vector<std::uint8_t> WithHeader(const Bmp8& bmp,
                                     const std::function<void(std::vector<std::uint8_t>&)>& edit) {
    std::vector<std::uint8_t> file = MakeBmp(bmp);
    edit(file);
    return file;
}

std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> file, std::size_t missing) {
    file.resize(file.size() - missing);
    return file;
}

std::vector<std::uint8_t> FourteenBytes() {
    std::vector<std::uint8_t> file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    return file;
}

Bmp8 WithBits(std::uint16_t bits) {
    Bmp8 bmp = Numbered(4, 4);
    bmp.bitCount = bits;
    return bmp;
}

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, ShowsItsMessagesInOrderAndKeepsNoImage) {
    const LoadOutcome outcome = LoadBytes(GetParam().file());
    EXPECT_FALSE(outcome.image);
    EXPECT_EQ(Texts(outcome.messages), GetParam().messages);
}

const RefusalCase kRefusals[] = {
    {"NotBM", [] { return WithHeader(Numbered(4, 4), [](auto& f) { f[0] = 'X'; }); }, kRefused},
    {"TenBytes", [] { return std::vector<std::uint8_t>{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}; },
     kRefused},
    {"FourteenBytes", FourteenBytes, kRefusedNot8Bit},
    {"FourBit", [] { return MakeBmp(WithBits(4)); }, kRefusedNot8Bit},
    {"TwentyFourBit", [] { return MakeBmp(WithBits(24)); }, kRefusedNot8Bit},
    {"TwentyFourBitTopDown",
     [] {
         Bmp8 bmp = WithBits(24);
         bmp.topDown = true;
         return MakeBmp(bmp);
     },
     kRefusedNot8Bit},
    // biClrUsed 0x10000 names no colour at all once cut to 16 bits.
    {"NoColours",
     [] { return WithHeader(Numbered(4, 4), [](auto& f) { PutLE32(f, kOffClrUsed, 0x10000); }); },
     kRefusedNot8Bit},
    {"NegativeWidth",
     [] { return WithHeader(Numbered(4, 4), [](auto& f) { PutLE32(f, kOffWidth, 0u - 4u); }); },
     kRefusedTooLarge},
    {"WidthAboveInt32",
     [] { return WithHeader(Numbered(4, 4), [](auto& f) { PutLE32(f, kOffWidth, 0x80000000); }); },
     kRefusedTooLarge},
    {"HeightInt32Min",
     [] { return WithHeader(Numbered(4, 4), [](auto& f) { PutLE32(f, kOffHeight, 0x80000000); }); },
     kRefusedTooLarge},
    {"TooLargeBeforeNot8Bit",
     [] { return WithHeader(WithBits(24), [](auto& f) { PutLE32(f, kOffWidth, 0xFFFFFFFF); }); },
     kRefusedTooLarge},
    {"Rle8",
     [] {
         Bmp8 bmp = Numbered(4, 4);
         bmp.compression = 1;
         return MakeBmp(bmp);
     },
     kRefused},
    {"Rle8TopDown",
     [] {
         Bmp8 bmp = Numbered(4, 4);
         bmp.compression = 1;
         bmp.topDown = true;
         return MakeBmp(bmp);
     },
     kRefused},
    // 65535 entries promised by a file of a few hundred bytes.
    {"TableBeyondTheFile",
     [] {
         Bmp8 bmp = Numbered(4, 4);
         bmp.clrUsed = 16;
         return WithHeader(bmp, [](auto& f) { PutLE32(f, kOffClrUsed, 65535); });
     },
     kRefused},
    {"HeaderSizeBeyondTheFile",
     [] { return WithHeader(Numbered(4, 4), [](auto& f) { PutLE32(f, 14, 0xFFFFFFF0); }); },
     kRefused},
    {"HugeDimensionsShortFile",
     [] {
         return WithHeader(Numbered(4, 4), [](auto& f) {
             PutLE32(f, kOffWidth, 0x7FFFFFFF);
             PutLE32(f, kOffHeight, 0x7FFFFFFF);
         });
     },
     kRefused},
    {"HugeTopDownShortFile",
     [] { return WithHeader(Numbered(4, 4), [](auto& f) { PutLE32(f, kOffHeight, 0x80000001); }); },
     kRefused},
    // An image without pixels has nothing to show or export.
    {"ZeroByZero",
     [] {
         return WithHeader(Numbered(1, 1), [](auto& f) {
             PutLE32(f, kOffWidth, 0);
             PutLE32(f, kOffHeight, 0);
         });
     },
     kRefused},
    {"ZeroWidth",
     [] { return WithHeader(Numbered(1, 3), [](auto& f) { PutLE32(f, kOffWidth, 0); }); },
     kRefused},
    {"ZeroHeight",
     [] { return WithHeader(Numbered(3, 1), [](auto& f) { PutLE32(f, kOffHeight, 0); }); },
     kRefused},
    {"ZeroWidthCore",
     [] {
         Bmp8 bmp = Numbered(0, 3);
         bmp.headerSize = 12;
         return MakeBmp(bmp);
     },
     kRefused},
    // The block's 14 zero bytes count as part of it: 15 missing bytes are one too many.
    {"RowsFifteenBytesShort", [] { return Truncated(MakeBmp(Numbered(5, 3)), 15); }, kRefused},
    {"CoreRowsFifteenBytesShort",
     [] {
         Bmp8 bmp = Numbered(5, 3);
         bmp.headerSize = 12;
         return Truncated(MakeBmp(bmp), 15);
     },
     kRefused},
};

INSTANTIATE_TEST_SUITE_P(Files, Refusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadChecks, IconsFollowTheMessage) {
    const LoadOutcome tooLarge =
        LoadBytes(WithHeader(WithBits(8), [](auto& f) { PutLE32(f, kOffWidth, 0xFFFFFFFF); }));
    const LoadOutcome not8Bit = LoadBytes(MakeBmp(WithBits(24)));
    EXPECT_EQ(tooLarge.messages,
              (std::vector<UserMessage>{{kMsgTooLarge, MessageIcon::Information},
                                        {kMsgCannotLoad, MessageIcon::Information}}));
    EXPECT_EQ(not8Bit.messages,
              (std::vector<UserMessage>{{kMsgMust8Bit, MessageIcon::Exclamation},
                                        {kMsgCannotLoad, MessageIcon::Information}}));
}

struct Loaded {
    std::uint32_t width, height;
    std::vector<std::uint8_t> grid;
    Palette palette;
};

Loaded Adopt(const std::vector<std::uint8_t>& file) {
    LoadOutcome outcome = LoadBytes(file);
    EXPECT_TRUE(outcome.messages.empty()) << outcome.messages.front().text;
    if (!outcome.image) {
        ADD_FAILURE() << "not loaded";
        return {};
    }
    const DibView view = outcome.image->dib.View();
    const DibView bits = ImageBits(view);
    const std::uint32_t w = ImageWidth(view);
    const std::uint32_t h = ImageHeight(view);
    EXPECT_GE(bits.size(), RowStride8(w) * h);
    return {w, h, CopyPixelRows(bits, w, static_cast<std::size_t>(RowStride8(w)), h),
            outcome.image->palette};
}

TEST(LoadChecks, HeaderKindsAndPaddedWidthsLoadThePicture) {
    for (const std::uint32_t headerSize : {12u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        for (const std::uint32_t width : {1u, 2u, 3u, 4u, 5u}) {
            SCOPED_TRACE(::testing::Message() << "header " << headerSize << " width " << width);
            Bmp8 bmp = Numbered(width, 3);
            bmp.headerSize = headerSize;
            const Loaded loaded = Adopt(MakeBmp(bmp));
            EXPECT_EQ(loaded.width, width);
            EXPECT_EQ(loaded.height, 3u);
            EXPECT_EQ(loaded.grid, BottomUp(bmp));
            EXPECT_EQ(loaded.palette, GreyPalette());
        }
    }
}

TEST(LoadChecks, TopDownRowsArePutBottomUp) {
    for (const std::uint32_t height : {1u, 2u, 5u}) {
        SCOPED_TRACE(::testing::Message() << "height " << height);
        Bmp8 bmp = Numbered(3, height);
        bmp.topDown = true;
        const std::vector<std::uint8_t> file = MakeBmp(bmp);
        ASSERT_EQ(ImageHeight(BlockOf(file).View()), 0u - height);

        const LoadOutcome outcome = LoadBytes(file);
        ASSERT_TRUE(outcome.image);
        EXPECT_EQ(ImageHeight(outcome.image->dib.View()), height);
        // Same block as the bottom-up file of the same picture, but for the height sign.
        bmp.topDown = false;
        EXPECT_TRUE(std::ranges::equal(outcome.image->dib.View(), BlockOf(MakeBmp(bmp)).View()));
    }
}

TEST(LoadChecks, ColourCountsAboveTwoHundredAndFiftySixLoad) {
    for (const std::uint32_t count : {257u, 300u, 65535u}) {
        SCOPED_TRACE(count);
        Bmp8 bmp = Numbered(2, 2);
        bmp.clrUsed = count;
        const Loaded loaded = Adopt(MakeBmp(bmp));
        EXPECT_EQ(loaded.palette.size(), count);
        EXPECT_EQ(loaded.grid, BottomUp(bmp));
    }
}

// Header sizes below 40 other than 12 are still core headers; whatever they claim, the
// checks stay inside the block.
TEST(LoadChecks, OddCoreHeaderSizesStayInsideTheBlock) {
    for (std::uint32_t size = 0; size < 40; ++size) {
        SCOPED_TRACE(size);
        Bmp8 bmp = Numbered(5, 3);
        bmp.headerSize = 12;
        std::vector<std::uint8_t> file = MakeBmp(bmp);
        PutLE32(file, 14, size);
        const LoadOutcome outcome = LoadBytes(file);
        // The colour table ends at the size field plus 768; the file header's offset says the
        // rows start at 12 plus 768. A size above 12 puts that offset into the colour table.
        if (size <= 12) {
            ASSERT_TRUE(outcome.image);
            const DibView view = outcome.image->dib.View();
            EXPECT_EQ(CopyPixelRows(ImageBits(view), 5, 8, 3), BottomUp(bmp));
        } else {
            EXPECT_EQ(Texts(outcome.messages), kRefused);
        }
    }
}

// Cut a good file anywhere: not one byte may go, and nothing short of the whole file reads
// beyond what the file holds.
TEST(LoadChecks, EveryTruncationIsRefusedOrLoadsWhole) {
    const Bmp8 bmp = Numbered(5, 3);
    const std::vector<std::uint8_t> file = MakeBmp(bmp);
    for (std::size_t length = 0; length <= file.size(); ++length) {
        SCOPED_TRACE(length);
        const LoadOutcome outcome = LoadBytes(std::vector<std::uint8_t>(
            file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
        if (length < 14) {
            EXPECT_EQ(Texts(outcome.messages), kRefused);
        } else if (length <= kOffBitCount) {
            // The bit count's byte lies in the zero tail: nothing says 8 bits.
            EXPECT_EQ(Texts(outcome.messages), kRefusedNot8Bit);
        } else if (length < file.size()) {
            EXPECT_EQ(Texts(outcome.messages), kRefused);
        } else {
            ASSERT_TRUE(outcome.image);
            const DibView view = outcome.image->dib.View();
            EXPECT_EQ(CopyPixelRows(ImageBits(view), 5, 8, 3), BottomUp(bmp));
        }
    }
}

// The file header's bfOffBits places the rows: at or after the colour table's end, with
// whatever lies between; 0 keeps them right after the table, and so does the table's
// start (14 + the header's size: a writer that left the table out). Another offset into
// the headers or the table, or one that leaves too few bytes for the rows, is refused.
TEST(LoadChecks, PixelRowsStartWhereTheFileHeaderSays) {
    struct Case {
        const char* what;
        std::int64_t offset; // bfOffBits relative to the colour table's end in the file
        std::size_t gap;     // bytes of junk put between table and rows
        std::size_t cut;     // bytes taken off the file's end
        std::uint32_t headerSize;
        bool topDown;
        bool loads;
        bool fromTableStart = false; // offset relative to the table's start instead
    };
    const Case cases[] = {
        {"right after the table", 0, 0, 0, 40, false, true},
        {"the table's start", 0, 0, 0, 40, false, true, true},
        {"the table's start, top-down", 0, 0, 0, 40, true, true, true},
        {"the table's start, core header", 0, 0, 0, 12, false, true, true},
        {"the table's start, 124-byte header", 0, 0, 0, 124, false, true, true},
        {"the table's start, rows one byte short", 0, 0, 1, 40, false, false, true},
        {"one byte into the colour table", 1, 0, 0, 40, false, false, true},
        {"one byte before the colour table", -1, 0, 0, 40, false, false, true},
        {"after a gap", 100, 100, 0, 40, false, true},
        {"after a gap, top-down", 36, 36, 0, 40, true, true},
        {"after a gap, core header", 7, 7, 0, 12, false, true},
        {"after a gap, 124-byte header", 4, 4, 0, 124, false, true},
        {"into the colour table", -4, 0, 0, 40, false, false},
        {"into the colour table, core header", -3, 0, 0, 12, false, false},
        {"into the headers", -1024 - 20, 0, 0, 40, false, false},
        {"into the file header", -1024 - 40 - 4, 0, 0, 40, false, false},
        {"past the gap: too few bytes", 101, 100, 0, 40, false, false},
        {"rows one byte short", 0, 0, 1, 40, false, false},
        {"rows one byte short after a gap", 50, 50, 1, 40, false, false},
        {"far past the end", 0x7FFFFFFF, 0, 0, 40, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bmp8 bmp = Numbered(5, 3);
        bmp.headerSize = c.headerSize;
        bmp.topDown = c.topDown;
        std::vector<std::uint8_t> file = MakeBmp(bmp);
        const std::size_t tableEnd = file.size() - 8 * 3; // three rows of stride 8
        file.insert(file.begin() + static_cast<std::ptrdiff_t>(tableEnd), c.gap, 0xEE);
        file.resize(file.size() - c.cut);
        const std::int64_t tableStart = 14 + static_cast<std::int64_t>(c.headerSize);
        const std::int64_t offBits =
            (c.fromTableStart ? tableStart : static_cast<std::int64_t>(tableEnd)) + c.offset;
        PutLE32(file, 10, static_cast<std::uint32_t>(std::max<std::int64_t>(offBits, 1)));

        const LoadOutcome outcome = LoadBytes(file);
        if (c.loads) {
            ASSERT_TRUE(outcome.image) << ::testing::PrintToString(Texts(outcome.messages));
            const DibView view = outcome.image->dib.View();
            EXPECT_EQ(CopyPixelRows(ImageBits(view), 5, 8, 3), BottomUp(bmp));
        } else {
            EXPECT_EQ(Texts(outcome.messages), kRefused);
        }
    }

    // A file refused for what it is keeps its own reason, whatever its offset says.
    Bmp8 deep = Numbered(5, 3);
    deep.bitCount = 24;
    std::vector<std::uint8_t> file = MakeBmp(deep);
    PutLE32(file, 10, 20);
    EXPECT_EQ(Texts(LoadBytes(file).messages), kRefusedNot8Bit);
}

} // namespace
} // namespace hw::test
