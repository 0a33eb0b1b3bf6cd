// The picture of height editing for the guide, and the check a user makes: a
// 64-pixel square pad flattened on a 1025 x 1025 map, seen in the 3D view,
// undone and redone, each timed until the 3D view has built the terrain again.
// The dialog, the "Edit Heights" window and the 3D view stand side by side;
// the picture is of the whole screen. Run it under a display:
//   tools/xvfb-test.sh hw_edit_screenshot <out.png> [height map]
// Without a height map, rolling hills of 1025 x 1025 pixels are made up.

#include "image/HeightMapFile.h"
#include "image/ImageBuilder.h"
#include "platform/DialogTemplate.h"
#include "platform/Platform.h"
#include "tests/support/Waiting.h"
#include "ui/C3DViewWidget.h"
#include "ui/C3DViewWnd.h"
#include "ui/CEditPanel.h"
#include "ui/CHeightEditor.h"
#include "ui/CHeightMapView.h"
#include "ui/CHillwrightDlg.h"
#include "ui/CStylePage.h"
#include "ui/Resource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {

hw::LoadedImage Hills(std::uint32_t side) {
    hw::ImageBuilder builder(side, side, hw::PixelKind::Grey16);
    std::vector<std::uint16_t> row(side);
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            const double u = static_cast<double>(x) / side, v = static_cast<double>(y) / side;
            const double h = 0.45 + 0.25 * std::sin(6.1 * u) * std::cos(4.3 * v) +
                             0.12 * std::sin(17.0 * u + 3.0 * v) * std::sin(13.0 * v);
            row[x] = static_cast<std::uint16_t>(std::clamp(h, 0.0, 1.0) * 65535);
        }
        builder.SetHeightRow(y, row.data());
    }
    return builder.Finish();
}

double Seconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: hw_edit_screenshot <out.png> [height map]\n");
        return 2;
    }
    hw::AppSettings settings = hw::DefaultSettings();
    hw::CHillwrightDlg dlg(settings);
    dlg.move(10, 10);
    dlg.show();
    if (argc > 2) {
        hw::HeightMapLoad load = hw::LoadHeightMapFile(argv[2], argv[2]);
        if (!load.image) {
            std::fprintf(stderr, "%s: no usable height map\n", argv[2]);
            return 1;
        }
        dlg.AdoptImage(std::move(*load.image),
                       QFileInfo(QString::fromLocal8Bit(argv[2])).fileName());
    } else {
        dlg.AdoptImage(Hills(1025), QStringLiteral("hills-1025.png"));
    }
    dlg.ResetAfterLoad();
    // Hills high enough to be seen as hills beside cells of 32 units.
    hw::SetDlgItemText(dlg.StylePage(), hw::IDC_H_FACTOR, QStringLiteral("40"));
    dlg.UpdateFigures();

    dlg.OnEditHeights();
    hw::CEditPanel* panel = dlg.EditPanel();
    panel->move(10, dlg.frameGeometry().bottom() + 40);
    panel->ToolButton(hw::EditTool::Flatten)->setChecked(true);
    panel->ShapeButton(hw::BrushShape::Square)->setChecked(true);
    panel->RadiusBox()->setValue(32); // 65 pixels across
    panel->StrengthBox()->setValue(65535);
    dlg.On3DView();
    hw::C3DViewWnd* view = dlg.View3D();
    view->setGeometry(dlg.frameGeometry().right() + 20, 40, 1280 - dlg.frameGeometry().right() - 40,
                      640);
    if (!QTest::qWaitForWindowExposed(view, hw::test::kWaitMs) ||
        !QTest::qWaitFor([&] { return view->BuildCount() > 0 && !view->RefreshPending(); },
                         hw::test::kWaitMs)) {
        std::fprintf(stderr, "the 3D view did not come up\n");
        return 1;
    }
    if (!view->Message().isEmpty()) {
        std::fprintf(stderr, "3D view: %s\n", qPrintable(view->Message()));
        return 1;
    }

    auto* preview = hw::GetDlgItemAs<hw::CHeightMapView>(&dlg, hw::IDC_PREVIEW);
    const QPoint pad(preview->width() * 55 / 100, preview->height() * 45 / 100);
    const auto timed = [&](const char* what, const std::function<void()>& change) {
        const int builds = view->BuildCount();
        QElapsedTimer clock;
        clock.start();
        change();
        if (!QTest::qWaitFor([&] { return view->BuildCount() > builds; }, hw::test::kWaitMs))
            std::fprintf(stderr, "%s the 3D view was not built again\n", what);
        std::printf("%-28s %.3f s to the 3D view built\n", what, Seconds(clock));
    };
    timed("flatten a 65 x 65 pad:", [&] {
        QTest::mousePress(preview, Qt::LeftButton, {}, pad);
        QTest::mouseRelease(preview, Qt::LeftButton, {}, pad);
    });
    // Without a window manager, the window shown last stays in front.
    dlg.raise();
    QApplication::setActiveWindow(&dlg);
    if (!QTest::qWaitForWindowActive(&dlg, hw::test::kWaitMs))
        std::fprintf(stderr, "the dialog did not come to the front\n");
    preview->setFocus();
    timed("undo (Ctrl+Z):", [&] { QTest::keyClick(preview, Qt::Key_Z, Qt::ControlModifier); });
    timed("redo (Ctrl+Y):", [&] { QTest::keyClick(preview, Qt::Key_Y, Qt::ControlModifier); });

    // The brush's outline where the pad is, and the 3D view drawn since.
    QTest::mouseMove(preview, pad);
    QSignalSpy drawn(view->View(), &QOpenGLWidget::frameSwapped);
    view->View()->update();
    if (!QTest::qWaitFor([&] { return drawn.count() > 0; }, hw::test::kWaitMs))
        std::fprintf(stderr, "the 3D view drew nothing\n");
    QCoreApplication::processEvents();
    QScreen* screen = dlg.screen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "%s: not written\n", argv[1]);
        return 1;
    }
    return 0;
}
