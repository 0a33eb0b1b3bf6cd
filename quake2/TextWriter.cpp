/*
 * Gathers text in a fixed buffer and passes it to the sink in large pieces, so many small appends
 * cost few writes. Append copies bytes in, while Reserve lets a caller build them in place; both
 * flush when room runs out. m_used marks where the pending bytes end.
 */
#include "quake2/TextWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace hw {

TextWriter::TextWriter(ITextSink& sink, std::size_t bufferSize)
    : m_sink(sink), m_capacity(bufferSize),
      m_buffer(std::make_unique_for_overwrite<char[]>(m_capacity)) {
    HW_ASSERT(bufferSize >= 1);
}

TextWriter::~TextWriter() = default;

char* TextWriter::Reserve(std::size_t n) {
    HW_ASSERT(n <= m_capacity);
    // The n bytes must lie in one piece, so a partly filled buffer is flushed early.
    if (m_capacity - m_used < n) {
        Flush();
    }
    return m_buffer.get() + m_used;
}

void TextWriter::Append(std::string_view text) {
    while (!text.empty()) {
        if (m_used == m_capacity) {
            Flush();
        }
        // With a capacity of 8 and 6 bytes pending, a text of 5 goes in as 2, then a flush, then
        // 3.
        const std::size_t n = std::min(text.size(), m_capacity - m_used);
        std::memcpy(m_buffer.get() + m_used, text.data(), n);
        m_used += n;
        text.remove_prefix(n);
    }
}

void TextWriter::Append(std::int64_t number) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, number);
    Append(std::string_view{text, static_cast<std::size_t>(result.ptr - text)});
}

void TextWriter::Flush() {
    if (m_used == 0) {
        return;
    }
    // Forget the bytes before writing them: if the sink throws, a later Flush
    // must not write them a second time.
    const std::size_t n = m_used;
    m_used = 0;
    m_sink.Write(m_buffer.get(), n);
}

void TextWriter::WriteThrough(const char* data, std::size_t size) {
    Flush();
    if (size != 0) {
        m_sink.Write(data, size);
    }
}

} // namespace hw
