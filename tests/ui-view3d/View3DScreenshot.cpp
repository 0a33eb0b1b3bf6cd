// Pictures of the 3D view for the README and the help page; run under a
// display with OpenGL (Xvfb and Mesa will do):
//   hw_view3d_screenshot <out.png> <height map .bmp> [grid] [wireframe] [colour] [simplify]
//                        [hfactor=N] [steep=ANGLE] [high=HEIGHT] [ceiling] [cave=GAP]
//                        [orbit=DX,DY] [zoom=STEPS] [seal] [structure]
// "colour" turns textures by colour on with the red detail flag; "simplify"
// checks "Simplify" with its default limits; "steep=" and "high=" switch the
// ground rules on at that angle and height; "ceiling" and "cave=" choose the
// orientation; "orbit=" and "zoom=" move the camera from its home as a drag
// of that many pixels and that many wheel steps would; "seal" checks "Seal in
// a sky box" (the vis choice stays Auto, the skeleton then), "structure" shows
// the brushes that stay structural for vis.
#include "image/BmpReader.h"
#include "image/LoadChecks.h"
#include "platform/DialogTemplate.h"
#include "tests/support/DialogControls.h"
#include "tests/support/Waiting.h"
#include "ui/C3DViewWidget.h"
#include "ui/C3DViewWnd.h"
#include "ui/CHillwrightDlg.h"
#include "ui/CSlider.h"
#include "ui/CStylePage.h"
#include "ui/CTexturesPage.h"
#include "ui/Resource.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <utility>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Hillwright"));
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s <out.png> <height map .bmp> [grid] [wireframe] [colour] [simplify] "
                     "[hfactor=N] [steep=ANGLE] [high=HEIGHT] [seal] [structure]\n",
                     argv[0]);
        return 2;
    }
    bool wireframe = false, colour = false, simplify = false, seal = false, structure = false;
    long grid = 4;
    const char *hFactor = nullptr, *steep = nullptr, *high = nullptr, *cave = nullptr;
    bool ceiling = false;
    float orbitX = 0, orbitY = 0, zoom = 0;
    for (int n = 3; n < argc; ++n) {
        if (!std::strncmp(argv[n], "hfactor=", 8))
            hFactor = argv[n] + 8;
        else if (!std::strncmp(argv[n], "steep=", 6))
            steep = argv[n] + 6;
        else if (!std::strncmp(argv[n], "high=", 5))
            high = argv[n] + 5;
        else if (!std::strncmp(argv[n], "cave=", 5))
            cave = argv[n] + 5;
        else if (!std::strcmp(argv[n], "ceiling"))
            ceiling = true;
        else if (!std::strncmp(argv[n], "orbit=", 6))
            std::sscanf(argv[n] + 6, "%f,%f", &orbitX, &orbitY);
        else if (!std::strncmp(argv[n], "zoom=", 5))
            zoom = std::strtof(argv[n] + 5, nullptr);
        else if (!std::strcmp(argv[n], "wireframe"))
            wireframe = true;
        else if (!std::strcmp(argv[n], "colour"))
            colour = true;
        else if (!std::strcmp(argv[n], "simplify"))
            simplify = true;
        else if (!std::strcmp(argv[n], "seal"))
            seal = true;
        else if (!std::strcmp(argv[n], "structure"))
            structure = true;
        else
            grid = std::atol(argv[n]);
    }
    hw::AppSettings settings = hw::DefaultSettings();
    hw::CHillwrightDlg dlg(settings);
    dlg.show();
    hw::FileByteSource file(argv[2]);
    hw::LoadOutcome outcome = hw::CheckLoadedImage(hw::ReadBmpFile(file));
    if (!outcome.image) {
        std::fprintf(stderr, "%s: no 8-bit height map\n", argv[2]);
        return 1;
    }
    dlg.AdoptImage(std::move(*outcome.image),
                   QFileInfo(QString::fromLocal8Bit(argv[2])).fileName());
    dlg.ResetAfterLoad();
    hw::test::Slider(dlg)->SetValue(grid);
    emit hw::test::Slider(dlg)->MouseUp();
    if (colour) {
        hw::CheckDlgButton(dlg.TexturesPage(), hw::IDC_TEXTURES_BY_COLOUR, true);
        hw::CheckDlgButton(dlg.TexturesPage(), hw::IDC_DETAIL_RED, true);
    }
    if (simplify) {
        hw::CheckDlgButton(dlg.StylePage(), hw::IDC_SIMPLIFY, true);
        hw::CheckDlgButton(dlg.StylePage(), hw::IDC_BUDGET, true);
    }
    if (seal)
        hw::CheckDlgButton(dlg.StylePage(), hw::IDC_SEAL, true);
    if (hFactor) {
        hw::CStylePage::StyleOptions style = dlg.StylePage()->Options();
        style.hFactor = static_cast<unsigned>(std::atol(hFactor));
        dlg.StylePage()->SetOptions(style);
    }
    if (ceiling)
        hw::CheckDlgButton(dlg.StylePage(), hw::IDC_CEILING, true);
    if (cave) {
        hw::CheckDlgButton(dlg.StylePage(), hw::IDC_CAVE, true);
        hw::CStylePage::StyleOptions style = dlg.StylePage()->Options();
        style.gap = static_cast<unsigned>(std::atol(cave));
        dlg.StylePage()->SetOptions(style);
    }
    const std::pair<const char*, std::pair<int, int>> rules[] = {
        {steep, {hw::IDC_STEEP, hw::IDC_STEEP_ANGLE}}, {high, {hw::IDC_HIGH, hw::IDC_HIGH_ABOVE}}};
    for (const auto& [value, ids] : rules) {
        if (!value)
            continue;
        hw::CheckDlgButton(dlg.TexturesPage(), ids.first, true);
        hw::SetDlgItemText(dlg.TexturesPage(), ids.second, QString::fromLatin1(value));
    }
    dlg.On3DView();
    hw::C3DViewWnd* view = dlg.View3D();
    view->resize(800, 600);
    view->Refresh();
    if (!view->View()) {
        std::fprintf(stderr, "no 3D view: %s\n", qPrintable(view->Message()));
        return 1;
    }
    // On the screen, with a frame drawn and shown since the last change.
    QSignalSpy shown(view->View(), &QOpenGLWidget::frameSwapped);
    view->View()->SetWireframe(wireframe);
    view->View()->SetShowStructure(structure);
    view->View()->Camera().Orbit(orbitX, orbitY);
    view->View()->Camera().Zoom(zoom);
    view->View()->update();
    if (!QTest::qWaitForWindowExposed(view, hw::test::kWaitMs) ||
        !QTest::qWaitFor([&] { return shown.count() > 0; }, hw::test::kWaitMs)) {
        std::fprintf(stderr, "the 3D view was never shown\n");
        return 1;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    // From the screen: a widget's own grab leaves out what is painted over
    // the OpenGL picture (the legend).
    QScreen* screen = view->screen();
    if (!screen || !screen->grabWindow(view->winId()).save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
