#pragma once
// The compiler's table of planes: 65,536 entries shared by every brush of the
// map, each distinct plane taking two (itself and its opposite). Planes equal
// within the compiler's tolerances are stored once, so a map of cells shares
// most of them, but a simplified map, whose prisms all lean their own ways,
// can fill the table before it has too many sides. The planes are those of
// the single-precision side count (BrushSides.h), looked up in its order.

#include "quake2/Q2Plane.h"

#include <cstdint>
#include <vector>

namespace hw {

inline constexpr std::uint64_t kQ2MaxPlanes = 65536;

// The compiler's table of planes, filled in the order its brushes' sides are
// looked up. Add snaps the plane, looks for an equal entry and, when there is
// none, adds the plane and its opposite, two entries. Once the table is past
// its limit (where the compiler stops with an error; kQ2MaxPlanes for the
// stock one) nothing more is stored or counted: memory stays at the limit's
// worth whatever the map, 20 bytes an entry.
class Q2PlaneTable {
  public:
    explicit Q2PlaneTable(std::uint64_t limit = kQ2MaxPlanes) : m_limit(limit) {}
    // Whether the plane was new (and added).
    bool Add(const Q2Plane& plane);
    // Whether a plane equal to this one (snapped) is in the table already.
    bool Holds(const Q2Plane& plane) const;
    // The entries: twice the distinct planes added.
    std::uint64_t Entries() const { return m_entries.size(); }
    bool Over() const { return Entries() > m_limit; }

  private:
    bool HoldsSnapped(const Q2Plane& snapped) const;
    void Link(std::uint32_t entry);

    std::uint64_t m_limit;
    unsigned m_bucketBits = 0;          // set with the buckets
    std::vector<Q2Plane> m_entries;     // each plane, then its opposite
    std::vector<std::uint32_t> m_next;  // the next entry in the same bucket
    std::vector<std::uint32_t> m_heads; // by bucket of distance, made on the first Add
};

} // namespace hw
