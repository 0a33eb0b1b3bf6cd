/*
 * Turns a bottom-up grid of 16-bit heights into a greyscale PNG in memory with libspng: the rows
 * are flipped, the picture is described, encoded, and the finished buffer copied out. Each status
 * the library reports goes through Check, which throws on failure, so the deleters must free the
 * context and the buffer on those paths too. Built without HW_WITH_PNG, the function only throws.
 */
#include "image/PngWriter.h"

#include "base/Assert.h"

#if HW_WITH_PNG
#include <spng.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace hw {

#if HW_WITH_PNG

namespace {

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
// The context uses the default allocator, so the buffer comes from malloc and must go back through
// free, not delete.
struct BufferFree {
    void operator()(void* buffer) const { std::free(buffer); }
};

void Check(int error) {
    if (error == SPNG_EMEM) {
        throw std::bad_alloc();
    }
    if (error != 0) {
        throw std::runtime_error(spng_strerror(error));
    }
}

} // namespace

std::vector<std::uint8_t> EncodeGrey16Png(const PackedDib& image) {
    const DibView dib = image.View();
    const std::uint32_t width = ImageWidth(dib);
    const std::uint32_t height = ImageHeight(dib);
    const std::vector<std::uint16_t>& heights = image.Planes().heights16;
    HW_ASSERT(heights.size() == std::size_t{width} * height);

    // Top row first; the encoder takes the samples in the machine's own
    // byte order and writes them big-endian, as PNG keeps them.
    std::vector<std::uint16_t> rows(heights.size());
    for (std::uint32_t y = 0; y < height; ++y) {
        // With height 3, y = 0 takes stored row 2 and y = 2 takes row 0. Widening to std::size_t
        // first keeps the product from wrapping at 32 bits.
        std::copy_n(heights.data() + std::size_t{height - 1 - y} * width, width,
                    rows.data() + std::size_t{y} * width);
    }

    const std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) {
        throw std::bad_alloc();
    }
    Check(spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1));
    spng_ihdr ihdr{};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.bit_depth = 16;
    ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
    Check(spng_set_ihdr(ctx.get(), &ihdr));
    // The length is in bytes, two per sample. Finalizing writes the closing chunk; without it the
    // file would be incomplete.
    Check(spng_encode_image(ctx.get(), rows.data(), 2 * rows.size(), SPNG_FMT_PNG,
                            SPNG_ENCODE_FINALIZE));
    std::size_t size = 0;
    int error = 0;
    // Ownership passes to the caller here, so the buffer needs its own deleter besides the
    // context's.
    const std::unique_ptr<void, BufferFree> buffer(spng_get_png_buffer(ctx.get(), &size, &error));
    Check(error);
    if (!buffer) {
        throw std::runtime_error("no PNG buffer");
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer.get());
    return {bytes, bytes + size};
}

#else

std::vector<std::uint8_t> EncodeGrey16Png(const PackedDib&) {
    throw std::runtime_error("This build of the program writes no PNG files.");
}

#endif

} // namespace hw
