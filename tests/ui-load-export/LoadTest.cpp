// The load command through its button: the file dialog, the messages of a
// refused file in their order, what stays and what starts over.
#include "LoadExportSupport.h"

#include "image/HeightMapFile.h"
#include "quake2/Figures.h"
#include "tests/support/PgmBuilder.h"
#include "tests/support/Waiting.h"
#if HW_WITH_PNG
#include "tests/support/PngBuilder.h"
#endif
#include "ui/C3DViewWnd.h"
#include "ui/CSlider.h"
#include "ui/Resource.h"

#include <QDir>

using namespace load_export_tests;

namespace {

using hw::MessageIcon;

// One message box that a refused file must raise. The text is compared through the shared event
// log and the icon through the recorded boxes.
struct Expected {
    const char* text;
    MessageIcon icon;
};

class LoadTest : public DialogTest {
  protected:
    // A 40 x 30 image held, its grid shown at size 3.
    void HoldImageWithGrid() {
        LoadFile(WriteBmp("held.bmp", Picture(40, 30, Ramp)));
        ASSERT_NE(dlg->Image(), nullptr);
        // Set after the load because loading puts the grid size back to 1; typed before it, the 3
        // would be lost.
        SetGridSize(3);
        Click(hw::IDC_SHOW_GRID);
        ASSERT_EQ(GridButtonText(), "Hide Grid");
        ASSERT_GT(GridPixels(Preview()), 0);
        // Drops the "wait on" and "wait off" of this load, so a test compares only its own events.
        // The file dialog requests and the shown boxes are not cleared here.
        log.clear();
    }

    // The order (polyhedrons, faces, map size, surfaces) must stay that of FiguresOf, since the
    // two lists are compared as wholes.
    QStringList AllFigures() const {
        return {Figure(hw::IDC_POLYHEDRONS), Figure(hw::IDC_FACES), Figure(hw::IDC_MAX_MAP_SIZE),
                Figure(hw::IDC_SURFACES)};
    }
    // Works the expected figures out with the program's own ComputeFigures, so these tests check
    // that the page was refreshed for the right size and grid, not the arithmetic. The last three
    // arguments are fixed at 1, 32 and 32, so the result fits only a dialog whose settings give
    // the same values.
    static QStringList FiguresOf(std::uint32_t w, std::uint32_t h, std::uint32_t grid) {
        const hw::Figures f = hw::ComputeFigures(w, h, grid, 1, 32, 32);
        return {QString::number(f.polyhedrons), QString::number(f.faces),
                QString::fromStdString(hw::FormatMaxMapSize(f)), QString::number(f.surFaces)};
    }
};

TEST_F(LoadTest, AnImageLoadsUnderTheWaitCursorAndStartsTheControlsOver) {
    // Starts from grid size 3 with the grid shown, so that a return to size 1 and "Show Grid" can
    // be seen as a change.
    HoldImageWithGrid();
    LoadFile(WriteBmp("next.bmp", Picture(25, 19, Ramp)));

    // One request comes from loading held.bmp, the other from next.bmp; the last one is examined.
    ASSERT_EQ(files.requests.size(), 2u);
    const hw::FileDialogRequest& request = files.requests.back();
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.filterName, "Height maps");
    EXPECT_EQ(request.filterPattern, hw::PngSupported() ? "*.bmp *.png *.pgm" : "*.bmp *.pgm");
    ASSERT_EQ(request.moreFilters.size(), 1);
    EXPECT_EQ(request.moreFilters[0].first, "Bitmap");
    EXPECT_EQ(request.moreFilters[0].second, "*.bmp");

