/*
 * Moves the option record to and from a settings store by walking three constant tables, one each
 * for plain integers, strings and ranged integers. Each row pairs a stored name with a pointer to
 * a member of the record, so loading and saving share the same rows and keep the same order.
 * Checks happen on loading only: a missing or unusable value is replaced by the row's fallback,
 * while saving writes the record as it stands.
 */
#include "settings/AppSettings.h"

#include "settings/OptionLimits.h"
#include "settings/TextureName.h"

#include <utility>

namespace hw {

// Sets just the texture names, because the numbers get their defaults from the member initialisers
// in AppSettings. Those initialisers and the fallbacks in the tables below must agree, or an empty
// store would load as something other than this record.
AppSettings DefaultSettings() {
    AppSettings s;
    s.TextureSide = kDefaultTextureSide;
    s.TextureFace = kDefaultTextureFace;
    s.TextureRed = kDefaultTextureRed;
    s.TextureGreen = kDefaultTextureGreen;
    s.TextureBlue = kDefaultTextureBlue;
    s.TextureSky = kDefaultTextureSky;
    s.TextureSteep = kDefaultTextureSteep;
    s.TextureHigh = kDefaultTextureHigh;
    return s;
}

namespace {

struct IntField {
    const char* name;
    std::int32_t AppSettings::*member;
};
struct StringField {
    const char* name;
    std::string AppSettings::*member;
    const char* fallback;
    // Rows that leave this out are checked as texture names. ImageFolder turns it off, since a
    // folder may hold blanks or parentheses and run past 255 characters.
    bool texture = true; // must be a usable texture name
};

// The store's order: the integers, then the strings.
constexpr IntField kIntFields[] = {
    {"ColourMethod", &AppSettings::ColourMethod},
    {"TextureByColour", &AppSettings::TextureByColour},
    {"DetailFace", &AppSettings::DetailFace},
    {"DetailRed", &AppSettings::DetailRed},
    {"DetailGreen", &AppSettings::DetailGreen},
    {"DetailBlue", &AppSettings::DetailBlue},
    {"SealInSkyBox", &AppSettings::SealInSkyBox},
    {"TextureBySlope", &AppSettings::TextureBySlope},
    {"TextureByHeight", &AppSettings::TextureByHeight},
};
constexpr StringField kStringFields[] = {
    {"TextureFace", &AppSettings::TextureFace, kDefaultTextureFace},
    {"TextureSide", &AppSettings::TextureSide, kDefaultTextureSide},
    {"TextureRed", &AppSettings::TextureRed, kDefaultTextureRed},
    {"TextureGreen", &AppSettings::TextureGreen, kDefaultTextureGreen},
    {"TextureBlue", &AppSettings::TextureBlue, kDefaultTextureBlue},
    {"ImageFolder", &AppSettings::ImageFolder, "", false},
    {"TextureSky", &AppSettings::TextureSky, kDefaultTextureSky},
    {"TextureSteep", &AppSettings::TextureSteep, kDefaultTextureSteep},
    {"TextureHigh", &AppSettings::TextureHigh, kDefaultTextureHigh},
};

// The numbers with a range, after all the others.
struct RangedField {
    const char* name;
    std::int32_t AppSettings::*member;
    // Both ends are allowed, and the fallback has to lie between them, as it is used without a
    // check of its own.
    std::int32_t fallback, lowest, highest;
};
// Where a limit is a count, the highest value is one less: with two targets, Target may be 0 or 1,
// and a stored 2 reads as 0.
constexpr RangedField kRangedFields[] = {
    {"Simplify", &AppSettings::Simplify, 0, 0, 1},
    {"SimplifyMaxError", &AppSettings::SimplifyMaxError, 2, 0, kSimplifyMaxErrorLimit},
    {"SimplifyMaxBrushes", &AppSettings::SimplifyMaxBrushes, 8000, kSimplifyMinBrushes,
     kSimplifyMaxBrushesLimit},
    {"SteepAngle", &AppSettings::SteepAngle, kDefaultSteepAngle, kSteepAngleRange.min,
     kSteepAngleRange.max},
    {"HighAbove", &AppSettings::HighAbove, kDefaultHighAbove, kHighAboveRange.min,
     kHighAboveRange.max},
    {"Target", &AppSettings::Target, 0, 0, kTargetCount - 1},
    {"SimplifyFit", &AppSettings::SimplifyFit, 1, 0, 1},
    {"FitReserve", &AppSettings::FitReserve, kDefaultReserve, kReserveRange.min, kReserveRange.max},
    {"GroupTerrain", &AppSettings::GroupTerrain, 0, 0, 1},
    {"VisTerrain", &AppSettings::VisTerrain, 0, 0, kVisTerrainCount - 1},
};

} // namespace

void LoadSettings(ISettingsStore& store, AppSettings& settings) {
    for (const auto& f : kIntFields) {
        settings.*f.member = store.ReadInt(f.name).value_or(0);
    }
    for (const auto& f : kStringFields) {
        std::optional<std::string> value = store.ReadString(f.name);
        // A damaged store must not break the map or fill memory: a texture
        // name that could not stand in a face line counts as not there.
        if (value && f.texture &&
            (value->size() > kMaxTextureNameLength || TextureNameProblem(*value) != nullptr)) {
            value.reset();
        }
        settings.*f.member = value ? std::move(*value) : std::string(f.fallback);
    }
    for (const auto& f : kRangedFields) {
        const std::int32_t value = store.ReadInt(f.name).value_or(f.fallback);
        // Out of range means the fallback, not the nearest limit: a stored SteepAngle of 89 stays,
        // but 95 becomes 40.
        settings.*f.member = value < f.lowest || value > f.highest ? f.fallback : value;
    }
}

void SaveSettings(ISettingsStore& store, const AppSettings& settings) {
    for (const auto& f : kIntFields) {
        store.WriteInt(f.name, settings.*f.member);
    }
    for (const auto& f : kStringFields) {
        store.WriteString(f.name, settings.*f.member);
    }
    for (const auto& f : kRangedFields) {
        store.WriteInt(f.name, settings.*f.member);
    }
}

} // namespace hw
