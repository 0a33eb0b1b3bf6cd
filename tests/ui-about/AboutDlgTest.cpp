// The About box: its texts and picture, its two links, and that every opening
// starts with fresh, unvisited links.
#include "ui/CAboutDlg.h"

#include "TestSupport.h"
#include "platform/DialogTemplate.h"
#include "resources/AboutInfo.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace hw;
using namespace hw::test;

namespace {

// Opens the real dialog with the fixture's recorders in place, finds its labels and button by
// control id, and reads what the user would see: texts, tool tips, geometry and drawn colour. A
// click on a link leaves a URL in the shell recorder and changes the link's colour, so checks of
// the unvisited state have to come before the click. The last test lets the box run its own modal
// loop and answers it from a timer.
const QColor kUnvisited(0, 0, 238);
const QColor kFollowed(85, 26, 139);

QLabel* Label(const QWidget& dialog, int id) {
    return GetDlgItemAs<QLabel>(&dialog, id);
}

QColor Drawn(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// The recorders are members so that they exist before a test body creates its dialog and outlast
// it.
class AboutDlgTest : public ::testing::Test {
  protected:
    CShellRecorder shell;
    CMessageBoxRecorder boxes;
    CDesktopRecorder desktop;
};

TEST_F(AboutDlgTest, ShowsItsTextsPictureAndLinks) {
    CAboutDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Hillwright"));

    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Hillwright Version 1.0")));
    EXPECT_TRUE(texts.contains(QString::fromUtf8(about::kSecondLine)));

    QLabel* web = Label(dialog, IDC_WEBSITE);
    QLabel* author = Label(dialog, IDC_AUTHOR);
    ASSERT_TRUE(web && author);
    EXPECT_EQ(dialog.WebSiteLink().GetLabel(), web);
    EXPECT_EQ(dialog.AuthorLink().GetLabel(), author);

    // The web site link opens what it shows; the author link writes an e-mail.
    EXPECT_EQ(web->text(), QString::fromUtf8(about::kWebSite));
    EXPECT_EQ(web->toolTip(), QString::fromUtf8(about::kWebSite));
    EXPECT_EQ(author->text(), QString::fromUtf8(about::kAuthorLine));
    const QString mailto = QStringLiteral("mailto:") + QString::fromUtf8(about::kAuthorEmail);
    EXPECT_EQ(author->toolTip(), mailto);
    EXPECT_EQ(dialog.AuthorLink().GetTarget(), mailto);

    for (QLabel* link : {web, author}) {
        SCOPED_TRACE(link->text().toStdString());
        EXPECT_FALSE(link->font().underline());
        EXPECT_EQ(Drawn(link), kUnvisited);
    }

    // The picture: 64 x 41 pixels, from the program's own resources.
    bool pictureFound = false;
    // Text labels have a null pixmap, which tells them apart from the picture. The flag catches a
    // dialog with no picture at all, where the size check would never run.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) {
            EXPECT_EQ(label->pixmap().size(), QSize(64, 41));
            pictureFound = true;
        }
    }
    EXPECT_TRUE(pictureFound);

    // Clicked last, since following a link changes the colour checked above.
    MouseClick(author);
    ASSERT_EQ(shell.openedUrls.size(), 1u);
    EXPECT_EQ(shell.openedUrls[0], QUrl(mailto));
}

TEST_F(AboutDlgTest, LinksFitTheirTextAndKeepClearOfTheButton) {
    CAboutDlg dialog;
    dialog.show();
    const QWidget* ok = GetDlgItem(&dialog, 1);
    ASSERT_TRUE(ok);
    for (int id : {IDC_WEBSITE, IDC_AUTHOR}) {
        SCOPED_TRACE(id);
        const QLabel* link = Label(dialog, id);
        ASSERT_TRUE(link);
        // The label is exactly as wide as its text, so a click beside the words misses the link.
        EXPECT_EQ(link->width(), link->fontMetrics().horizontalAdvance(link->text()));
        EXPECT_FALSE(link->geometry().intersects(ok->geometry()));
        EXPECT_TRUE(dialog.rect().contains(link->geometry()));
    }
}

TEST_F(AboutDlgTest, EveryOpeningStartsWithUnvisitedLinks) {
    {
        // The inner scope destroys the first dialog before the second is built, so a followed
        // state could only survive outside the dialog.
        CAboutDlg first;
        first.show();
        MouseClick(Label(first, IDC_WEBSITE));
        MouseClick(Label(first, IDC_AUTHOR));
        EXPECT_EQ(Drawn(Label(first, IDC_WEBSITE)), kFollowed);
        EXPECT_EQ(Drawn(Label(first, IDC_AUTHOR)), kFollowed);
    }
    CAboutDlg second;
    second.show();
    EXPECT_FALSE(second.WebSiteLink().IsFollowed());
    EXPECT_FALSE(second.AuthorLink().IsFollowed());
    EXPECT_EQ(Drawn(Label(second, IDC_WEBSITE)), kUnvisited);
    EXPECT_EQ(Drawn(Label(second, IDC_AUTHOR)), kUnvisited);
}

// ShowAboutBox blocks until the box closes, so the press has to come from a timer served by the
// box's own event loop. Ticks without an active modal widget only count as attempts, and the flag
// keeps OK from being clicked twice.
TEST_F(AboutDlgTest, ShowAboutBoxRunsModallyUntilOk) {
    int attempts = 0;
    bool pressed = false;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        ++attempts;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !pressed) {
            EXPECT_EQ(modal->windowTitle(), QStringLiteral("About Hillwright"));
            if (auto* ok = GetDlgItemAs<QPushButton>(modal, 1)) {
                pressed = true;
                ok->click();
            }
        }
        if (attempts > 500 && modal) // never leave the run hanging
            modal->close();
    });
    // Has to start before the blocking call. At 10 ms a tick, the 500 attempts above come to about
    // five seconds.
    presser.start(10);
    ShowAboutBox(nullptr);
    EXPECT_TRUE(pressed);
}

} // namespace
