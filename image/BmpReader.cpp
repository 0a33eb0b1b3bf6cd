#include "image/BmpReader.h"

#include "image/FileError.h"
#include "image/SystemPath.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/stat.h>

namespace hw {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kMaxDimension = 0x7FFFFFFF;

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Puts the pixel rows where the rest of the program looks for them, right
// after the colour table (see PixelRowsStart). A block whose rows are not
// where the file says, or not all there, is cut back to its headers and colour
// table, so that the checks refuse it with "Cannot load Bitmap" alone.
void PlacePixelRows(PackedDib& dib, std::uint32_t offBits, std::uint64_t dataLength) {
    const DibView view = dib.View();
    const std::optional<std::uint64_t> start = PixelRowsStart(view, offBits, dataLength);
    const std::uint64_t tableEnd = ImageBitsOffset(view);
    if (!start) {
        dib.Truncate(static_cast<std::size_t>(std::min<std::uint64_t>(tableEnd, dib.Size())));
        return;
    }
    if (*start > tableEnd) {
        std::uint8_t* bytes = dib.Bytes().data();
        std::memmove(bytes + tableEnd, bytes + *start,
                     static_cast<std::size_t>(RowStride8(ImageWidth(view)) * PixelRowCount(view)));
    }
}

} // namespace

std::uint32_t PixelRowCount(DibView dib) {
    const std::uint32_t heightField = ImageHeight(dib);
    if (heightField <= kMaxDimension) {
        return heightField;
    }
    if (!HasInfoHeader(dib) || heightField == 0x80000000u) {
        return 0;
    }
    return 0u - heightField; // top-down
}

std::optional<std::uint64_t> PixelRowsStart(DibView dib, std::uint32_t offBits,
                                            std::uint64_t dataLength) {
    const std::uint64_t tableEnd = ImageBitsOffset(dib);
    // Only an image the load checks would take up to its layout is judged: a
    // file they refuse for its size, depth or compression keeps its own message.
    const std::uint32_t width = ImageWidth(dib);
    const std::uint32_t rows = PixelRowCount(dib);
    if (BitCount(dib) != 8 || Compression(dib) != 0 || ColourCount(dib) == 0 || width == 0 ||
        width > kMaxDimension || rows == 0) {
        return tableEnd;
    }

    const std::uint64_t pixelBytes = RowStride8(width) * rows;
    // Some writers leave the colour table out of the offset: one that points
    // at the table's start means, as 0 does, right after the table.
    const bool afterTable =
        offBits == 0 || offBits == std::uint64_t{kFileHeaderSize} + HeaderSize(dib);
    const bool intoHeaders =
        !afterTable && (offBits < kFileHeaderSize || offBits - kFileHeaderSize < tableEnd);
    const std::uint64_t start =
        afterTable || intoHeaders ? tableEnd : offBits - std::uint64_t{kFileHeaderSize};
    if (intoHeaders || tableEnd > dataLength || start > dataLength ||
        pixelBytes > dataLength - start) {
        return std::nullopt;
    }
    return start;
}

std::uint32_t FileHeaderOffBits(std::span<const std::uint8_t, 14> fileHeader) {
    return Le32(fileHeader.data() + 10);
}

// Only a regular file: a pipe or a device given as the height map must not
// hang the program in its open or its reads.
FileByteSource::FileByteSource(const std::filesystem::path& path)
    : m_path(path), m_file(OpenRegularFileToRead(path)) {}

FileByteSource::~FileByteSource() = default;

std::uint64_t FileByteSource::GetLength() {
    struct stat st {};
    if (::fstat(::fileno(m_file.get()), &st) != 0) {
        const int err = errno;
        throw FileError(FileErrorCauseFromErrno(err), Utf8FromPath(m_path), err);
    }
    return st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size);
}

std::optional<FileIdentity> FileByteSource::Identity() const {
    return IdentityOfDescriptor(::fileno(m_file.get()));
}

std::string FileByteSource::Name() const {
    return Utf8FromPath(m_path);
}

std::size_t FileByteSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<long long>::max()) ||
#ifdef _WIN32
        ::_fseeki64(m_file.get(), static_cast<long long>(offset), SEEK_SET) != 0
#else
        ::fseeko(m_file.get(), static_cast<off_t>(offset), SEEK_SET) != 0
#endif
    ) {
        const int err = errno;
        throw FileError(err != 0 ? FileErrorCauseFromErrno(err) : FileErrorCause::BadSeek,
                        Utf8FromPath(m_path), err);
    }
    return Read(buffer, count);
}

std::size_t FileByteSource::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        errno = 0;
        const std::size_t got = std::fread(out + done, 1, count - done, m_file.get());
        done += got;
        if (got == 0) {
            if (std::ferror(m_file.get()) != 0) {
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
    PlacePixelRows(dib, Le32(fileHeader.data() + 10), rest);
    return dib;
}

} // namespace hw
