// Height editing on big maps, each path on its own: a stroke of a 64-pixel
// square Flatten brush to the preview (press and each drag, repainted, with
// the count of the limits line running meanwhile at grid size 1), to the
// "Quake 2 limits" line (its count done in the background, at the grid size
// given), and to the 3D view at grid size 1 (its terrain built again); undo
// and redo to the preview and the 3D view. On 4097 x 4097 and 1025 x 1025
// maps of 16-bit rolling hills.
// Run it under a display for the 3D view: tools/xvfb-test.sh hw_bench_edit
//   hw_bench_edit [strokes, default 10] [side:limits grid,..., default "4097:1,1025:1"]

#include "bench/RollingHills.h"
#include "image/ImageBuilder.h"
#include "platform/DialogTemplate.h"
#include "terrain/HeightEdit.h"
#include "ui/C3DViewWnd.h"
#include "ui/CEditPanel.h"
#include "ui/CHeightEditor.h"
#include "ui/CHeightMapView.h"
#include "ui/CHillwrightDlg.h"
#include "ui/CQ2LimitsLine.h"
#include "ui/Resource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

double MemoryMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::char_traits<char>::length(field)) / 1024.0;
    return 0;
}

hw::LoadedImage Hills(std::uint32_t side) {
    const std::vector<std::uint8_t> levels = hw::bench::RollingHills(side);
    hw::ImageBuilder builder(side, side, hw::PixelKind::Grey16);
    std::vector<std::uint16_t> row(side);
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x)
            row[x] = static_cast<std::uint16_t>(257 * levels[x + std::size_t{y} * side] + (x % 7));
        builder.SetHeightRow(y, row.data());
    }
    return builder.Finish();
}

// Spins the event loop until done says so (a minute at most); the seconds taken.
double WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

struct Times {
    std::vector<double> seconds;
    void Add(double s) { seconds.push_back(s); }
    void Print(const char* what, double goal) {
        std::sort(seconds.begin(), seconds.end());
        if (seconds.empty())
            return;
        std::printf("  %-44s median %7.1f ms, worst %7.1f ms (of %zu; goal %.0f ms)\n", what,
                    1000 * seconds[seconds.size() / 2], 1000 * seconds.back(), seconds.size(),
                    1000 * goal);
    }
};

