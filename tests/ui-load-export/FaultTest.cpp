// What the dialog meets from outside: a disk that fills up under the export,
// a file that breaks off while it is read, a settings store that holds
// nonsense or cannot be written, and long use.
#include "LoadExportSupport.h"

#include "platform/CSettingsStore.h"
#include "quake2/MapText.h"
#include "tests/support/ScratchFiles.h"
#include "ui/CHillwrightApp.h"
#include "ui/CSlider.h"
#include "ui/CTexturesPage.h"
#include "ui/Resource.h"

#include <QCheckBox>
#include <QFile>
#include <QTimer>

#include <cstdio>

#if defined(__linux__)
#include <sys/mount.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define HW_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HW_UNDER_ASAN 1
#endif
#endif

using namespace load_export_tests;

namespace {

constexpr const char* kOld = "// the map from yesterday\r\n{\r\n}\r\n";

class FaultTest : public DialogTest {
  protected:
    // Exports hills.bmp at grid size 1 (some 17 MB of text) onto target while
    // fault stands, then checks what the user sees and what stays on disk,
    // and that the next run, without the fault, writes.
    void ExpectDiskFullReported(const fs::path& target, const std::function<void()>& beginFault,
                                const std::function<void()>& endFault) {
        WriteText(target, kOld);
        LoadFile(SamplePath("hills.bmp"));
        ASSERT_NE(dlg->Image(), nullptr);
        SetMapFile(target);
        boxes.shown.clear();

        beginFault();
        Done();
        endFault();

        ASSERT_EQ(boxes.shown.size(), 1u) << boxes.Texts().join(" | ").toStdString();
        EXPECT_EQ(boxes.shown[0].text,
                  QString::fromStdString("Disk full while accessing " + target.string() + "."));
        EXPECT_EQ(boxes.shown[0].icon, hw::MessageIcon::Exclamation);
        EXPECT_EQ(boxes.shown[0].waitDepth, 0);
        EXPECT_EQ(desktop.depth, 0);
        EXPECT_EQ(Slurp(target), kOld);
        EXPECT_EQ(Names(target.parent_path()), std::set<std::string>{target.filename().string()})
            << "a temporary file was left behind";

        // Still usable: a smaller map fits.
        boxes.shown.clear();
        SetGridSize(16);
        Done();
        EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().join(" | ").toStdString();
        EXPECT_NE(Slurp(target), kOld);
        EXPECT_EQ(Slurp(target).rfind("// ", 0), 0u);
    }
};

TEST_F(FaultTest, AWriteThatFailsPartWayReportsDiskFullAndKeepsThePreviousMap) {
    fs::create_directory(dir / "maps");
    std::unique_ptr<hw::test::FileSizeLimit> limit;
    ExpectDiskFullReported(
        dir / "maps" / "terrain.map",
        [&] {
            limit =
                std::make_unique<hw::test::FileSizeLimit>(2 * hw::TextWriter::kBufferSize + 100);
        },
        [&] { limit.reset(); });
}

TEST_F(FaultTest, AFullFileSystemReportsDiskFullAndKeepsThePreviousMap) {
#if defined(__linux__)
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const fs::path mountPoint = dir / "small";
    fs::create_directory(mountPoint);
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    ExpectDiskFullReported(
        mountPoint / "terrain.map", [] {}, [] {});
    umount(mountPoint.c_str());
#else
    GTEST_SKIP() << "Linux only";
#endif
}

TEST_F(FaultTest, AReadThatFailsKeepsTheImageAndThePreviewPaintsIt) {
    // Reading this file from its start fails with an I/O error: nothing is
    // mapped at address 0.
    const fs::path broken = "/proc/self/mem";
    if (std::FILE* probe = std::fopen(broken.c_str(), "rb")) {
        char byte = 0;
        const bool fails = std::fread(&byte, 1, 1, probe) == 0 && std::ferror(probe) != 0;
        std::fclose(probe);
        if (!fails)
            GTEST_SKIP() << "reading " << broken << " does not fail here";
    } else {
        GTEST_SKIP() << "no " << broken;
    }

    LoadFile(WriteBmp("held.bmp", Picture(40, 30, Ramp)));
    SetGridSize(4);
    Click(hw::IDC_SHOW_GRID);
    const hw::PackedDib* held = dlg->Image();
    const hw::Palette* palette = dlg->ImagePalette();
    const QImage before = Preview();
    log.clear();

    LoadFile(broken);

    EXPECT_EQ(log, (EventLog{"wait on", "wait off",
                             "box: A hardware I/O error was reported while accessing " +
                                 broken.string() + "."}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, hw::MessageIcon::Exclamation);
    EXPECT_EQ(dlg->Image(), held);
    EXPECT_EQ(dlg->ImagePalette(), palette);
    EXPECT_EQ(ImageSizeText(), "40x30");
    EXPECT_EQ(GridButtonText(), "Hide Grid");
    EXPECT_EQ(hw::GetDlgItemText(dlg.get(), hw::IDC_GRID_SIZE), "4");
    PreviewOf(*dlg)->repaint();
    EXPECT_EQ(Preview(), before);

    boxes.shown.clear();
    SetMapFile(dir / "kept.map");
    Done();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(fs::exists(dir / "kept.map"));
}

// Start-up on a store that cannot be read as written, or cannot be written:
// the dialog opens on the defaults of what cannot be read, without a word,
// and works.
TEST(StoreTrouble, TheDialogStartsOnDefaultsWithoutAMessage) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString blocker = folder.filePath(QStringLiteral("not-a-folder"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name;
        QString path;
        QByteArray contents; // written first when not empty
    };
    const Case cases[] = {
        {"wrong types", folder.filePath("types.ini"),
         "[Settings]\nColourMethod=abc\nTextureByColour=@Rect(1 2 3 4)\nDetailFace=1.5\n"
         "DetailRed=@Variant(\\0\\0\\0\\x1a\\0\\0\\0\\x1\\0\\0\\0\\x2)\n"
         "TextureFace=one, two\nTextureSide=@Size(3 4)\n"},
        {"out of range", folder.filePath("range.ini"),
         "[Settings]\nColourMethod=4294967296\nTextureByColour=99999999999\nDetailBlue=-"
         "99999999999\n"},
        {"not an INI file", folder.filePath("binary.ini"),
         QByteArray("\0\xff\xfe[\x01=\n==\0", 11)},
        {"cannot be written", blocker + QStringLiteral("/settings.ini"), {}},
    };
    const hw::AppSettings defaults = hw::DefaultSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.contents.isEmpty()) {
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
        }
        EventLog log;
        CDesktopRecorder desktop(log);
        CBoxRecorder boxes(log, desktop);
        CFileDialogAnswer files;
        CProgressRecorder progress(log, desktop);
        hw::CHillwrightApp app;
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<hw::CHillwrightDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            ran = true;
            hw::CTexturesPage* page = dlg->TexturesPage();
            EXPECT_EQ(page->Names().face.toStdString(), defaults.TextureFace);
            EXPECT_EQ(page->Names().side.toStdString(), defaults.TextureSide);
            EXPECT_TRUE(hw::IsDlgButtonChecked(page, hw::IDC_CRAYSCALE)) << "Crayscale";
            EXPECT_EQ(hw::IsDlgButtonChecked(page, hw::IDC_DETAIL_FACE), defaults.DetailFace != 0);
            EXPECT_EQ(hw::IsDlgButtonChecked(page, hw::IDC_DETAIL_RED), defaults.DetailRed != 0);
            EXPECT_EQ(hw::IsDlgButtonChecked(page, hw::IDC_TEXTURES_BY_COLOUR),
                      defaults.TextureByColour != 0);
            // And it works.
            files.path = QString::fromStdString(SamplePath("crater.bmp").string());
            QTest::mouseClick(hw::GetDlgItemAs<QPushButton>(dlg, hw::IDC_LOAD), Qt::LeftButton);
            hw::SetDlgItemText(dlg->GeneralPage(), hw::IDC_MAP_FILE, folder.filePath("out.map"));
            QTest::mouseClick(hw::GetDlgItemAs<QPushButton>(dlg, hw::IDOK), Qt::LeftButton);
            EXPECT_TRUE(QFile::exists(folder.filePath("out.map")));
            QTest::mouseClick(hw::GetDlgItemAs<QPushButton>(dlg, hw::IDCANCEL), Qt::LeftButton);
        });
        hw::CSettingsStore store(c.path);
        EXPECT_FALSE(app.InitInstance(store));
        EXPECT_TRUE(ran);
        EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().join(" | ").toStdString();
        QFile::remove(folder.filePath("out.map"));
    }
}

