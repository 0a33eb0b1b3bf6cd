// What saving does with the odd targets people and attackers give it: links
// the system would not follow, other users' files, hard links, folders where
// nothing may be created, pipes and sockets, very long paths, and the height
// map itself under another name.

#include "image/BmpReader.h"
#include "image/FileError.h"
#include "save/ExportRun.h"
#include "save/MapFile.h"
#include "tests/support/ScratchFiles.h"
#include "tests/terrain/TerrainTestUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hw {
namespace {

using test::Names;
using test::ReadText;
using test::TempDir;
using test::WriteText;

constexpr uid_t kNobody = 65534;

bool IsRoot() {
    return ::geteuid() == 0;
}

std::string ReadSysctl(const char* path) {
    std::ifstream in(path);
    std::string value;
    in >> value;
    return value;
}

struct stat StatOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

void Save(const fs::path& target, std::string_view text) {
    AtomicMapFile file(target);
    file.Write(text.data(), text.size());
    file.Commit();
}

FileErrorCause CauseOfOpening(const fs::path& target) {
    try {
        AtomicMapFile file(target);
    } catch (const FileError& e) {
        return e.Cause();
    }
    ADD_FAILURE() << target << " was opened";
    return FileErrorCause::Generic;
}

class SavingRules : public testing::Test {
  protected:
    TempDir dir;
    fs::path target = dir / "terrain.map";
};

TEST_F(SavingRules, LinkTheSystemWouldNotFollowIsRefusedAndItsTargetKept) {
    // Another user's link in a sticky, world-writable folder: with the
    // system's protection on, not even root may open it for writing.
    if (!IsRoot() || ReadSysctl("/proc/sys/fs/protected_symlinks") != "1")
        GTEST_SKIP() << "needs root and fs.protected_symlinks = 1";
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const fs::path victim = dir / "victim.map";
    WriteText(victim, "precious");
    const fs::path planted = shared / "terrain.map";
    fs::create_symlink(victim, planted);
    ASSERT_EQ(::lchown(planted.c_str(), kNobody, kNobody), 0);

    EXPECT_EQ(CauseOfOpening(planted), FileErrorCause::AccessDenied);
    EXPECT_EQ(ReadText(victim), "precious");
    EXPECT_EQ(Names(shared), (std::set<std::string>{"terrain.map"}));
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"shared", "victim.map"}));
}

TEST_F(SavingRules, ReplacementKeepsOwnerGroupAndModeButNoSetIdBits) {
    WriteText(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 06751), 0);
    if (IsRoot()) {
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(target.c_str(), 06751), 0); // chown cleared the set-ID bits
    }
    const struct stat before = StatOf(target);

    Save(target, "new");
    const struct stat after = StatOf(target);
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_EQ(after.st_uid, before.st_uid); // root saving over a user's map leaves it theirs
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0751u);

    // A new map gets the mode of any new file: never a set-ID bit, whatever
    // the folder holds.
    const fs::path fresh = dir / "fresh.map";
    Save(fresh, "fresh");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(StatOf(fresh).st_mode & 07777, 0666u & ~mask);
}

TEST_F(SavingRules, OneOfSeveralHardLinksGetsTheNewMapAlone) {
    WriteText(target, "old");
    const fs::path other = dir / "other.map";
    fs::create_hard_link(target, other);
    Save(target, "new");
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_EQ(ReadText(other), "old");
    EXPECT_EQ(fs::hard_link_count(target), 1u);
}

TEST_F(SavingRules, MapInAFolderWhereNothingMayBeCreatedIsWrittenInPlace) {
    // Rights on a folder do not stop root, so the check runs as another user.
    const fs::path locked = dir / "locked";
    fs::create_directory(locked);
    const fs::path map = locked / "terrain.map";
    WriteText(map, "old map");
    fs::permissions(map, fs::perms::all);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    fs::permissions(dir.Path(), fs::perms::all);

    const std::string problem = test::AsUnprivilegedUser([&]() -> std::string {
        {
            // Refused before the first byte: the map stays as it was.
            AtomicMapFile file(map);
            if (!file.InPlace())
                return "not written in place";
        }
        if (ReadText(map) != "old map")
            return "a run that wrote nothing damaged the map";
        try {
            Save(map, "new map");
        } catch (const FileError& e) {
            return std::string("in-place save failed: ") + e.what();
        }
        return ReadText(map) == "new map" ? "" : "map not written";
    });
    EXPECT_EQ(problem, "");
    EXPECT_EQ(Names(locked), (std::set<std::string>{"terrain.map"}));
}

TEST_F(SavingRules, PipesSocketsAndDevicesOfBlocksAreRefusedAtOnce) {
    const fs::path fifo = dir / "fifo.map";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const fs::path socketPath = dir / "socket.map";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    std::vector<std::pair<const char*, fs::path>> cases = {{"FIFO", fifo}, {"socket", socketPath}};
    const fs::path linkToFifo = dir / "link.map";
    fs::create_symlink(fifo, linkToFifo);
    cases.emplace_back("link to a FIFO", linkToFifo);
    const fs::path block = dir / "block.map";
    if (IsRoot() && ::mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 200)) == 0)
        cases.emplace_back("block device", block);
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        // A FIFO without a reader would block an open for writing: this
        // returns at once instead.
        EXPECT_EQ(CauseOfOpening(path), FileErrorCause::NotAFile);
    }
    ::close(sock);
    EXPECT_EQ(FileErrorMessage(FileErrorCause::NotAFile, "x.map"), "x.map is not a file.");
}

