// Where the help command looks for its page and the address it hands on.
#include "ui/OpenHelp.h"

#include "ui/DataFolders.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace hw;
using hw::test::CShellRecorder;

namespace {

// Makes folder/help/main.html (or folder/main.html when flat) and returns its path.
QString MakeHelpPage(const QString& folder, bool flat = false) {
    // The two layouts match the two kinds of place searched: a working folder has the page in its
    // help folder, while an installed help folder holds it directly.
    const QString dir = flat ? folder : folder + QStringLiteral("/help");
    QDir().mkpath(dir);
    const QString page = dir + QStringLiteral("/main.html");
    QFile file(page);
    if (file.open(QIODevice::WriteOnly))
        file.write("<html></html>");
    return page;
}

class HelpTest : public ::testing::Test {
  protected:
    // Each test has a fixture of its own and so starts with an empty folder, which is removed with
    // its contents afterwards.
    QTemporaryDir root;
};

TEST_F(HelpTest, AddressOfAPageBelowAFolderWithAwkwardCharacters) {
    // In a URL '#' starts the fragment, '?' the query and '%' an escape. Were the path taken as
    // URL text, "My Maps #2" would be cut at the '#' and the rest would land in the fragment,
    // hence the checks below that fragment and query are empty.
    for (const char* name : {"My Maps #2", "100% done?", "plain"}) {
        SCOPED_TRACE(name);
        const QString working = root.filePath(QString::fromUtf8(name));
        const QString page = MakeHelpPage(working);
        const QUrl url = HelpPageUrl(working, {});
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_EQ(url.toLocalFile(), page);
        EXPECT_TRUE(url.fragment().isEmpty());
        EXPECT_TRUE(url.query().isEmpty());
        // What reaches the desktop is a proper address that reads back as the same file.
        EXPECT_EQ(QUrl(url.toString(QUrl::FullyEncoded)).toLocalFile(), page);
    }
    // The loop above already made this page under the same root. Encoded, each space becomes %20
    // and the '#' becomes %23.
    const QUrl hash = HelpPageUrl(root.filePath(QStringLiteral("My Maps #2")), {});
    EXPECT_TRUE(hash.toString(QUrl::FullyEncoded)
                    .endsWith(QStringLiteral("/My%20Maps%20%232/help/main.html")));
}

TEST_F(HelpTest, TheInstalledPageWhenTheWorkingFolderHasNone) {
    const QString working = root.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(working);
    const QString installed = root.filePath(QStringLiteral("share/hillwright/help"));
    const QString installedPage = MakeHelpPage(installed, true);
    // The first folder does not exist, so the search has to pass over it and go on to the next.
    const QStringList dirs{root.filePath(QStringLiteral("missing")), installed};

    EXPECT_EQ(HelpPageUrl(working, dirs).toLocalFile(), installedPage);

    // A page below the working folder comes first.
    const QString localPage = MakeHelpPage(working);
    EXPECT_EQ(HelpPageUrl(working, dirs).toLocalFile(), localPage);

    // With none anywhere the address still names the working folder's page.
    EXPECT_EQ(HelpPageUrl(root.filePath(QStringLiteral("empty")), {}).toLocalFile(),
              root.filePath(QStringLiteral("empty/help/main.html")));
}

TEST_F(HelpTest, DataFoldersBelowTheWorkingFolderComeFirstThenTheInstalledOnes) {
    const QString working = root.filePath(QStringLiteral("work"));
    const QString first = root.filePath(QStringLiteral("first"));
    const QString second = root.filePath(QStringLiteral("second"));
    // The first entry is never made, so a search that gave up there would fail the cases with an
    // installed folder.
    const QStringList dataDirs{root.filePath(QStringLiteral("missing")), first, second};
    struct Case {
        const char* what;
        QStringList folders; // made below root
        QString expected;
    };
    const Case cases[] = {
        {"none anywhere", {}, QString()},
        {"a file of that name is no folder", {}, QString()},
        {"the last installed one", {QStringLiteral("second/samples")}, second + "/samples"},
        {"the first installed one that has it",
         {QStringLiteral("first/samples"), QStringLiteral("second/samples")},
         first + "/samples"},
        {"below the working folder before any installed one",
         {QStringLiteral("work/samples"), QStringLiteral("first/samples")},
         working + "/samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one root, so what the case before made is cleared; otherwise its samples
        // folder would be found again.
        for (const char* made : {"work", "first", "second"})
            QDir(root.filePath(QString::fromLatin1(made))).removeRecursively();
        QDir().mkpath(working);
        // The case is picked by the start of its text, so rewording it would leave the file out
        // and merely repeat the case with nothing anywhere.
        if (QString::fromUtf8(c.what).startsWith(QStringLiteral("a file"))) {
            QFile file(working + "/samples");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        for (const QString& folder : c.folders)
            QDir().mkpath(root.filePath(folder));
        EXPECT_EQ(FindDataFolder(working, QStringLiteral("samples"), dataDirs), c.expected);
    }
}

TEST_F(HelpTest, TheInstalledHelpIsInTheInstalledDataFolders) {
    const QStringList data = InstalledDataDirs();
    QStringList help;
    for (const QString& dir : data)
        help << QDir(dir).filePath(QStringLiteral("help"));
    // The help folders must be the data folders in the same order, each with help below it.
    EXPECT_EQ(InstalledHelpDirs(), help);
    // Beside the program first, so a moved installation finds its own files.
    ASSERT_FALSE(data.isEmpty());
    // The section call drops the last part of the program's folder: /opt/app/bin gives /opt/app,
    // which the first data folder must start with.
    EXPECT_TRUE(data[0].startsWith(QCoreApplication::applicationDirPath().section('/', 0, -2)))
        << data[0].toStdString();
}

TEST_F(HelpTest, OnOpenHelpOpensThePageBelowTheCurrentFolder) {
    CShellRecorder shell;
    hw::test::CMessageBoxRecorder boxes;
    const QString working = root.filePath(QStringLiteral("work #1"));
    const QString page = MakeHelpPage(working);
    // The current folder belongs to the whole process, so it is noted here and put back before the
    // checks that could end the test early.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working));
    OnOpenHelp();
    // When the desktop's opener fails, the web-page program gets the address.
    shell.openUrlAnswer = false;
    shell.handlerCommand = QStringLiteral("web-browser %u");
    OnOpenHelp();
    EXPECT_TRUE(boxes.shown.empty());
    // And when that fails too, a message says so and names the page's file.
    shell.startAnswer = kOpenFileNotFound;
    OnOpenHelp();
    QDir::setCurrent(previous);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, HelpNotOpenedMessage(QUrl::fromLocalFile(page)));
    EXPECT_TRUE(boxes.shown[0].text.endsWith(QDir::toNativeSeparators(page)))
        << boxes.shown[0].text.toStdString();
    EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::Ok);

    // Each of the three calls tries the desktop's opener first. The first call succeeds there, so
    // only the second and third go on to start the web-page program.
    ASSERT_EQ(shell.openedUrls.size(), 3u);
    for (const QUrl& url : shell.openedUrls)
        EXPECT_EQ(url, QUrl::fromLocalFile(page));
    ASSERT_EQ(shell.started.size(), 2u);
    EXPECT_EQ(shell.started[0].program, QStringLiteral("web-browser"));
    // The folder's name has a space in it, yet the address put in place of %u must arrive as one
    // argument.
    ASSERT_EQ(shell.started[0].arguments.size(), 1);
    EXPECT_EQ(QUrl(shell.started[0].arguments[0]).toLocalFile(), page);
}

} // namespace