    EXPECT_EQ(log, (EventLog{"wait on", "wait off"}));
    ASSERT_NE(dlg->Image(), nullptr);
    ASSERT_NE(dlg->ImagePalette(), nullptr);
    EXPECT_EQ(ImageSizeText(), "25x19");
    // The largest grid size is the shorter side less one: min(25, 19) - 1 = 18.
    EXPECT_EQ(Slider(*dlg)->GetMax(), 18);
    EXPECT_EQ(Slider(*dlg)->GetValue(), 1);
    EXPECT_EQ(hw::GetDlgItemText(dlg.get(), hw::IDC_GRID_SIZE), "1");
    EXPECT_EQ(GridButtonText(), "Show Grid");
    EXPECT_FALSE(dlg->GridShown());
    EXPECT_EQ(GridPixels(Preview()), 0);
    EXPECT_EQ(AllFigures(), FiguresOf(25, 19, 1));
}

TEST_F(LoadTest, ARefusedFileShowsItsMessagesInOrderAndLeavesNoImage) {
    const std::vector<std::uint8_t> good = hw::test::MakeBmp(Picture(8, 8, Ramp));
    // Each call changes a fresh copy of the good file, so a case carries its own damage and none
    // from the cases before it.
    auto with = [&](const std::function<void(std::vector<std::uint8_t>&)>& change) {
        std::vector<std::uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    auto bits = [&](std::uint16_t count) {
        hw::test::Bmp8 bmp = Picture(8, 8, Ramp);
        bmp.bitCount = count;
        return hw::test::MakeBmp(bmp);
    };
    hw::test::Bmp8 rle = Picture(8, 8, Ramp);
    rle.compression = 1;

    const Expected cannot{"Cannot load Bitmap", MessageIcon::Information};
    const Expected must8{"Bitmap must be 8-bit.", MessageIcon::Exclamation};
    const Expected tooLarge{"Bitmap is too large", MessageIcon::Information};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<Expected> messages;
    };
    // The bytes decide how far the reader gets and so which messages appear. 10 bytes end inside
    // the 14-byte file header; 14 bytes end right behind it, with no picture header to give a bit
    // count, and bring both messages. 0xFFFFFFF8 is -8 as a signed width. An 8 pixel row needs no
    // padding, so cutting 40 bytes takes five of the eight rows.
    const Case cases[] = {
        {"not BM", with([](auto& b) { b[0] = 'X'; }), {cannot}},
        {"10 bytes", with([](auto& b) { b.resize(10); }), {cannot}},
        {"14 bytes", with([](auto& b) { b.resize(14); }), {must8, cannot}},
        {"24-bit", bits(24), {must8, cannot}},
        {"4-bit", bits(4), {must8, cannot}},
        {"negative width",
         with([](auto& b) { hw::test::PutLE32(b, hw::test::kOffWidth, 0xFFFFFFF8u); }),
         {tooLarge, cannot}},
        {"compressed rows", hw::test::MakeBmp(rle), {cannot}},
        {"rows cut short", with([](auto& b) { b.resize(b.size() - 40); }), {cannot}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed anew for each case, as the refused file before it took the image away. Without an
        // image and a grid to lose, the checks for empty controls would prove nothing.
        HoldImageWithGrid();
        boxes.shown.clear();
        LoadFile(WriteBmp("refused.bmp", c.bytes));

        // Both cursor events come before any box: the wait cursor must be gone when the user is
        // asked to read. The 14-byte file, for example, logs "wait on", "wait off", "box: Bitmap
        // must be 8-bit.", "box: Cannot load Bitmap".
        EventLog expected{"wait on", "wait off"};
        for (const Expected& m : c.messages)
            expected.push_back(std::string("box: ") + m.text);
        EXPECT_EQ(log, expected);
        // Must stop the test on a mismatch, because the loop below indexes boxes.shown by the
        // expected count.
        ASSERT_EQ(boxes.shown.size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(boxes.shown[i].icon, c.messages[i].icon) << i;
            EXPECT_EQ(boxes.shown[i].buttons, hw::MessageButtons::Ok) << i;
        }

        EXPECT_EQ(dlg->Image(), nullptr);
        EXPECT_EQ(dlg->ImagePalette(), nullptr);
        // Nothing of the old image stays: no size, no figures, no grid.
        EXPECT_EQ(ImageSizeText(), "");
        EXPECT_EQ(AllFigures(), (QStringList{"", "", "", ""}));
        EXPECT_EQ(GridButtonText(), "Show Grid");
        EXPECT_FALSE(dlg->GridShown());
        // The preview's empty look: one colour, no grid.
        const QImage picture = Preview();
        // The corner and the centre stand for the whole area; a picture left behind would be
        // likely to differ between them.
        EXPECT_EQ(picture.pixel(0, 0), picture.pixel(picture.width() / 2, picture.height() / 2));
        EXPECT_EQ(GridPixels(picture), 0);

        // With the image gone, "Done" has to refuse with its own message and must not create the
        // map file.
        boxes.shown.clear();
        SetMapFile(dir / "out.map");
        Done();
        EXPECT_EQ(boxes.Texts(), QStringList{"Bitmap not loaded"});
        EXPECT_FALSE(fs::exists(dir / "out.map"));
    }
}

TEST_F(LoadTest, TopDownRowsAndLongHeadersLoadAsTheSamePicture) {
    // A width of 33 is no multiple of four, so each stored row carries three padding bytes that
    // the reader must skip. Ramp also tells top from bottom: pixel (0, 0) is 0 while (0, 20) is
    // 260 % 256 = 4, so a picture loaded upside down would give another map.
    hw::test::Bmp8 plain = Picture(33, 21, Ramp);
    hw::test::Bmp8 topDown = plain;
    topDown.topDown = true;
    hw::test::Bmp8 v5 = plain;
    // 124 bytes is the size of the version 5 bitmap header and 12 that of the old core header,
    // whose palette entries take three bytes instead of four. The palette and the rows therefore
    // start at other offsets in each variant.
    v5.headerSize = 124;
    hw::test::Bmp8 core = plain;
    core.headerSize = 12;

    SetMapFile(dir / "plain.map");
    LoadFile(WriteBmp("plain.bmp", plain));
    Done();
    const std::string reference = Slurp(dir / "plain.map");
    // Slurp gives an empty string for a file it cannot open, so without this check two maps that
    // were never written would compare as equal.
    ASSERT_FALSE(reference.empty());

    const std::pair<const char*, hw::test::Bmp8> variants[] = {
        {"top-down", topDown}, {"124-byte header", v5}, {"core header", core}};
    for (const auto& [name, bmp] : variants) {
        SCOPED_TRACE(name);
        log.clear();
        LoadFile(WriteBmp("variant.bmp", bmp));
        EXPECT_EQ(log, (EventLog{"wait on", "wait off"}));
        EXPECT_EQ(ImageSizeText(), "33x21");
        // The same file is written for each variant, so an export that was refused would leave the
        // earlier text in place. The check after the loop that no box was shown covers that.
        SetMapFile(dir / "variant.map");
        Done();
        EXPECT_EQ(Slurp(dir / "variant.map"), reference);
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LoadTest, CancellingKeepsTheImageAndHidesItsGrid) {
    HoldImageWithGrid();
    // The address is compared later, which shows that the very same image is held and not one
    // loaded again.
    const hw::PackedDib* held = dlg->Image();
    const QImage before = Preview();

    CancelLoad();

    EXPECT_TRUE(log.empty()) << "no cursor, no box";
    EXPECT_EQ(dlg->Image(), held);
    EXPECT_EQ(ImageSizeText(), "40x30");
    // Cancelling is not without effect: the grid is hidden and its size goes from 3 back to 1, so
    // the figures below are those of grid 1.
    EXPECT_EQ(GridButtonText(), "Show Grid");
    EXPECT_EQ(hw::GetDlgItemText(dlg.get(), hw::IDC_GRID_SIZE), "1");
    EXPECT_EQ(Slider(*dlg)->GetValue(), 1);
    EXPECT_EQ(AllFigures(), FiguresOf(40, 30, 1));
    const QImage after = Preview();
    EXPECT_EQ(GridPixels(after), 0);
    // The picture itself is still there: where no grid line ran, nothing changed.
    int same = 0;
    // Counts the pixels that are equal with and without the grid lines. Only more than half must
    // match, because the lines of the size 3 grid covered part of the picture.
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            same += before.pixel(x, y) == after.pixel(x, y);
    EXPECT_GT(same, after.width() * after.height() / 2);

    // Showing the grid again needs one press, as the caption says.
    Click(hw::IDC_SHOW_GRID);
    EXPECT_EQ(GridButtonText(), "Hide Grid");
    EXPECT_GT(GridPixels(Preview()), 0);
}

TEST_F(LoadTest, CancellingWithoutAnImageChangesNothing) {
    CancelLoad();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(dlg->Image(), nullptr);
    EXPECT_EQ(ImageSizeText(), "");
    EXPECT_EQ(GridButtonText(), "Show Grid");
}

TEST_F(LoadTest, AFileThatCannotBeOpenedDoesNotRefreshTheFigures) {
    // A bad value waits on the "Style" page: a refresh would report it and
    // bring the page forward. Only the open failure may speak.
    ClickTab(1);
    // Typed but not yet taken in, since the page reads its boxes when the user leaves it. The
    // value must stay unread until the end of the test.
    Retype(dlg->StylePage(), hw::IDC_H_FACTOR, QStringLiteral("99"));
    boxes.shown.clear();
    const fs::path missing = dir / "missing.bmp";
    LoadFile(missing);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Can't open file:\n") +
                                         QString::fromStdString(missing.string())});
    EXPECT_EQ(Tabs(*dlg)->GetCurSel(), 1);
}

