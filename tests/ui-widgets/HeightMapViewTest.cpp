// The preview's pixels: the face colour without an image, the picture copied one
// to one or stretched by nearest neighbour, and the grid's line positions.

#include "TestImages.h"
#include "ui/CHeightMapView.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using widget_tests::DistinctColours;
using widget_tests::MakeDib;
using widget_tests::MakePalette;

namespace {

QImage Grab(hw::CHeightMapView& view) {
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class HeightMapViewTest : public ::testing::Test {
  protected:
    void SetUp() override { m_view.resize(256, 256); }

    // Counts pixels of the grabbed preview that differ from expected(x, y).
    template <typename Expected> int CountWrong(const QImage& shot, Expected expected) {
        int wrong = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (shot.pixel(x, y) != expected(x, y)) {
                    if (wrong++ == 0) {
                        ADD_FAILURE()
                            << "first wrong pixel at (" << x << ", " << y << "): " << std::hex
                            << shot.pixel(x, y) << " instead of " << expected(x, y);
                    }
                }
            }
        }
        return wrong;
    }

    hw::CHeightMapView m_view;
};

TEST_F(HeightMapViewTest, FaceColourWithoutImageEvenWithGridOn) {
    const QRgb face = m_view.palette().color(QPalette::Button).rgb();
    m_view.SetGrid(1, true);
    EXPECT_EQ(CountWrong(Grab(m_view), [&](int, int) { return face; }), 0);

    // Back to the face colour when the dialog hands over a null pair.
    const std::vector<QRgb> colours{qRgb(10, 20, 30)};
    const hw::PackedDib dib = MakeDib(4, 4, colours, [](auto, auto) { return std::uint8_t{0}; });
    const hw::Palette palette = MakePalette(colours);
    m_view.SetImage(&dib, &palette);
    EXPECT_NE(Grab(m_view).pixel(0, 0), face);
    m_view.SetImage(nullptr, nullptr);
    EXPECT_EQ(CountWrong(Grab(m_view), [&](int, int) { return face; }), 0);
}

TEST_F(HeightMapViewTest, SameSizeIsCopiedOneToOneTopRowFirst) {
    const std::vector<QRgb> colours = DistinctColours();
    auto index = [](std::uint32_t x, std::uint32_t y) {
        return static_cast<std::uint8_t>((x * 3 + y * 5) & 0xFF);
    };
    const hw::PackedDib dib = MakeDib(256, 256, colours, index);
    const hw::Palette palette = MakePalette(colours);
    m_view.SetImage(&dib, &palette);
    EXPECT_EQ(
        CountWrong(
            Grab(m_view),
            [&](int x, int y) {
                return colours[index(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))];
            }),
        0);
}

TEST_F(HeightMapViewTest, TwoByTwoFillsQuartersBottomRowStoredFirst) {
    // Written byte by byte: the block's first row is the bottom of the picture.
    std::vector<std::uint8_t> bytes(40 + 4 * 4 + 2 * 4, 0);
    bytes[0] = 40; // biSize
    bytes[4] = 2;  // biWidth
    bytes[8] = 2;  // biHeight
    bytes[12] = 1; // biPlanes
    bytes[14] = 8; // biBitCount
    bytes[32] = 4; // biClrUsed
    const QRgb c[4] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(90, 90, 90)};
    for (std::size_t i = 0; i < 4; ++i) { // RGBQUAD: blue, green, red, 0
        bytes[40 + 4 * i] = static_cast<std::uint8_t>(qBlue(c[i]));
        bytes[41 + 4 * i] = static_cast<std::uint8_t>(qGreen(c[i]));
        bytes[42 + 4 * i] = static_cast<std::uint8_t>(qRed(c[i]));
    }
    bytes[56] = 0;
    bytes[57] = 1; // bottom row
    bytes[60] = 2;
    bytes[61] = 3; // top row
    const hw::PackedDib dib{std::move(bytes)};
    const hw::Palette palette = MakePalette({c[0], c[1], c[2], c[3]});
    m_view.SetImage(&dib, &palette);
    EXPECT_EQ(CountWrong(Grab(m_view),
                         [&](int x, int y) { return c[(y < 128 ? 2 : 0) + (x < 128 ? 0 : 1)]; }),
              0);
}

