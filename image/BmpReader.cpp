#include "image/BmpReader.h"

#include "image/FileError.h"
#include "image/SystemPath.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/stat.h>

namespace hw {

namespace {

std::FILE* AsFile(void* p) {
    return static_cast<std::FILE*>(p);
}

constexpr std::size_t kFileHeaderSize = 14;

} // namespace

FileByteSource::FileByteSource(const std::filesystem::path& path) : m_path(path) {
    errno = 0;
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) {
        const int err = errno;
        throw FileError(FileErrorCauseFromErrno(err), Utf8FromPath(m_path), err);
    }
    // fopen happily opens a directory for reading; refuse it here, where an open of a
    // directory fails on other systems too.
    struct stat st {};
    if (::fstat(::fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        throw FileError(FileErrorCause::AccessDenied, Utf8FromPath(m_path), EISDIR);
    }
    m_pFile = file;
}

FileByteSource::~FileByteSource() {
    if (m_pFile != nullptr) {
        std::fclose(AsFile(m_pFile));
    }
}

std::uint64_t FileByteSource::GetLength() {
    struct stat st {};
    if (::fstat(::fileno(AsFile(m_pFile)), &st) != 0) {
        const int err = errno;
        throw FileError(FileErrorCauseFromErrno(err), Utf8FromPath(m_path), err);
    }
    return st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size);
}

std::optional<FileIdentity> FileByteSource::Identity() const {
    return IdentityOfDescriptor(::fileno(AsFile(m_pFile)));
}

std::size_t FileByteSource::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        errno = 0;
        const std::size_t got = std::fread(out + done, 1, count - done, AsFile(m_pFile));
        done += got;
        if (got == 0) {
            if (std::ferror(AsFile(m_pFile)) != 0) {
                const int err = errno;
                throw FileError(err != 0 ? FileErrorCauseFromErrno(err) : FileErrorCause::HardIO,
                                Utf8FromPath(m_path), err);
            }
            break; // end of file
        }
    }
    return done;
}

std::optional<PackedDib> ReadBmpFile(IByteSource& file) {
    const std::uint64_t length = file.GetLength();

    std::array<std::uint8_t, kFileHeaderSize> fileHeader{};
    if (file.Read(fileHeader.data(), fileHeader.size()) < fileHeader.size()) {
        return std::nullopt;
    }
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') {
        return std::nullopt;
    }
    // The block is as long as the file, so it ends in 14 bytes that no data fills.
    if (length < kFileHeaderSize ||
        length > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max())) {
        return std::nullopt;
    }
    PackedDib dib;
    try {
        dib = PackedDib(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
    const std::size_t rest = static_cast<std::size_t>(length) - kFileHeaderSize;
    if (file.Read(dib.Bytes().data(), rest) < rest) {
        return std::nullopt;
    }
    return dib;
}

} // namespace hw