TEST_F(LoadTest, AFileThatCannotBeOpenedChangesNothing) {
    HoldImageWithGrid();
    const hw::PackedDib* held = dlg->Image();
    const QStringList figures = AllFigures();
    // A folder with a bitmap's name exists but cannot be read as a file, so it must end in the
    // same message as a missing one.
    fs::create_directory(dir / "folder.bmp");

    for (const fs::path& path : {dir / "missing.bmp", dir / "folder.bmp"}) {
        SCOPED_TRACE(path.string());
        log.clear();
        boxes.shown.clear();
        LoadFile(path);
        // No cursor events are expected: the open fails before the wait cursor is put up. A file
        // that opens and is then refused does log them.
        EXPECT_EQ(log, (EventLog{"box: Can't open file:\n" + path.string()}));
        ASSERT_EQ(boxes.shown.size(), 1u);
        // A message of the program's own that names no icon carries the warning sign.
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(dlg->Image(), held);
        EXPECT_EQ(GridButtonText(), "Hide Grid");
        EXPECT_GT(GridPixels(Preview()), 0);
        // Unlike a cancelled file dialog, a failed open leaves the grid shown and its size at 3.
        EXPECT_EQ(hw::GetDlgItemText(dlg.get(), hw::IDC_GRID_SIZE), "3");
        EXPECT_EQ(AllFigures(), figures);
    }
}

