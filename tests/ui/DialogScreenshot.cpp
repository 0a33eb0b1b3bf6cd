// Pictures of the main dialog for the README: one per page with a sample
// height map in the preview and its grid shown (the "Textures" page with Steep
// and High on), the line on a map just
// written, a lit tab title on a light and on a dark palette, and a fine grid
// over a picture larger than the preview.
//   hw_ui_screenshot <folder> [height map] [large height map]
// Without a large height map, rolling hills of 1024 x 768 pixels are made up.
#include "image/BmpReader.h"
#include "image/HeightMapFile.h"
#include "image/LoadChecks.h"
#include "platform/DialogTemplate.h"
#include "platform/Platform.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DialogControls.h"
#include "tests/support/Waiting.h"
#include "ui/CGeneralPage.h"
#include "ui/CHillwrightDlg.h"
#include "ui/CPageTabCtrl.h"
#include "ui/CQ2LimitsLine.h"
#include "ui/CSlider.h"
#include "ui/CStylePage.h"
#include "ui/CTexturesPage.h"
#include "ui/Resource.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

using hw::test::Slider;
using hw::test::Tabs;

class CSilentBoxes final : public hw::IMessageBoxes {
  public:
    hw::MessageResult Show(QWidget*, const QString& text, hw::MessageIcon,
                           hw::MessageButtons) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return hw::MessageResult::Ok;
    }
};

std::optional<hw::LoadedImage> ReadImage(const char* path) {
    hw::FileByteSource file(path);
    hw::LoadOutcome outcome = hw::LoadHeightMap(file);
    if (!outcome.image) {
        std::fprintf(stderr, "%s: no usable height map\n", path);
        return std::nullopt;
    }
    return std::move(*outcome.image);
}

