#pragma once
// Writes small PNG files for tests: samples in, the bytes of a whole file out. PNGs are encoded
// with the same library the reader uses to decode, from samples as the file stores them.

#include <spng.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace hw::test {

struct PngPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t colourType = SPNG_COLOR_TYPE_GRAYSCALE;
    std::uint8_t bitDepth = 8;
    std::uint8_t interlace = 0;
    // Samples in the file's order, top row first, one value per sample
    // (channels of a pixel one after another), each below 2^bitDepth.
    std::vector<std::uint32_t> samples;
    std::vector<std::array<std::uint8_t, 3>> palette; // colour type 3 only
};

inline int PngChannels(std::uint8_t colourType) {
    switch (colourType) {
    case SPNG_COLOR_TYPE_TRUECOLOR:
        return 3;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
        return 4;
    default:
        return 1;
    }
}

inline std::vector<std::uint8_t> MakePng(const PngPicture& picture) {
    // Rows packed as the file keeps them: bits high first below 8 bits,
    // high byte first at 16 (the encoder takes SPNG_FMT_PNG rows as host
    // order for 16 bits).
    const std::size_t perRow =
        picture.width * static_cast<std::size_t>(PngChannels(picture.colourType));
    const std::size_t rowBytes = (perRow * picture.bitDepth + 7) / 8;
    std::vector<std::uint8_t> raw(rowBytes * picture.height, 0);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        std::uint8_t* row = raw.data() + y * rowBytes;
        for (std::size_t i = 0; i < perRow; ++i) {
            const std::uint32_t v = picture.samples.at(y * perRow + i);
            if (picture.bitDepth == 16) {
                const auto s = static_cast<std::uint16_t>(v);
                std::memcpy(row + 2 * i, &s, 2);
            } else if (picture.bitDepth == 8) {
                row[i] = static_cast<std::uint8_t>(v);
            } else {
                const std::size_t bit = i * picture.bitDepth;
                const unsigned shift = 8u - picture.bitDepth - static_cast<unsigned>(bit % 8);
                row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (v << shift));
            }
        }
    }

    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = picture.width;
    ihdr.height = picture.height;
    ihdr.bit_depth = picture.bitDepth;
    ihdr.color_type = picture.colourType;
    ihdr.interlace_method = picture.interlace;
    int err = spng_set_ihdr(ctx, &ihdr);
    if (err == 0 && picture.colourType == SPNG_COLOR_TYPE_INDEXED) {
        spng_plte plte{};
        plte.n_entries = static_cast<std::uint32_t>(picture.palette.size());
        for (std::size_t i = 0; i < picture.palette.size(); ++i) {
            plte.entries[i].red = picture.palette[i][0];
            plte.entries[i].green = picture.palette[i][1];
            plte.entries[i].blue = picture.palette[i][2];
        }
        err = spng_set_plte(ctx, &plte);
    }
    if (err == 0)
        err = spng_encode_image(ctx, raw.data(), raw.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    std::size_t size = 0;
    void* buffer = err == 0 ? spng_get_png_buffer(ctx, &size, &err) : nullptr;
    spng_ctx_free(ctx);
    if (buffer == nullptr)
        throw std::runtime_error(std::string("PNG encoding failed: ") + spng_strerror(err));
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::vector<std::uint8_t> file(bytes, bytes + size);
    std::free(buffer);
    return file;
}

} // namespace hw::test
