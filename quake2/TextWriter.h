#pragma once
// Text on its way to where it goes: a sink that takes bytes, and a writer that
// collects text in one large buffer and hands it on a buffer at a time.
// Nothing here knows what the text says.

#include "base/Assert.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace hw {

// Where the text goes. Write throws FileError when the bytes cannot be written.
class ITextSink {
  public:
    virtual ~ITextSink() = default;
    virtual void Write(const char* data, std::size_t size) = 0;
};

// Collects text in one large buffer and hands it to the sink a buffer at a
// time. Flush writes what is pending; the destructor does not, so text of a
// failed or cancelled run never reaches the sink after the fact.
class TextWriter {
  public:
    static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

    // bufferSize is at least 1.
    explicit TextWriter(ITextSink& sink, std::size_t bufferSize = kBufferSize);
    ~TextWriter();
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    void Append(std::string_view text);
    void Append(std::int64_t number);
    // Room for n bytes (n <= Capacity()) at the returned address; Commit(n)
    // keeps the first n of them (n no more than the room reserved).
    char* Reserve(std::size_t n);
    void Commit(std::size_t n) {
        HW_ASSERT(n <= m_capacity - m_used);
        m_used += n;
    }
    void Flush();
    // Flushes, then hands text to the sink as it stands, without a copy.
    void WriteThrough(const char* data, std::size_t size);

    std::size_t Capacity() const { return m_capacity; }
    std::size_t Pending() const { return m_used; }
    // The bytes not flushed yet, and forgetting them unwritten.
    std::string_view Buffered() const { return {m_buffer.get(), m_used}; }
    void Discard() { m_used = 0; }

  private:
    ITextSink& m_sink;
    std::size_t m_capacity;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
};

} // namespace hw
