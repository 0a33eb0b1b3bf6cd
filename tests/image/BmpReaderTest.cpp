// Reading BMP files into blocks: from memory, from real files, and the file errors
// the user sees when that fails.

#include "ImageTestUtil.h"

#include "image/FileError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#ifdef _WIN32
#include <process.h>
// The Windows runtime declares this function with a leading underscore; the macro lets the fixture
// below call ::getpid() on both platforms.
#define getpid _getpid
#else
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace hw::test {
namespace {

// The block drops the 14-byte file header and gains 14 zero bytes at the end, so its size equals
// the file's length although its content starts 14 bytes further on.
TEST(ReadBmpFile, BlockIsTheFileLengthEndingInFourteenZeros) {
    const std::vector<std::uint8_t> file = MakeBmp(Numbered(5, 3));
    MemoryByteSource source(file);
    const auto dib = ReadBmpFile(source);
    ASSERT_TRUE(dib);
    EXPECT_EQ(source.Reads(), 2); // the file header, then all the rest
    ASSERT_EQ(dib->Size(), file.size());
    const DibView view = dib->View();
    EXPECT_TRUE(std::equal(file.begin() + kFileHeaderSize, file.end(), view.begin()));
    EXPECT_TRUE(std::all_of(view.end() - kFileHeaderSize, view.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

TEST(ReadBmpFile, RefusesWhatIsNotABmp) {
    // Three different reasons to refuse: a complete file with a wrong second signature byte, a
    // correct signature in a file shorter than the 14-byte header, and no bytes at all.
    const std::vector<std::uint8_t> notBm = [] {
        std::vector<std::uint8_t> file = MakeBmp(Numbered(4, 4));
        file[1] = 'A';
        return file;
    }();
    const std::vector<std::uint8_t> tenBytes = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<std::uint8_t> empty;
    for (const auto* file : {&notBm, &tenBytes, &empty}) {
        SCOPED_TRACE(::testing::Message() << file->size() << " bytes");
        EXPECT_FALSE(ReadBytes(*file));
    }
}

// A header with nothing after it is accepted. The 0xEE filling would show up if header bytes
// leaked into the block, whose 14 bytes are then just the zeros at the end.
TEST(ReadBmpFile, FourteenBytesGiveFourteenZeros) {
    std::vector<std::uint8_t> file(14, 0xEE);
    file[0] = 'B';
    file[1] = 'M';
    const auto dib = ReadBytes(file);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->View().size(), 14u);
    EXPECT_TRUE(
        std::all_of(dib->View().begin(), dib->View().end(), [](std::uint8_t b) { return b == 0; }));
}

// A source whose length promises more than it delivers, or that fails part way.
class FaultySource : public IByteSource {
  public:
    // The claimed length is independent of the bytes held. With throwAtEnd false a read past the
    // end comes back short; with true it throws.
    FaultySource(std::vector<std::uint8_t> bytes, std::uint64_t claimedLength, bool throwAtEnd)
        : m_bytes(std::move(bytes)), m_nLength(claimedLength), m_bThrow(throwAtEnd) {}
    std::uint64_t GetLength() override { return m_nLength; }
    std::size_t Read(void* buffer, std::size_t count) override {
        // m_nPos grows only by what was copied, so it never passes the size and the subtraction
        // cannot wrap.
        const std::size_t n = std::min(count, m_bytes.size() - m_nPos);
        if (n < count && m_bThrow) {
            // Thrown before anything is copied or the position moves, so the failing read delivers
            // no part of its data.
            throw FileError(FileErrorCause::HardIO, "disk.bmp", EIO);
        }
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_nPos), n,
                    static_cast<std::uint8_t*>(buffer));
        m_nPos += n;
        return n;
    }

  private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_nPos = 0;
    std::uint64_t m_nLength;
    bool m_bThrow;
};

// Claiming one byte more than exists lets the header read succeed and makes the read of the rest
// come up short. A short read is an empty result, not an exception, while a FileError from the
// source must reach the caller with cause, errno and name unchanged.
TEST(ReadBmpFile, ShortReadGivesNothingAndFileErrorsPassThrough) {
    const std::vector<std::uint8_t> file = MakeBmp(Numbered(4, 4));
    FaultySource shortRead(file, file.size() + 1, false);
    EXPECT_FALSE(ReadBmpFile(shortRead));

    FaultySource failing(file, file.size() + 1, true);
    try {
        ReadBmpFile(failing);
        // Reached only if the call above returned normally; without it a missing exception would
        // let the test pass.
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Cause(), FileErrorCause::HardIO);
        EXPECT_EQ(e.OsError(), EIO);
        EXPECT_EQ(e.FileName(), "disk.bmp");
    }
}

// Gives each test a folder of its own. The process id and the test's name are both in the folder
// name, so tests run in parallel processes do not delete each other's files.
class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("hw_image_tests_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

using FileByteSourceTest = TempDir;

// The length is asked for before reading, so this also shows that finding it leaves the source
// positioned at the start of the file.
TEST_F(FileByteSourceTest, ReadsARealFileLikeMemory) {
    const std::vector<std::uint8_t> file = MakeBmp(Numbered(7, 5));
    const auto path = m_dir / "map.bmp";
    ASSERT_TRUE(WriteFileBytes(path, file));
    FileByteSource source(path);
    EXPECT_EQ(source.GetLength(), file.size());
    const auto fromFile = ReadBmpFile(source);
    const auto fromMemory = ReadBytes(file);
    ASSERT_TRUE(fromFile && fromMemory);
    EXPECT_TRUE(std::ranges::equal(fromFile->View(), fromMemory->View()));
}

// The file is opened in the constructor, so that is where the error has to come from; the name in
// it is the path exactly as it was passed in.
TEST_F(FileByteSourceTest, OpenFailuresCarryCauseAndPath) {
    const auto missing = (m_dir / "missing.bmp").string();
    try {
        FileByteSource source(missing);
        ADD_FAILURE() << "opened a missing file";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Cause(), FileErrorCause::FileNotFound);
        EXPECT_EQ(e.OsError(), ENOENT);
        EXPECT_EQ(e.FileName(), missing);
        EXPECT_EQ(std::string(e.what()), missing + " was not found.");
    }
    try {
        // A directory is reported as AccessDenied, unlike the FIFOs, sockets and devices in the
        // next test, which give NotAFile.
        FileByteSource source(m_dir);
        ADD_FAILURE() << "opened a directory";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Cause(), FileErrorCause::AccessDenied);
    }
}