// The resident size of this process, in bytes.
std::size_t ResidentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long size = 0, resident = 0;
    const int got = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    return got == 2 ? static_cast<std::size_t>(resident) *
                          static_cast<std::size_t>(sysconf(_SC_PAGESIZE))
                    : 0;
}

TEST_F(FaultTest, AThousandLoadsAndExportsDoNotGrowTheProcess) {
    // Maps go to memory where the machine has such a folder: the test is about
    // the dialog's memory, not the disk's speed.
    QTemporaryDir maps(QDir(QStringLiteral("/dev/shm")).exists()
                           ? QStringLiteral("/dev/shm/hw-cycles-XXXXXX")
                           : QDir::tempPath() + QStringLiteral("/hw-cycles-XXXXXX"));
    ASSERT_TRUE(maps.isValid());
    const fs::path target = fs::path(maps.path().toStdString()) / "terrain.map";
    SetMapFile(target);
    const fs::path sample = SamplePath("hills.bmp");

    std::size_t after100 = 0;
    for (int cycle = 1; cycle <= 1000; ++cycle) {
        LoadFile(sample);
        SetGridSize(16);
        Done();
        if (!boxes.shown.empty() || !dlg->Image()) {
            ADD_FAILURE() << "cycle " << cycle << ": " << boxes.Texts().join(" | ").toStdString();
            break;
        }
        if (cycle % 50 == 0)
            QApplication::processEvents();
        if (cycle == 100)
            after100 = ResidentBytes();
    }
    const std::size_t after1000 = ResidentBytes();
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(desktop.depth, 0);
#if defined(HW_UNDER_ASAN)
    // The sanitizer holds freed memory back for a while; its leak check at
    // exit is the judge here.
    (void)after100;
    (void)after1000;
#else
    ASSERT_GT(after100, 0u);
    // A block kept per load alone would add some 16 MB.
    EXPECT_LT(after1000, after100 + 4 * 1024 * 1024)
        << "grew from " << after100 << " to " << after1000 << " bytes";
#endif
}

} // namespace
