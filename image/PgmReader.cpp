/*
 * Turns the bytes of a binary greymap into an image in two steps. ReadPgmHeader runs a
 * HeaderParser over the text, whose position moves forward through three numbers and one
 * white-space byte, and that position becomes the start of the samples. ReadPgmHeightMap checks
 * the size, then that all sample bytes are there, and only then creates the builder and hands it
 * scaled rows in file order. A refusal at any step returns at once, so no partly filled image gets
 * out.
 */
#include "image/PgmReader.h"

#include <new>
#include <vector>

namespace hw {

namespace {

bool IsSpace(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

class HeaderParser {
  public:
    explicit HeaderParser(std::span<const std::uint8_t> file) : m_file(file) {}

    // A decimal number after white space and comments; nullopt when there is
    // none or it is implausibly long (above 2^32).
    std::optional<std::uint64_t> Number() {
        SkipSpaceAndComments();
        std::uint64_t value = 0;
        std::size_t digits = 0;
        while (m_at < m_file.size() && m_file[m_at] >= '0' && m_file[m_at] <= '9') {
            value = value * 10 + (m_file[m_at] - '0');
            // Tested after every digit, so value is below 2^32 before the next multiplication and
            // the 64-bit product cannot overflow, however many digits follow.
            if (value > 0xFFFFFFFFull) {
                return std::nullopt;
            }
            ++m_at;
            ++digits;
        }
        if (digits == 0) {
            return std::nullopt;
        }
        return value;
    }

    // The one white-space character that ends the header.
    bool EndOfHeader() {
        // Takes just one byte: a second white-space value, say 10, is already the first sample.
        if (m_at >= m_file.size() || !IsSpace(m_file[m_at])) {
            return false;
        }
        ++m_at;
        return true;
    }

    std::size_t Offset() const { return m_at; }
    void Skip(std::size_t n) { m_at += n; }

  private:
    void SkipSpaceAndComments() {
        while (m_at < m_file.size()) {
            if (IsSpace(m_file[m_at])) {
                ++m_at;
            } else if (m_file[m_at] == '#') {
                // Stops in front of the line end, which the outer loop then skips as white space.
                while (m_at < m_file.size() && m_file[m_at] != '\n' && m_file[m_at] != '\r') {
                    ++m_at;
                }
            } else {
                break;
            }
        }
    }

    std::span<const std::uint8_t> m_file;
    std::size_t m_at = 0;
};

} // namespace

std::optional<PgmHeader> ReadPgmHeader(std::span<const std::uint8_t> file) {
    if (file.size() < 2 || file[0] != 'P' || file[1] != '5') {
        return std::nullopt;
    }
    HeaderParser header(file);
    header.Skip(2);
    const auto width = header.Number();
    const auto height = header.Number();
    const auto maxval = header.Number();
    // EndOfHeader is tested last because it moves the position: Offset below must already lie past
    // the separator.
    if (!width || !height || !maxval || *maxval == 0 || *maxval > 65535 || !header.EndOfHeader()) {
        return std::nullopt;
    }
    PgmHeader result;
    result.width = *width;
    result.height = *height;
    result.maxValue = static_cast<std::uint32_t>(*maxval);
    result.samplesAt = header.Offset();
    return result;
}

LoadOutcome ReadPgmHeightMap(std::span<const std::uint8_t> file, const ReadLimits& limits) {
    const std::optional<PgmHeader> header = ReadPgmHeader(file);
    if (!header) {
        return CannotLoad();
    }
    if (auto refused = CheckSize(header->width, header->height, limits)) {
        return std::move(*refused);
    }

    const auto w = static_cast<std::uint32_t>(header->width);
    const auto h = static_cast<std::uint32_t>(header->height);
    const std::uint32_t top = header->maxValue;
    const bool wide = header->Wide();
    const std::uint64_t rowBytes = std::uint64_t{w} * (wide ? 2u : 1u);
    // Cannot wrap, since the parser steps only over bytes that exist.
    const std::uint64_t data = file.size() - header->samplesAt;
    // A 3 x 2 picture with largest value 1000 needs 12 bytes. Bytes beyond that are ignored.
    if (rowBytes * h > data) {
        return CannotLoad();
    }

    try {
        ImageBuilder image(w, h, wide ? PixelKind::Grey16 : PixelKind::Grey8);
        const std::uint8_t* in = file.data() + header->samplesAt;
        if (wide) {
            std::vector<std::uint16_t> row(w);
            for (std::uint32_t y = 0; y < h; ++y) {
                for (std::uint32_t x = 0; x < w; ++x, in += 2) {
                    const std::uint32_t v = (std::uint32_t{in[0]} << 8) | in[1];
                    if (v > top) {
                        return CannotLoad();
                    }
                    // With top 1000, a sample of 500 becomes (500 x 65535 + 500) / 1000 = 32768. A
                    // sample above top would pass 65535 and be cut by the cast.
                    row[x] = static_cast<std::uint16_t>(ScalePgmSample(v, top));
                }
                image.SetHeightRow(y, row.data());
            }
        } else {
            std::vector<std::uint8_t> row(w);
            for (std::uint32_t y = 0; y < h; ++y) {
                for (std::uint32_t x = 0; x < w; ++x, ++in) {
                    if (*in > top) {
                        return CannotLoad();
                    }
                    // With top 15, a sample of 7 becomes (7 x 255 + 7) / 15 = 119.
                    row[x] = static_cast<std::uint8_t>(ScalePgmSample(*in, top));
                }
                image.SetIndexRow(y, row.data());
            }
        }
        LoadOutcome outcome;
        outcome.image = image.Finish();
        return outcome;
    } catch (const std::bad_alloc&) {
        return CannotLoad();
    }
}

} // namespace hw
