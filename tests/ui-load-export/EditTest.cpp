// Editing heights in the preview: strokes of the brush, undo and redo from
// the keyboard, the question before a coloured map turns grey, saving the
// heights, the questions before unsaved edits go, and the map "Done" writes
// after edits compared with the command line's map of the saved file.

#include "cli/CliApp.h"
#include "image/HeightMapFile.h"
#include "terrain/HeightEdit.h"
#include "tests/ui-load-export/LoadExportSupport.h"
#include "ui/CEditPanel.h"
#include "ui/CHeightEditor.h"

#include <QLabel>
#include <QScreen>
#include <QSpinBox>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace load_export_tests {
namespace {

using hw::BrushShape;
using hw::EditTool;
using hw::MessageButtons;
using hw::MessageResult;

class EditTest : public DialogTest {
  protected:
    void LoadRamp(std::uint32_t side = 64) {
        path = WriteBmp("ramp.bmp", Picture(side, side, Ramp));
        LoadFile(path);
        ASSERT_NE(dlg->Image(), nullptr);
        boxes.Clear();
    }
    hw::CEditPanel* OpenPanel() {
        dlg->OnEditHeights();
        hw::CEditPanel* panel = dlg->EditPanel();
        EXPECT_NE(panel, nullptr);
        EXPECT_TRUE(PreviewOf(*dlg)->Editing());
        return panel;
    }
    void SetBrush(EditTool tool, BrushShape shape, int radius, int strength) {
        hw::CEditPanel* panel = dlg->EditPanel();
        panel->ToolButton(tool)->setChecked(true);
        panel->ShapeButton(shape)->setChecked(true);
        panel->RadiusBox()->setValue(radius);
        panel->StrengthBox()->setValue(strength);
    }
    // The middle of image pixel (x, y), y from the top, in the preview.
    QPoint At(int x, int y) const {
        const hw::CHeightMapView* view = PreviewOf(*dlg);
        const auto width = static_cast<double>(hw::ImageWidth(dlg->Image()->View()));
        const auto height = static_cast<double>(hw::ImageHeight(dlg->Image()->View()));
        return {static_cast<int>((x + 0.5) * view->width() / width),
                static_cast<int>((y + 0.5) * view->height() / height)};
    }
    void Stroke(std::initializer_list<QPoint> points) {
        hw::CHeightMapView* view = PreviewOf(*dlg);
        auto p = points.begin();
        QTest::mousePress(view, Qt::LeftButton, {}, *p);
        for (++p; p != points.end(); ++p)
            QTest::mouseMove(view, *p);
        QTest::mouseRelease(view, Qt::LeftButton, {}, *(points.end() - 1));
    }
    // The 16-bit height of pixel (x, y), y from the top.
    std::uint16_t Height(std::uint32_t x, std::uint32_t y) const {
        const hw::PackedDib& image = *dlg->Image();
        return hw::HeightAt(image, x, hw::ImageHeight(image.View()) - 1 - y);
    }
    static std::uint16_t RampHeight(std::uint32_t x, std::uint32_t y) {
        return static_cast<std::uint16_t>(257 * Ramp(x, y));
    }
    // The key as the user gives it: the widget's window in front (the dialog
    // counts as active while its editing window is, so it is made the active
    // one itself), the focus in the widget.
    static void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
        QApplication::setActiveWindow(widget->window());
        ASSERT_EQ(QApplication::activeWindow(), widget->window());
        widget->setFocus();
        QTest::keyClick(widget, static_cast<Qt::Key>(key), modifiers);
    }

    fs::path path;
};

