// The main dialog: its start, the grid size box in step with the slider, the
// grid button, the preview it feeds, Enter and Escape, the figures.
#include "DialogFixture.h"

#include "quake2/Figures.h"
#include "ui/CQ2LimitsLine.h"
#include "ui/Resource.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFrame>
#include <QSignalSpy>

using namespace ui_tests;

namespace {

// qRgb gives an opaque colour, alpha 255, and the grabs are compared in Format_RGB32, which also
// reports alpha 255, so a plain == on the two values is enough to find grid lines.
constexpr QRgb kYellow = qRgb(255, 255, 0);

// Four colours for a 2 x 2 picture: index x + 2y.
hw::Palette Quadrants() {
    // Entry 0 is red, 1 green, 2 blue, 3 grey. With index x + 2y the top row is red, green and the
    // bottom row blue, grey, so a flipped, mirrored or transposed preview would put a wrong colour
    // in some corner.
    return {{200, 0, 0, 0}, {0, 200, 0, 0}, {0, 0, 200, 0}, {90, 90, 90, 0}};
}

// Settle() comes before the grab so that the picture is read after the dialog has caught up with
// the last change. The conversion to RGB32 fixes the pixel format, which lets callers compare
// pixel() with qRgb() values whatever format the platform grabs in.
QImage PreviewPixels(hw::CHillwrightDlg& dlg) {
    Settle();
    return PreviewOf(dlg)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class MainDialogTest : public DialogFixture {};

TEST_F(MainDialogTest, StartsWithGridSizeOneNoFiguresAndTheGeneralPage) {
    EXPECT_EQ(dlg->windowTitle(), "Hillwright");
    EXPECT_EQ(GridBox()->text(), "1");
    EXPECT_EQ(dlg->GridSize(), 1u);
    EXPECT_EQ(GridButton()->text(), "Show Grid");
    EXPECT_EQ(Item<QLabel>(dlg.get(), hw::IDC_IMAGE_SIZE)->text(), "");
    for (int id : {hw::IDC_POLYHEDRONS, hw::IDC_FACES, hw::IDC_MAX_MAP_SIZE, hw::IDC_SURFACES})
        EXPECT_EQ(Figure(id)->text(), "") << id;
    EXPECT_EQ(Slider(*dlg)->GetValue(), 1);
    ASSERT_EQ(Tabs(*dlg)->GetItemCount(), 3);
    EXPECT_EQ(Tabs(*dlg)->GetPage(0), dlg->GeneralPage());
    EXPECT_EQ(Tabs(*dlg)->GetPage(1), dlg->StylePage());
    EXPECT_EQ(Tabs(*dlg)->GetPage(2), dlg->TexturesPage());
    EXPECT_EQ(Tabs(*dlg)->tabBar()->tabText(0), "General");
    EXPECT_EQ(Tabs(*dlg)->tabBar()->tabText(1), "Style");
    EXPECT_EQ(Tabs(*dlg)->tabBar()->tabText(2), "Textures");
    EXPECT_EQ(VisiblePages(), std::vector<int>{0});
    // The focus starts on the first tab stop, "Done".
    EXPECT_EQ(QApplication::focusWidget(), Item(dlg.get(), hw::IDOK));
    EXPECT_TRUE(messages.shown.empty());
}

// Checks the layout from the frame style's own measurements, so no border width is written into
// the expectations.
TEST_F(MainDialogTest, ThePreviewIsASquareOf192InsideItsFrame) {
    QFrame* frame = PreviewFrame(*dlg);
    // This is the border of both sides together, hence border / 2 for the offset of the preview
    // below. With a border of 4 the preview starts at 7, 7 and the frame is 197 wide: its contents
    // are 193, one more than the preview.
    const int border = frame->width() - frame->contentsRect().width();
    EXPECT_GT(border, 0);
    EXPECT_EQ(PreviewOf(*dlg)->geometry(), QRect(5 + border / 2, 5 + border / 2, 192, 192));
    EXPECT_EQ(frame->geometry(), QRect(5, 5, border + 193, border + 193));
}

TEST_F(MainDialogTest, TheSelectedTabIsDrawnInBlue) {
    Settle();
    QTabBar* bar = Tabs(*dlg)->tabBar();
    const QImage tabs = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Counts the pure blue pixels within one tab. The tab's rectangle is cut to the grabbed image
    // first, because pixel() must not be asked for a point outside it.
    auto countBlue = [&](int index) {
        int blue = 0;
        const QRect r = bar->tabRect(index) & tabs.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                blue += tabs.pixel(x, y) == qRgb(0, 0, 255);
        return blue;
    };
    EXPECT_GT(countBlue(0), 0);
    EXPECT_EQ(countBlue(1), 0);
}

// A text is typed key by key, and the slider follows each valid state on the way. "201" passes
// through 2 and 20 before it is refused, so the slider is left at 20, the last size that was
// valid.
TEST_F(MainDialogTest, TheBoxMovesTheSliderWhileItHoldsAValidSize) {
    Load(MakeImage(300, 260));
    // The slider's maximum is the shorter side minus one, here 260 - 1. It lies above 200, so in
    // this test the limit of 200 named in the message is the one that refuses "201".
    ASSERT_EQ(Slider(*dlg)->GetMax(), 259);
    struct Case {
        const char* typed;
        long slider;
        const char* message;
    };
    const Case cases[] = {
        {"150", 150, nullptr},
        {"7", 7, nullptr},
        {"200", 200, nullptr},
        {"201", 20, "Please enter an integer between 1 and 200."},
        {"0", 1, "Please enter an integer between 1 and 200."},
        {"", 1, "Please enter a positive integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.Clear();
        // Gives each case the same start. Setting the value does not write the box, and a case
        // without any valid keystroke, "0" or the empty text, must leave this 1 in place.
        Slider(*dlg)->SetValue(1);
        Retype(GridBox(), QString::fromLatin1(c.typed));
        EXPECT_EQ(Slider(*dlg)->GetValue(), c.slider);
        if (c.message) {
            // Reported once, at the keystroke that made the box invalid.
            EXPECT_EQ(messages.Texts(), QStringList{QString::fromLatin1(c.message)});
            EXPECT_EQ(QApplication::focusWidget(), GridBox());
            // The whole text is selected, so the next keystroke replaces the refused entry. For
            // the empty case both sides are empty.
            EXPECT_EQ(GridBox()->selectedText(), GridBox()->text());
        } else {
            EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
        }
    }
}

// Here the image is the tighter limit: the shorter side is 12, so 11 is the largest size, and the
// message names 11 in place of 200. Typing "12" passes through the valid 1, which is where the
// slider stays.
TEST_F(MainDialogTest, TheSlidersMaximumBoundsTheBox) {
    Load(MakeImage(40, 12)); // maximum 11
    Retype(GridBox(), QStringLiteral("12"));
    EXPECT_EQ(messages.Texts(), QStringList{"Please enter an integer between 1 and 11."});
    EXPECT_EQ(Slider(*dlg)->GetValue(), 1);
}

// With a side of one pixel the shorter side minus one is 0, so there is no valid grid size. The
// slider still reports 1 and the box still shows "1", although the maximum is 0.
TEST_F(MainDialogTest, AnImageNoGridFitsTurnsTheGridControlsOffAndDoneSaysWhy) {
    for (const QSize size : {QSize(30, 1), QSize(1, 30), QSize(1, 1)}) {
        // Packs both sides into one number for the trace: 30 x 1 gives 3001, 1 x 30 gives 130 and
        // 1 x 1 gives 101.
        SCOPED_TRACE(size.width() * 100 + size.height());
        messages.Clear();
        Load(MakeImage(static_cast<std::uint32_t>(size.width()),
                       static_cast<std::uint32_t>(size.height())));
        EXPECT_EQ(Slider(*dlg)->GetMax(), 0);
        EXPECT_EQ(Slider(*dlg)->GetValue(), 1);
        EXPECT_EQ(GridBox()->text(), "1");
        // Nothing to set, so nothing to refuse at every try.
        EXPECT_FALSE(GridBox()->isEnabled());
        EXPECT_FALSE(GridButton()->isEnabled());
        EXPECT_FALSE(Slider(*dlg)->isEnabled());
        // Disabling a widget stops user input but not an emitted signal or a direct call. These
        // two lines reach the handlers that way, and the handlers must stay silent and leave the
        // grid off by themselves.
        emit Slider(*dlg)->MouseUp();
        dlg->OnShowGrid();
        EXPECT_EQ(GridButton()->text(), "Show Grid");
        EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
        // Done says why there is no map, in the words of the load.
        QTest::mouseClick(Item<QPushButton>(dlg.get(), hw::IDOK), Qt::LeftButton);
        EXPECT_EQ(messages.Texts(), QStringList{QString::fromLatin1(hw::kMsgNoGridFits)});
    }
    // An image that a grid fits turns them on again.
    Load(MakeImage(2, 2));
    // 2 x 2 is the smallest image with a valid size: the maximum is 2 - 1 = 1.
    EXPECT_TRUE(GridBox()->isEnabled());
    EXPECT_TRUE(GridButton()->isEnabled());
    EXPECT_TRUE(Slider(*dlg)->isEnabled());
}

// The slider's value reaches the box and the figures when the mouse button or the key is released,
// so both signals are tried. The count is two polyhedrons per cell: 255 / 32 = 7 cells each way
// gives 2 * 7 * 7 = 98, and 255 / 64 = 3 gives 18.
TEST_F(MainDialogTest, ReleasingTheSliderWritesTheBoxAndTheFigures) {
    Load(MakeImage(256, 256));
    Slider(*dlg)->SetValue(32);
    EXPECT_EQ(GridBox()->text(), "1"); // setting the value alone moves nothing
    emit Slider(*dlg)->MouseUp();
    EXPECT_EQ(GridBox()->text(), "32");
    EXPECT_EQ(dlg->GridSize(), 32u);
    EXPECT_EQ(Figure(hw::IDC_POLYHEDRONS)->text(), "98");
    Slider(*dlg)->SetValue(64);
    emit Slider(*dlg)->KeyUp();
    EXPECT_EQ(GridBox()->text(), "64");
    EXPECT_EQ(Figure(hw::IDC_POLYHEDRONS)->text(), "18");
    EXPECT_TRUE(messages.shown.empty());
}

// For a 400 x 400 image the slider runs to 399 while the box accepts no more than 200. The value
// is written to the box and refused there, but the slider keeps it and the grid is drawn with it.
TEST_F(MainDialogTest, ASliderValueAbove200ReachesTheBoxWhichRefusesIt) {
    Load(MakeImage(400, 400));
    QTest::mouseClick(GridButton(), Qt::LeftButton);
    Slider(*dlg)->SetValue(250);
    emit Slider(*dlg)->MouseUp();
    EXPECT_EQ(GridBox()->text(), "250");
    EXPECT_EQ(messages.Texts(), QStringList{"Please enter an integer between 1 and 200."});
    // The grid follows the slider all the same: one line across 400 pixels at 250.
    const QImage pixels = PreviewPixels(*dlg);
    int yellowColumns = 0;
    // Row 100 has to lie clear of the horizontal grid lines: on one of them every column would
    // count as yellow.
    for (int x = 0; x < pixels.width(); ++x)
        yellowColumns += pixels.pixel(x, 100) == kYellow;
    EXPECT_EQ(yellowColumns, 2); // column 0 and column 250 of the image
    // Released again at the same place, the box is refused again.
    messages.Clear();
    // The box already holds "250", so its text does not change this time. The refusal therefore
    // has to come from the release itself, not from a change of the text.
    emit Slider(*dlg)->MouseUp();
    EXPECT_EQ(messages.Texts(), QStringList{"Please enter an integer between 1 and 200."});
}

// Compares the whole preview before and after the click, so anything drawn without an image would
// show, not just a grid.
TEST_F(MainDialogTest, TheGridButtonDoesNothingWithoutAnImage) {
    const QImage before = PreviewPixels(*dlg);
    QTest::mouseClick(GridButton(), Qt::LeftButton);
    EXPECT_EQ(GridButton()->text(), "Show Grid");
    EXPECT_FALSE(dlg->GridShown());
    EXPECT_EQ(PreviewPixels(*dlg), before);
    // The face colour, all over.
    const QRgb face = PreviewOf(*dlg)->palette().color(QPalette::Button).rgb();
    EXPECT_EQ(before.pixel(0, 0), face);
    EXPECT_EQ(before.pixel(191, 191), face);
    EXPECT_EQ(before.pixel(96, 96), face);
    EXPECT_TRUE(messages.shown.empty());
}

// The 2 x 2 image fills the 192 pixel preview, so each image pixel is a block of 96 and its centre
// lies at 48 or 144. The colours are sampled at 24 and 170, away from these lines, and must be the
// same with the grid on.
TEST_F(MainDialogTest, TheGridButtonTogglesTheGridInThePreview) {
    Load(MakeImage(
        2, 2, [](std::uint32_t x, std::uint32_t y) { return int(x + 2 * y); }, Quadrants()));
    QImage pixels = PreviewPixels(*dlg);
    EXPECT_EQ(pixels.pixel(24, 24), qRgb(200, 0, 0));
    EXPECT_EQ(pixels.pixel(170, 24), qRgb(0, 200, 0));
    EXPECT_EQ(pixels.pixel(24, 170), qRgb(0, 0, 200));
    EXPECT_EQ(pixels.pixel(170, 170), qRgb(90, 90, 90));
    EXPECT_NE(pixels.pixel(48, 10), kYellow);

    QTest::mouseClick(GridButton(), Qt::LeftButton);
    EXPECT_EQ(GridButton()->text(), "Hide Grid");
    EXPECT_TRUE(dlg->GridShown());
    pixels = PreviewPixels(*dlg);
    // Through the pixel centres: columns at 48 and 144, rows at 144 and 48.
    EXPECT_EQ(pixels.pixel(48, 10), kYellow);
    EXPECT_EQ(pixels.pixel(144, 10), kYellow);
    EXPECT_EQ(pixels.pixel(10, 144), kYellow);
    EXPECT_EQ(pixels.pixel(10, 48), kYellow);
    EXPECT_EQ(pixels.pixel(24, 24), qRgb(200, 0, 0));

    QTest::mouseClick(GridButton(), Qt::LeftButton);
    EXPECT_EQ(GridButton()->text(), "Show Grid");
    EXPECT_FALSE(dlg->GridShown());
    EXPECT_NE(PreviewPixels(*dlg).pixel(48, 10), kYellow);
}

// At this size there is no scaling, so each sampled preview pixel must equal its image pixel. The
// grey value weighs y three times as much as x, which makes a shift, a flip or swapped axes
// visible.
TEST_F(MainDialogTest, AnImageOfThePreviewsSizeIsShownPixelForPixel) {
    Load(MakeImage(192, 192,
                   [](std::uint32_t x, std::uint32_t y) { return int((x + 3 * y) % 256); }));
    const QImage pixels = PreviewPixels(*dlg);
    ASSERT_EQ(pixels.size(), QSize(192, 192));
    for (int y = 0; y < 192; y += 7) {
        for (int x = 0; x < 192; x += 5) {
            const int grey = (x + 3 * y) % 256;
            ASSERT_EQ(pixels.pixel(x, y), qRgb(grey, grey, grey)) << x << "," << y;
        }
    }
}

TEST_F(MainDialogTest, TheGridButtonChecksTheBoxFirst) {
    Load(MakeImage(64, 64));
    // With its signals blocked the box takes "99" without the dialog hearing of it. No message has
    // been given and the slider has not moved, so the refusal below can come from the button's own
    // check alone.
    GridBox()->blockSignals(true);
    GridBox()->setText(QStringLiteral("99"));
    GridBox()->blockSignals(false);
    QTest::mouseClick(GridButton(), Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), QStringList{"Please enter an integer between 1 and 63."});
    EXPECT_EQ(GridButton()->text(), "Show Grid");
    EXPECT_EQ(QApplication::focusWidget(), GridBox());
}

TEST_F(MainDialogTest, ASecondLoadHidesTheGridAndStartsTheGridSizeOver) {
    Load(MakeImage(
        2, 2, [](std::uint32_t x, std::uint32_t y) { return int(x + 2 * y); }, Quadrants()));
    QTest::mouseClick(GridButton(), Qt::LeftButton);
    // Makes sure the grid really was on, otherwise the checks after the second load would prove
    // nothing.
    ASSERT_EQ(PreviewPixels(*dlg).pixel(48, 10), kYellow);

    Load(MakeImage(100, 50));
    EXPECT_EQ(GridButton()->text(), "Show Grid");
    EXPECT_FALSE(dlg->GridShown());
    EXPECT_EQ(GridBox()->text(), "1");
    EXPECT_EQ(Slider(*dlg)->GetValue(), 1);
    EXPECT_EQ(Slider(*dlg)->GetMax(), 49);
    EXPECT_EQ(Item<QLabel>(dlg.get(), hw::IDC_IMAGE_SIZE)->text(), "100x50");
    const QImage pixels = PreviewPixels(*dlg);
    for (int x = 0; x < pixels.width(); ++x)
        ASSERT_NE(pixels.pixel(x, 10), kYellow) << x;
    // At the fresh grid size of 1 there are 99 x 49 cells with two polyhedrons each, 9702 in all.
    EXPECT_EQ(Figure(hw::IDC_POLYHEDRONS)->text(), QString::number(2 * 99 * 49));
}

// The spy counts the clicks of "Done". Return in the grid box raises the count to 1; Return in the
// map file box, which belongs to a page, must leave it there and neither close the dialog nor
// change the page.
TEST_F(MainDialogTest, EnterRunsDoneOutsideThePagesAndNothingInsideThem) {
    QSignalSpy done(Item<QPushButton>(dlg.get(), hw::IDOK), &QPushButton::clicked);
    GridBox()->setFocus();
    QTest::keyClick(GridBox(), Qt::Key_Return);
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(dlg->isVisible()); // "Done" never ends the dialog

    QLineEdit* mapFile = Item<QLineEdit>(dlg->GeneralPage(), hw::IDC_MAP_FILE);
    mapFile->setFocus();
    QTest::keyClick(mapFile, Qt::Key_Return);
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(VisiblePages(), std::vector<int>{0});
}

TEST_F(MainDialogTest, EscapeAndCloseEndTheDialog) {
    GridBox()->setFocus();
    QTest::keyClick(GridBox(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);

    // The first dialog has been closed by Escape, so it is destroyed and a new one opened for the
    // second way out.
    dlg.reset();
    Open();
    QTest::mouseClick(Item<QPushButton>(dlg.get(), hw::IDCANCEL), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

// The Textures page is still in front when the dialog closes, so its values have not been handed
// over by a change of page: closing has to do it. It must also happen before the pages are
// dropped, since the page pointers are null afterwards.
TEST_F(MainDialogTest, ClosingPublishesTheTexturesPageAndLetsGoOfEverything) {
    Load(MakeImage(16, 16));
    Tabs(*dlg)->SelectPage(2);
    Retype(Item<QLineEdit>(dlg->TexturesPage(), hw::IDC_FACE_TEXTURE),
           QStringLiteral("e9u9/typed"));
    QTest::mouseClick(Item(dlg->TexturesPage(), hw::IDC_BRIGHT), Qt::LeftButton);
    QTest::mouseClick(Item(dlg->TexturesPage(), hw::IDC_DETAIL_RED), Qt::LeftButton);
    QTest::mouseClick(Item<QPushButton>(dlg.get(), hw::IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(settings.TextureFace, "e9u9/typed");
    EXPECT_EQ(settings.ColourMethod, 1);
    EXPECT_EQ(settings.DetailRed, 1);
    // The dialog object outlives its closing here, which is why its accessors can still be asked.
    // Code that runs after closing has to expect null from these five.
    EXPECT_EQ(dlg->Image(), nullptr);
    EXPECT_EQ(dlg->ImagePalette(), nullptr);
    EXPECT_EQ(dlg->GeneralPage(), nullptr);
    EXPECT_EQ(dlg->StylePage(), nullptr);
    EXPECT_EQ(dlg->TexturesPage(), nullptr);
    EXPECT_EQ(Tabs(*dlg)->GetItemCount(), 0);
    EXPECT_TRUE(messages.shown.empty());
}

// An empty tip in the table means that the control must have no tool tip. Ids are looked up below
// the given host, so each row names the dialog or the page that holds the control.
TEST_F(MainDialogTest, ToolTipsComeFromTheStringTable) {
    struct Case {
        QWidget* host;
        int id;
        const char* tip;
    };
    const Case cases[] = {
        {dlg.get(), hw::IDC_LOAD, "Load HeightMap file"},
        {dlg.get(), hw::IDC_SHOW_GRID, "Show grid over heightmap"},
        {dlg.get(), hw::IDC_GRID_SIZE, ""},
        {dlg.get(), 1, ""},
        {dlg->GeneralPage(), hw::IDC_BROWSE, "Set export file"},
        {dlg->GeneralPage(), hw::IDC_MAP_FILE, ""},
        {dlg->StylePage(), hw::IDC_H_FACTOR, "Height multiplier"},
        {dlg->StylePage(), hw::IDC_X_SIZE, "X size of one polyhedron"},
        {dlg->StylePage(), hw::IDC_Y_SIZE, "Y size of one polyhedron"},
        {dlg->TexturesPage(), hw::IDC_DETAIL_FACE,
         "Set \"Detail\" flag for 'grey' or all polyhedrons"},
        {dlg->TexturesPage(), hw::IDC_DETAIL_RED, "Set \"Detail\" flag for 'red' polyhedrons"},
        {dlg->TexturesPage(), hw::IDC_DETAIL_GREEN, "Set \"Detail\" flag for 'green' polyhedrons"},
        {dlg->TexturesPage(), hw::IDC_DETAIL_BLUE, "Set \"Detail\" flag for 'blue' polyhedrons"},
        {dlg->TexturesPage(), hw::IDC_FACE_TEXTURE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Item(c.host, c.id)->toolTip(), QString::fromUtf8(c.tip));
    }
}

// W x H, g, xs, ys, hf, then the four texts.
struct FiguresCase {
    std::uint32_t width, height;
    // Both sides count whole cells: columns = (width - 1) / grid and rows = (height - 1) / grid,
    // rounded down. A side no longer than the grid size gives 0.
    long grid;
    unsigned xs, ys, hf;
    // Two polyhedrons per cell, five faces per polyhedron, and as many surfaces as polyhedrons.
    const char* polyhedrons;
    const char* faces;
    // Columns * xs, rows * ys and 255 * hf + 1. With hf 2 the height is 511, with hf 60 it is
    // 15301.
    const char* maxMapSize;
    const char* surFaces;
};

// Runs the table through the dialog, from the loaded image to the label texts, so the wiring is
// tested along with the arithmetic.
class FiguresTest : public DialogFixture, public ::testing::WithParamInterface<FiguresCase> {};

TEST_P(FiguresTest, GeneralPageShowsTheFiguresOfImageGridAndStyle) {
    const FiguresCase& c = GetParam();
    Load(MakeImage(c.width, c.height));
    // The slider's own range allows sizes up to the shorter side minus one;
    // the arithmetic is asked about sizes beyond that too.
    Slider(*dlg)->SetMax(200);
    Slider(*dlg)->SetValue(c.grid);
    hw::CStylePage::StyleOptions style = dlg->StylePage()->Options();
    style.hFactor = c.hf;
    style.xSize = c.xs;
    style.ySize = c.ys;
    dlg->StylePage()->SetOptions(style);
    // Asked for directly, because setting the slider's value does not refresh the figures. The
    // slider and the style options must both be in place by now.
    dlg->UpdateFigures();
    EXPECT_EQ(Figure(hw::IDC_POLYHEDRONS)->text(), c.polyhedrons);
    EXPECT_EQ(Figure(hw::IDC_FACES)->text(), c.faces);
    EXPECT_EQ(Figure(hw::IDC_MAX_MAP_SIZE)->text(), c.maxMapSize);
    EXPECT_EQ(Figure(hw::IDC_SURFACES)->text(), c.surFaces);
    EXPECT_TRUE(messages.shown.empty());
}

// For 100 x 50 at grid 8 there are 99 / 8 = 12 columns and 49 / 8 = 6 rows: 144 polyhedrons, 720
// faces, 12 * 32 = 384 by 6 * 16 = 96. The 9 x 9 and 10 x 10 rows stand on either side of a step:
// at grid 3 one more pixel turns 2 cells a side into 3.
INSTANTIATE_TEST_SUITE_P(
    Table, FiguresTest,
    ::testing::Values(FiguresCase{256, 256, 32, 32, 32, 1, "98", "490", "224x224x256", "98"},
                      FiguresCase{100, 50, 8, 32, 16, 2, "144", "720", "384x96x511", "144"},
                      FiguresCase{8, 100, 8, 32, 16, 1, "0", "0", "0x192x256", "0"},
                      FiguresCase{9, 9, 3, 32, 32, 1, "8", "40", "64x64x256", "8"},
                      FiguresCase{10, 10, 3, 32, 32, 1, "18", "90", "96x96x256", "18"},
                      FiguresCase{64, 64, 1, 4, 4, 60, "7938", "39690", "252x252x15301", "7938"},
                      FiguresCase{1, 1, 1, 32, 32, 1, "0", "0", "0x0x256", "0"}));

// The label is read straight after the emit, with no event processing between, so a queued
// connection would still show the old text. X size goes to 64 and back to 32, 7 * 64 = 448 and 7 *
// 32 = 224, so each request has a change to show.
TEST_F(MainDialogTest, TheFiguresRequestIsHandledBeforeTheSenderGoesOn) {
    Load(MakeImage(256, 256));
    Slider(*dlg)->SetValue(32);
    const struct {
        const char* page;
        const char* xSize;
        std::function<void()> ask;
        const char* maxMapSize;
    } cases[] = {
        {"Style", "64", [&] { emit dlg->StylePage()->FiguresOutOfDate(); }, "448x224x256"},
        {"General", "32", [&] { emit dlg->GeneralPage()->FiguresOutOfDate(); }, "224x224x256"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        StyleBox(hw::IDC_X_SIZE)->setText(QString::fromLatin1(c.xSize));
        c.ask();
        EXPECT_EQ(Figure(hw::IDC_MAX_MAP_SIZE)->text(), c.maxMapSize);
    }
}

// The slider's release recomputes the figures, and that reads the Style page. An X size of 2 is
// refused, so the old figures stay and the dialog turns to the page and the box at fault, with its
// text selected for retyping.
TEST_F(MainDialogTest, ABadStyleValueKeepsTheFiguresAndBringsTheStylePageForward) {
    Load(MakeImage(256, 256));
    const QString before = Figure(hw::IDC_MAX_MAP_SIZE)->text();
    ASSERT_FALSE(before.isEmpty());
    StyleBox(hw::IDC_X_SIZE)->setText(QStringLiteral("2"));
    emit Slider(*dlg)->MouseUp();
    EXPECT_EQ(messages.Texts(), QStringList{"Please enter an integer between 4 and 8000."});
    EXPECT_EQ(Figure(hw::IDC_MAX_MAP_SIZE)->text(), before);
    EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 1);
    EXPECT_EQ(VisiblePages(), std::vector<int>{1});
    EXPECT_EQ(QApplication::focusWidget(), StyleBox(hw::IDC_X_SIZE));
    EXPECT_EQ(StyleBox(hw::IDC_X_SIZE)->selectedText(), "2");
}

TEST_F(MainDialogTest, ThePreviewAndTheFiguresFollowTheGridBoxAsItIsTyped) {
    // 192 pixels wide: one preview pixel per image pixel.
    Load(MakeImage(192, 96));
    QTest::mouseClick(GridButton(), Qt::LeftButton);
    // Lists the yellow columns along row 1, where the vertical grid lines cross it. A horizontal
    // line on that row would give neighbouring columns, a gap of 1 that no case below expects.
    auto gridColumns = [&] {
        const QImage pixels = PreviewPixels(*dlg);
        std::vector<int> columns;
        for (int x = 0; x < pixels.width(); ++x)
            if (pixels.pixel(x, 1) == kYellow)
                columns.push_back(x);
        return columns;
    };
    // The expected count comes from the same function with height factor 1 and cells of 32 x 32,
    // the values a new dialog starts with. Grid 80 gives 2 x 1 cells, so 4 polyhedrons.
    auto figuresAt = [](std::uint32_t grid) {
        return QString::number(hw::ComputeFigures(192, 96, grid, 1, 32, 32).polyhedrons);
    };
    struct Case {
        const char* typed;
        std::uint32_t grid; // what the preview and the figures show afterwards
        bool refused;
    };
    // The order matters, because a refused text must leave the size of the case before it or of
    // its own valid beginning. "0" and the empty text keep 80, while "400" passes through 4 and 40
    // and stops at 40, as the maximum is 95.
    const Case cases[] = {{"8", 8, false}, {"80", 80, false}, {"0", 80, true},  {"", 80, true},
                          {"4", 4, false}, {"40", 40, false}, {"400", 40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.Clear();
        Retype(GridBox(), QString::fromLatin1(c.typed));
        EXPECT_EQ(messages.shown.size(), c.refused ? 1u : 0u)
            << messages.Texts().join('|').toStdString();
        const std::vector<int> columns = gridColumns();
        ASSERT_GE(columns.size(), 2u);
        EXPECT_EQ(columns[1] - columns[0], static_cast<int>(c.grid));
        EXPECT_EQ(Figure(hw::IDC_POLYHEDRONS)->text(), figuresAt(c.grid));
    }
}

// Typing in the grid box must not make the Style page check or take in what stands in its boxes,
// or the user would be interrupted in the middle of a number.
TEST_F(MainDialogTest, TypingAGridSizeChecksNothingOnTheStylePage) {
    Load(MakeImage(64, 64));
    Tabs(*dlg)->SelectPage(1);
    StyleBox(hw::IDC_H_FACTOR)->setText(QStringLiteral("99")); // not taken in yet
    Retype(GridBox(), QStringLiteral("16"));
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
    EXPECT_EQ(QApplication::focusWidget(), GridBox());
    EXPECT_EQ(GridBox()->text(), "16");
    // The figures follow the grid, with the values the page last took in.
    EXPECT_EQ(Figure(hw::IDC_MAX_MAP_SIZE)->text(), "96x96x256");
}

// Closing must not be held up by a value that was typed but not taken in. 3 is below the least X
// and Y size of 4, so a check on the way out would show up as a message.
TEST_F(MainDialogTest, CloseAndEscapeCloseWhateverAPageHolds) {
    struct Case {
        const char* name;
        int box;
        bool escape; // else a click on "Close"
    };
    const Case cases[] = {{"X size, Close", hw::IDC_X_SIZE, false},
                          {"Y size, Close", hw::IDC_Y_SIZE, false},
                          {"H factor, Close", hw::IDC_H_FACTOR, false},
                          {"X size, Escape", hw::IDC_X_SIZE, true},
                          {"Y size, Escape", hw::IDC_Y_SIZE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before has closed its dialog, so each case starts with a new one and untouched
        // boxes.
        dlg.reset();
        Open();
        messages.Clear();
        Tabs(*dlg)->SelectPage(1);
        Retype(StyleBox(c.box), QStringLiteral("3"));
        if (c.escape)
            QTest::keyClick(StyleBox(c.box), Qt::Key_Escape);
        else
            QTest::mouseClick(Item<QPushButton>(dlg.get(), hw::IDCANCEL), Qt::LeftButton);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
        EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
    }
}

TEST_F(MainDialogTest, ClosingSavesTheLastValidTextureNames) {
    Tabs(*dlg)->SelectPage(2);
    QLineEdit* face = Item<QLineEdit>(dlg->TexturesPage(), hw::IDC_FACE_TEXTURE);
    Retype(face, QStringLiteral("good/name"));
    Tabs(*dlg)->SelectPage(0); // taken in and published
    Tabs(*dlg)->SelectPage(2);
    // Longer than a name may be (put there by the program; typing stops at 255).
    face->setMaxLength(400);
    face->setText(QString(300, QLatin1Char('n')));
    QTest::keyClick(face, Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
    // The dialog is destroyed before the setting is read, so a late write of the overlong name
    // during destruction would be caught too.
    dlg.reset();
    EXPECT_EQ(settings.TextureFace, "good/name");
}

} // namespace

namespace {

// A value the "Style" page refused is not what the page gives afterwards: the
// figures, a count started by a split style's radio button and the 3D view
// go on with the values taken in before, never with a cell of 0 units (which
// the sealed level's count divides by).
TEST_F(MainDialogTest, ARefusedStyleValueIsNotCountedWith) {
    // 33 pixels a side make 32 x 32 cells at grid size 1. The mask keeps each index within the 256
    // entries of a palette.
    Load(MakeImage(33, 33, [](std::uint32_t x, std::uint32_t y) {
        return static_cast<int>((x * 7 + y * 3) & 0xFF);
    }));
    ClickTab(1);
    auto* seal = Item<QAbstractButton>(dlg->StylePage(), hw::IDC_SEAL);
    // The click goes to the left end, where the button's indicator is. The middle of a wide button
    // can lie beyond its text, where Qt does not take the click.
    QTest::mouseClick(seal, Qt::LeftButton, {}, QPoint(6, seal->height() / 2));
    ASSERT_TRUE(seal->isChecked());
    for (const int box : {hw::IDC_X_SIZE, hw::IDC_Y_SIZE, hw::IDC_H_FACTOR}) {
        SCOPED_TRACE(box);
        Retype(StyleBox(box), QStringLiteral("0"));
        // Cleared after the typing, so that the one message counted below is the one from trying
        // to leave the page.
        messages.Clear();
        ClickTab(0);
        EXPECT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 1);
        const hw::CStylePage::StyleOptions taken = dlg->StylePage()->Options();
        EXPECT_EQ(taken.xSize, 32u);
        EXPECT_EQ(taken.ySize, 32u);
        EXPECT_EQ(taken.hFactor, 1u);
        // Another split style counts the limits anew.
        auto* slash = Item<QAbstractButton>(dlg->StylePage(), hw::IDC_SLASH_STYLE);
        // Clicking slash and then cross makes sure that the style really changes, whichever was
        // set. Each round ends on cross, so slash is a change again in the next.
        QTest::mouseClick(slash, Qt::LeftButton, {}, QPoint(6, slash->height() / 2));
        auto* cross = Item<QAbstractButton>(dlg->StylePage(), hw::IDC_CROSS_STYLE);
        QTest::mouseClick(cross, Qt::LeftButton, {}, QPoint(6, cross->height() / 2));
        // The limits are counted while the event loop runs, so the test waits until the line is no
        // longer busy before it reads the result.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->LimitsLine()->Busy(); }, hw::test::kWaitMs));
        EXPECT_TRUE(hw::GetDlgItemText(dlg->GeneralPage(), hw::IDC_Q2_LIMITS)
                        .startsWith(QStringLiteral("Quake 2 limits: ")));
        // Puts the starting value back, so the next round has one bad box and its single message
        // belongs to that box.
        Retype(StyleBox(box), box == hw::IDC_H_FACTOR ? QStringLiteral("1") : QStringLiteral("32"));
    }
}

} // namespace
