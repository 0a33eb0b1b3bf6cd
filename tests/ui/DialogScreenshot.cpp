// Pictures of the main dialog for the README: one per page, with a sample
// height map in the preview and its grid shown.
//   hw_ui_screenshot <folder> [height map .bmp]
#include "image/BmpReader.h"
#include "image/LoadChecks.h"
#include "platform/DialogTemplate.h"
#include "platform/Platform.h"
#include "ui/CHillwrightDlg.h"
#include "ui/CPageTabCtrl.h"
#include "ui/CSlider.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Hillwright"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [height map .bmp]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    hw::AppSettings settings = hw::DefaultSettings();
    CHillwrightDlg dlg(settings);
    dlg.show();
    if (argc > 2) {
        hw::FileByteSource file(argv[2]);
        hw::LoadOutcome outcome = hw::CheckLoadedImage(hw::ReadBmpFile(file));
        if (!outcome.image) {
            std::fprintf(stderr, "%s: no 8-bit height map\n", argv[2]);
            return 1;
        }
        dlg.AdoptImage(std::move(*outcome.image));
        dlg.ResetAfterLoad();
        dlg.m_slider->SetValue(16);
        emit dlg.m_slider->MouseUp();
        hw::GetDlgItemAs<QPushButton>(&dlg, 1028)->click();
    }
    const char* names[] = {"dialog.png", "dialog-style.png", "dialog-textures.png"};
    for (int page = 0; page < 3; ++page) {
        dlg.m_tabPages->SelectPage(page);
        QTest::qWait(50);
        const QString path = folder.filePath(QString::fromLatin1(names[page]));
        if (!dlg.grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    dlg.reject();
    return 0;
}
