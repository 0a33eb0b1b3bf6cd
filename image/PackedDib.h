#pragma once
// The height map held in memory: one block laid out as a BMP file without its
// 14-byte file header. Every query takes a view that knows the block's length,
// so no read can pass the block's end.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace hw {

using DibView = std::span<const std::uint8_t>;

// What a file gave per pixel beyond the 8-bit rows of the block, width x height
// values in the order of the pixel grid (bottom row first, no padding). The
// block then holds 8-bit rows that stand for the same picture, for painting and
// for every reader that knows only palette indices.
struct PixelPlanes {
    std::vector<std::uint16_t> heights16; // 16-bit heights, 65535 the highest
    std::vector<std::uint8_t> rgb;        // red, green, blue of every pixel
    bool Empty() const { return heights16.empty() && rgb.empty(); }
};

class PackedDib {
  public:
    PackedDib() = default;
    explicit PackedDib(std::size_t length) : m_bytes(length, 0) {}
    explicit PackedDib(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    DibView View() const { return {m_bytes.data(), m_bytes.size()}; }
    std::span<std::uint8_t> Bytes() { return {m_bytes.data(), m_bytes.size()}; }
    std::size_t Size() const { return m_bytes.size(); }
    bool Empty() const { return m_bytes.empty(); }
    // Drops every byte from length on (nothing when the block is shorter).
    void Truncate(std::size_t length) {
        if (length < m_bytes.size()) {
            m_bytes.resize(length);
        }
    }

    // Empty for a block read from a BMP file.
    const PixelPlanes& Planes() const { return m_planes ? *m_planes : NoPlanes(); }
    PixelPlanes& Planes() {
        // Copies share the planes until one of them changes its own.
        if (!m_planes) {
            m_planes = std::make_shared<PixelPlanes>();
        } else if (m_planes.use_count() > 1) {
            m_planes = std::make_shared<PixelPlanes>(*m_planes);
        }
        return *m_planes;
    }
    // Keeps the planes alive for a reader that may outlive the block (a count
    // running on another thread while a new image replaces this one).
    std::shared_ptr<const PixelPlanes> SharedPlanes() const { return m_planes; }

  private:
    static const PixelPlanes& NoPlanes() {
        static const PixelPlanes none;
        return none;
    }

    std::vector<std::uint8_t> m_bytes;
    std::shared_ptr<PixelPlanes> m_planes;
};

// The header's size field is 40 or more: BITMAPINFOHEADER fields at their offsets.
bool HasInfoHeader(DibView dib);
// The header's own size field (the offset of the colour table).
std::uint32_t HeaderSize(DibView dib);
std::uint32_t ImageWidth(DibView dib);
std::uint32_t ImageHeight(DibView dib);
std::uint16_t BitCount(DibView dib);
std::uint32_t Compression(DibView dib); // 0 for core headers
std::uint16_t ColourCount(DibView dib);
// Bytes of one colour-table entry: 4 (RGBQUAD) after an info header, 3 (RGBTRIPLE) after a
// core header.
std::uint32_t ColourEntrySize(DibView dib);
// ColourCount x ColourEntrySize. 32 bits wide: a count of 65535 takes 262140 bytes, and a
// 16-bit size would place the pixel rows inside the colour table.
std::uint32_t ColourTableSize(DibView dib);
// Where the colour table starts: right after an info header's own size, at 12 after a core
// header.
std::uint64_t ColourTableOffset(DibView dib);
// Offset of the first pixel row in the block (header size + colour table size).
std::uint64_t ImageBitsOffset(DibView dib);
// The pixel rows from ImageBitsOffset to the block's end; empty when that lies past it.
DibView ImageBits(DibView dib);
// Bytes of one 8-bit pixel row: the width rounded up to a multiple of 4.
std::uint64_t RowStride8(std::uint32_t width);

} // namespace hw
