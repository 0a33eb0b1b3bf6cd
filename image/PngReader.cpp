/*
 * Decodes a PNG held in memory through libspng and passes its rows, in the decoder's order, to an
 * ImageBuilder. The header is read first, so that the size is judged before Decode allocates the
 * whole picture. Colour type and bit depth then choose one of four branches, each of which decodes
 * once, in the output format that suits it, and fills a builder of the matching pixel kind. The
 * branches share one decoder context, which is freed on every way out. A failed step ends in
 * CannotLoad or in the refusal CheckSize gave.
 */
#include "image/PngReader.h"

#include <spng.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace hw {

namespace {

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

enum ColourType : std::uint8_t {
    kGrey = SPNG_COLOR_TYPE_GRAYSCALE,
    kRgb = SPNG_COLOR_TYPE_TRUECOLOR,
    kPalette = SPNG_COLOR_TYPE_INDEXED,
    kGreyAlpha = SPNG_COLOR_TYPE_GRAYSCALE_ALPHA,
    kRgbAlpha = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA,
};

// Ancillary chunks are not needed; a cap keeps a hostile file from making the
// decoder hold them.
constexpr std::size_t kChunkLimit = std::size_t{1} << 24;

// Asks the decoder how many bytes the picture takes in this format, then fills a buffer of just
// that size. The flags stay 0, which leaves transparency and gamma unapplied. The allocation may
// throw, so calls belong inside the caller's try block.
std::optional<std::vector<std::uint8_t>> Decode(spng_ctx* ctx, int format) {
    std::size_t size = 0;
    if (spng_decoded_image_size(ctx, format, &size) != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(size);
    if (spng_decode_image(ctx, out.data(), out.size(), format, 0) != 0) {
        return std::nullopt;
    }
    return out;
}

} // namespace

LoadOutcome ReadPngHeightMap(std::span<const std::uint8_t> file, const ReadLimits& limits) {
    const Context ctx(spng_ctx_new(0));
    if (!ctx) {
        return CannotLoad();
    }
    spng_ihdr ihdr{};
    // The limits go in before any chunk is read, and the chain stops at the first call that fails.
    if (spng_set_chunk_limits(ctx.get(), kChunkLimit, kChunkLimit) != 0 ||
        spng_set_png_buffer(ctx.get(), file.data(), file.size()) != 0 ||
        spng_get_ihdr(ctx.get(), &ihdr) != 0) {
        return CannotLoad();
    }
    if (auto refused = CheckSize(ihdr.width, ihdr.height, limits)) {
        return std::move(*refused);
    }

    const std::uint32_t w = ihdr.width;
    const std::uint32_t h = ihdr.height;
    const std::uint8_t type = ihdr.color_type;
    const std::uint8_t depth = ihdr.bit_depth;
    const bool colour = type == kRgb || type == kRgbAlpha;
    if (colour && depth != 8) {
        return CannotLoad();
    }

    try {
        if (type == kGrey && depth <= 8) {
            // Scaled to 8 bits by the decoder: 1-bit white is 255.
            const auto pixels = Decode(ctx.get(), SPNG_FMT_G8);
            if (!pixels) {
                return CannotLoad();
            }
            ImageBuilder image(w, h, PixelKind::Grey8);
            for (std::uint32_t y = 0; y < h; ++y) {
                image.SetIndexRow(y, pixels->data() + std::size_t{y} * w);
            }
            LoadOutcome outcome;
            outcome.image = image.Finish();
            return outcome;
        }
        // Left for this branch are 16-bit grey, and grey with alpha at 8 or 16 bits.
        if (type == kGrey || type == kGreyAlpha) {
            // The file's own samples, host-endian at 16 bits; alpha skipped.
            const auto pixels = Decode(ctx.get(), SPNG_FMT_PNG);
            if (!pixels) {
                return CannotLoad();
            }
            // Samples per pixel; the grey one comes first, so stepping by channels passes over
            // alpha.
            const std::size_t channels = type == kGreyAlpha ? 2 : 1;
            ImageBuilder image(w, h, depth == 16 ? PixelKind::Grey16 : PixelKind::Grey8);
            std::vector<std::uint16_t> heights(w);
            std::vector<std::uint8_t> levels(w);
            for (std::uint32_t y = 0; y < h; ++y) {
                if (depth == 16) {
                    // With 16-bit grey and alpha at width 3, a row takes 2 x 3 x 2 = 12 bytes: row
                    // 1 starts at 12, and its pixel 2 at 12 + 8 = 20.
                    const std::uint8_t* row = pixels->data() + 2 * std::size_t{y} * w * channels;
                    for (std::uint32_t x = 0; x < w; ++x) {
                        // Copied as bytes because the buffer is no uint16_t array; the two bytes
                        // already stand in the host's order.
                        std::memcpy(&heights[x], row + 2 * x * channels, 2);
                    }
                    image.SetHeightRow(y, heights.data());
                } else {
                    const std::uint8_t* row = pixels->data() + std::size_t{y} * w * channels;
                    for (std::uint32_t x = 0; x < w; ++x) {
                        levels[x] = row[x * channels];
                    }
                    image.SetIndexRow(y, levels.data());
                }
            }
            LoadOutcome outcome;
            outcome.image = image.Finish();
            return outcome;
        }
        if (type == kPalette) {
            spng_plte plte{};
            if (spng_get_plte(ctx.get(), &plte) != 0 || plte.n_entries == 0 ||
                plte.n_entries > 256) {
                return CannotLoad();
            }
            ImageBuilder image(w, h, PixelKind::Indexed, plte.n_entries);
            for (std::uint32_t i = 0; i < plte.n_entries; ++i) {
                image.SetPaletteEntry(i, plte.entries[i].red, plte.entries[i].green,
                                      plte.entries[i].blue);
            }
            std::vector<std::uint8_t> indices(w);
            // At depth 8 the decoder's own format has one index per byte, so rows go through as
            // they are.
            if (depth == 8) {
                const auto pixels = Decode(ctx.get(), SPNG_FMT_PNG);
                if (!pixels) {
                    return CannotLoad();
                }
                for (std::uint32_t y = 0; y < h; ++y) {
                    image.SetIndexRow(y, pixels->data() + std::size_t{y} * w);
                }
            } else {
                // Packed indices of interlaced files do not come out of the
                // decoder whole, its colours do: with at most 16 entries each
                // colour is mapped back to the first index that has it.
                const auto pixels = Decode(ctx.get(), SPNG_FMT_RGB8);
                if (!pixels) {
                    return CannotLoad();
                }
                for (std::uint32_t y = 0; y < h; ++y) {
                    const std::uint8_t* rgb = pixels->data() + 3 * std::size_t{y} * w;
                    for (std::uint32_t x = 0; x < w; ++x, rgb += 3) {
                        // Index 0 also stands in for a colour no entry has. With entries 1 and 3
                        // equal, a pixel of index 3 comes out as 1 and looks the same.
                        std::uint8_t found = 0;
                        for (std::uint32_t i = 0; i < plte.n_entries; ++i) {
                            const spng_plte_entry& e = plte.entries[i];
                            if (e.red == rgb[0] && e.green == rgb[1] && e.blue == rgb[2]) {
                                found = static_cast<std::uint8_t>(i);
                                break;
                            }
                        }
                        indices[x] = found;
                    }
                    image.SetIndexRow(y, indices.data());
                }
            }
            LoadOutcome outcome;
            outcome.image = image.Finish();
            return outcome;
        }
        if (colour) {
            // RGB8 drops the alpha of RGBA files, so both types give 3 bytes per pixel.
            const auto pixels = Decode(ctx.get(), SPNG_FMT_RGB8);
            if (!pixels) {
                return CannotLoad();
            }
            ImageBuilder image(w, h, PixelKind::Rgb8);
            for (std::uint32_t y = 0; y < h; ++y) {
                image.SetRgbRow(y, pixels->data() + 3 * std::size_t{y} * w, 3);
            }
            LoadOutcome outcome;
            outcome.image = image.Finish();
            return outcome;
        }
        return CannotLoad();
    } catch (const std::bad_alloc&) {
        return CannotLoad();
    } catch (const std::length_error&) {
        // A vector asked for more elements than its max_size throws length_error, not bad_alloc.
        return CannotLoad();
    }
}

} // namespace hw
