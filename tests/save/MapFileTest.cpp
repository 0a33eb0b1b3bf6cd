// Saving atomically: the target changes only on Commit, and whatever else
// happens, an existing map keeps its bytes and no temporary file stays.

#include "save/MapFile.h"
#include "image/FileError.h"
#include "tests/support/ScratchFiles.h"
#include "tests/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace hw {
namespace {

using test::Names;
using test::ReadText;
using test::TempDir;
using test::WriteText;

// Each test gets its own fixture, with a scratch folder and a target path that names no file until
// the test writes one. The usual course is to seed an old map or none, construct an AtomicMapFile,
// call Write, then Commit or let the object go out of scope. Checks then compare the target's text
// and the folder's listing, where a leftover temporary would show as an extra name. Inner braces
// decide when the destructor runs, so the checks after them see the state it leaves.
class AtomicMapFileTest : public testing::Test {
  protected:
    TempDir dir;
    // Built from dir, so it must stay declared after it: members are constructed in order of
    // declaration.
    fs::path target = dir / "terrain.map";
};

TEST_F(AtomicMapFileTest, CommitReplacesTheTarget) {
    WriteText(target, "old map");
#ifndef _WIN32
    // This is mode 0640. A new file under the common umask of 022 would get 0644, so the final
    // check can tell a mode carried over from a default one.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
    {
        AtomicMapFile file(target);
        file.Write("new ", 4);
        // Nothing shows at the target until the end.
        EXPECT_EQ(ReadText(target), "old map");
        file.Write("map\r\n", 5);
        file.Commit();
    }
    EXPECT_EQ(ReadText(target), "new map\r\n");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));
#ifndef _WIN32
    // The replaced map keeps its permissions (Windows has no such modes).
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
}

TEST_F(AtomicMapFileTest, TemporaryFileLiesBesideTheTargetAndHasNoNameUntilTheEnd) {
    AtomicMapFile file(target);
    // Both outcomes pass, since unnamed files depend on the platform and file system. A named one
    // must share the target's folder, because a rename is not atomic across file systems.
    if (file.TemporaryPath().empty()) {
        // Unnamed: a crash or a kill now would leave nothing in the folder.
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    } else {
        EXPECT_EQ(file.TemporaryPath().parent_path(), dir.Path());
        EXPECT_TRUE(fs::exists(file.TemporaryPath()));
    }
    EXPECT_EQ(file.FileName(), target.string());
    // Two saves to one target at a time do not share a temporary file.
    AtomicMapFile second(target);
    // Both objects are open while the writes interleave, so a shared temporary would mix the
    // texts. Each Commit replaces the whole target, and the later one wins.
    file.Write("first", 5);
    second.Write("second", 6);
    file.Commit();
    EXPECT_EQ(ReadText(target), "first");
    second.Commit();
    EXPECT_EQ(ReadText(target), "second");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));
}

TEST_F(AtomicMapFileTest, WithoutCommitNothingChanges) {
    WriteText(target, "old map");
    {
        AtomicMapFile file(target);
        file.Write("half a map", 10);
    }
    EXPECT_EQ(ReadText(target), "old map");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));

    // With no old map to keep, the target must not come into being at all, even as an empty file.
    const fs::path fresh = dir / "fresh.map";
    { AtomicMapFile file(fresh); }
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));
}

TEST_F(AtomicMapFileTest, ExceptionWhileWritingLeavesNothingBehind) {
    WriteText(target, "old map");
    try {
        AtomicMapFile file(target);
        file.Write("abc", 3);
        // Unwinding destroys the AtomicMapFile before the handler is entered, so the checks below
        // see what its destructor left.
        throw std::runtime_error("something else went wrong");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadText(target), "old map");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));
}

TEST_F(AtomicMapFileTest, FullDiskFailsTheWriteAndKeepsTheOldMap) {
    HW_SKIP_ON_WINDOWS("a file size limit (setrlimit) stands in for the full disk");
#ifndef _WIN32
    WriteText(target, "old map");
    const std::string block(TextWriter::kBufferSize, 'x');
    {
        // One and a half buffers: the first block of one buffer fits, the second would reach two
        // and crosses the limit. Declared before the file, the limit also outlives it, so the
        // file's cleanup runs inside this scope.
        test::FileSizeLimit limit(3 * TextWriter::kBufferSize / 2);
        AtomicMapFile file(target);
        file.Write(block.data(), block.size());
        try {
            file.Write(block.data(), block.size());
            FAIL() << "the write past the limit succeeded";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Cause(), FileErrorCause::DiskFull);
            // The error has to name the target the caller asked for, not the temporary that
            // received the bytes.
            EXPECT_EQ(FileErrorMessage(e.Cause(), e.FileName()),
                      "Disk full while accessing " + target.string() + ".");
        }
    }
    EXPECT_EQ(ReadText(target), "old map");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));
