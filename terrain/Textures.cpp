/*
 * Chooses the texture name and the trailing text of a brush's face lines from the settings and the
 * brush's colour class. DominantChannel turns three palette colours into that class; FaceTexture
 * and FaceSuffix then look up the settings by it. TopsAlike puts two classes through both lookups,
 * so a new rule in either one also decides which tops count as alike. No state is kept between
 * calls.
 */
#include "terrain/Textures.h"

namespace hw {

ColourClass DominantChannel(const PaletteEntry& a, const PaletteEntry& b, const PaletteEntry& c) {
    const int r = a.red + b.red + c.red;
    const int g = a.green + b.green + c.green;
    const int bl = a.blue + b.blue + c.blue;
    // Both comparisons are strict, so a shared maximum fails all three tests: sums of 30, 30 and
    // 10 end as Grey.
    if (r > g && r > bl) {
        return ColourClass::Red;
    }
    if (g > r && g > bl) {
        return ColourClass::Green;
    }
    if (bl > r && bl > g) {
        return ColourClass::Blue;
    }
    return ColourClass::Grey;
}

bool PaintedTop(const AppSettings& settings, ColourClass cls) {
    return IsOn(settings.TextureByColour) &&
           (cls == ColourClass::Red || cls == ColourClass::Green || cls == ColourClass::Blue);
}

const std::string& FaceTexture(const AppSettings& settings, BrushFace face, ColourClass cls,
                               Ground ground) {
    switch (face) {
    case BrushFace::Top:
        break;
    case BrushFace::Bottom:
        return settings.TextureFace;
    case BrushFace::Side:
        return settings.TextureSide;
    }
    HW_ASSERT(face == BrushFace::Top);
    if (PaintedTop(settings, cls)) {
        switch (cls) {
        case ColourClass::Red:
            return settings.TextureRed;
        case ColourClass::Green:
            return settings.TextureGreen;
        default:
            // PaintedTop lets only red, green and blue in here, so what is left is blue.
            return settings.TextureBlue;
        }
    }
    if (ground == Ground::Steep && IsOn(settings.TextureBySlope)) {
        return settings.TextureSteep;
    }
    if (ground == Ground::High && IsOn(settings.TextureByHeight)) {
        return settings.TextureHigh;
    }
    return settings.TextureFace;
}

bool TopsAlike(const AppSettings& settings, ColourClass a, ColourClass b) {
    if (FaceSuffix(settings, a) != FaceSuffix(settings, b)) {
        return false;
    }
    // Names are compared, not classes: red and blue set to one texture and one suffix are alike.
    for (const Ground ground : {Ground::Plain, Ground::Steep, Ground::High}) {
        if (FaceTexture(settings, BrushFace::Top, a, ground) !=
            FaceTexture(settings, BrushFace::Top, b, ground)) {
            return false;
        }
    }
    return true;
}

std::string_view FaceSuffix(const AppSettings& settings, ColourClass cls) {
    if (!IsOn(settings.TextureByColour)) {
        return kSuffixPlain;
    }
    // Grey, and any value above it, keeps this flag through the default case.
    std::int32_t flag = settings.DetailFace;
    switch (cls) {
    case ColourClass::Red:
        flag = settings.DetailRed;
        break;
    case ColourClass::Green:
        flag = settings.DetailGreen;
        break;
    case ColourClass::Blue:
        flag = settings.DetailBlue;
        break;
    default:
        break;
    }
    return IsOn(flag) ? kSuffixDetail : kSuffixPlain;
}

} // namespace hw
