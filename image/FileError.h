#pragma once
// File errors the user sees: a cause and the file's name, reported with the
// standard text for that cause ("Disk full while accessing %1." ...).

#include <stdexcept>
#include <string>

namespace hw {

enum class FileErrorCause {
    Generic,
    FileNotFound,
    BadPath,
    TooManyOpenFiles,
    AccessDenied,
    InvalidFile,
    RemoveCurrentDir,
    DirectoryFull,
    BadSeek,
    HardIO,
    SharingViolation,
    LockViolation,
    DiskFull,
    EndOfFile,
    ReadOnlyDisk, // the file system is mounted read-only
    NotAFile,     // a pipe, a socket or a block device where a file belongs
};

class FileError : public std::runtime_error {
  public:
    FileError(FileErrorCause cause, std::string fileName, int osError = 0);
    FileErrorCause Cause() const { return m_cause; }
    const std::string& FileName() const { return m_fileName; }
    int OsError() const { return m_osError; }

  private:
    FileErrorCause m_cause;
    std::string m_fileName;
    int m_osError;
};

// The standard message for a cause, with %1 replaced by the file name.
std::string FileErrorMessage(FileErrorCause cause, const std::string& fileName);

// Maps an errno value to the closest cause.
FileErrorCause FileErrorCauseFromErrno(int err);

// The system's own words for an errno value ("Permission denied"); empty for 0.
std::string SystemReason(int err);

} // namespace hw
