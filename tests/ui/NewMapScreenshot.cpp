// Pictures of "New..." for the guide, taken from the screen as a user sees it
// (run it on a display, e.g. under xvfb-run):
//   new-map-dialog.png    the New Height Map dialog, filled in
//   dialog-generated.png  the main dialog with the ground it made, "Untitled"
//   hw_new_map_screenshot <folder>
#include "platform/DialogTemplate.h"
#include "platform/Platform.h"
#include "tests/support/UiFakes.h"
#include "tests/support/Waiting.h"
#include "ui/CHillwrightDlg.h"
#include "ui/CNewMapDlg.h"
#include "ui/CQ2LimitsLine.h"
#include "ui/Resource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace {

// The part of the screen that holds the widgets.
bool SaveScreen(const QRect& area, const QDir& folder, const char* name) {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    QTest::qWait(300); // the window manager's and the server's own drawing
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!screen.copy(area).save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QRect Frame(const QWidget& w) {
    return w.frameGeometry();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Hillwright"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    hw::AppSettings settings = hw::DefaultSettings();
    hw::CHillwrightDlg dlg(settings);
    dlg.move(40, 40);
    dlg.show();
    (void)QTest::qWaitForWindowExposed(&dlg, hw::test::kWaitMs);

    bool ok = true;
    hw::test::CModalDialogRecorder modal;
    modal.answer = [&](QDialog& d) {
        // Clear of the main dialog, so nothing of it shows round the edge.
        d.move(dlg.x(), dlg.frameGeometry().bottom() + 40);
        hw::test::Retype(&d, hw::IDC_NEW_WIDTH, QStringLiteral("513"));
        hw::test::Retype(&d, hw::IDC_NEW_HEIGHT, QStringLiteral("513"));
        hw::test::Retype(&d, hw::IDC_NEW_SEED, QStringLiteral("7"));
        ok = SaveScreen(Frame(d), folder, "new-map-dialog.png") && ok;
        QTest::mouseClick(hw::GetDlgItemAs<QAbstractButton>(&d, hw::IDOK), Qt::LeftButton);
        return d.result();
    };
    dlg.OnNewMap();
    if (!QTest::qWaitFor([&] { return !dlg.LimitsLine()->Busy(); }, 120000))
        std::fprintf(stderr, "the limits are still being counted\n");
    ok = SaveScreen(Frame(dlg), folder, "dialog-generated.png") && ok;
    return ok ? 0 : 1;
}
