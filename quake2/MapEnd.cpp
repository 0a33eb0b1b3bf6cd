// What every map ends with once its terrain brushes are written, and the
// keys and entities of a sealed map and of the terrain's group.

#include "quake2/MapText.h"
#include "quake2/SealedMap.h"

#include <string>

namespace hw {

void WriteSkyBrushes(TextWriter& out, const SealedMap& sealed, const AppSettings& settings) {
    // The texture, flag and line break are joined once here, since they are the same for each face
    // of each box. The break belongs in the string because the WriteFaceLine that takes formatted
    // points adds nothing after its line end.
    std::string end = settings.TextureSky;
    end += ' ';
    end += kSuffixSky;
    end += "\r\n";
    for (const MapBox& box : sealed.sky) {
        out.Append(" {\r\n");
        for (const auto& face : BoxFaces(box)) {
            WriteFaceLine(out, FormatPoint(face[0]), FormatPoint(face[1]), FormatPoint(face[2]),
                          end);
        }
        out.Append(" }\r\n");
    }
}

void WriteKeys(TextWriter& out, const std::vector<std::pair<std::string, std::string>>& keys) {
    for (const auto& [key, value] : keys) {
        out.Append("\"");
        out.Append(key);
        out.Append("\" \"");
        out.Append(value);
        out.Append("\"\r\n");
    }
}

std::vector<std::pair<std::string, std::string>> TerrainGroupKeys() {
    return {{"classname", "func_group"},
            {"_tb_type", "_tb_group"},
            {"_tb_name", std::string(kTerrainGroupName)},
            {"_tb_id", std::string(kTerrainGroupId)}};
}

void WriteTerrainStart(TextWriter& out, const SealedMap* sealed, const AppSettings& settings) {
    if (!IsOn(settings.GroupTerrain)) {
        return;
    }
    if (sealed) {
        WriteSkyBrushes(out, *sealed, settings);
    }
    out.Append("}\r\n{\r\n");
    WriteKeys(out, TerrainGroupKeys());
}

void WriteMapEnd(TextWriter& out, const SealedMap* sealed, const AppSettings& settings) {
    // A grouped terrain's world was closed, with its sky, before the group.
    if (sealed && !IsOn(settings.GroupTerrain)) {
        WriteSkyBrushes(out, *sealed, settings);
    }
    out.Append("}\r\n");
    if (sealed) {
        WriteEntities(out, *sealed);
    }
    out.Flush();
}

void WriteEntities(TextWriter& out, const SealedMap& sealed) {
    for (const MapEntity& e : sealed.entities) {
        out.Append("{\r\n");
        WriteKeys(out, e.keys);
        out.Append("}\r\n");
    }
}

} // namespace hw