TEST_F(LoadTest, AnImageNoGridFitsIsSaidOnceAtTheLoad) {
    // The largest grid size is the shorter side less one, which is 0 here, while the smallest is
    // 1. Both directions are tried so that neither side is overlooked.
    for (const auto& [w, h] : {std::pair<std::uint32_t, std::uint32_t>{1, 12}, {12, 1}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        HoldImageWithGrid();
        boxes.shown.clear();
        LoadFile(WriteBmp("thin.bmp", Picture(w, h, Ramp)));
        ASSERT_NE(dlg->Image(), nullptr);
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromLatin1(hw::kMsgNoGridFits)});
        EXPECT_EQ(ImageSizeText(), QStringLiteral("%1x%2").arg(w).arg(h));
        EXPECT_EQ(GridButtonText(), "Show Grid");
        EXPECT_EQ(GridPixels(Preview()), 0);
        // Nothing more to say until the user asks for a map.
        boxes.shown.clear();
        Click(hw::IDC_SHOW_GRID);
        // Sends the slider's signal directly, standing in for a key released on it.
        emit Slider(*dlg)->KeyUp();
        EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().join(" | ").toStdString();
    }
    // A cancelled file dialog keeps the image and says nothing again.
    CancelLoad();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LoadTest, TheFileDialogStartsInTheFolderOfTheLastImageLoaded) {
    // A first run has no folder of its own: the samples below the working
    // folder, as in a source tree, else the dialog's choice (the test
    // program's folder has no installed samples beside it).
    // The whole test works in the temporary folder, whose samples it makes.
    struct WorkIn {
        // Initialised before the constructor's body runs, so it holds the old working folder when
        // the body changes it.
        QString previous = QDir::currentPath();
        explicit WorkIn(const fs::path& folder) {
            EXPECT_TRUE(QDir::setCurrent(QString::fromStdString(folder.string())));
        }
        // Runs on an early return from a failed ASSERT too, and before the fixture deletes its
        // temporary folder, which is then no longer the working folder.
        ~WorkIn() { QDir::setCurrent(previous); }
    } workIn(dir);
    // Cancelling is enough to record which folder the dialog was asked to start in. The first
    // request is made without a samples folder, the second with one.
    CancelLoad();
    fs::create_directory(dir / "samples");
    CancelLoad();
    // Removed so that the samples cannot answer the last check of this test, which expects no
    // folder at all.
    fs::remove(dir / "samples");
    ASSERT_EQ(files.requests.size(), 2u);
    EXPECT_EQ(files.requests[0].directory, "");
    EXPECT_EQ(files.requests[1].directory,
              QDir::cleanPath(QString::fromStdString((dir / "samples").string())));
    files.requests.clear();

    const fs::path sub = dir / "heights";
    fs::create_directory(sub);
    LoadFile(WriteBmp("heights/hill.bmp", Picture(8, 8, Ramp)));
    ASSERT_NE(dlg->Image(), nullptr);
    // The request of the load itself was made before the folder was known, so a second one is
    // needed to see it.
    CancelLoad();
    EXPECT_EQ(files.requests.back().directory, QString::fromStdString(sub.string()));
    // Kept with the other settings, for the next run.
    dlg->reject();
    // Closing the dialog publishes the folder into the settings, and the new dialog below is built
    // from these same settings, as a next run would be.
    EXPECT_EQ(settings.ImageFolder, sub.string());

    // A refused file is no image loaded: the folder stays.
    dlg = std::make_unique<hw::CHillwrightDlg>(settings);
    dlg->show();
    // This file lies in the temporary folder itself and not in "heights", so a folder wrongly
    // taken from it would show in the next request.
    LoadFile(WriteBmp("refused.bmp", std::vector<std::uint8_t>(10, 'X')));
    ASSERT_EQ(dlg->Image(), nullptr);
    CancelLoad();
    EXPECT_EQ(files.requests.back().directory, QString::fromStdString(sub.string()));

    // A folder that has gone since is not asked for.
    fs::remove_all(sub);
    CancelLoad();
    EXPECT_EQ(files.requests.back().directory, "");
}

} // namespace