#if defined(__unix__)
// A FIFO with no writer, a socket or a device as the height map is refused at
// once, instead of hanging in the open or in the first read.
TEST_F(FileByteSourceTest, OnlyRegularFilesAreRead) {
    const std::filesystem::path fifo = m_dir / "fifo.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const std::filesystem::path socketPath = m_dir / "socket.bmp";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array. The strict comparison leaves room for the terminating zero that
    // strcpy writes below, so a very long temporary folder path stops the test here.
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket's entry in the file system; nothing needs to listen on
    // it.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A link to the FIFO must be judged by what it points to, while the error still names the
    // link's own path.
    const std::filesystem::path link = m_dir / "link.bmp";
    std::filesystem::create_symlink(fifo, link);

    // The two devices fail in opposite ways if read: /dev/zero never ends, and /dev/null ends at
    // once and would look like an empty file.
    for (const std::filesystem::path& path :
         {fifo, socketPath, link, std::filesystem::path("/dev/zero"),
          std::filesystem::path("/dev/null")}) {
        SCOPED_TRACE(path.string());
        try {
            FileByteSource source(path);
            ADD_FAILURE() << "opened";
        } catch (const FileError& e) {
            EXPECT_EQ(e.Cause(), FileErrorCause::NotAFile);
            EXPECT_EQ(e.FileName(), path.string());
        }
    }
    ::close(sock);
}
#endif

// The texts are compared word for word, so changing one means changing this table too. The seek
// message is the only one here without a full stop.
TEST(FileError, StandardTextsNameTheFile) {
    const std::pair<FileErrorCause, const char*> cases[] = {
        {FileErrorCause::Generic, "An unexpected error occurred while accessing a.map."},
        {FileErrorCause::FileNotFound, "a.map was not found."},
        {FileErrorCause::BadPath, "a.map contains an incorrect path."},
        {FileErrorCause::TooManyOpenFiles,
         "Could not open a.map because there are too many open files."},
        {FileErrorCause::AccessDenied, "Access to a.map was denied."},
        {FileErrorCause::InvalidFile, "An incorrect file handle was associated with a.map."},
        {FileErrorCause::RemoveCurrentDir,
         "Could not remove a.map because it is the current directory."},
        {FileErrorCause::DirectoryFull, "Could not create a.map because the directory is full."},
        {FileErrorCause::BadSeek, "Seek failed on a.map"},
        {FileErrorCause::HardIO, "A hardware I/O error was reported while accessing a.map."},
        {FileErrorCause::SharingViolation, "A sharing violation occurred while accessing a.map."},
        {FileErrorCause::LockViolation, "A locking violation occurred while accessing a.map."},
        {FileErrorCause::DiskFull, "Disk full while accessing a.map."},
        {FileErrorCause::EndOfFile, "An attempt was made to access a.map past its end."},
    };
    for (const auto& [cause, text] : cases) {
        EXPECT_EQ(FileErrorMessage(cause, "a.map"), text);
        // what() returns a C string, so STREQ is needed to compare the characters and not the
        // pointers.
        EXPECT_STREQ(FileError(cause, "a.map").what(), text);
    }
    // A name that itself holds "%1" is put in once, as it is.
    EXPECT_EQ(FileErrorMessage(FileErrorCause::DiskFull, "%1.map"),
              "Disk full while accessing %1.map.");
}

// Several errno values share a cause: a path component that is not a folder and a name that is too
// long are both BadPath, and a file over the size limit counts as DiskFull. Zero and a code with
// no closer cause, such as EXDEV, give Generic. EDQUOT is guarded because not every platform
// defines it.
TEST(FileError, ErrnoMapsToTheClosestCause) {
    const std::pair<int, FileErrorCause> cases[] = {
        {ENOENT, FileErrorCause::FileNotFound},
        {ENOTDIR, FileErrorCause::BadPath},
        {ENAMETOOLONG, FileErrorCause::BadPath},
        {EMFILE, FileErrorCause::TooManyOpenFiles},
        {ENFILE, FileErrorCause::TooManyOpenFiles},
        {EACCES, FileErrorCause::AccessDenied},
        {EROFS, FileErrorCause::ReadOnlyDisk},
        {EBADF, FileErrorCause::InvalidFile},
        {EIO, FileErrorCause::HardIO},
        {ENOSPC, FileErrorCause::DiskFull},
#ifdef EDQUOT
        {EDQUOT, FileErrorCause::DiskFull},
#endif
        {EFBIG, FileErrorCause::DiskFull},
        {ESPIPE, FileErrorCause::BadSeek},
        {ENOLCK, FileErrorCause::LockViolation},
        {0, FileErrorCause::Generic},
        {EXDEV, FileErrorCause::Generic},
    };
    for (const auto& [err, cause] : cases) {
        EXPECT_EQ(FileErrorCauseFromErrno(err), cause) << "errno " << err;
    }
}

} // namespace
} // namespace hw::test
