#include "export/MapFile.h"

#include "image/FileError.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace hw {

namespace {

// Links are followed by hand so that the file replaced is the one the link
// names, wherever it lies, and the link itself stays a link.
constexpr int kMaxLinks = 40;

[[noreturn]] void Fail(FileErrorCause cause, const std::string& name, int osError) {
    throw FileError(cause, name, osError);
}

[[noreturn]] void FailErrno(const std::string& name, int err) {
    Fail(FileErrorCauseFromErrno(err), name, err);
}

// Creates path, which must not exist yet, for writing in binary.
std::FILE* CreateExclusive(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wbx");
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return file;
#endif
}

std::FILE* OpenForWriting(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

// Whether an existing regular file may be written, found out without changing it.
int WriteAccessError(const fs::path& path) {
#ifdef _WIN32
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_BINARY);
    if (fd < 0)
        return errno;
    _close(fd);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
#endif
    return 0;
}

int SyncFile(std::FILE* file) {
#ifdef _WIN32
    return _commit(_fileno(file)) == 0 ? 0 : errno;
#else
    return ::fsync(::fileno(file)) == 0 ? 0 : errno;
#endif
}

// Makes the rename itself durable; a failure here costs durability only, the
// new map being in place already.
void SyncFolder([[maybe_unused]] const fs::path& folder) {
#ifndef _WIN32
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

fs::path::string_type TemporaryName(const fs::path& target, unsigned attempt) {
    static std::atomic<unsigned long long> counter{0};
    static const unsigned long long seed = [] {
        std::random_device device;
        return (static_cast<unsigned long long>(device()) << 32) ^ device();
    }();
    const unsigned long long value =
        (seed + counter.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^ (attempt * 0xBF58476D1CE4E5B9ull);

    // Hidden, named after the map, short enough to stay within a file name's
    // length when the map's own name is near it.
    fs::path::string_type name = target.filename().native();
    if (name.size() > 200)
        name.resize(200);
    const char* digits = "0123456789abcdef";
    fs::path::string_type tag;
    for (int shift = 44; shift >= 0; shift -= 4)
        tag.push_back(static_cast<fs::path::value_type>(digits[(value >> shift) & 0xF]));
    fs::path::string_type result;
    result.push_back('.');
    result += name;
    result.push_back('.');
    result += tag;
    for (char c : std::string_view(".tmp"))
        result.push_back(static_cast<fs::path::value_type>(c));
    return result;
}

} // namespace

struct AtomicMapFile::Impl {
    std::string name; // for messages
    fs::path target;  // the file to replace, links resolved
    fs::path temp;    // empty when writing the target directly, or once done
    std::FILE* file = nullptr;
    bool direct = false;
    bool flushed = false; // everything is on the disk; Replace may follow
};

AtomicMapFile::AtomicMapFile(const fs::path& target) : m_pImpl(std::make_unique<Impl>()) {
    Impl& d = *m_pImpl;
    d.name = target.string();

    fs::path resolved = target;
    std::error_code ec;
    for (int links = 0;; ++links) {
        const fs::file_status st = fs::symlink_status(resolved, ec);
        if (ec || !fs::is_symlink(st))
            break;
        if (links == kMaxLinks)
            Fail(FileErrorCause::BadPath, d.name, ELOOP);
        const fs::path link = fs::read_symlink(resolved, ec);
        if (ec)
            Fail(FileErrorCause::BadPath, d.name, ec.value());
        resolved = link.is_absolute() ? link : resolved.parent_path() / link;
    }
    d.target = resolved;
    const fs::path leaf = resolved.filename();
    if (leaf.empty() || leaf == "." || leaf == "..")
        Fail(FileErrorCause::BadPath, d.name, EINVAL);

    const fs::file_status st = fs::status(resolved, ec);
    const bool exists = !ec && fs::exists(st);
    if (exists && fs::is_directory(st))
        Fail(FileErrorCause::AccessDenied, d.name, EISDIR);

    if (exists && !fs::is_regular_file(st)) {
        // A device or a pipe cannot be replaced; write into it.
        d.direct = true;
        d.file = OpenForWriting(resolved);
        if (!d.file)
            FailErrno(d.name, errno);
        return;
    }

    // Refuse now what the target would refuse later, so that the user hears
    // "Can't open file" at the step where it was always said.
    if (exists) {
        if (const int err = WriteAccessError(resolved))
            FailErrno(d.name, err);
    }

    const fs::path folder = resolved.parent_path();
    for (unsigned attempt = 0; !d.file; ++attempt) {
        const fs::path temp = folder / fs::path(TemporaryName(resolved, attempt));
        d.file = CreateExclusive(temp);
        if (d.file) {
            d.temp = temp;
        } else if (errno != EEXIST || attempt == 100) {
            FailErrno(d.name, errno);
        }
    }
    // Our own buffer already gathers a megabyte per write.
    std::setvbuf(d.file, nullptr, _IONBF, 0);
    if (exists)
        fs::permissions(d.temp, fs::status(resolved, ec).permissions(), ec);
}

AtomicMapFile::~AtomicMapFile() {
    Impl& d = *m_pImpl;
    if (d.file)
        std::fclose(d.file);
    if (!d.temp.empty()) {
        std::error_code ec;
        fs::remove(d.temp, ec);
    }
}

const std::string& AtomicMapFile::FileName() const {
    return m_pImpl->name;
}

fs::path AtomicMapFile::TemporaryPath() const {
    return m_pImpl->temp;
}

void AtomicMapFile::Write(const char* data, std::size_t size) {
    Impl& d = *m_pImpl;
    if (!d.file)
        Fail(FileErrorCause::Generic, d.name, 0);
    if (size == 0)
        return;
    errno = 0;
    if (std::fwrite(data, 1, size, d.file) != size)
        Fail(FileErrorCause::DiskFull, d.name, errno);
}

void AtomicMapFile::Commit() {
    Flush();
    Replace();
}

void AtomicMapFile::Flush() {
    Impl& d = *m_pImpl;
    if (!d.file)
        Fail(FileErrorCause::Generic, d.name, 0);

    int err = 0;
    if (std::fflush(d.file) != 0)
        err = errno;
    // A pipe or a terminal cannot be synced; only a file must reach the disk.
    if (err == 0 && !d.direct)
        err = SyncFile(d.file);
    if (std::fclose(d.file) != 0 && err == 0)
        err = errno;
    d.file = nullptr;

    if (err != 0) {
        std::error_code ec;
        if (!d.temp.empty())
            fs::remove(d.temp, ec);
        d.temp.clear();
        const bool full = err == ENOSPC
#ifdef EDQUOT
                          || err == EDQUOT
#endif
            ;
        Fail(full ? FileErrorCause::DiskFull : FileErrorCauseFromErrno(err), d.name, err);
    }
    d.flushed = true;
}

void AtomicMapFile::Replace() {
    Impl& d = *m_pImpl;
    if (!d.flushed)
        Fail(FileErrorCause::Generic, d.name, 0);
    if (d.direct)
        return;

    std::error_code ec;
    fs::rename(d.temp, d.target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(d.temp, ignored);
        d.temp.clear();
        FailErrno(d.name, ec.value());
    }
    d.temp.clear();
    SyncFolder(d.target.parent_path());
}

} // namespace hw