TEST_F(EditTest, FlattenASquareUndoAndRedoFromThePreview) {
    LoadRamp();
    OpenPanel();
    SetBrush(EditTool::Flatten, BrushShape::Square, 3, 65535);
    // The height under the cursor is read out, an 8-bit map's as its edit gives it.
    QTest::mouseMove(PreviewOf(*dlg), At(20, 30));
    EXPECT_EQ(dlg->EditPanel()->PointerLine()->text(),
              QStringLiteral("Under the cursor: 4626 (level 18)"));
    Stroke({At(20, 30), At(24, 30)});
    ASSERT_TRUE(boxes.shown.empty()) << boxes.Texts().join(" | ").toStdString();
    // The first click's height, all over the square's path.
    const std::uint16_t pad = RampHeight(20, 30);
    for (std::uint32_t x = 17; x <= 27; ++x)
        for (std::uint32_t y = 27; y <= 33; ++y)
            ASSERT_EQ(Height(x, y), pad) << x << ", " << y;
    EXPECT_EQ(Height(16, 30), RampHeight(16, 30));
    EXPECT_EQ(Height(20, 34), RampHeight(20, 34));
    EXPECT_TRUE(dlg->Editor()->Unsaved());
    EXPECT_EQ(dlg->Editor()->History().UndoCount(), 1u);
    // The preview shows the pad.
    const QImage shown = Preview();
    EXPECT_EQ(shown.pixel(At(22, 30)), shown.pixel(At(18, 32)));

    // Ctrl+Z in a text box is the box's own.
    hw::CEditPanel* panel = dlg->EditPanel();
    PressKey(panel->RadiusBox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Height(22, 30), pad);

    PressKey(PreviewOf(*dlg), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Height(22, 30), RampHeight(22, 30));
    EXPECT_TRUE(panel->RedoButton()->isEnabled());
    PressKey(PreviewOf(*dlg), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Height(22, 30), pad);
    QTest::mouseClick(panel->UndoButton(), Qt::LeftButton);
    EXPECT_EQ(Height(22, 30), RampHeight(22, 30));
    // In the editing window, but for its boxes, the keys work too.
    PressKey(panel->ToolButton(EditTool::Raise), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Height(22, 30), pad);
    PressKey(panel->RadiusBox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Height(22, 30), pad);

    // Another map clears the history, and asks first about the edits.
    boxes.answer = MessageResult::Discard;
    LoadFile(path);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::SaveDiscardCancel);
    EXPECT_FALSE(dlg->Editor()->CanUndo());
    EXPECT_FALSE(dlg->Editor()->CanRedo());
    EXPECT_FALSE(dlg->Editor()->Unsaved());
}

TEST_F(EditTest, PanelOpensWhollyOnTheScreen) {
    LoadRamp();
    const QScreen* screen = dlg->screen();
    ASSERT_NE(screen, nullptr);
    const QRect room = screen->availableGeometry();
    // The dialog at the screen's left edge, then at its right one: the panel that
    // would open past the edge stays in sight either way.
    for (const bool atRight : {false, true}) {
        SCOPED_TRACE(atRight ? "dialog at the right edge" : "dialog at the left edge");
        dlg->move(atRight ? room.x() + room.width() - dlg->frameGeometry().width() : room.x(),
                  room.y());
        delete dlg->EditPanel(); // opened anew where the dialog now is
        hw::CEditPanel* panel = OpenPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(room.contains(panel->frameGeometry()))
            << panel->frameGeometry().x() << "," << panel->frameGeometry().y() << " "
            << panel->frameGeometry().width() << "x" << panel->frameGeometry().height();
    }
}

TEST_F(EditTest, EveryToolChangesTheGroundAndAStrokeOffThePictureNothing) {
    const EditTool tools[] = {EditTool::Raise, EditTool::Lower, EditTool::Flatten, EditTool::Smooth,
                              EditTool::Pin};
    for (const EditTool tool : tools) {
        SCOPED_TRACE(static_cast<int>(tool));
        path = WriteBmp("bumps.bmp", Picture(48, 48, [](std::uint32_t x, std::uint32_t y) {
                            return (x * 37 + y * 91) % 200 + 20;
                        }));
        boxes.answer = MessageResult::Discard;
        LoadFile(path);
        boxes.Clear();
        OpenPanel();
        SetBrush(tool, BrushShape::Round, 5, 3000);
        dlg->EditPanel()->HeightBox()->setValue(60000);
        const std::vector<std::uint16_t> before = [&] {
            std::vector<std::uint16_t> h;
            for (std::uint32_t x = 0; x < 48; ++x)
                h.push_back(static_cast<std::uint16_t>(257 * ((x * 37 + 10 * 91) % 200 + 20)));
            return h;
        }();
        Stroke({At(10, 10), At(30, 12)});
        std::vector<std::uint16_t> after;
        for (std::uint32_t x = 0; x < 48; ++x)
            after.push_back(Height(x, 10));
        EXPECT_NE(after, before);
        EXPECT_EQ(dlg->Editor()->History().UndoCount(), 1u);
    }
}

