#pragma once
// Building the loaded image from pixels that a reader decoded top row first:
// an 8-bit packed DIB (info header, colour table, bottom-up rows) and, where
// the file had them, the 16-bit heights and the colours of the pixels beside it.

#include "image/LoadChecks.h"

#include <cstdint>
#include <optional>

namespace hw {

// Caps on what a reader builds, so a small file that claims a huge picture is
// refused before memory is spent on it.
struct ReadLimits {
    std::uint64_t maxPixels = std::uint64_t{1} << 28; // 16384 x 16384
};

enum class PixelKind {
    Indexed, // palette indices, the palette set by the reader
    Grey8,   // grey levels; the palette is the 256 greys
    Grey16,  // 16-bit heights; the rows hold them rounded to 8 bits, the 256 greys
    Rgb8,    // a colour per pixel; the rows hold their mean, the 256 greys
};

class ImageBuilder {
  public:
    // Throws std::bad_alloc when memory runs out. paletteSize is used for
    // Indexed only, and is then 1 to 256.
    ImageBuilder(std::uint32_t width, std::uint32_t height, PixelKind kind,
                 std::uint32_t paletteSize = 256);

    std::uint32_t Width() const { return m_width; }
    std::uint32_t Height() const { return m_height; }

    // index below the palette size.
    void SetPaletteEntry(std::uint32_t index, std::uint8_t red, std::uint8_t green,
                         std::uint8_t blue);
    // Row y counts from the top of the picture and is below Height(); each
    // takes Width() pixels. Heights are for a Grey16 image only, colours for an
    // Rgb8 one.
    void SetIndexRow(std::uint32_t y, const std::uint8_t* indices);
    void SetHeightRow(std::uint32_t y, const std::uint16_t* heights);
    // red, green, blue per pixel, step bytes from one pixel to the next.
    void SetRgbRow(std::uint32_t y, const std::uint8_t* rgb, std::size_t step);

    LoadedImage Finish();

  private:
    std::uint8_t* Row(std::uint32_t y);

    std::uint32_t m_width;
    std::uint32_t m_height;
    PixelKind m_kind;
    std::uint32_t m_paletteSize;
    std::uint64_t m_stride;
    std::uint64_t m_bitsOffset;
    PackedDib m_dib;
};

// The messages of a refused read, as the BMP path words them.
LoadOutcome CannotLoad();
LoadOutcome TooLarge();

// nullopt when width x height fits the limits; otherwise the refusal to give.
std::optional<LoadOutcome> CheckSize(std::uint64_t width, std::uint64_t height,
                                     const ReadLimits& limits);

// A 16-bit height rounded to the 8-bit level that stands for it.
constexpr std::uint8_t Level8(std::uint16_t v) {
    return static_cast<std::uint8_t>((std::uint32_t{v} + 128u) / 257u);
}

} // namespace hw
