// The main dialog's ways into the About box and the help page.

#include "TestSupport.h"

#include "settings/AppSettings.h"
#include "ui/CHillwrightDlg.h"
#include "ui/Resource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace hw {
namespace {

TEST(MainDialogEntries, HelpButtonOpensTheHelpPageBelowTheWorkingDirectory) {
    test::CShellRecorder shell;
    AppSettings settings = DefaultSettings();
    hw::CHillwrightDlg dlg(settings);
    auto* help = dlg.findChild<QPushButton*>(QString::number(hw::ID_HELP));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), QStringLiteral("&Help"));
    help->click();
    ASSERT_EQ(shell.openedUrls.size(), 1u);
    EXPECT_TRUE(shell.openedUrls[0].isLocalFile());
    EXPECT_TRUE(shell.openedUrls[0].toLocalFile().endsWith(QStringLiteral("/help/main.html")));
}

TEST(MainDialogEntries, ContextMenuOffersTheAboutEntry) {
    AppSettings settings = DefaultSettings();
    hw::CHillwrightDlg dlg(settings);
    dlg.show();

    QStringList entries;
    // The menu runs its own loop: look at it once it stands, then close it
    // without choosing, so no About box opens.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                entries << action->text();
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            dlg.mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(&dlg, &event);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("&New..."), QStringLiteral("3D &View..."),
                                    QStringLiteral("&Edit Heights..."),
                                    QStringLiteral("&Save Height Map..."),
                                    QStringLiteral("&About Hillwright...")}));
}

} // namespace
} // namespace hw
