#pragma once
// Shorthands the map text tests share: sinks that keep the text, the text of
// a whole map, and expected texts written with plain line breaks.

#include "image/FileError.h"
#include "quake2/MapText.h"
#include "tests/terrain/TerrainTestUtil.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hw::test {

// "\n" to "\r\n", so expected texts read naturally.
inline std::string Crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

class StringSink : public ITextSink {
  public:
    void Write(const char* data, std::size_t size) override {
        text.append(data, size);
        writes.push_back(size);
    }
    std::string text;
    std::vector<std::size_t> writes;
};

inline std::string MapTextOf(const TerrainInput& in, const AppSettings& settings,
                             SplitStyle style) {
    StringSink sink;
    WriteMapText(sink, in, settings, style);
    return sink.text;
}

} // namespace hw::test