// A stretch paints one pixel wider and taller than the preview, by nearest neighbour:
// every pixel is one of the palette's colours, taken from the source pixel under
// its centre in a 257 x 257 target.
TEST_F(HeightMapViewTest, StretchedPaintIsNearestNeighbourOverOneMorePixel) {
    const std::vector<QRgb> colours = DistinctColours();
    auto index = [](std::uint32_t x, std::uint32_t y) {
        return static_cast<std::uint8_t>((x + 100 * y) & 0xFF);
    };
    const hw::PackedDib dib = MakeDib(100, 50, colours, index);
    const hw::Palette palette = MakePalette(colours);
    m_view.SetImage(&dib, &palette);
    auto source = [](int i, int count) {
        return static_cast<std::uint32_t>(((2 * i + 1) * count) / (2 * 257));
    };
    EXPECT_EQ(
        CountWrong(Grab(m_view),
                   [&](int x, int y) { return colours[index(source(x, 100), source(y, 50))]; }),
        0);
    // The extra pixel shows: spread over 256 pixels, column 20 would show source column 8.
    EXPECT_EQ(Grab(m_view).pixel(20, 0), colours[index(7, 0)]);
}

TEST_F(HeightMapViewTest, PaintingUsesThePictureTakenWhenTheImageWasSet) {
    const std::vector<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    hw::PackedDib dib = MakeDib(8, 8, colours, [](auto, auto) { return std::uint8_t{0}; });
    const hw::Palette palette = MakePalette(colours);
    m_view.SetImage(&dib, &palette);
    for (std::uint8_t& b : dib.Bytes().subspan(40 + 8)) {
        b = 1; // rows changed behind the preview's back
    }
    EXPECT_EQ(Grab(m_view).pixel(100, 100), colours[0]);
}

struct GridCase {
    const char* name;
    int imageWidth;
    int imageHeight;
    int viewSize;
    int gridSize;
    std::set<int> columns; // x of the vertical lines
    std::set<int> rows;    // y of the horizontal lines
    // Lines closer than a few preview pixels are see-through.
    bool denseColumns = false;
    bool denseRows = false;
};

std::set<int> Range(int first, int last, int step) {
    std::set<int> values;
    for (int v = first; step > 0 ? v <= last : v >= last; v += step) {
        values.insert(v);
    }
    return values;
}

// 1024 pixels in 192 at grid size 6: line k at 0.09375 + 1.125 k = (3 + 36 k) / 32, rounded up.
std::set<int> FollowingImageOf1024In192() {
    std::set<int> values;
    for (int k = 0; 3 + 36 * k < 192 * 32; ++k) {
        const int x = (3 + 36 * k + 31) / 32;
        if (x < 192) { // the last one falls just outside the preview
            values.insert(x);
        }
    }
    return values;
}
// From the bottom: 192 - 0.09375 - 1.125 k = (6141 - 36 k) / 32 while above 0, rounded up;
// the first (192) falls just outside the preview.
std::set<int> FollowingImageOf1024In192FromBottom() {
    std::set<int> values;
    for (int k = 0; 6141 - 36 * k > 0; ++k) {
        const int y = (6141 - 36 * k + 31) / 32;
        if (y < 192) {
            values.insert(y);
        }
    }
    return values;
}

void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.name;
}

class GridLinesTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridLinesTest, LinesFallOnTheStretchedPixelCentres) {
    const GridCase& c = GetParam();
    const std::vector<QRgb> colours{qRgb(0, 0, 0)};
    const hw::PackedDib dib =
        MakeDib(static_cast<std::uint32_t>(c.imageWidth), static_cast<std::uint32_t>(c.imageHeight),
                colours, [](auto, auto) { return std::uint8_t{0}; });
    const hw::Palette palette = MakePalette(colours);
    hw::CHeightMapView view;
    view.resize(c.viewSize, c.viewSize);
    view.SetImage(&dib, &palette);
    view.SetGrid(c.gridSize, true);
    const QImage shot = Grab(view);