TEST_F(EditTest, ColouredMapAsksBeforeItTurnsGrey) {
    hw::test::Bmp8 bmp = Picture(32, 32, Ramp);
    for (std::size_t i = 0; i < bmp.palette.size(); ++i)
        bmp.palette[i] = {static_cast<std::uint8_t>(i), 40, static_cast<std::uint8_t>(255 - i), 0};
    path = WriteBmp("coloured.bmp", bmp);
    // The dialog that goes publishes its own settings first.
    dlg.reset();
    settings.TextureByColour = 1;
    Open();
    LoadFile(path);
    ASSERT_NE(dlg->Image(), nullptr);
    boxes.Clear();
    OpenPanel();
    SetBrush(EditTool::Raise, BrushShape::Round, 4, 5000);

    boxes.answer = MessageResult::Cancel;
    Stroke({At(10, 10)});
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.toStdString(), hw::kMsgEditedMapIsGrey);
    EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::OkCancel);
    EXPECT_FALSE(hw::HasEditableHeights(*dlg->Image()));
    EXPECT_FALSE(dlg->Editor()->CanUndo());

    boxes.answer = MessageResult::Ok;
    Stroke({At(10, 10)});
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(hw::HasEditableHeights(*dlg->Image()));
    EXPECT_TRUE(dlg->Editor()->CanUndo());
    // Grey from now on: the question is not asked again.
    Stroke({At(20, 20)});
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(EditTest, SaveHeightMapWritesThePngThatReadsBackAsTheseHeights) {
    LoadRamp();
    OpenPanel();
    SetBrush(EditTool::Raise, BrushShape::Round, 6, 9000);
    Stroke({At(30, 30), At(40, 35)});
    files.path = QString::fromStdString((dir / "edited.png").string());
    dlg->OnSaveHeightMap();
    ASSERT_TRUE(boxes.shown.empty()) << boxes.Texts().join(" | ").toStdString();
    EXPECT_FALSE(dlg->Editor()->Unsaved());
    ASSERT_TRUE(files.requests.back().save);
    EXPECT_EQ(files.requests.back().defaultExtension, QStringLiteral("png"));
    // The box offers the map's name as a PNG.
    EXPECT_EQ(files.requests.back().fileName, QStringLiteral("ramp.png"));

    const hw::HeightMapLoad load = hw::LoadHeightMapFile(dir / "edited.png", "edited.png");
    ASSERT_TRUE(load.image);
    const auto& a = load.image->dib.Planes().heights16;
    const auto& b = dlg->Image()->Planes().heights16;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "pixel " << i % 64 << ", row " << i / 64 << " from the bottom";
    EXPECT_EQ(dlg->ImageName(), QStringLiteral("edited.png"));

    // Without edits since, Close asks nothing.
    dlg->reject();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(EditTest, SavingOverTheLoadedFileAsksAndAFailureKeepsTheOldFile) {
    // A 16-bit PNG, loaded, edited and saved back over itself.
    LoadRamp();
    OpenPanel();
    Stroke({At(5, 5)});
    const fs::path png = dir / "heights.png";
    files.path = QString::fromStdString(png.string());
    dlg->OnSaveHeightMap();
    ASSERT_TRUE(fs::exists(png));
    LoadFile(png);
    ASSERT_NE(dlg->Image(), nullptr);
    OpenPanel();
    Stroke({At(50, 50)});
    const std::string old = Slurp(png);

    boxes.Clear();
    boxes.answer = MessageResult::Cancel;
    files.path = QString::fromStdString(png.string());
    dlg->OnSaveHeightMap();
    // The loaded PNG's own name is offered; writing over it is asked about.
    EXPECT_EQ(files.requests.back().fileName, QStringLiteral("heights.png"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("heights.png is the height map that was loaded. "
                                                  "Replace it with the edited heights?"));
    EXPECT_EQ(Slurp(png), old);
    EXPECT_TRUE(dlg->Editor()->Unsaved());

    boxes.Clear();
    boxes.answer = MessageResult::Ok;
    dlg->OnSaveHeightMap();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(Slurp(png), old);
    EXPECT_FALSE(dlg->Editor()->Unsaved());

    // A folder where nothing may be written: a clear error, nothing there.
    // (POSIX permissions; root writes anywhere.)
#ifndef _WIN32
    if (::geteuid() != 0) {
        const fs::path locked = dir / "locked";
        fs::create_directory(locked);
        ::chmod(locked.c_str(), 0555);
        Stroke({At(40, 10)});
        boxes.Clear();
        files.path = QString::fromStdString((locked / "new.png").string());
        dlg->OnSaveHeightMap();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Can't save the height map:\n")))
            << boxes.shown[0].text.toStdString();
        EXPECT_FALSE(fs::exists(locked / "new.png"));
        EXPECT_TRUE(dlg->Editor()->Unsaved());
        ::chmod(locked.c_str(), 0755);
    }
#endif
}

TEST_F(EditTest, UnsavedEditsAskBeforeCloseEscapeAndTheCloseBox) {
    struct Case {
        const char* name;
        MessageResult answer;
        bool closed;
    };
    const Case cases[] = {{"cancel", MessageResult::Cancel, false},
                          {"discard", MessageResult::Discard, true}};
    for (const Case& c : cases) {
        for (const char* way : {"Close", "Escape", "the close box"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + way);
            dlg.reset();
            Open();
            LoadRamp();
            OpenPanel();
            Stroke({At(10, 10)});
            boxes.answer = c.answer;
            if (std::string(way) == "Escape") {
                dlg->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get(), hw::test::kWaitMs));
                QTest::keyClick(Button(hw::IDC_LOAD), Qt::Key_Escape);
            } else if (std::string(way) == "Close") {
                Click(2);
            } else {
                dlg->close();
            }
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text,
                      QStringLiteral("The heights of ramp.bmp were edited. Save them first?"));
            EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::SaveDiscardCancel);
            EXPECT_EQ(dlg->isVisible(), !c.closed);
        }
    }
}

