/*
 * Passes names through as bytes and opens files for the POSIX side. OpenRegularFileToRead opens
 * first and judges the descriptor with fstat, so the check and the later reads concern the same
 * file even if the name changes meanwhile.
 */
#include "image/SystemPath.h"

#include "image/FileError.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hw {

std::filesystem::path PathFromUtf8(std::string_view name) {
    return std::filesystem::path(name);
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    return path.native();
}

UniqueFile OpenFile(const std::filesystem::path& path, const char* mode) {
    return UniqueFile(std::fopen(path.c_str(), mode));
}

UniqueFile OpenRegularFileToRead(const std::filesystem::path& path) {
    const auto fail = [&](FileErrorCause cause, int err) {
        throw FileError(cause, Utf8FromPath(path), err);
    };
    // Not blocking: opening a FIFO would otherwise wait for a writer.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, since stat may overwrite errno. ENXIO has several causes, and stat picks
        // out the socket.
        const int err = errno;
        struct stat st {};
        if (err == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            fail(FileErrorCause::NotAFile, err);
        }
        fail(FileErrorCauseFromErrno(err), err);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        if (folder) {
            fail(FileErrorCause::AccessDenied, EISDIR);
        }
        // A mode still 0 means fstat failed, so errno holds the cause.
        fail(st.st_mode != 0 ? FileErrorCause::NotAFile : FileErrorCauseFromErrno(err), err);
    }
    // O_NONBLOCK was needed only for the open; reads should wait as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    UniqueFile file(::fdopen(fd, "rb"));
    if (!file) {
        // fdopen takes the descriptor over only on success, so here it is still ours to close.
        const int err = errno;
        ::close(fd);
        fail(FileErrorCauseFromErrno(err), err);
    }
    return file;
}

} // namespace hw
