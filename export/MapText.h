#pragma once
// The map source text: comment lines, the world entity and its brushes, with
// CR LF line ends on every platform. Streamed through a sink in large buffers.

#include "export/TerrainBrushes.h"
#include "settings/AppSettings.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace hw {

// Where the text goes. Write throws FileError when the bytes cannot be written.
class IMapSink {
public:
    virtual ~IMapSink() = default;
    virtual void Write(const char* data, std::size_t size) = 0;
};

// Called now and then with the rows done and the rows in all; answering false
// cancels the run (WriteMapText then throws ExportCancelled).
using ExportProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct ExportCancelled {};

// Writes the whole map text for one style.
void WriteMapText(IMapSink& sink, const TerrainInput& in, const AppSettings& settings,
                  SplitStyle style, const ExportProgress& progress = {});

} // namespace hw
