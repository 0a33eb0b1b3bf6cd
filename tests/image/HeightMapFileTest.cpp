// Height maps from PNG and binary greymap files: the format told by the first
// bytes, every depth and colour type giving the loaded image the export reads,
// and broken files refused with the messages of the BMP path.

#include "image/HeightMapFile.h"
#include "ImageTestUtil.h"
#include "image/PgmReader.h"
#include "tests/support/PgmBuilder.h"
#if HW_WITH_PNG
#include "tests/support/PngBuilder.h"
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace hw::test {
namespace {

// Sends small files, mostly built in memory, through LoadHeightMap and checks the palette,
// indices, extra planes and messages that come out. The case tables list pixels top row first
// while a loaded block stores the bottom row first, so PixelAt converts between the two. BMP input
// is compared with what the BMP reader itself returns; PGM and PNG input is compared with values
// written out in the tables. One test writes real files to a temporary directory for
// LoadHeightMapFile, and the PNG tests exist only when HW_WITH_PNG is set.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The 8-bit index and the planes' values of picture pixel (x, y), y counted
// from the top, in a loaded image whose block keeps its rows bottom-up.
struct Pixel {
    std::uint8_t index;
    // Empty when the image carries no 16-bit plane, so a test can tell a missing plane from a
    // height of 0.
    std::optional<std::uint16_t> height16;
    std::optional<std::array<std::uint8_t, 3>> rgb;
};

// Index rows are padded to a multiple of 4 bytes, plane rows are not, so the two need separate
// offsets. In a 3 x 2 picture, pixel (2, 0) lies in stored row 1: its index is byte 1 * 4 + 2 = 6,
// its height is element 1 * 3 + 2 = 5, and its colour starts at byte 15.
Pixel PixelAt(const LoadedImage& image, std::uint32_t x, std::uint32_t y) {
    const DibView dib = image.dib.View();
    const std::uint32_t w = ImageWidth(dib);
    const std::uint32_t h = ImageHeight(dib);
    // Needs y below h; the subtraction is unsigned and would wrap to a huge row otherwise.
    const std::size_t row = h - 1u - y;
    Pixel p{ImageBits(dib)[row * RowStride8(w) + x], {}, {}};
    const std::size_t at = row * w + x;
    if (!image.dib.Planes().heights16.empty())
        p.height16 = image.dib.Planes().heights16.at(at);
    if (!image.dib.Planes().rgb.empty()) {
        const auto& rgb = image.dib.Planes().rgb;
        // at() throws on a plane that is too short, which GoogleTest reports as a failure instead
        // of reading past the end.
        p.rgb = std::array<std::uint8_t, 3>{rgb.at(3 * at), rgb.at(3 * at + 1), rgb.at(3 * at + 2)};
    }
    return p;
}

// Grey images are expected to have the full 256-entry ramp whatever their depth, because their
// samples are scaled to 0..255 rather than used as indices into a shorter table.
bool IsGreyPalette(const Palette& palette) {
    if (palette.size() != 256)
        return false;
    for (std::size_t i = 0; i < 256; ++i)
        if (palette[i] != PaletteEntry{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                       static_cast<std::uint8_t>(i), 0})
            return false;
    return true;
}

// BMP is the answer for whatever is not recognised, including an empty file, so unknown input ends
// in the BMP reader's refusal. A greymap needs whitespace after P5; the two letters alone are not
// enough.
TEST(HeightMapSniff, FormatComesFromTheFirstBytes) {
    const struct {
        std::string head;
        HeightMapFormat format;
    } cases[] = {
        {std::string("\x89PNG\r\n\x1a\n", 8), HeightMapFormat::Png},
        {std::string("\x89PNG\r\n\x1a", 7), HeightMapFormat::Bmp},   // cut signature
        {std::string("\x89PNG\n\n\x1a\n", 8), HeightMapFormat::Bmp}, // line ends converted
        {"P5\n", HeightMapFormat::Pgm},
        {"P5 ", HeightMapFormat::Pgm},
        {"P5#", HeightMapFormat::Bmp},
        {"P2\n", HeightMapFormat::Bmp}, // text greymaps are not read
        {"P5", HeightMapFormat::Bmp},
        {"BM", HeightMapFormat::Bmp},
        {"", HeightMapFormat::Bmp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(SniffHeightMap(Bytes(c.head)), c.format);
    }
}

// Whatever name the file has, a BMP goes through the BMP reader and its checks
// and comes out exactly as before, messages included.
TEST(HeightMapFile, BmpFilesLoadExactlyAsTheBmpReaderLoadsThem) {
    Bmp8 topDown = Numbered(5, 3);
    topDown.topDown = true;
    Bmp8 bits24 = Numbered(4, 2);
    bits24.bitCount = 24;
    const std::vector<std::vector<std::uint8_t>> files = {
        MakeBmp(Numbered(5, 3)),
        MakeBmp(topDown),
        MakeBmp(bits24),
        Bytes("BM"),
        Bytes("XY12345"),
        Bytes(""),
        Bytes("P2\n2 2\n255\n0 0 0 0\n"),
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        // The expectation comes from the BMP path itself, so this test checks that both routes
        // agree and leaves the correctness of the result to the BMP tests.
        const LoadOutcome expected = LoadBytes(files[i]);
        MemoryByteSource source(files[i]);
        const LoadOutcome got = LoadHeightMap(source);
        EXPECT_EQ(Texts(got.messages), Texts(expected.messages));
        // An ASSERT, because the block below dereferences both images after testing just one.
        ASSERT_EQ(got.image.has_value(), expected.image.has_value());
        if (got.image) {
            // Compares the whole block, headers and colour table included, not just the pixels.
            EXPECT_TRUE(std::ranges::equal(got.image->dib.View(), expected.image->dib.View()));
            EXPECT_EQ(got.image->palette, expected.image->palette);
            EXPECT_TRUE(got.image->dib.Planes().Empty());
        }
    }
}

// The load command's one call: a file that cannot be opened says so with the
// name as given, a file read through gives the checks' messages, the image
// when it is adopted, and which file it was.
TEST(HeightMapFile, LoadingAFileOpensReadsAndChecksIt) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "hw_load_height_map_file";
    // Clears what an interrupted earlier run may have left, so that missing.bmp is really missing.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The stream is closed when the lambda returns, so the bytes are on disk before the path
    // reaches the case table. Binary mode keeps newline bytes from being converted on Windows.
    const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return dir / name;
    };
    Bmp8 bits24 = Numbered(4, 2);
    bits24.bitCount = 24;
    // The second case passes the directory itself: POSIX systems can open a directory for reading
    // and fail only at the first read, yet it must count as not opened. The expected text holds
    // the name given by the caller, not the path.
    const struct {
        fs::path file;
        HeightMapLoadStatus status;
        std::vector<UserMessage> messages;
        bool adopted;
    } cases[] = {
        {dir / "missing.bmp",
         HeightMapLoadStatus::NotOpened,
         {{"Can't open file:\nshown name", MessageIcon::None}},
         false},
        {dir,
         HeightMapLoadStatus::NotOpened,
         {{"Can't open file:\nshown name", MessageIcon::None}},
         false},
        {write("good.bmp", MakeBmp(Numbered(5, 3))), HeightMapLoadStatus::Checked, {}, true},
        {write("deep.bmp", MakeBmp(bits24)), HeightMapLoadStatus::Checked,
         LoadBytes(MakeBmp(bits24)).messages, false},
        {write("cut.pgm", Bytes("P5\n4 4\n255\n12")), HeightMapLoadStatus::Checked,
         LoadHeightMap(Bytes("P5\n4 4\n255\n12")).messages, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        const HeightMapLoad load = LoadHeightMapFile(c.file, "shown name");
        EXPECT_EQ(load.status, c.status);
        // Compares the icons along with the texts, unlike the tests that go through Texts.
        EXPECT_EQ(load.messages, c.messages);
        EXPECT_EQ(load.image.has_value(), c.adopted);
        if (c.status != HeightMapLoadStatus::Checked) {
            EXPECT_FALSE(load.identity.has_value());
        }
        // good.bmp is the one adopted case, so its picture is written in here; another adopted
        // case would need its own expected block.
        if (c.adopted) {
            EXPECT_TRUE(std::ranges::equal(load.image->dib.View(),
                                           LoadBytes(MakeBmp(Numbered(5, 3))).image->dib.View()));
        }
    }
    fs::remove_all(dir);
}

// Samples are scaled to the full range and rounded to nearest. With a largest value of 15, 7
// becomes 7 * 255 / 15 = 119. With 1000, 1 becomes 65.535, stored as 66, and 500 becomes 32767.5,
// stored as 32768. With 256, 255 becomes 65279, whose index is 254 and not 255.
TEST(PgmReader, SamplesAreScaledByTheLargestValue) {
    const struct {
        const char* name;
        // Exactly one whitespace byte separates the header from the samples. The comments case
        // depends on it: its first sample is 9, the code of a tab, and a reader that skipped all
        // whitespace would swallow it.
        std::string header;
        std::vector<std::uint32_t> samples; // 2 x 2, top row first
        // PGM uses two bytes per sample once the largest value passes 255. MakePgm is told
        // separately, so this has to agree with the header.
        bool wide;
        std::array<std::uint8_t, 4> indices;
        // Left empty for the 8-bit files, which must then come out without a height plane.
        std::optional<std::array<std::uint16_t, 4>> heights;
    } cases[] = {
        {"8-bit", "P5\n2 2\n255\n", {0, 1, 128, 255}, false, {0, 1, 128, 255}, {}},
        {"maxval 15", "P5 2 2 15 ", {0, 7, 8, 15}, false, {0, 119, 136, 255}, {}},
        {"maxval 1", "P5\n2\n2\n1\n", {0, 1, 1, 0}, false, {0, 255, 255, 0}, {}},
        {"comments",
         "P5 # made by hand\n2 # width\n 2\n#\n255\r",
         {9, 8, 7, 6},
         false,
         {9, 8, 7, 6},
         {}},
        {"16-bit",
         "P5\n2 2\n65535\n",
         {0, 257, 32768, 65535},
         true,
         {0, 1, 128, 255},
         std::array<std::uint16_t, 4>{0, 257, 32768, 65535}},
        {"maxval 1000",
         "P5\n2 2\n1000\n",
         {0, 1, 500, 1000},
         true,
         {0, 0, 128, 255},
         std::array<std::uint16_t, 4>{0, 66, 32768, 65535}},
        {"maxval 256",
         "P5\n2 2\n256\n",
         {0, 128, 255, 256},
         true,
         {0, 128, 254, 255},
         std::array<std::uint16_t, 4>{0, 32768, 65279, 65535}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadOutcome out = LoadHeightMap(MakePgm(c.header, c.samples, c.wide));
        // The guard is needed because indexing an empty message list is undefined.
        ASSERT_TRUE(out.image) << (out.messages.empty() ? "" : out.messages[0].text);
        EXPECT_TRUE(out.messages.empty());
        EXPECT_EQ(ImageWidth(out.image->dib.View()), 2u);
        EXPECT_EQ(ImageHeight(out.image->dib.View()), 2u);
        EXPECT_TRUE(IsGreyPalette(out.image->palette));
        EXPECT_TRUE(out.image->dib.Planes().rgb.empty());
        for (std::uint32_t i = 0; i < 4; ++i) {
            // Sample i is listed top row first, so i = 3 is pixel (1, 1).
            const Pixel p = PixelAt(*out.image, i % 2, i / 2);
            EXPECT_EQ(p.index, c.indices[i]) << "pixel " << i;
            EXPECT_EQ(p.height16.has_value(), c.heights.has_value());
            // A plane that is present on one side only has already failed above; this avoids
            // reading an empty optional.
            if (c.heights && p.height16) {
                EXPECT_EQ(*p.height16, (*c.heights)[i]) << "pixel " << i;
            }
        }
    }
}

TEST(PgmReader, BrokenFilesAreRefused) {
    ReadLimits small;
    // Room for the small pictures here, while 11 x 10 = 110 pixels go over. The files meant to be
    // too large hold no samples at all, so the size must be judged before the missing data.
    small.maxPixels = 100;
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        // A width of 2147483648 is a readable number beyond the limit and gets the size message.
        // Twenty nines do not fit in 64 bits, so that header counts as malformed and gets the
        // general one. A sample above the largest value is refused, not clamped.
        std::vector<std::string> messages;
    } cases[] = {
        {"one sample short", MakePgm("P5\n2 2\n255\n", {1, 2, 3}, false), kRefused},
        {"16-bit, one byte short",
         [] {
             auto f = MakePgm("P5\n1 1\n65535\n", {5}, true);
             // One 16-bit sample takes two bytes, so this leaves half a sample.
             f.pop_back();
             return f;
         }(),
         kRefused},
        {"no header end", Bytes("P5\n2 2\n255"), kRefused},
        {"no space after the largest value", MakePgm("P5\n1 1\n255x", {1}, false), kRefused},
        {"largest value 0", MakePgm("P5\n1 1\n0\n", {0}, false), kRefused},
        {"largest value above 16 bits", MakePgm("P5\n1 1\n65536\n", {0}, true), kRefused},
        {"sample above the largest value", MakePgm("P5\n2 1\n100\n", {100, 101}, false), kRefused},
        {"16-bit sample above it", MakePgm("P5\n1 1\n1000\n", {1001}, true), kRefused},
        {"width 0", MakePgm("P5\n0 2\n255\n", {}, false), kRefused},
        {"width missing", MakePgm("P5\n\n255\n", {}, false), kRefused},
        {"number too long", Bytes("P5\n99999999999999999999 1\n255\n"), kRefused},
        {"minus sign", Bytes("P5\n-1 1\n255\n"), kRefused},
        {"above the dimension limit", Bytes("P5\n2147483648 1\n255\n"), kRefusedTooLarge},
        {"more pixels than allowed", Bytes("P5\n11 10\n255\n"), kRefusedTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadOutcome out = LoadHeightMap(c.file, small);
        EXPECT_FALSE(out.image);
        EXPECT_EQ(Texts(out.messages), c.messages);
    }
}

#if HW_WITH_PNG

struct PngCase {
    const char* name;
    PngPicture picture; // 3 x 2 pixels
    // Expected for picture pixels (0, 0), (2, 0) and (1, 1).
    PixelKind kind;
    // Grey samples are scaled to 0..255 and palette indices stay as they are. Colours give the
    // mean of the three channels, rounded down: {0, 0, 200} becomes 66.
    std::array<std::uint8_t, 3> indices;
    std::array<std::uint16_t, 3> heights{};               // Grey16
    std::array<std::array<std::uint8_t, 3>, 3> colours{}; // Rgb8
};

// Expects 6 samples per channel, row by row with the channels interleaved, so 18 for RGB and 24
// with alpha. The pixels the tests look at are numbers 0, 2 and 4 of that sequence.
PngPicture Picture(std::uint8_t type, std::uint8_t depth, std::vector<std::uint32_t> samples,
                   std::vector<std::array<std::uint8_t, 3>> palette = {}) {
    PngPicture s;
    s.width = 3;
    s.height = 2;
    s.colourType = type;
    s.bitDepth = depth;
    s.samples = std::move(samples);
    s.palette = std::move(palette);
    return s;
}

// Four different colours, also used at 4 and 8 bits, where the palette is shorter than the depth
// allows and must keep its size of 4.
const std::vector<std::array<std::uint8_t, 3>> kFour = {
    {{10, 20, 30}}, {{200, 0, 0}}, {{0, 250, 0}}, {{1, 2, 255}}};

// Low grey depths are stretched to 255: 2-bit samples times 85, 4-bit samples times 17, so 7
// becomes 119. Alpha is dropped without blending, which is why a grey of 9 with alpha 0 still
// expects 9. Most unlisted pixels are 0, so a shifted row or column shows.
std::vector<PngCase> PngCases() {
    constexpr auto G = SPNG_COLOR_TYPE_GRAYSCALE;
    constexpr auto GA = SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
    constexpr auto P = SPNG_COLOR_TYPE_INDEXED;
    constexpr auto RGB = SPNG_COLOR_TYPE_TRUECOLOR;
    constexpr auto RGBA = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    return {
        {"grey 1-bit", Picture(G, 1, {1, 0, 0, 0, 1, 0}), PixelKind::Grey8, {255, 0, 255}},
        {"grey 2-bit", Picture(G, 2, {3, 0, 1, 0, 2, 0}), PixelKind::Grey8, {255, 1 * 85, 170}},
        {"grey 4-bit", Picture(G, 4, {15, 0, 2, 0, 7, 0}), PixelKind::Grey8, {255, 34, 119}},
        {"grey 8-bit", Picture(G, 8, {200, 0, 3, 0, 77, 0}), PixelKind::Grey8, {200, 3, 77}},
        {"grey 16-bit",
         Picture(G, 16, {65535, 0, 258, 0, 0x1234, 0}),
         PixelKind::Grey16,
         {255, 1, Level8(0x1234)},
         {65535, 258, 0x1234}},
        {"grey and alpha 8-bit",
         Picture(GA, 8, {9, 0, 0, 0, 11, 255, 0, 0, 50, 128, 0, 0}),
         PixelKind::Grey8,
         {9, 11, 50}},
        {"grey and alpha 16-bit",
         Picture(GA, 16, {1000, 0, 0, 0, 40000, 65535, 0, 0, 65535, 7, 0, 0}),
         PixelKind::Grey16,
         {Level8(1000), Level8(40000), 255},
         {1000, 40000, 65535}},
        {"palette 1-bit",
         Picture(P, 1, {1, 0, 0, 0, 1, 0}, {{{5, 5, 5}}, {{9, 9, 9}}}),
         PixelKind::Indexed,
         {1, 0, 1}},
        {"palette 2-bit", Picture(P, 2, {3, 0, 1, 0, 2, 0}, kFour), PixelKind::Indexed, {3, 1, 2}},
        {"palette 4-bit", Picture(P, 4, {3, 0, 1, 0, 2, 0}, kFour), PixelKind::Indexed, {3, 1, 2}},
        {"palette 8-bit", Picture(P, 8, {3, 0, 1, 0, 2, 0}, kFour), PixelKind::Indexed, {3, 1, 2}},
        {"RGB 8-bit",
         Picture(RGB, 8, {255, 0, 0, 0, 0, 0, 30, 60, 90, 0, 0, 0, 1, 2, 3, 0, 0, 0}),
         PixelKind::Rgb8,
         {85, 60, 2},
         {},
         {{{255, 0, 0}, {30, 60, 90}, {1, 2, 3}}}},
        {"RGB and alpha 8-bit",
         Picture(RGBA, 8,
                 {0, 255, 0, 0, 0, 0, 0, 0, 9, 9, 9, 255, 0, 0, 0, 0, 0, 0, 200, 7, 0, 0, 0, 0}),
         PixelKind::Rgb8,
         {85, 9, 66},
         {},
         {{{0, 255, 0}, {9, 9, 9}, {0, 0, 200}}}},
    };
}

TEST(PngReader, EveryDepthAndColourTypeLoads) {
    for (const PngCase& c : PngCases()) {
        // Interlacing changes only the order of storage, so both rounds share the same expected
        // values.
        for (const std::uint8_t interlace : {std::uint8_t{0}, std::uint8_t{1}}) {
            SCOPED_TRACE(std::string(c.name) + (interlace ? ", interlaced" : ""));
            PngPicture picture = c.picture;
            picture.interlace = interlace;
            std::vector<std::uint8_t> file;
            try {
                file = MakePng(picture);
            } catch (const std::runtime_error& e) {
                if (interlace)
                    continue; // the encoder may not write interlaced files; the corpus has them
                // A file without interlacing has to encode; FAIL leaves the whole test, not just
                // this case.
                FAIL() << e.what();
            }
            const LoadOutcome out = LoadHeightMap(file);
            ASSERT_TRUE(out.image) << (out.messages.empty() ? "" : out.messages[0].text);
            EXPECT_TRUE(out.messages.empty());
            const DibView dib = out.image->dib.View();
            EXPECT_EQ(ImageWidth(dib), 3u);
            EXPECT_EQ(ImageHeight(dib), 2u);
            // The block stays 8-bit for every kind; 16-bit heights and colours travel in the
            // planes beside it.
            EXPECT_EQ(BitCount(dib), 8u);
            const PixelPlanes& planes = out.image->dib.Planes();
            // Compared as booleans, so a plane that should not be there fails just like a missing
            // one.
            EXPECT_EQ(!planes.heights16.empty(), c.kind == PixelKind::Grey16);
            EXPECT_EQ(!planes.rgb.empty(), c.kind == PixelKind::Rgb8);
            if (c.kind == PixelKind::Indexed) {
                // An ASSERT, because the loop indexes the loaded palette by the size of the
                // expected one.
                ASSERT_EQ(out.image->palette.size(), c.picture.palette.size());
                for (std::size_t i = 0; i < c.picture.palette.size(); ++i)
                    EXPECT_EQ(out.image->palette[i],
                              (PaletteEntry{c.picture.palette[i][0], c.picture.palette[i][1],
                                            c.picture.palette[i][2], 0}));
            } else {
                EXPECT_TRUE(IsGreyPalette(out.image->palette));
            }
            const std::array<std::array<std::uint32_t, 2>, 3> at = {{{0, 0}, {2, 0}, {1, 1}}};
            for (std::size_t k = 0; k < 3; ++k) {
                const Pixel p = PixelAt(*out.image, at[k][0], at[k][1]);
                EXPECT_EQ(p.index, c.indices[k]) << "pixel " << k;
                if (c.kind == PixelKind::Grey16) {
                    // An empty optional never equals a value, so a missing plane fails here
                    // without being dereferenced.
                    EXPECT_EQ(p.height16, c.heights[k]) << "pixel " << k;
                }
                if (c.kind == PixelKind::Rgb8) {
                    EXPECT_EQ(p.rgb, c.colours[k]) << "pixel " << k;
                }
            }
        }
    }
}

TEST(PngReader, UnsupportedAndBrokenFilesAreRefused) {
    // 3 x 2 pixels of three channels need 18 samples, and the alpha variant below needs 24. Both
    // are valid PNG files, refused for having 16-bit colour.
    const auto rgb16 =
        MakePng(Picture(SPNG_COLOR_TYPE_TRUECOLOR, 16, std::vector<std::uint32_t>(18, 7)));
    const auto rgba16 =
        MakePng(Picture(SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 16, std::vector<std::uint32_t>(24, 7)));
    const auto good = MakePng(Picture(SPNG_COLOR_TYPE_GRAYSCALE, 8, {1, 2, 3, 4, 5, 6}));
    auto cut = good;
    // The closing chunk takes 12 bytes and the data chunk's checksum 4, so removing 20 also
    // removes the last 4 bytes of the data.
    cut.resize(cut.size() - 20); // into the image data
    auto badCrc = good;
    // Offset 29 follows the 8-byte signature, 4 bytes of length, 4 of type and 13 of header
    // fields.
    badCrc[29] ^= 0xFF; // the header chunk's checksum
    auto flipped = good;
    flipped[good.size() - 25] ^= 0x55; // inside the compressed pixels
    // Enough to be recognised as PNG, so the refusal comes from the PNG path.
    const std::vector<std::uint8_t> signatureOnly(good.begin(), good.begin() + 8);
    ReadLimits small;
    // The picture has 6 pixels, one too many; the same file under default limits is sound, so the
    // limit alone decides.
    small.maxPixels = 5;

    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        ReadLimits limits;
        std::vector<std::string> messages;
    } cases[] = {
        {"16-bit RGB", rgb16, {}, kRefused},
        {"16-bit RGB and alpha", rgba16, {}, kRefused},
        {"cut short", cut, {}, kRefused},
        {"header checksum wrong", badCrc, {}, kRefused},
        {"pixel data damaged", flipped, {}, kRefused},
        {"signature only", signatureOnly, {}, kRefused},
        {"more pixels than allowed", good, small, kRefusedTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadOutcome out = LoadHeightMap(c.file, c.limits);
        EXPECT_FALSE(out.image);
        EXPECT_EQ(Texts(out.messages), c.messages);
    }
}

#endif // HW_WITH_PNG

} // namespace
} // namespace hw::test
