#include "quake2/SealedMap.h"

#include "terrain/TerrainLayers.h"

#include <algorithm>
#include <limits>
#include <string>

namespace hw {

namespace {

std::string Vec(std::int64_t x, std::int64_t y, std::int64_t z) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
}

// Half of an extent of n units, the larger half below zero: the extent then
// runs from -(n - n / 2) to n / 2.
std::int64_t Half(std::int64_t n) {
    return n / 2;
}

// Division rounding down and up, for coordinates that may be negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && a < 0 ? 1 : 0);
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return a / b + (a % b != 0 && a > 0 ? 1 : 0);
}

// The lowest and highest corner tops of the cells under a player standing at
// (x, y), in the terrain's own coordinates: the corners of every cell its
// 32 x 32 box touches, so no part of the surface under it stands outside them.
std::pair<std::int64_t, std::int64_t> TopsNear(const TerrainInput& in, ColourMethod method,
                                               std::int64_t x, std::int64_t y) {
    const std::uint64_t across = CellsAcross(in);
    const std::uint64_t down = CellsDown(in);
    if (across == 0 || down == 0) {
        return {0, 0};
    }
    constexpr std::int64_t kHalfWidth = 16;
    // Corner (i, j) stands at x = -j * xSize, y = i * ySize.
    const auto range = [](std::int64_t lo, std::int64_t hi, std::int64_t step, std::uint64_t n) {
        const auto last = static_cast<std::int64_t>(n);
        return std::pair{
            static_cast<std::uint64_t>(std::clamp<std::int64_t>(FloorDiv(lo, step), 0, last)),
            static_cast<std::uint64_t>(std::clamp<std::int64_t>(CeilDiv(hi, step), 0, last))};
    };
    const auto [i0, i1] = range(y - kHalfWidth, y + kHalfWidth, in.ySize, across);
    const auto [j0, j1] = range(-x - kHalfWidth, -x + kHalfWidth, in.xSize, down);
    std::int64_t highest = 0;
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
    for (std::uint64_t j = j0; j <= j1; ++j) {
        for (std::uint64_t i = i0; i <= i1; ++i) {
            const std::uint64_t ci = std::min(i, across - 1);
            const std::uint64_t cj = std::min(j, down - 1);
            const CellCorner c =
                CornerOfCell(in, method, ci, cj, i > ci ? 1u : 0u, j > cj ? 1u : 0u);
            highest = std::max(highest, c.top.z);
            lowest = std::min(lowest, c.top.z);
        }
    }
    return {lowest, highest};
}

// A player's box: 32 units across, 56 high, its origin 24 over its feet.
constexpr std::int64_t kPlayerHeight = 56;
constexpr std::int64_t kPlayerOriginOverFeet = 24;

// Where a player stands in a cave's passage, in the terrain's coordinates,
// and the z of its feet: (x, y) when the passage over the cells under it
// leaves room to stand, else the first place found with room, looked for at
// the corners and cell middles in rings around (x, y); where none has room,
// the one with the most. The surfaces may stand error off
// the corners (a simplified map's), the floor that much higher and the
// ceiling that much lower.
MapPoint CaveStand(const TerrainInput& in, ColourMethod method, std::int64_t x, std::int64_t y,
                   std::int64_t error) {
    const auto across = static_cast<std::int64_t>(CellsAcross(in));
    const auto down = static_cast<std::int64_t>(CellsDown(in));
    const std::int64_t gap = in.gap;
    // The room over the highest floor near (px, py) under the lowest ceiling.
    const auto room = [&](std::int64_t px, std::int64_t py) {
        const auto [lo, hi] = TopsNear(in, method, px, py);
        return std::pair{lo + gap - error - (hi + error), hi + error};
    };
    const auto feet = [](std::int64_t clearance, std::int64_t floor) {
        // One unit over the floor, and up to 15 more where there is room.
        return floor + 1 + std::clamp<std::int64_t>(clearance - kPlayerHeight - 1, 0, 15);
    };
    auto [bestRoom, bestFloor] = room(x, y);
    MapPoint best{x, y, feet(bestRoom, bestFloor)};
    if (bestRoom > kPlayerHeight || across == 0 || down == 0) {
        return best;
    }
    // Rings of corners around the nearest one, a step apart so that no more
    // than some forty thousand are tried on the largest map.
    const std::int64_t ci = std::clamp<std::int64_t>(y / std::int64_t{in.ySize}, 0, across);
    const std::int64_t cj = std::clamp<std::int64_t>(-x / std::int64_t{in.xSize}, 0, down);
    const std::int64_t step = std::max<std::int64_t>(1, std::max(across, down) / 100);
    const std::int64_t rings = std::max(across, down) / step + 1;
    for (std::int64_t r = 1; r <= rings; ++r) {
        for (std::int64_t dj = -r; dj <= r; ++dj) {
            for (std::int64_t di = -r; di <= r; ++di) {
                if (std::max(di < 0 ? -di : di, dj < 0 ? -dj : dj) != r) {
                    continue;
                }
                const std::int64_t i = ci + di * step;
                const std::int64_t j = cj + dj * step;
                if (i < 0 || j < 0 || i > across || j > down) {
                    continue;
                }
                // The corner, and the middle of the cell beyond it, where a
                // player no wider than the cell stands on that cell alone.
                const std::int64_t px = -j * std::int64_t{in.xSize};
                const std::int64_t py = i * std::int64_t{in.ySize};
                for (const bool middle : {false, true}) {
                    if (middle && (i == across || j == down)) {
                        continue;
                    }
                    const std::int64_t cx = middle ? px - std::int64_t{in.xSize} / 2 : px;
                    const std::int64_t cy = middle ? py + std::int64_t{in.ySize} / 2 : py;
                    const auto [clearance, floor] = room(cx, cy);
                    if (clearance > bestRoom) {
                        bestRoom = clearance;
                        best = {cx, cy, feet(clearance, floor)};
                    }
                }
            }
        }
        if (bestRoom > kPlayerHeight) {
            break;
        }
    }
    return best;
}