#endif
}

TEST_F(AtomicMapFileTest, TargetsThatCannotBeWrittenFailAtOnce) {
    fs::create_directory(dir / "folder");
    // Each of these must throw from the constructor, so a caller learns of a bad target before
    // producing any text. The last path has an empty final component, although the part before the
    // separator would be a good name.
    const std::pair<const char*, fs::path> cases[] = {
        {"missing folder", dir / "no such folder" / "terrain.map"},
        {"a folder", dir / "folder"},
        {"empty name", fs::path()},
        {"name ending in a separator", dir / "terrain.map/"},
    };
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        EXPECT_THROW(AtomicMapFile file(path), FileError);
    }
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"folder"}));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST_F(AtomicMapFileTest, PermissionsAreHonoured) {
    HW_SKIP_ON_WINDOWS("file modes and another user (fork, setuid)");
#ifndef _WIN32
    // A read-only map in a writable folder, and a folder nobody may write to.
    fs::permissions(dir.Path(), fs::perms::all);
    WriteText(target, "read-only map");
    // The folder is open to everyone, so another user could still replace this map by a rename,
    // which needs rights on the folder alone. The refusal therefore has to come from the map's own
    // mode.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path locked = dir / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);

    // Root passes over file modes, hence the other user. The outcome comes back as a string
    // because a gtest failure recorded in a forked child would not reach this process; an empty
    // string means both paths were refused with AccessDenied.
    const std::string problem = test::AsUnprivilegedUser([&]() -> std::string {
        for (const fs::path& path : {target, locked / "terrain.map"}) {
            try {
                AtomicMapFile file(path);
                return "opened " + path.string();
            } catch (const FileError& e) {
                if (e.Cause() != FileErrorCause::AccessDenied)
                    return "wrong cause for " + path.string();
            }
        }
        return {};
    });
    EXPECT_EQ(problem, "");
    EXPECT_EQ(ReadText(target), "read-only map");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"locked", "terrain.map"}));
    EXPECT_TRUE(fs::is_empty(locked));
#endif
}

TEST_F(AtomicMapFileTest, LinkedTargetReplacesTheFileLinkedTo) {
    HW_SKIP_ON_WINDOWS("symbolic links (Windows makes them only with a privilege)");
    fs::create_directory(dir / "real");
    const fs::path real = dir / "real" / "map.map";
    WriteText(real, "old map");
    // A relative link is resolved from the folder that holds it, not from the working folder, so
    // opening the link's text as it stands would miss the real file.
    fs::create_symlink(fs::path("real") / "map.map", target); // relative, as people make them
    {
        AtomicMapFile file(target);
        // The temporary, named or not, lies beside the real file.
        if (!file.TemporaryPath().empty()) {
            EXPECT_EQ(file.TemporaryPath().parent_path(), dir / "real");
        }
        EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"real", "terrain.map"}));
        file.Write("new", 3);
        file.Commit();
    }
    // A rename onto the link's own path would have put a plain file there and left the real map
    // with its old text.
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_EQ(ReadText(real), "new");
    EXPECT_EQ(Names(dir / "real"), (std::set<std::string>{"map.map"}));

    // A link to a file not there yet is refused, and creates nothing.
    const fs::path dangling = dir / "dangling.map";
    fs::create_symlink(dir / "real" / "later.map", dangling);
    EXPECT_THROW(AtomicMapFile file(dangling), FileError);
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(Names(dir / "real"), (std::set<std::string>{"map.map"}));
}

TEST_F(AtomicMapFileTest, DeviceIsWrittenNotReplaced) {
    HW_SKIP_ON_WINDOWS("a device file (/dev/null)");
    AtomicMapFile file("/dev/null");
    EXPECT_TRUE(file.TemporaryPath().empty());
    file.Write("discarded", 9);
    file.Commit();
    // An empty TemporaryPath could also mean an unnamed temporary, so this check is what shows
    // that Commit did not put an ordinary file in the device's place.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(AtomicMapFileTest, RelativeNameIsSavedInTheWorkingFolder) {
    // The working folder belongs to the whole process, so it is put back before the checks and
    // before the fixture's folder goes away.
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path());
    {
        // A bare name has an empty parent path, which must be taken as the working folder and not
        // as a missing one.
        AtomicMapFile file("terrain.map");
        file.Write("here", 4);
        file.Commit();
    }
    fs::current_path(before);
    EXPECT_EQ(ReadText(target), "here");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"terrain.map"}));
}

} // namespace
} // namespace hw
