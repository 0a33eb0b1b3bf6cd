#pragma once
// Writes small binary greymap files for tests.

#include <cstdint>
#include <string>
#include <vector>

namespace hw::test {

// A binary greymap: "P5", the header text as given (width, height, largest
// value and the one white space after it), then the samples, one byte each
// below 256, else two, high byte first.
inline std::vector<std::uint8_t> MakePgm(const std::string& header,
                                         const std::vector<std::uint32_t>& samples, bool wide) {
    std::vector<std::uint8_t> file(header.begin(), header.end());
    for (std::uint32_t v : samples) {
        if (wide)
            file.push_back(static_cast<std::uint8_t>(v >> 8));
        file.push_back(static_cast<std::uint8_t>(v));
    }
    return file;
}

} // namespace hw::test
