#pragma once
// The options that outlive a run, their defaults, and loading and saving them
// against an abstract store (the desktop program backs it with QSettings).

#include <cstdint>
#include <optional>
#include <string>

namespace hw {

// The stored integers keep whatever value the store held, so that saving
// writes back exactly what was read (a colour method of 2 stays 2). These name
// the values the program itself writes; readers take 0 as off and any other
// value as on (IsOn), and a colour method other than Bright as Crayscale
// (ColourMethodOf).
inline constexpr std::int32_t kColourMethodCrayscale = 0;
inline constexpr std::int32_t kColourMethodBright = 1;
constexpr std::int32_t StoredFlag(bool on) {
    return on ? 1 : 0;
}
constexpr bool IsOn(std::int32_t stored) {
    return stored != 0;
}

// How a colour becomes a height level: the mean of its components
// ("Crayscale") or the largest ("Bright").
enum class ColourMethod : std::uint8_t { Crayscale, Bright };
constexpr ColourMethod ColourMethodOf(std::int32_t stored) {
    return stored == kColourMethodBright ? ColourMethod::Bright : ColourMethod::Crayscale;
}

inline constexpr std::int32_t kDefaultSteepAngle = 40; // degrees
inline constexpr std::int32_t kDefaultHighAbove = 192; // map units
// The game a map is made for, whose limits count: the stock 1997 engine
// ("Quake 2") or the extended BSP format ("QBSP"). Stored as its number;
// anything else stored is the stock game.
enum class TargetId : std::uint8_t { Quake2, Qbsp };
constexpr TargetId TargetFromStored(std::int32_t stored) {
    return stored == static_cast<std::int32_t>(TargetId::Qbsp) ? TargetId::Qbsp : TargetId::Quake2;
}
constexpr std::int32_t StoredTarget(TargetId id) {
    return static_cast<std::int32_t>(id);
}

// How the terrain meets the compiler's vis: every brush structural (the
// maps of before), a skeleton of structural brushes that reaches the surface
// with the rest detail, or every brush detail. Auto is Structural without the
// sky box and Skeleton in a sealed level. Stored as its number; anything else
// stored is Auto. A colour whose "Detail" option is on stays detail whatever
// the choice.
enum class VisTerrain : std::uint8_t { Auto = 0, Structural = 1, Skeleton = 2, Detail = 3 };
inline constexpr std::int32_t kVisTerrainCount = 4;
constexpr VisTerrain VisTerrainFromStored(std::int32_t stored) {
    return stored > 0 && stored < kVisTerrainCount ? static_cast<VisTerrain>(stored)
                                                   : VisTerrain::Auto;
}
constexpr std::int32_t StoredVisTerrain(VisTerrain vis) {
    return static_cast<std::int32_t>(vis);
}

struct AppSettings {
    std::int32_t TextureByColour = 0;
    std::string TextureSide;
    std::string TextureFace;
    std::string TextureRed;
    std::string TextureGreen;
    std::string TextureBlue;
    std::int32_t ColourMethod = 0; // 0 "Crayscale", 1 "Bright"
    std::int32_t DetailFace = 0;
    std::int32_t DetailRed = 0;
    std::int32_t DetailGreen = 0;
    std::int32_t DetailBlue = 0;
    // The folder of the last height map the dialog loaded, where its file
    // dialog starts next time; empty for the file dialog's own choice.
    std::string ImageFolder;
    // "Seal in a sky box" on the "Style" page, and the texture of the box.
    std::int32_t SealInSkyBox = 0;
    std::string TextureSky;
    // Simplified terrain on the "Style" page: whether it is on, the largest
    // vertical error in map units and the brush budget.
    std::int32_t Simplify = 0;
    std::int32_t SimplifyMaxError = 2;
    std::int32_t SimplifyMaxBrushes = 8000;
    // Top faces by the ground, on the "Textures" page: "Steep" gives faces
    // sloping more than SteepAngle degrees from the horizontal TextureSteep,
    // "High" gives faces with a corner above HighAbove map units TextureHigh.
    std::int32_t TextureBySlope = 0;
    std::string TextureSteep;
    std::int32_t SteepAngle = kDefaultSteepAngle;
    std::int32_t TextureByHeight = 0;
    std::string TextureHigh;
    std::int32_t HighAbove = kDefaultHighAbove;
    // The game the map is for (its limits: 0 "Quake 2", 1 "QBSP"), whether
    // "Simplify" fits that target (1) or keeps to the error and budget above
    // (0), and the share of each count the fit leaves to the rest of the level.
    std::int32_t Target = 0;
    std::int32_t SimplifyFit = 1;
    std::int32_t FitReserve = 25;
    // How the terrain meets vis on the "Style" page (a VisTerrain).
    std::int32_t VisTerrain = 0;
    // "As one group" on the "Style" page: the terrain brushes go into one
    // editor group (a func_group entity) instead of the world.
    std::int32_t GroupTerrain = 0;
    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

inline constexpr const char* kDefaultTextureSide = "e2u1/rocks24_2";
inline constexpr const char* kDefaultTextureFace = "e3u1/grass1_2";
inline constexpr const char* kDefaultTextureRed = "e3u3/grass1_6";
inline constexpr const char* kDefaultTextureGreen = "e3u1/grass1_2";
inline constexpr const char* kDefaultTextureBlue = "e1u1/grass1_4";
inline constexpr const char* kDefaultTextureSky = "e1u1/sky1";
// Steep faces take the rock of the terrain's sides unless told otherwise.
inline constexpr const char* kDefaultTextureSteep = kDefaultTextureSide;
inline constexpr const char* kDefaultTextureHigh = "e1u1/floor1_3";

// The record as it stands with nothing stored.
AppSettings DefaultSettings();

// The store behind the record, one section "Settings". A read answers nullopt
// when the value is absent or cannot be read as that type.
class ISettingsStore {
  public:
    virtual ~ISettingsStore() = default;
    virtual std::optional<std::int32_t> ReadInt(const std::string& name) = 0;
    virtual std::optional<std::string> ReadString(const std::string& name) = 0;
    virtual void WriteInt(const std::string& name, std::int32_t value) = 0;
    virtual void WriteString(const std::string& name, const std::string& value) = 0;
    // Puts what was written where it is kept; false when that failed (an
    // unwritable folder, say). Stores that write at once have nothing to do.
    virtual bool Flush() { return true; }
    // Where the store keeps the values, for messages; empty when unknown.
    virtual std::string Location() const { return {}; }
};

// The integers (default 0), then the five texture names (defaults above), the
// image folder (default empty), the sky, steep and high textures, then the
// numbers with a range (a stored value outside it reads as the default), in
// that order. A stored
// texture name that is longer than 255 characters or could not stand in a face
// line (see TextureNameProblem) counts as missing.
void LoadSettings(ISettingsStore& store, AppSettings& settings);
// All of them back, in the same order. Failures show in the store's Flush.
void SaveSettings(ISettingsStore& store, const AppSettings& settings);

} // namespace hw
