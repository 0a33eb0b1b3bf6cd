/*
 * Records the 16-bit heights under a brush stroke tile by tile and swaps them back for undo and
 * redo. A stroke runs from BeginStroke through Keep calls, made before the pixels change, to
 * EndStroke, which moves it onto the undo list if some tile differs. Undo and Redo then pass
 * strokes between the two lists, exchanging heights with the image each time. The map size set by
 * BeginStroke fixes how tile indexes turn into pixels, so images passed in must have that size.
 */
#include "terrain/EditHistory.h"

#include "base/Assert.h"

#include <algorithm>
#include <utility>

namespace hw {

void EditHistory::Clear() {
    m_undo.clear();
    m_redo.clear();
    m_open = {};
    m_bOpen = false;
    m_kept.clear();
    m_nBytes = 0;
}

void EditHistory::BeginStroke(std::uint32_t width, std::uint32_t height) {
    if (width != m_nWidth || height != m_nHeight) {
        // Tiles of another size of map mean nothing here.
        Clear();
        m_nWidth = width;
        m_nHeight = height;
        m_nTilesAcross = (width + kTileSide - 1) / kTileSide;
    }
    // m_nBytes covers both lists, so the dropped strokes' bytes must leave it before the list is
    // emptied.
    for (const Stroke& stroke : m_redo) {
        m_nBytes -= stroke.bytes;
    }
    m_redo.clear();
    m_open = {};
    m_bOpen = true;
    const std::size_t tiles =
        std::size_t{m_nTilesAcross} * ((std::size_t{height} + kTileSide - 1) / kTileSide);
    m_kept.assign(tiles, false);
}

// Tiles at the right and top edges are cut to the map: at width 100 there are 4 tiles across, and
// tile 3 spans columns 96 to 100, only 4 wide. Tile 5 is column 1, row 1.
PixelRect EditHistory::TileRect(std::uint32_t index) const {
    const std::uint32_t tx = index % m_nTilesAcross;
    const std::uint32_t ty = index / m_nTilesAcross;
    return {tx * kTileSide, ty * kTileSide, std::min(m_nWidth, (tx + 1) * kTileSide),
            std::min(m_nHeight, (ty + 1) * kTileSide)};
}

void EditHistory::Keep(const PackedDib& image, const PixelRect& rect) {
    HW_ASSERT(m_bOpen && ImageWidth(image.View()) == m_nWidth &&
              ImageHeight(image.View()) == m_nHeight);
    if (rect.Empty()) {
        return;
    }
    HW_ASSERT(rect.right <= m_nWidth && rect.top <= m_nHeight);
    const std::vector<std::uint16_t>& heights = image.Planes().heights16;
    // right and top are exclusive, hence the minus one: columns 30 to 64 touch tiles 0 and 1,
    // while 30 to 65 also touch tile 2. An empty rect has to return earlier, as 0 - 1 would wrap.
    for (std::uint32_t ty = rect.bottom / kTileSide; ty <= (rect.top - 1) / kTileSide; ++ty) {
        for (std::uint32_t tx = rect.left / kTileSide; tx <= (rect.right - 1) / kTileSide; ++tx) {
            const std::uint32_t index = tx + ty * m_nTilesAcross;
            // A second copy would hold heights the stroke has already changed, and undo would stop
            // halfway.
            if (m_kept[index]) {
                continue;
            }
            m_kept[index] = true;
            const PixelRect t = TileRect(index);
            Tile tile;
            tile.index = index;
            const std::uint32_t w = t.right - t.left;
            tile.heights.resize(std::size_t{w} * (t.top - t.bottom));
            for (std::uint32_t r = t.bottom; r < t.top; ++r) {
                std::copy_n(heights.begin() +
                                static_cast<std::ptrdiff_t>(t.left + std::uint64_t{r} * m_nWidth),
                            w,
                            tile.heights.begin() + static_cast<std::ptrdiff_t>((r - t.bottom) * w));
            }
            m_open.tiles.push_back(std::move(tile));
        }
    }
}

bool EditHistory::EndStroke(const PackedDib& image) {
    HW_ASSERT(m_bOpen);
    m_bOpen = false;
    m_kept.clear();
    const std::vector<std::uint16_t>& heights = image.Planes().heights16;
    // Only the tiles that changed are worth keeping.
    std::erase_if(m_open.tiles, [&](const Tile& tile) {
        const PixelRect t = TileRect(tile.index);
        const std::uint32_t w = t.right - t.left;
        for (std::uint32_t r = t.bottom; r < t.top; ++r) {
            const auto from =
                heights.begin() + static_cast<std::ptrdiff_t>(t.left + std::uint64_t{r} * m_nWidth);
            if (!std::equal(from, from + w,
                            tile.heights.begin() +
                                static_cast<std::ptrdiff_t>((r - t.bottom) * w))) {
                return false;
            }
        }
        return true;
    });
    if (m_open.tiles.empty()) {
        m_open = {};
        return false;
    }
    // BytesOf counts capacity, so the room left by erased tiles is released before measuring.
    m_open.tiles.shrink_to_fit();
    m_open.bytes = BytesOf(m_open);
    m_nBytes += m_open.bytes;
    m_undo.push_back(std::move(m_open));
    m_open = {};
    Trim();
    return true;
}

// Runs when a stroke has just been closed; BeginStroke emptied the redo list, so m_nBytes is then
// the undo strokes alone. With maxStrokes 100, the 101st stroke pushes out the first.
void EditHistory::Trim() {
    while (m_undo.size() > 1 &&
           (m_undo.size() > m_limits.maxStrokes || m_nBytes > m_limits.maxBytes)) {
        m_nBytes -= m_undo.front().bytes;
        m_undo.pop_front();
    }
}

PixelRect EditHistory::Swap(PackedDib& image, Stroke& stroke) const {
    HW_ASSERT(ImageWidth(image.View()) == m_nWidth && ImageHeight(image.View()) == m_nHeight);
    std::vector<std::uint16_t>& heights = image.Planes().heights16;
    PixelRect changed;
    for (Tile& tile : stroke.tiles) {
        const PixelRect t = TileRect(tile.index);
        const std::uint32_t w = t.right - t.left;
        for (std::uint32_t r = t.bottom; r < t.top; ++r) {
            const auto from =
                heights.begin() + static_cast<std::ptrdiff_t>(t.left + std::uint64_t{r} * m_nWidth);
            std::swap_ranges(from, from + w,
                             tile.heights.begin() +
                                 static_cast<std::ptrdiff_t>((r - t.bottom) * w));
        }
        changed.Unite(t);
    }
    SyncRows(image, changed);
    return changed;
}

PixelRect EditHistory::Undo(PackedDib& image) {
    if (!CanUndo()) {
        return {};
    }
    Stroke stroke = std::move(m_undo.back());
    m_undo.pop_back();
    const PixelRect changed = Swap(image, stroke);
    // The stroke now holds the heights just replaced, ready for Redo. Its size is unchanged, so
    // m_nBytes stays as it is.
    m_redo.push_back(std::move(stroke));
    return changed;
}

PixelRect EditHistory::Redo(PackedDib& image) {
    if (!CanRedo()) {
        return {};
    }
    Stroke stroke = std::move(m_redo.back());
    m_redo.pop_back();
    const PixelRect changed = Swap(image, stroke);
    m_undo.push_back(std::move(stroke));
    return changed;
}

std::size_t EditHistory::BytesOf(const Stroke& stroke) {
    std::size_t bytes = sizeof(Stroke) + stroke.tiles.capacity() * sizeof(Tile);
    for (const Tile& tile : stroke.tiles) {
        bytes += tile.heights.capacity() * sizeof(std::uint16_t);
    }
    return bytes;
}

std::size_t EditHistory::Bytes() const {
    // The open stroke is not yet in m_nBytes, and m_kept takes one bit a tile.
    return m_nBytes + BytesOf(m_open) + m_kept.capacity() / 8;
}

} // namespace hw
