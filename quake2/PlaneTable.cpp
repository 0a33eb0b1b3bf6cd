#include "quake2/PlaneTable.h"

#include "quake2/PlaneArithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The compiler's table of planes (worked out from its map loader, checked
// against the plane counts it prints on exported maps):
//
// 1. Every brush side's plane is looked up in one table for the whole map, in
//    the order the brushes come in the map text and, in a brush, the order
//    of the sides: the plane of each face line (a face dropped as a copy of
//    another is looked up all the same), then each axial bevel, then each
//    edge bevel as it is added (the steps of the side count above).
// 2. The plane is first snapped: a normal within 0.00001 of an axis on some
//    component is set to that axis, a distance within 0.01 of a whole number
//    rounded to it.
// 3. It is found when an entry has every normal component within 0.00001 of
//    it and its distance within 0.01. The compiler searches only the buckets
//    of distances next to the plane's own, which holds every entry that close,
//    so its search finds one exactly when any entry is equal.
// 4. A plane not found is stored with its opposite (normal and distance
//    negated), two entries. The compiler stops with an error when storing
//    would take the table past 65,536 entries.
//
// Equality within tolerances is not transitive, so the order matters for
// near-copies; the count follows the compiler's. What it does not follow:
// the compiler works a brush's later steps from the table's entries, which
// may be an earlier brush's near-copy of the plane, where the count keeps the
// brush's own planes; and after loading, the compiler adds a few axial planes
// of its own (the bounds of the world, its blocks of 1024), most of them
// already in a terrain map's table.

namespace hw {

using q2::FSamePlane;
using q2::FSnapped;

namespace {

constexpr std::uint32_t kNone = 0xffffffffu;
// Enough buckets that a full table's chains stay a few entries long.
constexpr unsigned BucketBitsFor(std::uint64_t limit) {
    return limit <= kQ2MaxPlanes ? 15 : 18;
}
// A bucket holds distances in a band 1/32 wide, wider than the tolerance:
// an equal entry is in the plane's band or one of its two neighbours.
constexpr double kBandsPerUnit = 32;

std::int64_t BandOf(float dist) {
    return static_cast<std::int64_t>(std::floor(static_cast<double>(dist) * kBandsPerUnit));
}

std::size_t BucketOf(std::int64_t band, unsigned bits) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(band) * 0x9E3779B97F4A7C15ull) >>
                                    (64 - bits));
}

} // namespace

bool Q2PlaneTable::HoldsSnapped(const Q2Plane& snapped) const {
    if (m_heads.empty()) {
        return false;
    }
    const std::int64_t band = BandOf(snapped.dist);
    for (std::int64_t b = band - 1; b <= band + 1; ++b) {
        for (std::uint32_t e = m_heads[BucketOf(b, m_bucketBits)]; e != kNone; e = m_next[e]) {
            if (FSamePlane(m_entries[e], snapped.normal, snapped.dist)) {
                return true;
            }
        }
    }
    return false;
}

bool Q2PlaneTable::Holds(const Q2Plane& plane) const {
    return HoldsSnapped(FSnapped(plane));
}

void Q2PlaneTable::Link(std::uint32_t entry) {
    const std::size_t bucket = BucketOf(BandOf(m_entries[entry].dist), m_bucketBits);
    m_next.push_back(m_heads[bucket]);
    m_heads[bucket] = entry;
}

bool Q2PlaneTable::Add(const Q2Plane& plane) {
    if (Over()) {
        return false;
    }
    const Q2Plane snapped = FSnapped(plane);
    if (HoldsSnapped(snapped)) {
        return false;
    }
    if (m_heads.empty()) {
        m_bucketBits = BucketBitsFor(m_limit);
        m_heads.assign(std::size_t{1} << m_bucketBits, kNone);
    }
    // The table grows by doubling, but never past its limit and the two
    // entries that pass it: a larger table's memory stays at its limit's
    // worth instead of twice that.
    if (m_entries.size() + 2 > m_entries.capacity()) {
        const std::size_t most = static_cast<std::size_t>(m_limit) + 2;
        const std::size_t doubled = std::max<std::size_t>(2 * m_entries.capacity(), 1024);
        const std::size_t capacity = doubled >= m_limit ? most : doubled;
        m_entries.reserve(capacity);
        m_next.reserve(capacity);
    }
    const auto entry = static_cast<std::uint32_t>(m_entries.size());
    m_entries.push_back(snapped);
    m_entries.push_back(
        {{-snapped.normal[0], -snapped.normal[1], -snapped.normal[2]}, -snapped.dist});
    Link(entry);
    Link(entry + 1);
    return true;
}

} // namespace hw