TEST_F(SavingRules, CharacterDevicesAreWrittenDirectly) {
    AtomicMapFile null("/dev/null");
    EXPECT_FALSE(null.InPlace());
    null.Write("gone", 4);
    null.Commit();

    // The full device says what a full disk says.
    AtomicMapFile full("/dev/full");
    try {
        full.Write("x", 1);
        FAIL() << "a write to /dev/full succeeded";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Cause(), FileErrorCause::DiskFull);
    }
}

TEST_F(SavingRules, WriteFailuresNameTheFileAndTheirOwnCause) {
    const std::tuple<int, FileErrorCause, std::string> cases[] = {
        {ENOSPC, FileErrorCause::DiskFull, "Disk full while accessing m.map."},
        {EDQUOT, FileErrorCause::DiskFull, "Disk full while accessing m.map."},
        {EIO, FileErrorCause::HardIO, "A hardware I/O error was reported while accessing m.map."},
        {EACCES, FileErrorCause::AccessDenied, "Access to m.map was denied."},
        {EROFS, FileErrorCause::ReadOnlyDisk,
         "Could not write m.map because the disk is read-only."},
        {EBADF, FileErrorCause::InvalidFile, "An incorrect file handle was associated with m.map."},
    };
    for (const auto& [err, cause, text] : cases) {
        SCOPED_TRACE(err);
        EXPECT_EQ(FileErrorCauseFromErrno(err), cause);
        EXPECT_EQ(FileError(cause, "m.map", err).what(), text);
    }
}

TEST_F(SavingRules, PathsNearTheSystemLimitWork) {
    // A folder path that leaves room for the map's name but not for the
    // temporary's longer one, had it been opened by its full path.
    const std::string leaf(200, 'm');
    fs::path deep = dir.Path();
    const std::size_t room = PATH_MAX - 1 - leaf.size() - 1 - 10;
    while (deep.string().size() + 101 < room)
        deep /= std::string(100, 'd');
    deep /= std::string(room - deep.string().size() - 1, 'e');
    fs::create_directories(deep);
    const fs::path map = deep / leaf;
    // ".", the name, ".", a tag of 12 and ".tmp": the temporary's name.
    ASSERT_GT(deep.string().size() + 1 + 1 + leaf.size() + 1 + 12 + 4, std::size_t{PATH_MAX});
    ASSERT_LT(map.string().size(), std::size_t{PATH_MAX});
    WriteText(map, "old");
    Save(map, "new");
    EXPECT_EQ(ReadText(map), "new");
    EXPECT_EQ(Names(deep), (std::set<std::string>{leaf}));
}

// The height map under another spelling, a link or a hard link: refused with
// nothing written; a copy of it is another file and is written.
TEST_F(SavingRules, HeightMapIsNeverTheOutput) {
    test::Bmp8 bmp;
    bmp.rows = test::MakeRows(5, 5, [](std::uint32_t x, std::uint32_t y) { return x + y; });
    bmp.palette = test::GreyPalette();
    const std::vector<std::uint8_t> bytes = test::MakeBmp(bmp);
    const fs::path source = dir / "hills.bmp";
    {
        std::ofstream out(source, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    FileByteSource file(source);
    ExportOptions options;
    options.heightMapFile = file.Identity();
    ASSERT_TRUE(options.heightMapFile);
    LoadOutcome outcome = CheckLoadedImage(ReadBmpFile(file));
    ASSERT_TRUE(outcome.image);

    fs::create_directory(dir / "sub");
    fs::create_symlink(source, dir / "link.map");
    fs::create_hard_link(source, dir / "hard.map");
    fs::copy_file(source, dir / "copy.map");
    const std::pair<const char*, fs::path> cases[] = {
        {"same path", source},
        {"another spelling", dir / "sub" / ".." / "." / "hills.bmp"},
        {"link", dir / "link.map"},
        {"hard link", dir / "hard.map"},
    };
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        const ExportResult result =
            RunExport(path.string(), &*outcome.image, options, DefaultSettings());
        EXPECT_EQ(result.status, ExportStatus::Refused);
        ASSERT_EQ(result.messages.size(), 1u);
        EXPECT_EQ(result.messages[0].text, kMsgMapIsHeightMap);
    }
    const std::string sourceBytes(bytes.begin(), bytes.end());
    EXPECT_EQ(ReadText(source), sourceBytes);
    EXPECT_EQ(Names(dir.Path()),
              (std::set<std::string>{"copy.map", "hard.map", "hills.bmp", "link.map", "sub"}));

    const ExportResult copy =
        RunExport((dir / "copy.map").string(), &*outcome.image, options, DefaultSettings());
    EXPECT_EQ(copy.status, ExportStatus::Written);
    EXPECT_EQ(ReadText(source), sourceBytes);
}

TEST_F(SavingRules, RefusedOpenTellsWhy) {
    const ExportResult result =
        RunExport((dir / "none" / "t.map").string(), nullptr, ExportOptions{}, DefaultSettings());
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].text, kMsgCantOpenFile);
    EXPECT_EQ(result.detail, (dir / "none" / "t.map").string() + " was not found.");
    EXPECT_EQ(result.osError, ENOENT);
}

} // namespace
} // namespace hw