MapEntity Entity(std::vector<std::pair<std::string, std::string>> keys) {
    return MapEntity{std::move(keys)};
}

} // namespace

SealedMap MakeSealedMap(const TerrainInput& in, ColourMethod method, std::int64_t surfaceError) {
    SealedMap s;
    // Rows of cells run along negative x, columns along positive y.
    const std::int64_t lengthX = static_cast<std::int64_t>(CellsDown(in)) * in.xSize;
    const std::int64_t lengthY = static_cast<std::int64_t>(CellsAcross(in)) * in.ySize;
    s.offsetX = Half(lengthX);
    s.offsetY = -Half(lengthY);
    const std::int64_t top = HighestPossibleTop(in);
    // The room inside runs from the floor of the box to its ceiling: over a
    // floor's terrain there is headroom for the player, the lamps and the
    // sun's aim; under a ceiling's the same room, below z 0; a cave's room is
    // its passage, the box closing on the floor's bottom and the roof.
    std::int64_t floor = 0;
    std::int64_t ceiling = top + kSkyHeadroom;
    switch (in.orientation) {
    case Orientation::Floor:
        break;
    case Orientation::Ceiling:
        floor = -kSkyHeadroom;
        ceiling = TerrainRoof(in);
        break;
    case Orientation::Cave:
        ceiling = TerrainRoof(in);
        break;
    }

    const auto widened = [](std::int64_t lo, std::int64_t hi) {
        if (hi - lo >= kSkyMinInside) {
            return std::pair{lo, hi};
        }
        return std::pair{-Half(kSkyMinInside), kSkyMinInside - Half(kSkyMinInside)};
    };
    const auto [x0, x1] = widened(s.offsetX - lengthX, s.offsetX);
    const auto [y0, y1] = widened(s.offsetY, s.offsetY + lengthY);
    s.inside = {{x0, y0, floor}, {x1, y1, ceiling}};

    constexpr std::int64_t t = kSkyThickness;
    const std::int64_t z0 = floor;
    s.sky = {{
        {{x0 - t, y0 - t, z0 - t}, {x1 + t, y1 + t, z0}},
        {{x0 - t, y0 - t, ceiling}, {x1 + t, y1 + t, ceiling + t}},
        {{x0 - t, y0 - t, z0}, {x0, y1 + t, ceiling}},
        {{x1, y0 - t, z0}, {x1 + t, y1 + t, ceiling}},
        {{x0, y0 - t, z0}, {x1, y0, ceiling}},
        {{x0, y1, z0}, {x1, y1 + t, ceiling}},
    }};

    s.worldKeys = {
        {"sky", "unit1_"},      {"_sun", "sun_target"},        {"_sun_light", "250"},
        {"_sun_ambient", "20"}, {"_sun_color", "1 0.95 0.85"},
    };

    // The player stands a quarter of the way from the middle towards low y
    // (at most 256 units off), looking along +y at the middle; its origin is
    // 24 units above its feet, which start 16 units above the terrain.
    std::int64_t standY = -std::min<std::int64_t>(Half(y1 - y0) / 2, 256);
    std::int64_t standX = 0;
    std::int64_t origin = 0;
    switch (in.orientation) {
    case Orientation::Floor:
        origin =
            TopsNear(in, method, standX - s.offsetX, standY - s.offsetY).second + 40 + surfaceError;
        break;
    case Orientation::Ceiling:
        // The box's floor lies the whole headroom under the lowest a
        // ceiling can hang.
        origin = floor + 16 + kPlayerOriginOverFeet;
        break;
    case Orientation::Cave: {
        const MapPoint stand =
            CaveStand(in, method, standX - s.offsetX, standY - s.offsetY, surfaceError);
        standX = stand.x + s.offsetX;
        standY = stand.y + s.offsetY;
        origin = stand.z + kPlayerOriginOverFeet;
        break;
    }
    }
    s.playerStart = {standX, standY, origin};
    s.entities.push_back(Entity({{"classname", "info_player_start"},
                                 {"origin", Vec(standX, standY, origin)},
                                 {"angle", "90"}}));

    // Lamps in the room: the middle and the middles of the four quarters,
    // under a floor's box ceiling, over a ceiling's box floor, or halfway
    // up a cave's passage where they stand.
    std::int64_t lampZ = ceiling - 32;
    std::int64_t reach = ceiling;
    if (in.orientation == Orientation::Ceiling) {
        lampZ = floor + 32;
        reach = ceiling - lampZ;
    } else if (in.orientation == Orientation::Cave) {
        reach = 2 * std::int64_t{in.gap};
    }
    const std::string strength = std::to_string(reach + 100);
    const std::int64_t qx = (x1 - x0) / 4;
    const std::int64_t qy = (y1 - y0) / 4;
    const std::int64_t mx = x0 + Half(x1 - x0);
    const std::int64_t my = y0 + Half(y1 - y0);
    const auto passageMiddle = [&](std::int64_t x, std::int64_t y) {
        const auto [lo, hi] = TopsNear(in, method, x - s.offsetX, y - s.offsetY);
        return (lo + std::int64_t{in.gap} + hi) / 2;
    };
    for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{-1, -1}, std::pair{1, -1},
                                 std::pair{-1, 1}, std::pair{1, 1}}) {
        const std::int64_t x = mx + dx * qx;
        const std::int64_t y = my + dy * qy;
        const std::int64_t z = in.orientation == Orientation::Cave ? passageMiddle(x, y) : lampZ;
        s.entities.push_back(
            Entity({{"classname", "light"}, {"origin", Vec(x, y, z)}, {"light", strength}}));
    }

    // The sun's direction: from its aim up to the pointer, high in the south
    // west (x and y grow to the east and north), about 55 degrees up. Both
    // stand in the room: over a floor's highest top, over a ceiling's box
    // floor, in the middle of a cave's passage.
    std::int64_t aimZ = top + 32;
    if (in.orientation == Orientation::Ceiling) {
        aimZ = floor + 16;
    } else if (in.orientation == Orientation::Cave) {
        aimZ = passageMiddle(mx, my) - 128;
    }
    s.entities.push_back(Entity(
        {{"classname", "info_null"}, {"targetname", "sun_target"}, {"origin", Vec(mx, my, aimZ)}}));
    s.entities.push_back(Entity({{"classname", "light"},
                                 {"target", "sun_target"},
                                 {"origin", Vec(mx - 64, my - 64, aimZ + 128)}}));
    return s;
}

