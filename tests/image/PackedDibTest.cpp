// Queries on the packed DIB block, the palette built from its colour table and the
// pixel grid copied from its rows.

#include "ImageTestUtil.h"

#include "image/PackedDib.h"
#include "image/Palette.h"
#include "image/PixelGrid.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

// Checks queries on packed DIB blocks against values worked out by hand. A block comes either from
// a described picture, through MakeBmp and BlockOf, or from header bytes written field by field,
// and is read through its DibView. GridOf joins the steps needed to reach the pixels: ImageBits
// cuts the view down to the rows, then CopyPixelRows takes the width and the padded stride and
// keeps just the pixels. Later tests feed the palette and grid functions directly, with tables and
// rows at the edge of fitting.
std::vector<std::uint8_t> GridOf(const PackedDib& dib) {
    const DibView view = dib.View();
    const DibView bits = ImageBits(view);
    return CopyPixelRows(bits, ImageWidth(view),
                         static_cast<std::size_t>(RowStride8(ImageWidth(view))), ImageHeight(view));
}

// Distinct colours, so an entry read from the wrong place or in the wrong order shows.
Palette Rainbow(std::size_t count) {
    Palette palette(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The third value wraps at 256, so entry 37 gets 259 - 256 = 3. The fourth stays 0 because
        // a three-byte table entry cannot carry it, and the core header test compares whole
        // entries.
        palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                      static_cast<std::uint8_t>(i * 7), 0};
    }
    return palette;
}

TEST(PackedDib, FiveByThreeWithoutClrUsedHas256ColoursAndPaddedRows) {
    const Bmp8 bmp = Numbered(5, 3);
    const PackedDib dib = BlockOf(MakeBmp(bmp));
    const DibView view = dib.View();

    EXPECT_EQ(ImageWidth(view), 5u);
    EXPECT_EQ(ImageHeight(view), 3u);
    EXPECT_EQ(ColourCount(view), 256u);
    EXPECT_EQ(ImageBitsOffset(view), 40u + 256u * 4u);
    EXPECT_EQ(RowStride8(5), 8u);

    // Bottom row of the picture first, padding dropped.
    EXPECT_EQ(GridOf(dib), BottomUp(bmp));
}

TEST(PackedDib, ClrUsedSixteenPutsRowsAfterSixteenEntries) {
    Bmp8 bmp = Numbered(4, 2);
    // A non-zero count overrides the 256 that 8 bits would give, so the rows start at 104 instead
    // of 1064.
    bmp.clrUsed = 16;
    const PackedDib dib = BlockOf(MakeBmp(bmp));
    EXPECT_EQ(ColourCount(dib.View()), 16u);
    EXPECT_EQ(ColourTableSize(dib.View()), 64u);
    EXPECT_EQ(ImageBitsOffset(dib.View()), 40u + 64u);

    Palette palette;
    ASSERT_TRUE(BuildImagePalette(dib.View(), palette));
    EXPECT_EQ(palette.size(), 16u);
}

