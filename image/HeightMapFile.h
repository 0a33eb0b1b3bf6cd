#pragma once
// Opening a height map of any format the program reads. The format is told by
// the file's first bytes, never by its name: PNG by its signature, a binary
// greymap by "P5" and a white space; everything else goes to the BMP reader,
// which keeps its own checks and messages.

#include "image/BmpReader.h"
#include "image/ImageBuilder.h"
#include "image/LoadChecks.h"

#include <cstdint>
#include <span>

namespace hw {

enum class HeightMapFormat { Bmp, Png, Pgm };

HeightMapFormat SniffHeightMap(std::span<const std::uint8_t> head);

// True when this build reads PNG files (the PNG library is an option of the build).
bool PngSupported();

// Reads and checks the file as the load command does, with the same messages
// in the same order: for a BMP file exactly what ReadBmpFile and
// CheckLoadedImage give. FileError from the source passes through.
LoadOutcome LoadHeightMap(IByteSource& file, const ReadLimits& limits = {});

// The same from bytes in memory (for the fuzz targets and tests).
LoadOutcome LoadHeightMap(std::span<const std::uint8_t> bytes, const ReadLimits& limits = {});

} // namespace hw
