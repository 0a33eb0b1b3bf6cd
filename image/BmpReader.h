#pragma once
// Reading a BMP file into a packed DIB: the 14-byte file header, then the rest
// in one read straight into the block.

#include "image/FileIdentity.h"
#include "image/PackedDib.h"
#include "image/SystemPath.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace hw {

// What the reader needs of a file. Implementations throw FileError on I/O errors.
class IByteSource {
  public:
    virtual ~IByteSource() = default;
    virtual std::uint64_t GetLength() = 0;
    // Reads up to count bytes; returns how many arrived (fewer only at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
};

// A regular file opened for reading. Throws FileError when the file cannot be
// opened, and NotAFile for a FIFO, a socket or a device, found out without
// waiting on them.
class FileByteSource : public IByteSource {
  public:
    explicit FileByteSource(const std::filesystem::path& path);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;
    std::uint64_t GetLength() override;
    std::size_t Read(void* buffer, std::size_t count) override;
    // Reads from offset on (Read then goes on from where this stopped).
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count);
    // The file's name, for messages (UTF-8).
    std::string Name() const;
    // Which file was opened; nullopt where the system cannot tell.
    std::optional<FileIdentity> Identity() const;

  private:
    std::filesystem::path m_path;
    UniqueFile m_file;
};

// Returns the block (the file's length, its last 14 bytes zero), or nullopt when
// the file is shorter than 14 bytes, lacks "BM", is too big to hold, or ends early.
// FileError from the source passes through.
std::optional<PackedDib> ReadBmpFile(IByteSource& file);

// How many pixel rows the header stores: the height, or its magnitude for
// top-down rows; 0 where there is none to speak of.
std::uint32_t PixelRowCount(DibView dib);

// Where the pixel rows start in the block's layout (offsets from the end of
// the 14-byte file header), by the file header's bfOffBits: 0 puts them right
// after the colour table, and so does 14 + the header's size (the table's
// start, from a writer that left the table out of the offset); any other
// value puts them where it says, which must be at or after the colour table's
// end. nullopt when they are not there: another offset into the headers or
// the colour table, or a colour table or rows that end past dataLength, the
// bytes of the layout that the file holds. An image that
// the load checks refuse for what it is (its depth, compression, size) gets
// the end of its colour table, so that it keeps its own message.
std::optional<std::uint64_t> PixelRowsStart(DibView dib, std::uint32_t offBits,
                                            std::uint64_t dataLength);

// bfOffBits of a file header.
std::uint32_t FileHeaderOffBits(std::span<const std::uint8_t, 14> fileHeader);

} // namespace hw
