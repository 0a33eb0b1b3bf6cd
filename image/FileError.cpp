/*
 * Turns a file failure into the text the user sees. An errno value can be mapped to a cause, the
 * cause picks a template, and the file's name takes the place of the template's marker. FileError
 * builds that text once, when it is constructed, and carries the cause, the name and the system's
 * error number beside it. The number is not part of the text; SystemReason words it separately.
 */
#include "image/FileError.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace hw {

namespace {

// The views point at string literals, so they outlive the call. Each template holds %1 exactly
// once, which FileErrorMessage relies on without checking. Generic, like a value outside the
// enumerators, ends at the shared last text.
std::string_view MessageTemplate(FileErrorCause cause) {
    switch (cause) {
    case FileErrorCause::Generic:
        break;
    case FileErrorCause::FileNotFound:
        return "%1 was not found.";
    case FileErrorCause::BadPath:
        return "%1 contains an incorrect path.";
    case FileErrorCause::TooManyOpenFiles:
        return "Could not open %1 because there are too many open files.";
    case FileErrorCause::AccessDenied:
        return "Access to %1 was denied.";
    case FileErrorCause::InvalidFile:
        return "An incorrect file handle was associated with %1.";
    case FileErrorCause::RemoveCurrentDir:
        return "Could not remove %1 because it is the current directory.";
    case FileErrorCause::DirectoryFull:
        return "Could not create %1 because the directory is full.";
    case FileErrorCause::BadSeek:
        return "Seek failed on %1";
    case FileErrorCause::HardIO:
        return "A hardware I/O error was reported while accessing %1.";
    case FileErrorCause::SharingViolation:
        return "A sharing violation occurred while accessing %1.";
    case FileErrorCause::LockViolation:
        return "A locking violation occurred while accessing %1.";
    case FileErrorCause::DiskFull:
        return "Disk full while accessing %1.";
    case FileErrorCause::EndOfFile:
        return "An attempt was made to access %1 past its end.";
    case FileErrorCause::ReadOnlyDisk:
        return "Could not write %1 because the disk is read-only.";
    case FileErrorCause::NotAFile:
        return "%1 is not a file.";
    }
    return "An unexpected error occurred while accessing %1.";
}

} // namespace

std::string FileErrorMessage(FileErrorCause cause, const std::string& fileName) {
    const std::string_view text = MessageTemplate(cause);
    // Without a marker, find would give npos and at + 2 would wrap round to 1. For DiskFull and
    // "a.bmp" the pieces are "Disk full while accessing ", the name and ".".
    const std::size_t at = text.find("%1");
    std::string message(text.substr(0, at));
    message += fileName;
    message += text.substr(at + 2);
    return message;
}

// The base is initialised first, so the message is made from fileName before the name is moved
// into m_fileName.
FileError::FileError(FileErrorCause cause, std::string fileName, int osError)
    : std::runtime_error(FileErrorMessage(cause, fileName)), m_cause(cause),
      m_fileName(std::move(fileName)), m_osError(osError) {}

// RemoveCurrentDir, EndOfFile and NotAFile are never produced here. A value without a case of its
// own, 0 included, becomes Generic.
FileErrorCause FileErrorCauseFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return FileErrorCause::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return FileErrorCause::BadPath;
    case EMFILE:
    case ENFILE:
        return FileErrorCause::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
        return FileErrorCause::AccessDenied;
    case EROFS:
        return FileErrorCause::ReadOnlyDisk;
    case EBADF:
        return FileErrorCause::InvalidFile;
    case EMLINK:
        return FileErrorCause::DirectoryFull;
    case ESPIPE:
    case EOVERFLOW:
        return FileErrorCause::BadSeek;
    case EIO:
    case ENXIO:
        return FileErrorCause::HardIO;
    case EBUSY:
    case ETXTBSY:
        return FileErrorCause::SharingViolation;
    case ENOLCK:
    case EDEADLK:
        return FileErrorCause::LockViolation;
    case ENOSPC:
#ifdef EDQUOT
    // Not every platform defines EDQUOT, a used-up disk quota.
    case EDQUOT:
#endif
    case EFBIG:
        return FileErrorCause::DiskFull;
    default:
        return FileErrorCause::Generic;
    }
}

} // namespace hw

namespace hw {

std::string SystemReason(int err) {
    // Zero means no error, yet strerror would still return some text for it.
    if (err == 0) {
        return {};
    }
    // strerror is enough here: messages are made on one thread at a time.
    return std::strerror(err);
}

} // namespace hw
