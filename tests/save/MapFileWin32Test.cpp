// Saving on Windows: what the old map carries stays with it, and the ways
// Windows refuses a file (read-only, held open by another program) keep the
// old map and leave no temporary file.

#include "image/BmpReader.h"
#include "image/FileError.h"
#include "save/ExportRun.h"
#include "save/MapFile.h"
#include "tests/support/ScratchFiles.h"
#include "tests/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

#include "base/WindowsApi.h"

namespace fs = std::filesystem;

namespace hw {
namespace {

using test::Names;
using test::ReadText;
using test::TempDir;
using test::WriteText;

// These tests save through AtomicMapFile directly and through RunExport, against maps whose
// attributes, links or open handles affect the save on Windows. OpenHandle plays the other
// program: it holds a map from its construction to the end of its scope, so the order of
// declarations and the braces decide when the map is held. Direct saves report a refusal as a
// FileError, from the constructor or from Commit. RunExport turns it into a status, one message
// and an osError, which the later tests read instead.
class MapFileWin32Test : public testing::Test {
  protected:
    TempDir dir;
    fs::path target = dir / "terrain.map";
};

// Another program's handle on the map, with the sharing it allows others.
class OpenHandle {
  public:
    // Does not throw on failure: OPEN_EXISTING creates nothing, and a refused open leaves
    // INVALID_HANDLE_VALUE, so a test has to ask IsOpen to know that the map is held.
    OpenHandle(const fs::path& path, DWORD share)
        : m_handle(::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~OpenHandle() {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    // A copy would close the same handle twice, and by then Windows may have given its value to
    // another object.
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

  private:
    HANDLE m_handle;
};

TEST_F(MapFileWin32Test, ReplacedMapKeepsItsAttributes) {
    WriteText(target, "old map");
    // Hidden is the telling attribute here. Windows sets archive on new files by itself, so
    // finding that one afterwards would prove nothing.
    ASSERT_TRUE(
        ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
    {
        AtomicMapFile file(target);
        file.Write("new map\r\n", 9);
        file.Commit();
    }
    EXPECT_EQ(ReadText(target), "new map\r\n");
    // The text check before this one matters: for a missing file GetFileAttributesW returns a
    // value with all bits set, in which hidden would seem present.
    EXPECT_NE(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));

    // A new map is moved into place: nothing of the temporary file's name is left.
    const fs::path fresh = dir / "fresh.map";
    {
        AtomicMapFile file(fresh);
        file.Write("fresh", 5);
        file.Commit();
    }
    EXPECT_EQ(ReadText(fresh), "fresh");
    EXPECT_EQ(::GetFileAttributesW(fresh.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"fresh.map", "terrain.map"}));
}

TEST_F(MapFileWin32Test, ReadOnlyMapIsRefusedAtOnce) {
    WriteText(target, "read-only map");
    // With no write bit among the permissions, the library sets the Windows read-only attribute.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    try {
        AtomicMapFile file(target);
        FAIL() << "a read-only map was opened";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Cause(), FileErrorCause::AccessDenied);
        EXPECT_EQ(e.FileName(), target.string());
    }
    EXPECT_EQ(ReadText(target), "read-only map");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));
    // Clears the read-only attribute again, since it can keep the file, and so the scratch folder,
    // from being deleted.
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(MapFileWin32Test, MapHeldOpenByAnotherProgram) {
    WriteText(target, "old map");
    {
        // A program that lets nobody write the file: refused before anything is written.
        OpenHandle exclusive(target, FILE_SHARE_READ);
        ASSERT_TRUE(exclusive.IsOpen());
        try {
            // The constructor has to try the target itself for writing: a temporary beside it
            // could be made however the target is held.
            AtomicMapFile file(target);
            FAIL() << "a map held open without write sharing was opened";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Cause(), FileErrorCause::SharingViolation);
        }
    }
    {
        // One that came to hold it once the text was written (the file can be
        // written, not removed): the replacing fails and the old map stays.
        AtomicMapFile file(target);
        file.Write("new map", 7);
        // Without FILE_SHARE_DELETE Windows will not rename or replace the file while this handle
        // is open. It must be opened after the AtomicMapFile, so that the failure falls in Commit
        // and not in the constructor.
        OpenHandle reader(target, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_THROW(file.Commit(), FileError);
        // Checked while the object is still alive, so it is the failed Commit, not the destructor,
        // that has to let go of the temporary.
        EXPECT_TRUE(file.TemporaryPath().empty());
    }
    EXPECT_EQ(ReadText(target), "old map");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));

    // Once it lets go, saving works again.
    AtomicMapFile file(target);
    file.Write("new map", 7);
    file.Commit();
    EXPECT_EQ(ReadText(target), "new map");
}