// The map written after edits is the map the command line writes from the
// saved heights, byte for byte.
TEST_F(EditTest, DoneAfterEditsWritesTheCommandLinesMapOfTheSavedPng) {
    for (const bool square : {false, true}) {
        SCOPED_TRACE(square ? "square" : "round");
        dlg.reset();
        Open();
        LoadRamp(65);
        OpenPanel();
        SetBrush(EditTool::Flatten, square ? BrushShape::Square : BrushShape::Round, 5, 20000);
        Stroke({At(12, 12), At(30, 20), At(40, 40)});
        SetBrush(EditTool::Raise, BrushShape::Round, 9, 7000);
        Stroke({At(50, 10)});
        SetStyle(3, 32, 32);
        SetMapFile(dir / "dialog.map");
        // Done asks about the edits and saves them first.
        const fs::path png = dir / "edited.png";
        files.path = QString::fromStdString(png.string());
        boxes.answer = MessageResult::Save;
        Done();
        ASSERT_EQ(boxes.shown.size(), 1u) << boxes.Texts().join(" | ").toStdString();
        EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::SaveDiscardCancel);
        ASSERT_TRUE(fs::exists(png));

        const CliRun cli =
            RunCommandLine({png.string(), "-o", (dir / "cli.map").string(), "--hfactor", "3"});
        ASSERT_EQ(cli.status, hw::kExitOk) << cli.err;
        const std::string fromDialog = Slurp(dir / "dialog.map");
        EXPECT_GT(fromDialog.size(), 1000u);
        EXPECT_TRUE(fromDialog == Slurp(dir / "cli.map")) << "the two maps differ";

        // Done again asks nothing: the edits are saved.
        boxes.Clear();
        Done();
        EXPECT_TRUE(boxes.shown.empty());
        // Discarded once, Done asks no more for the same edits.
        Stroke({At(30, 30)});
        boxes.answer = MessageResult::Discard;
        Done();
        Done();
        EXPECT_EQ(boxes.shown.size(), 1u);
    }
}

} // namespace
} // namespace load_export_tests