TerrainInput CentredInput(const TerrainInput& in, const SealedMap& sealed) {
    TerrainInput moved = in;
    moved.offsetX = in.offsetX + sealed.offsetX;
    moved.offsetY = in.offsetY + sealed.offsetY;
    return moved;
}

TerrainPrism Centred(TerrainPrism prism, const SealedMap& sealed) {
    for (MapPoint& p : prism.top) {
        p.x += sealed.offsetX;
        p.y += sealed.offsetY;
    }
    return prism;
}

std::array<std::array<MapPoint, 3>, 6> BoxFaces(const MapBox& box) {
    const std::int64_t x0 = box.lowest.x, y0 = box.lowest.y, z0 = box.lowest.z;
    const std::int64_t x1 = box.highest.x, y1 = box.highest.y, z1 = box.highest.z;
    // For each face p2 is a corner and p1, p3 lie along two edges from it,
    // ordered so that (p1 - p2) x (p3 - p2) points away from the box.
    return {{
        {{{x0, y1, z0}, {x0, y0, z0}, {x1, y0, z0}}}, // bottom, -z
        {{{x1, y0, z1}, {x0, y0, z1}, {x0, y1, z1}}}, // top, +z
        {{{x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}}}, // -x
        {{{x1, y1, z1}, {x1, y1, z0}, {x1, y0, z0}}}, // +x
        {{{x1, y0, z1}, {x1, y0, z0}, {x0, y0, z0}}}, // -y
        {{{x0, y1, z1}, {x0, y1, z0}, {x1, y1, z0}}}, // +y
    }};
}

} // namespace hw