bool Save(QWidget& widget, const QDir& folder, const char* name) {
    // What the last steps asked for (layouts, repaints) done first.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The "Quake 2 limits" line counted to its end.
void WaitForLimits(hw::CHillwrightDlg& dlg) {
    if (!QTest::qWaitFor([&] { return !dlg.LimitsLine()->Busy(); }, 120000))
        std::fprintf(stderr, "the limits are still being counted\n");
}

void ShowGridAt(hw::CHillwrightDlg& dlg, long size) {
    Slider(dlg)->SetValue(size);
    emit Slider(dlg)->MouseUp();
    if (!dlg.GridShown())
        hw::GetDlgItemAs<QPushButton>(&dlg, hw::IDC_SHOW_GRID)->click();
}

// The mouse over a tab until the control has lit it.
void HoverTab(hw::CHillwrightDlg& dlg, int index) {
    hw::CPageTabCtrl* tabs = Tabs(dlg);
    QTabBar* bar = tabs->tabBar();
    const QColor unlit = tabs->TitleColour(index);
    const QPoint at = bar->tabRect(index).center();
    int moves = 0;
    const bool lit = QTest::qWaitFor(
        [&] {
            QTest::mouseMove(bar, at + QPoint(++moves % 2, 0));
            return tabs->TitleColour(index) != unlit;
        },
        hw::test::kWaitMs);
    if (!lit)
        std::fprintf(stderr, "the tab under the mouse was not lit\n");
}

hw::LoadedImage MadeUpHills() {
    hw::test::Bmp8 bmp;
    bmp.rows = hw::test::MakeRows(1024, 768, [](std::uint32_t x, std::uint32_t y) {
        const double fx = static_cast<double>(x);
        const double fy = static_cast<double>(y);
        return static_cast<int>(127.5 + 60.0 * std::sin(fx / 70.0) * std::cos(fy / 55.0) +
                                60.0 * std::sin((fx + fy) / 160.0));
    });
    bmp.palette = hw::test::GreyPalette();
    const std::vector<std::uint8_t> file = hw::test::MakeBmp(bmp);
    std::vector<std::uint8_t> block(file.begin() + 14, file.end());
    hw::LoadOutcome outcome = hw::CheckLoadedImage(hw::PackedDib(std::move(block)));
    return std::move(*outcome.image);
}

// The General page with a gauge of every state: at grid 2 and cells of 60
// units the brushes stand on their limit (close), the brush sides past theirs
// (over), the planes well within and the world's reach close to its bound.
bool SaveGauges(hw::CHillwrightDlg& dlg, const QDir& folder, const char* name) {
    const hw::CStylePage::StyleOptions before = dlg.StylePage()->Options();
    hw::CStylePage::StyleOptions wide = before;
    wide.xSize = wide.ySize = 60;
    dlg.StylePage()->SetOptions(wide);
    Tabs(dlg)->SelectPage(1);
    Tabs(dlg)->SelectPage(0);
    ShowGridAt(dlg, 2);
    WaitForLimits(dlg);
    const bool saved = Save(*dlg.GeneralPage(), folder, name);
    dlg.StylePage()->SetOptions(before);
    Tabs(dlg)->SelectPage(1);
    Tabs(dlg)->SelectPage(0);
    return saved;
}

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    return dark;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Hillwright"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [height map] [large height map]\n", argv[0]);
        return 2;
    }
    CSilentBoxes boxes;
    hw::SetMessageBoxes(&boxes);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    hw::AppSettings settings = hw::DefaultSettings();
    {
        hw::CHillwrightDlg dlg(settings);
        dlg.show();
        if (argc > 2) {
            std::optional<hw::LoadedImage> image = ReadImage(argv[2]);
            if (!image)
                return 1;
            dlg.AdoptImage(std::move(*image));
            dlg.ResetAfterLoad();
            ShowGridAt(dlg, 16);
        }
        const char* names[] = {"dialog-loaded.png", "dialog-style.png", "dialog-textures.png"};
        // The ground rules on, their boxes in use; off again for the rest.
        const int groundRules[] = {hw::IDC_STEEP, hw::IDC_HIGH};
        for (int page = 0; page < 3; ++page) {
            Tabs(dlg)->SelectPage(page);
            for (int id : groundRules)
                hw::CheckDlgButton(dlg.TexturesPage(), id, page == 2);
            // The Style page with "Simplify" checked, its choices open.
            if (page == 1)
                hw::CheckDlgButton(dlg.StylePage(), hw::IDC_SIMPLIFY, true);
            if (!Save(dlg, folder, names[page]))
                return 1;
            if (page == 1)
                hw::CheckDlgButton(dlg.StylePage(), hw::IDC_SIMPLIFY, false);
        }
        for (int id : groundRules)
            hw::CheckDlgButton(dlg.TexturesPage(), id, false);
        Tabs(dlg)->SelectPage(0);
        if (argc > 2) {
            // The line on the map just written.
            // Written into a folder of its own, under a plain name.
            QTemporaryDir out;
            const QString previous = QDir::currentPath();
            QDir::setCurrent(out.path());
            auto* name = hw::GetDlgItemAs<QLineEdit>(dlg.GeneralPage(), hw::IDC_MAP_FILE);
            name->setText(QStringLiteral("hills.map"));
            hw::GetDlgItemAs<QPushButton>(&dlg, hw::IDOK)->click();
            QDir::setCurrent(previous);
            if (!Save(dlg, folder, "dialog-exported.png"))
                return 1;
            // Every brush of the picture: past the brush and side limits.
            ShowGridAt(dlg, 1);
            WaitForLimits(dlg);
            if (!Save(dlg, folder, "dialog-limits.png"))
                return 1;
            // Sealed and fitted to the stock game, a quarter kept free.
            const auto sealAndFit = [&](bool on) {
                Tabs(dlg)->SelectPage(1);
                hw::CheckDlgButton(dlg.StylePage(), hw::IDC_SEAL, on);
                hw::CheckDlgButton(dlg.StylePage(), hw::IDC_SIMPLIFY, on);
                Tabs(dlg)->SelectPage(0);
            };
            sealAndFit(true);
            WaitForLimits(dlg);
            if (!Save(dlg, folder, "dialog-fit.png"))
                return 1;
            sealAndFit(false);
            // Simplified to a max error of 2 with cells of 16 units, written.
            const hw::CStylePage::StyleOptions before = dlg.StylePage()->Options();
            hw::CStylePage::StyleOptions simplified = before;
            simplified.xSize = simplified.ySize = 16;
            simplified.simplify = true;
            simplified.fit = false;
            simplified.maxError = 2;
            simplified.maxBrushes = 8000;
            dlg.StylePage()->SetOptions(simplified);
            Tabs(dlg)->SelectPage(1);
            Tabs(dlg)->SelectPage(0);
            WaitForLimits(dlg);
            QDir::setCurrent(out.path());
            hw::GetDlgItemAs<QPushButton>(&dlg, hw::IDOK)->click();
            QDir::setCurrent(previous);
            WaitForLimits(dlg);
            if (!Save(dlg, folder, "dialog-simplified-export.png"))
                return 1;
            dlg.StylePage()->SetOptions(before);
            Tabs(dlg)->SelectPage(1);
            Tabs(dlg)->SelectPage(0);
            if (!SaveGauges(dlg, folder, "gauges-light.png"))
                return 1;
        }
        HoverTab(dlg, 2);
        if (!Save(dlg, folder, "dialog-hover.png"))
            return 1;
        {
            std::optional<hw::LoadedImage> large =
                argc > 3 ? ReadImage(argv[3]) : std::optional(MadeUpHills());
            if (!large)
                return 1;
            dlg.AdoptImage(std::move(*large));
            dlg.ResetAfterLoad();
            ShowGridAt(dlg, 1);
            WaitForLimits(dlg);
            if (!Save(dlg, folder, "dialog-fine-grid.png"))
                return 1;
        }
        dlg.reject();
    }
    // The same dialog on a dark palette, a tab lit.
    QApplication::setPalette(DarkPalette());
    hw::CHillwrightDlg dark(settings);
    dark.show();
    HoverTab(dark, 1);
    if (!Save(dark, folder, "dialog-hover-dark.png"))
        return 1;
    if (argc > 2) {
        std::optional<hw::LoadedImage> image = ReadImage(argv[2]);
        if (!image)
            return 1;
        dark.AdoptImage(std::move(*image));
        dark.ResetAfterLoad();
        if (!SaveGauges(dark, folder, "gauges-dark.png"))
            return 1;
    }
    dark.reject();
    return 0;
}
