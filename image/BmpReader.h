#pragma once
// Reading a BMP file into a packed DIB: the 14-byte file header, then the rest
// in one read straight into the block.

#include "image/FileIdentity.h"
#include "image/PackedDib.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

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
    // Which file was opened; nullopt where the system cannot tell.
    std::optional<FileIdentity> Identity() const;

private:
    std::filesystem::path m_path;
    void* m_pFile = nullptr; // std::FILE*
};

// Returns the block (the file's length, its last 14 bytes zero), or nullopt when
// the file is shorter than 14 bytes, lacks "BM", is too big to hold, or ends early.
// FileError from the source passes through.
std::optional<PackedDib> ReadBmpFile(IByteSource& file);

} // namespace hw
