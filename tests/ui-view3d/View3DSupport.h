#pragma once
// What the 3D view's tests share: a dialog with a height map loaded through
// its own load command (so the window title has a file name), and the view
// window opened from it.
#include "tests/support/Waiting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/C3DViewWidget.h"
#include "ui/C3DViewWnd.h"
#include "ui/CHillwrightDlg.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace view3d_tests {

using hw::test::Slider;

// pixel (x, y), y from the top: a ridge and a dip, over a palette whose
// first entries have the colour classes red, green and blue.
inline int Hills(std::uint32_t x, std::uint32_t y) {
    return static_cast<int>((x * 5 + y * 3 + (x * y) % 7) % 40);
}

inline hw::Palette ClassPalette() {
    hw::Palette palette = hw::test::GreyPalette();
    for (int n = 0; n < 40; n += 4)
        palette[static_cast<std::size_t>(n)] = {static_cast<std::uint8_t>(100 + n), 10, 10, 0};
    for (int n = 1; n < 40; n += 4)
        palette[static_cast<std::size_t>(n)] = {0, 0, static_cast<std::uint8_t>(100 + n), 0};
    return palette;
}

class View3DFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = hw::DefaultSettings();
        dlg = std::make_unique<hw::CHillwrightDlg>(settings);
        dlg->show();
    }
    void TearDown() override {
        dlg.reset();
        hw::SetProbe3DViewForTesting({});
    }

    // Loads a width x height map named name through the "..." button.
    void Load(std::uint32_t width, std::uint32_t height, const QString& name = "hills.bmp") {
        ASSERT_TRUE(folder.isValid());
        hw::test::Bmp8 bmp;
        bmp.rows = hw::test::MakeRows(width, height, Hills);
        bmp.palette = ClassPalette();
        const QString path = folder.filePath(name);
        ASSERT_TRUE(hw::test::WriteFileBytes(path.toStdString(), hw::test::MakeBmp(bmp)));
        files.path = path;
        dlg->OnLoadBitmap();
        ASSERT_TRUE(dlg->Image());
    }

    hw::C3DViewWnd* Open() {
        dlg->On3DView();
        hw::C3DViewWnd* view = dlg->View3D();
        EXPECT_NE(view, nullptr);
        return view;
    }

    // Lets the view's short wait for more changes run out and the view look
    // again: after this it shows what the dialog holds, or has kept what it
    // had because nothing it shows changed.
    void Follow() {
        const hw::C3DViewWnd* view = dlg->View3D();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->RefreshPending(); }, hw::test::kWaitMs));
    }

    QTemporaryDir folder;
    ui_tests::CMessageRecorder messages;
    ui_tests::CFileDialogRecorder files;
    hw::AppSettings settings;
    std::unique_ptr<hw::CHillwrightDlg> dlg;
};

} // namespace view3d_tests
