// Saving a map atomically on Windows. The steps are those of MapFile.cpp (a
// temporary file beside the target, written, flushed, then put in the target's
// place), in Windows' own calls: MoveFileExW replaces the target in one step,
// the old map's attributes (hidden, archive...) having been given to the new
// file first. Its access rights are those the folder gives a new file, as for
// any program that saves this way. Windows has no links to follow here and no
// special files to write into, so a target is always replaced.

#include "save/MapFile.h"

#include "image/FileError.h"
#include "image/SystemPath.h"

#include "base/WindowsApi.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <random>

namespace fs = std::filesystem;

namespace hw {

namespace {

FileErrorCause CauseFromWin32(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return FileErrorCause::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
        return FileErrorCause::BadPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return FileErrorCause::TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return FileErrorCause::AccessDenied;
    case ERROR_INVALID_HANDLE:
        return FileErrorCause::InvalidFile;
    case ERROR_CANNOT_MAKE:
        return FileErrorCause::DirectoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
        return FileErrorCause::BadSeek;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
        return FileErrorCause::HardIO;
    case ERROR_SHARING_VIOLATION:
        return FileErrorCause::SharingViolation;
    case ERROR_LOCK_VIOLATION:
        return FileErrorCause::LockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return FileErrorCause::DiskFull;
    case ERROR_HANDLE_EOF:
        return FileErrorCause::EndOfFile;
    default:
        return FileErrorCause::Generic;
    }
}

// FileError carries an errno value everywhere (messages give its text), so a
// Windows error is told as the closest one; the cause keeps Windows' own sense.
int ErrnoFromWin32(DWORD error) {
    switch (error) {
    case 0:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
        return ESPIPE;
    default:
        return EIO;
    }
}

[[noreturn]] void Fail(FileErrorCause cause, const std::string& name, DWORD error) {
    throw FileError(cause, name, ErrnoFromWin32(error));
}

[[noreturn]] void FailLastError(const std::string& name) {
    const DWORD error = ::GetLastError();
    Fail(CauseFromWin32(error), name, error);
}

std::wstring TemporaryName(const fs::path& target, unsigned attempt) {
    static std::atomic<unsigned long long> counter{0};
    static const unsigned long long seed = [] {
        std::random_device device;
        return (static_cast<unsigned long long>(device()) << 32) ^ device();
    }();
    const unsigned long long value =
        (seed + counter.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^ (attempt * 0xBF58476D1CE4E5B9ull);

    // Named after the map, short enough to stay within a file name's length.
    std::wstring name = target.filename().native();
    if (name.size() > 200)
        name.resize(200);
    const wchar_t* digits = L"0123456789abcdef";
    std::wstring result = L"." + name + L".";
    for (int shift = 44; shift >= 0; shift -= 4)
        result.push_back(digits[(value >> shift) & 0xF]);
    return result + L".tmp";
}

} // namespace

struct AtomicMapFile::Impl {
    std::string name; // for messages
    fs::path target;
    fs::path temp; // empty once committed or given up
    HANDLE file = INVALID_HANDLE_VALUE;
    std::optional<FileIdentity> existing; // the file the target names, if any
    bool flushed = false;                 // everything is on the disk; Replace may follow

    void Close() {
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
    }
    void Discard() {
        Close();
        if (!temp.empty())
            ::DeleteFileW(temp.c_str());
        temp.clear();
    }
};

AtomicMapFile::AtomicMapFile(const fs::path& target) : m_impl(std::make_unique<Impl>()) {
    Impl& d = *m_impl;
    d.name = Utf8FromPath(target);
    d.target = target;
    const fs::path leaf = target.filename();
    if (leaf.empty() || leaf == "." || leaf == "..")
        Fail(FileErrorCause::BadPath, d.name, ERROR_INVALID_NAME);

    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // A read-only map cannot be replaced either (MoveFileExW refuses it), so
    // it is refused here, whatever rights the user has.
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw FileError(FileErrorCause::AccessDenied, d.name, EISDIR);
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        Fail(FileErrorCause::AccessDenied, d.name, ERROR_ACCESS_DENIED);
    // Refuse now what the target would refuse later (read-only, or held open
    // by a program that lets nobody write it), so that the user hears
    // "Can't open file" at the step where it was always said.
    if (exists) {
        const HANDLE probe = ::CreateFileW(target.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            FailLastError(d.name);
        d.existing = IdentityOfSystemHandle(probe);
        ::CloseHandle(probe);
    }

    const fs::path folder = target.parent_path();
    for (unsigned attempt = 0; d.file == INVALID_HANDLE_VALUE; ++attempt) {
        const fs::path temp = folder / fs::path(TemporaryName(target, attempt));
        d.file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (d.file != INVALID_HANDLE_VALUE) {
            d.temp = temp;
        } else {
            const DWORD error = ::GetLastError();
            if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)
                Fail(CauseFromWin32(error), d.name, error);
        }
    }
}

AtomicMapFile::~AtomicMapFile() {
    m_impl->Discard();
}

const std::string& AtomicMapFile::FileName() const {
    return m_impl->name;
}

fs::path AtomicMapFile::TemporaryPath() const {
    return m_impl->temp;
}

bool AtomicMapFile::InPlace() const {
    return false;
}

bool AtomicMapFile::Overwrites(const FileIdentity& file) const {
    return m_impl->existing == file;
}

void AtomicMapFile::Write(const char* data, std::size_t size) {
    Impl& d = *m_impl;
    if (d.file == INVALID_HANDLE_VALUE)
        Fail(FileErrorCause::Generic, d.name, 0);
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(d.file, data, chunk, &written, nullptr) || written == 0) {
            const DWORD error = ::GetLastError();
            const FileErrorCause cause = CauseFromWin32(error);
            Fail(cause == FileErrorCause::Generic ? FileErrorCause::HardIO : cause, d.name, error);
        }
        data += written;
        size -= written;
    }
}

void AtomicMapFile::Commit() {
    Flush();
    Replace();
}

void AtomicMapFile::Flush() {
    Impl& d = *m_impl;
    if (d.file == INVALID_HANDLE_VALUE)
        Fail(FileErrorCause::Generic, d.name, 0);
    DWORD error = 0;
    if (!::FlushFileBuffers(d.file))
        error = ::GetLastError();
    if (!::CloseHandle(d.file) && error == 0)
        error = ::GetLastError();
    d.file = INVALID_HANDLE_VALUE;
    if (error != 0) {
        d.Discard();
        const FileErrorCause cause = CauseFromWin32(error);
        Fail(cause == FileErrorCause::Generic ? FileErrorCause::HardIO : cause, d.name, error);
    }
    d.flushed = true;
}

void AtomicMapFile::Replace() {
    Impl& d = *m_impl;
    if (!d.flushed || d.temp.empty())
        Fail(FileErrorCause::Generic, d.name, 0);

    // The new map takes over what the old one's attributes said.
    const DWORD old = ::GetFileAttributesW(d.target.c_str());
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (old != INVALID_FILE_ATTRIBUTES && (old & kKept) != 0)
        ::SetFileAttributesW(d.temp.c_str(), old & kKept);

    const BOOL done = ::MoveFileExW(d.temp.c_str(), d.target.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const DWORD error = done ? 0 : ::GetLastError();
    if (!done) {
        d.Discard();
        Fail(CauseFromWin32(error), d.name, error);
    }
    d.temp.clear();
}

} // namespace hw
