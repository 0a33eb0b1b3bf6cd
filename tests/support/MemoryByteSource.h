#pragma once
// A byte source over bytes in memory, for feeding the BMP reader without a file.

#include "image/BmpReader.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace hw::test {

class MemoryByteSource : public IByteSource {
  public:
    explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint64_t GetLength() override { return m_bytes.size(); }

    std::size_t Read(void* buffer, std::size_t count) override {
        ++m_nReads;
        const std::size_t n = std::min(count, m_bytes.size() - m_nPos);
        if (n != 0) {
            std::memcpy(buffer, m_bytes.data() + m_nPos, n);
        }
        m_nPos += n;
        return n;
    }

    int Reads() const { return m_nReads; }

  private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_nPos = 0;
    int m_nReads = 0;
};

} // namespace hw::test
