#pragma once
// The terrain input of a loaded image: its pixel grid, its colour table and
// the sizes of the options, checked so that no corner is read past the
// image's rows or planes.

#include "image/LoadChecks.h"
#include "image/PackedDib.h"
#include "image/Palette.h"
#include "terrain/ExportOptions.h"
#include "terrain/TerrainBrushes.h"

#include <cstdint>
#include <vector>

namespace hw {

// The terrain input (pixel grid, colour table, sizes) for a loaded image whose
// rows lie within its block (CheckLoadedImage makes sure of it; otherwise this
// throws std::invalid_argument). The returned input's pixels point into grid,
// which the caller keeps alive.
TerrainInput MakeTerrainInput(const LoadedImage& image, const ExportOptions& options,
                              std::vector<std::uint8_t>& grid);
TerrainInput MakeTerrainInput(const PackedDib& dib, const Palette& palette,
                              const ExportOptions& options, std::vector<std::uint8_t>& grid);
// The same input lying over the block's own rows (rowStride their padded
// length), with no copy: the block must outlive it and stay unchanged.
TerrainInput TerrainInputOverBlock(const PackedDib& dib, const Palette& palette,
                                   const ExportOptions& options);
// The same for a block that is used up: its rows are moved together in place,
// so the pixels are never held twice. Afterwards the block is no image any
// more; it must outlive the input.
TerrainInput TerrainInputPackedInBlock(PackedDib& block, const Palette& palette,
                                       const ExportOptions& options);

} // namespace hw