namespace {

// The colour of the preview at the centre of picture pixel (x, y) of a
// width x height image stretched over the whole preview.
QRgb PreviewAt(const QImage& preview, std::uint32_t x, std::uint32_t y, std::uint32_t width,
               std::uint32_t height) {
    // Multiplies before dividing to keep the precision. With a preview 120 wide and an image 6
    // wide, x = 0 gives 1 * 120 / 12 = 10 and x = 5 gives 11 * 120 / 12 = 110, the middles of the
    // first and last 20-pixel columns.
    const int px =
        static_cast<int>((2 * x + 1) * static_cast<std::uint32_t>(preview.width()) / (2 * width));
    const int py =
        static_cast<int>((2 * y + 1) * static_cast<std::uint32_t>(preview.height()) / (2 * height));
    // Drops the alpha byte, so the result compares with plain 0xRRGGBB values.
    return preview.pixel(px, py) & 0xFFFFFFu;
}

// Greymaps and PNGs load like BMPs, whatever their names end in: size,
// slider, figures and a preview in the file's own colours.
TEST_F(LoadTest, GreymapAndPngHeightMapsLoadAndShow) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint32_t width, height;
        QRgb left, right; // preview colour of the top row's first and last pixel
    };
    std::vector<Case> cases;
    // A maximum of 65535 means two bytes per sample. Only the top row, three times 0 and three
    // times 65535, is checked for colour: black at the left, white at the right.
    cases.push_back({"hills.pgm",
                     hw::test::MakePgm("P5\n6 4\n65535\n",
                                       {0, 0, 0, 65535, 65535, 65535, 1,  2,  3,  4,  5,  6,
                                        7, 8, 9, 10,    11,    12,    13, 14, 15, 16, 17, 18},
                                       true),
                     6, 4, 0x000000, 0xFFFFFF});
    // A greymap under a bitmap's name, so the format has to be told from the contents. Its header
    // is parted by spaces instead of line ends, and the grey 128 must show as 0x80 in each
    // channel.
    cases.push_back({"greymap.bmp",
                     hw::test::MakePgm("P5 6 4 255 ", std::vector<std::uint32_t>(24, 128), false),
                     6, 4, 0x808080, 0x808080});