double Clock(const std::function<void()>& run) {
    QElapsedTimer clock;
    clock.start();
    run();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

void SetGridSize(hw::CHillwrightDlg& dlg, unsigned grid) {
    hw::SetDlgItemText(&dlg, hw::IDC_GRID_SIZE, QString::number(grid));
    QCoreApplication::processEvents();
}

void Bench(std::uint32_t side, unsigned limitsGrid, int strokes) {
    hw::AppSettings settings = hw::DefaultSettings();
    hw::CHillwrightDlg dlg(settings);
    dlg.show();
    dlg.AdoptImage(Hills(side), QStringLiteral("hills.png"));
    dlg.ResetAfterLoad();
    auto* preview = hw::GetDlgItemAs<hw::CHeightMapView>(&dlg, hw::IDC_PREVIEW);
    dlg.OnEditHeights();
    hw::CEditPanel* panel = dlg.EditPanel();
    panel->ToolButton(hw::EditTool::Flatten)->setChecked(true);
    panel->ShapeButton(hw::BrushShape::Square)->setChecked(true);
    panel->RadiusBox()->setValue(64);
    panel->StrengthBox()->setValue(65535);
    hw::CQ2LimitsLine* limits = dlg.LimitsLine();
    std::printf("%u x %u, 16-bit, Flatten with a square brush of radius 64:\n", side, side);

    const auto point = [&](int n, int step) {
        const int w = preview->width();
        return QPoint(20 + (n * 37) % (w - 60) + 3 * step, 20 + (n * 53) % (w - 40));
    };
    // The preview, with the count at grid size 1 under way as each stroke
    // begins (the stroke makes it give up rather than copy the image).
    Times press, drag, undo, redo;
    for (int n = 0; n < strokes; ++n) {
        press.Add(Clock([&] {
            QTest::mousePress(preview, Qt::LeftButton, {}, point(n, 0));
            preview->repaint();
        }));
        for (int step = 1; step <= 5; ++step)
            drag.Add(Clock([&] {
                QTest::mouseMove(preview, point(n, step));
                preview->repaint();
            }));
        QTest::mouseRelease(preview, Qt::LeftButton, {}, point(n, 5));
        QCoreApplication::processEvents();
    }
    for (int n = 0; n < strokes; ++n)
        undo.Add(Clock([&] {
            dlg.Editor()->Undo();
            preview->repaint();
        }));
    for (int n = 0; n < strokes; ++n)
        redo.Add(Clock([&] {
            dlg.Editor()->Redo();
            preview->repaint();
        }));

    // The limits line at a grid size the game could hold.
    SetGridSize(dlg, limitsGrid);
    WaitFor([&] { return !limits->Busy(); });
    Times toLimits;
    for (int n = 0; n < strokes; ++n) {
        QTest::mousePress(preview, Qt::LeftButton, {}, point(n + 50, 0));
        QTest::mouseMove(preview, point(n + 50, 3));
        toLimits.Add(Clock([&] {
            QTest::mouseRelease(preview, Qt::LeftButton, {}, point(n + 50, 3));
            QCoreApplication::processEvents();
            WaitFor([&] { return !limits->Busy(); });
        }));
    }
    press.Print("press to the preview repainted", 0.016);
    drag.Print("each drag to the preview repainted", 0.016);
    char what[80];
    std::snprintf(what, sizeof what, "stroke's end to the limits line, grid size %u", limitsGrid);
    toLimits.Print(what, 0.5);
    undo.Print("undo to the preview repainted", 0.016);
    redo.Print("redo to the preview repainted", 0.016);
    std::printf("  undo history: %zu strokes, %.2f MB\n", dlg.Editor()->History().UndoCount(),
                static_cast<double>(dlg.Editor()->History().Bytes()) / 1048576.0);

    // The 3D view on its own at grid size 1: each change to the terrain built again.
    SetGridSize(dlg, 1);
    dlg.On3DView();
    hw::C3DViewWnd* view = dlg.View3D();
    WaitFor([&] { return view->BuildCount() > 0 && !view->RefreshPending(); });
    if (!view->Message().isEmpty()) {
        std::printf("  3D view: %s\n",
                    qPrintable(view->Message().section(QLatin1Char('\n'), 0, 0)));
        return;
    }
    Times stroke3d, undo3d, redo3d;
    // The count of the limits line at grid size 1 runs beside it all along.
    const auto rebuilt = [&](const std::function<void()>& change) {
        const int builds = view->BuildCount();
        return Clock([&] {
            change();
            WaitFor([&] { return view->BuildCount() > builds; });
        });
    };
    for (int n = 0; n < strokes; ++n)
        stroke3d.Add(rebuilt([&] {
            QTest::mousePress(preview, Qt::LeftButton, {}, point(n + 100, 0));
            QTest::mouseMove(preview, point(n + 100, 3));
            QTest::mouseRelease(preview, Qt::LeftButton, {}, point(n + 100, 3));
        }));
    for (int n = 0; n < strokes; ++n)
        undo3d.Add(rebuilt([&] { dlg.Editor()->Undo(); }));
    for (int n = 0; n < strokes; ++n)
        redo3d.Add(rebuilt([&] { dlg.Editor()->Redo(); }));
    std::printf("  3D view drawn at grid size %u\n",
                hw::C3DViewWnd::DrawnGridSize(*view->Source()));
    stroke3d.Print("stroke to the 3D view built", 0.5);
    undo3d.Print("undo to the 3D view built", 0.5);
    redo3d.Print("redo to the 3D view built", 0.5);
    std::printf("  peak memory of the process so far: %.0f MB\n", MemoryMb("VmHWM:"));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int strokes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const QString sides = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("4097:1,1025:1");
    for (const QString& side : sides.split(QLatin1Char(',')))
        Bench(side.section(QLatin1Char(':'), 0, 0).toUInt(),
              std::max(1u, side.section(QLatin1Char(':'), 1, 1).toUInt()), strokes);
    return 0;
}