TEST(PackedDib, CoreHeaderReadsTripleEntries) {
    Bmp8 bmp = Numbered(6, 2);
    // A 12-byte header selects the core layout, which has no compression or colours-used field:
    // Compression reads 0 and the count comes from the bit count alone. Its entries take three
    // bytes, so 256 of them fill 768 and the rows start at 780.
    bmp.headerSize = 12;
    bmp.palette = Rainbow(256);
    const PackedDib dib = BlockOf(MakeBmp(bmp));
    const DibView view = dib.View();

    EXPECT_FALSE(HasInfoHeader(view));
    EXPECT_EQ(ImageWidth(view), 6u);
    EXPECT_EQ(ImageHeight(view), 2u);
    EXPECT_EQ(BitCount(view), 8u);
    EXPECT_EQ(Compression(view), 0u);
    EXPECT_EQ(ColourCount(view), 256u);
    EXPECT_EQ(ColourTableSize(view), 768u);
    EXPECT_EQ(ImageBitsOffset(view), 12u + 768u);

    Palette palette;
    ASSERT_TRUE(BuildImagePalette(view, palette));
    EXPECT_EQ(palette, bmp.palette);
    EXPECT_EQ(GridOf(dib), (std::vector<std::uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
}

// Every header of 40 bytes or more carries the info header's fields at the same offsets,
// and its colour table starts right after its own size.
class InfoHeaderSize : public ::testing::TestWithParam<std::uint32_t> {};

// The table offset must follow the size stored in the block rather than a fixed 40: with 108 the
// 20 entries start at 108 and the rows at 108 + 80 = 188.
TEST_P(InfoHeaderSize, FieldsAndTableAfterTheHeader) {
    Bmp8 bmp = Numbered(3, 2);
    bmp.headerSize = GetParam();
    bmp.clrUsed = 20;
    bmp.palette = Rainbow(20);
    const PackedDib dib = BlockOf(MakeBmp(bmp));
    const DibView view = dib.View();

    EXPECT_TRUE(HasInfoHeader(view));
    EXPECT_EQ(HeaderSize(view), GetParam());
    EXPECT_EQ(ImageWidth(view), 3u);
    EXPECT_EQ(ImageHeight(view), 2u);
    EXPECT_EQ(BitCount(view), 8u);
    EXPECT_EQ(ColourCount(view), 20u);
    EXPECT_EQ(ColourTableOffset(view), GetParam());
    EXPECT_EQ(ImageBitsOffset(view), GetParam() + 80u);

    Palette palette;
    ASSERT_TRUE(BuildImagePalette(view, palette));
    EXPECT_EQ(palette, bmp.palette);
    EXPECT_EQ(GridOf(dib), (std::vector<std::uint8_t>{4, 5, 6, 1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, InfoHeaderSize, ::testing::Values(40u, 52u, 56u, 64u, 108u, 124u));

TEST(PackedDib, ColourCountByBitCountAndClrUsed) {
    struct Case {
        std::uint16_t bitCount;
        std::uint32_t clrUsed;
        std::uint16_t count;
    };
    // A non-zero clrUsed wins even at 24 bits; zero falls back to two to the power of the bit
    // count up to 8 bits, and to no table above. The last case gives 0 rather than 256, so the
    // zero check has to look at all 32 bits before the value is cut.
    const Case cases[] = {
        {1, 0, 2},         {4, 0, 16},         {8, 0, 256},     {16, 0, 0},
        {24, 0, 0},        {32, 0, 0},         {8, 16, 16},     {24, 300, 300},
        {8, 65535, 65535}, {8, 0x10010, 0x10}, {8, 0x10000, 0}, // only the low 16 bits count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bits " << c.bitCount << " clrUsed " << c.clrUsed);
        std::vector<std::uint8_t> header(40, 0);
        PutLE32(header, 0, 40);
        PutLE16(header, 14, c.bitCount);
        PutLE32(header, 32, c.clrUsed);
        const PackedDib dib(header);
        EXPECT_EQ(ColourCount(dib.View()), c.count);
        // The table size is not cut to 16 bits: 65535 entries take 262140 bytes.
        EXPECT_EQ(ColourTableSize(dib.View()), std::uint32_t{c.count} * 4u);
    }
}

TEST(PackedDib, RowStrideRoundsUpToFourBytes) {
    // The largest width rounds up to 2 to the 32nd, which a 32-bit sum would wrap to 0, so the
    // stride needs 64 bits.
    const std::pair<std::uint32_t, std::uint64_t> cases[] = {
        {0, 0}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {0xFFFFFFFFu, 0x100000000ull}};
    for (const auto& [width, stride] : cases) {
        EXPECT_EQ(RowStride8(width), stride) << "width " << width;
    }
}

// A block cut short anywhere: a field that does not lie wholly inside it reads as 0.
TEST(PackedDib, FieldsPastTheBlockEndReadAsZero) {
    std::vector<std::uint8_t> full(40, 0);
    // The fields checked below get non-zero values, so a 0 shows that the field was treated as
    // missing.
    PutLE32(full, 0, 40);
    PutLE32(full, 4, 0x01020304);
    PutLE32(full, 8, 0x05060708);
    PutLE16(full, 14, 8);
    PutLE32(full, 16, 1);
    PutLE32(full, 32, 7);
    for (std::size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE(::testing::Message() << "block of " << length << " bytes");
        const PackedDib dib(std::vector<std::uint8_t>(
            full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
        const DibView view = dib.View();
        const bool info = length >= 4;
        EXPECT_EQ(HeaderSize(view), info ? 40u : 0u);
        if (!info) {
            // A size field of 0 is a core header: all of its fields lie past the end too.
            EXPECT_EQ(ImageWidth(view), 0u);
            EXPECT_EQ(ImageHeight(view), 0u);
            EXPECT_EQ(BitCount(view), 0u);
            EXPECT_EQ(ColourCount(view), 0u);
            EXPECT_EQ(ImageBitsOffset(view), 0u);
            continue;
        }
        EXPECT_EQ(ImageWidth(view), length >= 8 ? 0x01020304u : 0u);
        EXPECT_EQ(ImageHeight(view), length >= 12 ? 0x05060708u : 0u);
        EXPECT_EQ(BitCount(view), length >= 16 ? 8u : 0u);
        EXPECT_EQ(Compression(view), length >= 20 ? 1u : 0u);
        // The colours-used field ends at byte 36. Blocks of 16 to 35 bytes have the bit count but
        // read colours-used as 0, so they fall back to 256; shorter ones have neither and get 0.
        EXPECT_EQ(ColourCount(view), length >= 36 ? 7u : length >= 16 ? 256u : 0u);
        EXPECT_TRUE(ImageBits(view).empty()); // the rows would start beyond the header
        Palette palette;
        EXPECT_FALSE(BuildImagePalette(view, palette));
    }
}

TEST(Palette, RefusedWithoutEntriesOrWhenTheTableDoesNotFit) {
    // A one-entry palette that must survive each refusal untouched, so a caller still has its old
    // palette when building fails.
    const Palette before = {{1, 2, 3, 0}};

    std::vector<std::uint8_t> noColours(40, 0); // 24 bits, no biClrUsed: no table
    PutLE32(noColours, 0, 40);
    PutLE16(noColours, 14, 24);
    Palette palette = before;
    EXPECT_FALSE(BuildImagePalette(PackedDib(noColours).View(), palette));
    EXPECT_EQ(palette, before);

    // 256 entries promised, one byte of the table missing.
    std::vector<std::uint8_t> cut(40 + 1024 - 1, 0);
    PutLE32(cut, 0, 40);
    PutLE16(cut, 14, 8);
    EXPECT_FALSE(BuildImagePalette(PackedDib(cut).View(), palette));
    EXPECT_EQ(palette, before);
    // With 1064 bytes the table ends exactly at the block's end, which still fits, and the old
    // entry is replaced.
    cut.push_back(0);
    EXPECT_TRUE(BuildImagePalette(PackedDib(cut).View(), palette));
    EXPECT_EQ(palette.size(), 256u);
}

TEST(Palette, ColourTableIsBlackBeyondThePalette) {
    const Palette three = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
    const auto table = ColourTable(three);
    EXPECT_EQ(table[0], three[0]);
    EXPECT_EQ(table[2], three[2]);
    for (std::size_t i = 3; i < table.size(); ++i) {
        EXPECT_EQ(table[i], PaletteEntry{}) << "index " << i;
    }

    Palette many = Rainbow(300);
    const auto first256 = ColourTable(many);
    EXPECT_TRUE(std::equal(first256.begin(), first256.end(), many.begin()));
}

TEST(PixelGrid, CopiesRowsWithoutPadding) {
    // An empty source gives an empty grid even though 4 by 2 pixels are asked for; it does not
    // count as a broken precondition.
    EXPECT_TRUE(CopyPixelRows({}, 4, 4, 2).empty());

    const std::uint8_t source[] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    EXPECT_EQ(CopyPixelRows(source, 3, 4, 3),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(CopyPixelRows(source, 1, 4, 3), (std::vector<std::uint8_t>{1, 4, 7}));
    EXPECT_TRUE(CopyPixelRows(source, 0, 0, 3).empty());
    // The last row may end where the source does, without its padding.
    EXPECT_EQ(CopyPixelRows(std::span(source, 11), 3, 4, 3),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(PixelGridDeathTest, RowsPastTheSourceStopTheProgram) {
#ifdef NDEBUG
    GTEST_SKIP() << "preconditions are checked in builds without NDEBUG";
#else
    const std::uint8_t source[] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    // The source must hold (rows - 1) * stride + width bytes. Here that is 3 * 4 + 3 = 15 against
    // 12; the next two calls need 11 against 10 and 13 against 12. Each call dies in a child
    // process, so the test goes on to the next.
    EXPECT_DEATH(CopyPixelRows(source, 3, 4, 4), "precondition failed");
    EXPECT_DEATH(CopyPixelRows(std::span(source, 10), 3, 4, 3), "precondition failed");
    EXPECT_DEATH(CopyPixelRows(source, 13, 13, 1), "precondition failed");
#endif
}

} // namespace
} // namespace hw::test