TEST_F(MapFileWin32Test, ExportReportsTheHeldMapAsUnopenable) {
    WriteText(target, "old map");
    OpenHandle exclusive(target, FILE_SHARE_READ);
    ASSERT_TRUE(exclusive.IsOpen());
    const LoadedImage image = test::LoadedFrom([] {
        test::Bmp8 bmp;
        // A valid image, so the one message can come from the target alone. The largest level is 4
        // * 40 + 3 = 163, which fits a byte.
        bmp.rows = test::MakeRows(5, 4, [](std::uint32_t x, std::uint32_t y) {
            return static_cast<std::uint8_t>(x * 40 + y);
        });
        bmp.palette = test::GreyPalette();
        return bmp;
    }());
    const ExportResult result = RunExport(target.string(), &image, {}, DefaultSettings());
    EXPECT_EQ(result.status, ExportStatus::Refused);
    // Asserted rather than expected, because the next line indexes the first message.
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].text, "Can't open file");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));
}

TEST_F(MapFileWin32Test, HeightMapIsNeverTheOutput) {
    test::Bmp8 bmp;
    bmp.rows = test::MakeRows(6, 5, [](std::uint32_t x, std::uint32_t y) {
        return static_cast<std::uint8_t>(x * 30 + y * 7);
    });
    bmp.palette = test::GreyPalette();
    const fs::path source = dir / "hills.bmp";
    test::WriteFileBytes(source, test::MakeBmp(bmp));
    const std::string sourceBytes = ReadText(source);

    FileByteSource file(source);
    ExportOptions options;
    // The source is known by the identity of the open file, not by its path, so the same file is
    // recognised under another spelling or through a hard link.
    options.heightMapFile = file.Identity();
    ASSERT_TRUE(options.heightMapFile);
    LoadOutcome outcome = CheckLoadedImage(ReadBmpFile(file));
    ASSERT_TRUE(outcome.image);

    fs::create_directory(dir / "sub");
    fs::create_hard_link(source, dir / "hard.map");
    fs::copy_file(source, dir / "copy.map");
    const std::pair<const char*, fs::path> cases[] = {
        {"same path", source},
        {"another spelling", dir / "sub" / ".." / "." / "HILLS.BMP"},
        {"hard link", dir / "hard.map"},
    };
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        const ExportResult result =
            RunExport(path.string(), &*outcome.image, options, DefaultSettings());
        EXPECT_EQ(result.status, ExportStatus::Refused);
        ASSERT_EQ(result.messages.size(), 1u);
        // The source is still open through file, so a refusal might also come from a failed open;
        // the text shows that it was the identity check.
        EXPECT_EQ(result.messages[0].text, kMsgMapIsHeightMap);
    }
    EXPECT_EQ(ReadText(source), sourceBytes);
    EXPECT_EQ(Names(dir.Path()),
              (std::set<std::string>{"copy.map", "hard.map", "hills.bmp", "sub"}));

    // The copy holds the same bytes but is another file, so it may be overwritten. Its success
    // also shows that the image and options were not what caused the refusals above.
    const ExportResult copy =
        RunExport((dir / "copy.map").string(), &*outcome.image, options, DefaultSettings());
    EXPECT_EQ(copy.status, ExportStatus::Written);
    EXPECT_EQ(ReadText(source), sourceBytes);
}

// The reason given beside "Can't open file" is the system's, as text: Windows'
// errors are told as the closest errno, not as a number of another kind.
TEST_F(MapFileWin32Test, RefusedOpenTellsWhy) {
    // Raw Windows codes would mislead if read as errno: access denied is 5, which is EIO there,
    // and a sharing violation is 32, which is EPIPE. The expected values are EACCES and EBUSY.
    const struct {
        const char* what;
        fs::path path;
        int osError;
    } cases[] = {
        {"missing folder", dir / "none" / "t.map", ENOENT},
        {"read-only map", dir / "ro.map", EACCES},
        {"held map", dir / "held.map", EBUSY},
    };
    WriteText(dir / "ro.map", "read-only");
    fs::permissions(dir / "ro.map", fs::perms::owner_read);
    WriteText(dir / "held.map", "held");
    OpenHandle held(dir / "held.map", FILE_SHARE_READ);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No image is passed, yet the one message is about the file: the target has to be opened
        // before a missing image is reported.
        const ExportResult result =
            RunExport(c.path.string(), nullptr, ExportOptions{}, DefaultSettings());
        ASSERT_EQ(result.messages.size(), 1u);
        EXPECT_EQ(result.messages[0].text, kMsgCantOpenFile);
        EXPECT_EQ(result.osError, c.osError);
    }
    fs::permissions(dir / "ro.map", fs::perms::owner_write, fs::perm_options::add);
}

} // namespace
} // namespace hw
