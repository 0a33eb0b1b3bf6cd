// Saving a map on POSIX systems. Every file is opened relative to the open
// folder it lies in, so the temporary's name adds nothing to the length of a
// path, and the folder cannot change under the save between its steps.

#include "save/MapFile.h"

#include "image/FileError.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace hw {

namespace {

[[noreturn]] void Fail(FileErrorCause cause, const std::string& name, int osError) {
    throw FileError(cause, name, osError);
}

[[noreturn]] void FailErrno(const std::string& name, int err) {
    Fail(FileErrorCauseFromErrno(err), name, err);
}

// What the C library hands out with malloc, freed when it goes.
struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};

// A full disk and an exhausted quota read as "Disk full"; every other failure
// keeps the cause the system gives.
FileErrorCause WriteFailureCause(int err) {
    return FileErrorCauseFromErrno(err);
}

int OpenRetrying(int dirFd, const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::openat(dirFd, path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void CloseQuietly(int& fd) {
    if (fd >= 0) {
        ::close(fd);
    }
    fd = -1;
}

std::string TemporaryName(const std::string& leaf, unsigned attempt) {
    static std::atomic<unsigned long long> counter{0};
    static const unsigned long long seed = [] {
        std::random_device device;
        return (static_cast<unsigned long long>(device()) << 32) ^ device();
    }();
    const unsigned long long value =
        (seed + counter.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^ (attempt * 0xBF58476D1CE4E5B9ull);

    // Hidden, named after the map, short enough to stay within a file name's
    // length when the map's own name is near it.
    std::string const name = leaf.substr(0, 200);
    const char* digits = "0123456789abcdef";
    std::string tag;
    for (int shift = 44; shift >= 0; shift -= 4) {
        tag.push_back(digits[(value >> shift) & 0xF]);
    }
    return "." + name + "." + tag + ".tmp";
}

bool IsRefusedKind(mode_t mode) {
    return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISBLK(mode);
}

// The temporary file may stay nameless only where it can be given a name at
// the end: through its entry under /proc.
bool CanLinkUnnamed() {
#if defined(__linux__) && defined(O_TMPFILE)
    return ::access("/proc/self/fd", X_OK) == 0;
#else
    return false;
#endif
}

} // namespace

struct AtomicMapFile::Impl {
    std::string name;  // for messages
    fs::path folder;   // the folder the map is replaced in (for TemporaryPath)
    int dirFd = -1;    // that folder, open
    std::string leaf;  // the map's name in that folder
    std::string temp;  // the temporary file's name there, while it has one
    int fd = -1;       // where the text goes
    int targetFd = -1; // the existing map, open for writing (kept for in-place writing)
    bool exists = false;
    struct stat targetStat {};
    bool direct = false;  // a device, written as it is
    bool inPlace = false; // an existing map written over, not replaced
    bool unnamed = false; // the temporary file has no name yet
    bool truncated = false;
    bool flushed = false;

    ~Impl() {
        if (!temp.empty() && dirFd >= 0) {
            ::unlinkat(dirFd, temp.c_str(), 0);
        }
        CloseQuietly(fd);
        CloseQuietly(targetFd);
        CloseQuietly(dirFd);
    }

    void OpenFolder(const fs::path& path);
    void CreateTemporary(mode_t mode);
    void GiveTemporaryAName();
};

void AtomicMapFile::Impl::OpenFolder(const fs::path& path) {
    folder = path;
    dirFd = OpenRetrying(AT_FDCWD, path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd < 0) {
        FailErrno(name, errno);
    }
}

void AtomicMapFile::Impl::CreateTemporary(mode_t mode) {
#if defined(__linux__) && defined(O_TMPFILE)
    if (CanLinkUnnamed()) {
        fd = OpenRetrying(dirFd, ".", O_TMPFILE | O_WRONLY, mode);
        if (fd >= 0) {
            unnamed = true;
            return;
        }
        // A file system without unnamed files says so in one of these ways;
        // anything else (no right to create files here, say) is the folder's
        // answer and the named temporary would get the same.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            return;
        }
    }
#endif
    for (unsigned attempt = 0;; ++attempt) {
        const std::string candidate = TemporaryName(leaf, attempt);
        fd = OpenRetrying(dirFd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd >= 0) {
            temp = candidate;
            return;
        }
        if (errno != EEXIST || attempt == 100) {
            return;
        }
    }
}

void AtomicMapFile::Impl::GiveTemporaryAName() {
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    for (unsigned attempt = 0;; ++attempt) {
        const std::string candidate = TemporaryName(leaf, attempt);
        if (::linkat(AT_FDCWD, source.c_str(), dirFd, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp = candidate;
            unnamed = false;
            return;
        }
        if (errno != EEXIST || attempt == 100) {
            FailErrno(name, errno);
        }
    }
}

AtomicMapFile::AtomicMapFile(const fs::path& target) : m_impl(std::make_unique<Impl>()) {
    Impl& d = *m_impl;
    d.name = target.string();

    const fs::path leaf = target.filename();
    if (target.empty() || leaf.empty() || leaf == "." || leaf == "..") {
        Fail(FileErrorCause::BadPath, d.name, EINVAL);
    }

    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        const int err = errno;
        struct stat link {};
        if (err != ENOENT) {
            FailErrno(d.name, err);
        }
        if (::lstat(target.c_str(), &link) == 0) {
            Fail(FileErrorCause::FileNotFound, d.name, ENOENT); // a link to nothing
        }
        // A new map in an existing folder.
        d.OpenFolder(target.parent_path());
        d.leaf = leaf.string();
        d.CreateTemporary(0666);
        if (d.fd < 0) {
            FailErrno(d.name, errno);
        }
        return;
    }

    if (S_ISDIR(st.st_mode)) {
        Fail(FileErrorCause::AccessDenied, d.name, EISDIR);
    }
    if (IsRefusedKind(st.st_mode)) {
        Fail(FileErrorCause::NotAFile, d.name, 0);
    }

    // The system decides whether the path may be written, links and all. Not
    // blocking: a device must not hold the program up at its open.
    d.targetFd = OpenRetrying(AT_FDCWD, target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (d.targetFd < 0) {
        FailErrno(d.name, errno);
    }
    if (::fstat(d.targetFd, &d.targetStat) != 0) {
        FailErrno(d.name, errno);
    }
    const int flags = ::fcntl(d.targetFd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(d.targetFd, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (IsRefusedKind(d.targetStat.st_mode) || S_ISDIR(d.targetStat.st_mode)) {
        Fail(FileErrorCause::NotAFile, d.name, 0); // changed since it was looked at
    }

    if (S_ISCHR(d.targetStat.st_mode)) {
        // A device cannot be replaced; write into it.
        d.direct = true;
        d.fd = d.targetFd;
        d.targetFd = -1;
        return;
    }
    d.exists = true;

    // Where the file the path names lives. Only a link needs looking up: the
    // file it leads to is replaced in its own folder.
    fs::path real = target;
    struct stat link {};
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        const std::unique_ptr<char, FreeDeleter> resolved(::realpath(target.c_str(), nullptr));
        if (!resolved) {
            FailErrno(d.name, errno);
        }
        real = resolved.get();
    }
    d.OpenFolder(real.parent_path());
    d.leaf = real.filename().string();
    struct stat again {};
    if (::fstatat(d.dirFd, d.leaf.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
        again.st_dev != d.targetStat.st_dev || again.st_ino != d.targetStat.st_ino) {
        Fail(FileErrorCause::BadPath, d.name, ENOENT); // moved between the two looks
    }

    const mode_t mode = d.targetStat.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID);
    d.CreateTemporary(mode & 0777);
    if (d.fd < 0) {
        const int err = errno;
        if (err != EACCES && err != EPERM) {
            FailErrno(d.name, err);
        }
        // No new file may be made here, but the map itself may be written.
        d.inPlace = true;
        d.fd = d.targetFd;
        d.targetFd = -1;
        return;
    }
    // The owner first: changing it clears the set-ID bits, which stay clear.
    // Not allowed to give the file away (not root, not a member of the group):
    // it stays the writer's, as any new file would be.
    if (::fchown(d.fd, d.targetStat.st_uid, d.targetStat.st_gid) != 0) {
        (void)::fchown(d.fd, static_cast<uid_t>(-1), d.targetStat.st_gid);
    }
    ::fchmod(d.fd, mode);
}

AtomicMapFile::~AtomicMapFile() = default;

const std::string& AtomicMapFile::FileName() const {
    return m_impl->name;
}

fs::path AtomicMapFile::TemporaryPath() const {
    const Impl& d = *m_impl;
    if (d.temp.empty()) {
        return {};
    }
    return (d.folder.empty() ? fs::path(".") : d.folder) / d.temp;
}

bool AtomicMapFile::InPlace() const {
    return m_impl->inPlace;
}

bool AtomicMapFile::Overwrites(const FileIdentity& file) const {
    const Impl& d = *m_impl;
    if (!d.exists && !d.inPlace) {
        return false;
    }
    return static_cast<std::uint64_t>(d.targetStat.st_dev) == file.device &&
           static_cast<std::uint64_t>(d.targetStat.st_ino) == file.inode;
}

void AtomicMapFile::Write(const char* data, std::size_t size) {
    Impl& d = *m_impl;
    if (d.fd < 0 || d.flushed) {
        Fail(FileErrorCause::Generic, d.name, 0);
    }
    if (d.inPlace && !d.truncated) {
        // Only now, so that a run refused before its first byte keeps the map.
        if (::ftruncate(d.fd, 0) != 0) {
            FailErrno(d.name, errno);
        }
        d.truncated = true;
    }
    while (size > 0) {
        const ssize_t done = ::write(d.fd, data, size);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            Fail(WriteFailureCause(err), d.name, err);
        }
        if (done == 0) {
            Fail(FileErrorCause::Generic, d.name, 0);
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
}

void AtomicMapFile::Commit() {
    Flush();
    Replace();
}

void AtomicMapFile::Flush() {
    Impl& d = *m_impl;
    if (d.fd < 0 || d.flushed) {
        Fail(FileErrorCause::Generic, d.name, 0);
    }

    int err = 0;
    if (d.inPlace && !d.truncated && ::ftruncate(d.fd, 0) != 0) {
        err = errno;
    }
    // A terminal cannot be synced; only a file must reach the disk.
    if (err == 0 && !d.direct && ::fsync(d.fd) != 0) {
        err = errno;
    }
    // An unnamed temporary stays open: it gets its name from the descriptor.
    if (!d.unnamed) {
        if (::close(d.fd) != 0 && err == 0 && errno != EINTR) {
            err = errno;
        }
        d.fd = -1;
    }
    if (err != 0) {
        CloseQuietly(d.fd);
        if (!d.temp.empty()) {
            ::unlinkat(d.dirFd, d.temp.c_str(), 0);
        }
        d.temp.clear();
        Fail(WriteFailureCause(err), d.name, err);
    }
    d.flushed = true;
}

void AtomicMapFile::Replace() {
    Impl& d = *m_impl;
    if (!d.flushed) {
        Fail(FileErrorCause::Generic, d.name, 0);
    }
    if (d.direct || d.inPlace) {
        return;
    }
    if (d.unnamed) {
        try {
            d.GiveTemporaryAName();
        } catch (...) {
            CloseQuietly(d.fd);
            throw;
        }
        CloseQuietly(d.fd);
    }
    if (d.temp.empty()) {
        Fail(FileErrorCause::Generic, d.name, 0); // already replaced
    }
    if (::renameat(d.dirFd, d.temp.c_str(), d.dirFd, d.leaf.c_str()) != 0) {
        const int err = errno;
        ::unlinkat(d.dirFd, d.temp.c_str(), 0);
        d.temp.clear();
        FailErrno(d.name, err);
    }
    d.temp.clear();
    // Makes the rename itself durable; a failure here costs durability only,
    // the new map being in place already.
    ::fsync(d.dirFd);
}

} // namespace hw