    const QRgb yellow = qRgb(255, 255, 0);
    // Yellow at the layer's opacity over the black picture.
    const int tint = static_cast<int>(255 * hw::CHeightMapView::kDenseGridOpacity + 0.5);
    auto isTint = [&](QRgb p) {
        return qBlue(p) == 0 && qRed(p) == qGreen(p) && std::abs(qRed(p) - tint) <= 2;
    };
    auto isLine = [&](QRgb p) { return p == yellow || isTint(p); };
    std::set<int> columns;
    std::set<int> rows;
    for (int x = 0; x < shot.width(); ++x) {
        bool line = true;
        for (int y = 0; y < shot.height() && line; ++y) {
            line = isLine(shot.pixel(x, y));
        }
        if (line) {
            columns.insert(x);
        }
    }
    for (int y = 0; y < shot.height(); ++y) {
        bool line = true;
        for (int x = 0; x < shot.width() && line; ++x) {
            line = isLine(shot.pixel(x, y));
        }
        if (line) {
            rows.insert(y);
        }
    }
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, c.rows);
    // Solid or see-through as the gap between the lines asks; where a solid
    // line crosses, it is solid; two see-through ones crossing tint once.
    for (int x : columns) {
        for (int y = 0; y < shot.height(); ++y) {
            const QRgb p = shot.pixel(x, y);
            if (!c.denseColumns || (rows.count(y) && !c.denseRows)) {
                ASSERT_EQ(p, yellow) << "at " << x << ", " << y;
            } else {
                ASSERT_TRUE(isTint(p)) << "at " << x << ", " << y << ": " << std::hex << p;
            }
        }
    }
    for (int y : rows) {
        const int x = 0; // never a column in these cases
        ASSERT_EQ(columns.count(x), 0u);
        if (c.denseRows) {
            EXPECT_TRUE(isTint(shot.pixel(x, y))) << y;
        } else {
            EXPECT_EQ(shot.pixel(x, y), yellow) << y;
        }
    }
    // Nothing yellow away from the lines.
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!columns.count(x) && !rows.count(y)) {
                ASSERT_EQ(shot.pixel(x, y), qRgb(0, 0, 0)) << "at " << x << ", " << y;
            }
        }
    }

    view.SetGrid(c.gridSize, false);
    const QImage plain = Grab(view);
    EXPECT_EQ(plain.pixel(*c.columns.begin(), 0), qRgb(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Preview, GridLinesTest,
    ::testing::Values(
        GridCase{"TwoByTwoIn256", 2, 2, 256, 1, {64, 192}, {64, 192}},
        GridCase{"ThreeWideIn256", 3, 3, 256, 1, {43, 128, 214}, {43, 128, 214}},
        // Rows H-1, H-1-n, ... from the bottom: with n = 2 rows 3 and 1 of 4.
        GridCase{"FourByFourGrid2", 4, 4, 256, 2, {32, 160}, {96, 224}},
        // Not square: the cells follow the stretched pixels.
        GridCase{"FourByTwo", 4, 2, 256, 1, {32, 96, 160, 224}, {64, 192}},
        // Scaled steps below one preview pixel: a line every n preview pixels.
        // A line at every preview pixel would paint the picture over.
        GridCase{"Wide1024In192Grid1", 1024, 1024, 192, 1, Range(1, 191, 1), Range(1, 191, 1), true,
                 true},
        GridCase{"Wide1024In192Grid2", 1024, 1024, 192, 2, Range(1, 191, 2), Range(190, 1, -2),
                 true, true},
        // Three pixels apart is enough room for solid lines.
        GridCase{"Wide1024In192Grid3", 1024, 1024, 192, 3, Range(1, 191, 3), Range(189, 1, -3)},
        GridCase{"Wide1024In192Grid5", 1024, 1024, 192, 5, Range(1, 191, 5), Range(187, 2, -5)},
        // Close in one direction only: those lines alone are see-through.
        GridCase{"CloseColumnsWideRows",
                 1024,
                 4,
                 192,
                 1,
                 Range(1, 191, 1),
                 {24, 72, 120, 168},
                 true,
                 false},
        GridCase{"Wide1024In192Grid6", 1024, 1024, 192, 6, FollowingImageOf1024In192(),
                 FollowingImageOf1024In192FromBottom(), true, true}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

} // namespace