#if HW_WITH_PNG
    hw::test::PngPicture rgb;
    rgb.width = 6;
    rgb.height = 4;
    rgb.colourType = SPNG_COLOR_TYPE_TRUECOLOR;
    // The left three columns are red 200 (0xC8) and the right three blue 210 (0xD2), which gives
    // the two colours expected below.
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 6; ++x)
            rgb.samples.insert(rgb.samples.end(), {x < 3 ? 200u : 0u, 0u, x < 3 ? 0u : 210u});
    cases.push_back({"colours.png", hw::test::MakePng(rgb), 6, 4, 0xC80000, 0x0000D2});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        LoadFile(WriteBmp(c.name, c.bytes));
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(", ").toStdString();
        ASSERT_NE(dlg->Image(), nullptr);
        EXPECT_EQ(ImageSizeText(), QStringLiteral("%1x%2").arg(c.width).arg(c.height));
        EXPECT_EQ(Slider(*dlg)->GetMax(), static_cast<long>(std::min(c.width, c.height)) - 1);
        EXPECT_EQ(AllFigures(), FiguresOf(c.width, c.height, 1));
        const QImage preview = Preview();
        EXPECT_EQ(PreviewAt(preview, 0, 0, c.width, c.height), c.left);
        EXPECT_EQ(PreviewAt(preview, c.width - 1, 0, c.width, c.height), c.right);
    }
}

TEST_F(LoadTest, ARefusedFileLeavesTheThreeDViewWithoutTerrain) {
    HoldImageWithGrid();
    dlg->On3DView();
    // The view is looked for among the dialog's children first and then as the active window, so
    // the test does not depend on which of the two it is.
    hw::C3DViewWnd* view = dlg->findChild<hw::C3DViewWnd*>();
    if (!view)
        view = qobject_cast<hw::C3DViewWnd*>(QApplication::activeWindow());
    ASSERT_NE(view, nullptr);
    // The view gets its terrain some time after it opens. Waiting for it first matters, as a view
    // that never had any would pass the last check at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->Source().has_value(); }, hw::test::kWaitMs));
    LoadFile(WriteBmp("refused.bmp", std::vector<std::uint8_t>(10, 'X')));
    ASSERT_EQ(dlg->Image(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->Source().has_value(); }, hw::test::kWaitMs));
}

} // namespace
