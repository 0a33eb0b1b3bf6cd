#pragma once
// Undo and redo of brush strokes. A stroke keeps only the tiles of the map it
// changed (32 x 32 pixels of 16-bit heights each), never a copy of the map:
// a dab of a 64-pixel brush touches at most 25 tiles, 50 KB. Each tile holds
// the heights the map does not have at the moment; undo and redo swap them
// with the map's, so one copy serves both ways.

#include "image/PackedDib.h"
#include "terrain/HeightRows.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace hw {

class EditHistory {
  public:
    static constexpr std::uint32_t kTileSide = 32;

    struct Limits {
        // Strokes kept for undo; the oldest go first.
        std::size_t maxStrokes = 100;
        // Bytes kept over all strokes; the newest stroke stays whatever its size.
        std::size_t maxBytes = std::size_t{128} << 20;
    };

    EditHistory() = default;
    explicit EditHistory(Limits limits) : m_limits(limits) {}

    // Forgets every stroke (another map was loaded).
    void Clear();

    // Opens a stroke on an image of that size; drops what could be redone.
    void BeginStroke(std::uint32_t width, std::uint32_t height);
    bool StrokeOpen() const { return m_bOpen; }
    // Keeps the heights under rect as they are now, each tile once per
    // stroke: called before they change. The stroke must be open and the
    // image the size it was opened for.
    void Keep(const PackedDib& image, const PixelRect& rect);
    // Closes the stroke. Tiles that ended as they began are let go; a stroke
    // that changed nothing is not kept. True when it was kept.
    bool EndStroke(const PackedDib& image);

    bool CanUndo() const { return !m_undo.empty() && !m_bOpen; }
    bool CanRedo() const { return !m_redo.empty() && !m_bOpen; }
    std::size_t UndoCount() const { return m_undo.size(); }
    std::size_t RedoCount() const { return m_redo.size(); }
    // Put the last stroke's tiles back (or the last undone one's again), the
    // 8-bit rows with them, and return the pixels that changed. Nothing to do:
    // an empty rectangle.
    PixelRect Undo(PackedDib& image);
    PixelRect Redo(PackedDib& image);

    // Memory held by the history: the tiles' heights and their bookkeeping.
    std::size_t Bytes() const;

  private:
    struct Tile {
        std::uint32_t index = 0; // tile column + tile row * tiles across
        std::vector<std::uint16_t> heights;
    };
    struct Stroke {
        std::vector<Tile> tiles;
        std::size_t bytes = 0;
    };

    PixelRect TileRect(std::uint32_t index) const;
    // Swaps the tiles' heights with the image's and returns their union.
    PixelRect Swap(PackedDib& image, Stroke& stroke) const;
    static std::size_t BytesOf(const Stroke& stroke);
    void Trim();

    Limits m_limits;
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nHeight = 0;
    std::uint32_t m_nTilesAcross = 0;
    std::deque<Stroke> m_undo;
    std::vector<Stroke> m_redo;
    Stroke m_open;
    bool m_bOpen = false;
    std::vector<bool> m_kept; // by tile, in the open stroke
    std::size_t m_nBytes = 0; // of m_undo and m_redo
};

} // namespace hw
