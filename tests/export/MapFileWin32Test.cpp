// Saving on Windows: what the old map carries stays with it, and the ways
// Windows refuses a file (read-only, held open by another program) keep the
// old map and leave no temporary file.

#include "export/ExportRun.h"
#include "export/MapFile.h"
#include "tests/export/ExportTestUtil.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace fs = std::filesystem;

namespace hw {
namespace {

using test::Names;
using test::ReadText;
using test::TempDir;
using test::WriteText;

class MapFileWin32Test : public testing::Test {
  protected:
    TempDir dir;
    fs::path target = dir / "terrain.map";
};

// Another program's handle on the map, with the sharing it allows others.
class OpenHandle {
  public:
    OpenHandle(const fs::path& path, DWORD share)
        : m_handle(::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~OpenHandle() {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

  private:
    HANDLE m_handle;
};

TEST_F(MapFileWin32Test, ReplacedMapKeepsItsAttributes) {
    WriteText(target, "old map");
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
    {
        AtomicMapFile file(target);
        file.Write("new map\r\n", 9);
        file.Commit();
    }
    EXPECT_EQ(ReadText(target), "new map\r\n");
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
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(MapFileWin32Test, MapHeldOpenByAnotherProgram) {
    WriteText(target, "old map");
    {
        // A program that lets nobody write the file: refused before anything is written.
        OpenHandle exclusive(target, FILE_SHARE_READ);
        ASSERT_TRUE(exclusive.IsOpen());
        try {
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
        OpenHandle reader(target, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_THROW(file.Commit(), FileError);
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
        bmp.rows = test::MakeRows(5, 4, [](std::uint32_t x, std::uint32_t y) {
            return static_cast<std::uint8_t>(x * 40 + y);
        });
        bmp.palette = test::GreyPalette();
        return bmp;
    }());
    const ExportResult result = RunExport(target.string(), &image, {}, DefaultSettings());
    EXPECT_EQ(result.status, ExportStatus::Refused);
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].text, "Can't open file");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));
}

} // namespace
} // namespace hw
