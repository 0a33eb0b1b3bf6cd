// The text of a map of prisms (a simplified terrain's).

#include "quake2/BlockWriter.h"
#include "quake2/MapText.h"
#include "quake2/SealedMap.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace hw {

namespace {

// Runs of prisms, each about a block of text. Progress counts prisms, every
// 4096 of them and the last.
class PrismTextJob final : public IBlockTextJob {
  public:
    PrismTextJob(const TerrainInput& in, const AppSettings& settings,
                 const std::vector<TerrainPrism>& prisms, const VisStructure& vis)
        : m_prisms(prisms), m_ends(settings, vis.Choice() != VisTerrain::Structural), m_vis(vis) {
        const std::size_t brush = MaxBrushTextBytes(in, m_ends);
        m_perBlock = std::max<std::size_t>(1, kTargetBlockBytes / brush);
        m_maxBlockBytes = m_perBlock * brush;
    }

    std::uint64_t BlockCount() const override {
        return (m_prisms.size() + m_perBlock - 1) / m_perBlock;
    }
    std::uint64_t UnitCount() const override { return m_prisms.size(); }
    std::uint64_t UnitStep() const override { return 4096; }
    std::size_t MaxBlockBytes() const override { return m_maxBlockBytes; }
    std::uint64_t UnitsDoneAfter(std::uint64_t k) const override {
        return std::min<std::uint64_t>(m_prisms.size(), (k + 1) * m_perBlock);
    }

    void FormatBlock(std::uint64_t k, TextWriter& out) const override {
        const std::size_t first = static_cast<std::size_t>(k) * m_perBlock;
        const std::size_t end = std::min(m_prisms.size(), first + m_perBlock);
        for (std::size_t n = first; n < end; ++n) {
            const TerrainPrism& prism = m_prisms[n];
            const auto faces = PrismFaces(prism);
            // Decided on this brush's own top: the simplifier kept no border for it.
            const Ground ground = m_ends.TopGround(prism.colourClass, prism.top);
            const bool detail = m_vis.MadeDetail(prism);
            out.Append(" {\r\n");
            for (std::size_t f = 0; f < kFacesPerBrush; ++f) {
                const auto& pts = faces[f];
                WriteFaceLine(out, FormatPoint(pts[0]), FormatPoint(pts[1]), FormatPoint(pts[2]),
                              m_ends.Get(prism.colourClass, FaceAt(f), ground, detail));
            }
            out.Append(" }\r\n");
        }
    }

  private:
    const std::vector<TerrainPrism>& m_prisms;
    FaceLineEnds m_ends;
    const VisStructure& m_vis;
    std::size_t m_perBlock = 1;
    std::size_t m_maxBlockBytes = 0;
};

} // namespace

std::string SimplifiedHeaderLine(std::int64_t errorReached, std::uint64_t brushes) {
    return "// Simplified terrain: max error " + std::to_string(errorReached) + ", " +
           std::to_string(brushes) + " brushes";
}

void WritePrismMapText(ITextSink& sink, const TerrainInput& in, const AppSettings& settings,
                       SplitStyle style, const SimplifiedTerrain& terrain,
                       const ExportProgress& progress, unsigned threads) {
    TextWriter out(sink);
    // A sealed map moves the terrain into the middle of its sky box. The
    // simplified surface stands above the exact corners by at most the error
    // it reached, so the player starts that much higher.
    std::optional<SealedMap> sealed;
    if (IsOn(settings.SealInSkyBox)) {
        sealed = MakeSealedMap(in, ColourMethodOf(settings.ColourMethod), terrain.errorReached);
    }

    // The exact map's header, word for word, then what makes this one different.
    WriteMapHeader(out, in, style);
    out.Append(SimplifiedHeaderLine(terrain.errorReached, terrain.prisms.size()));
    out.Append("\r\n");
    out.Append("{\r\n");
    out.Append("\"classname\" \"worldspawn\"\r\n");
    out.Append("\"wad\" \"d:\\quake2\\baseq2\\quake2.wad\"\r\n");
    if (sealed) {
        WriteKeys(out, sealed->worldKeys);
    }
    WriteTerrainStart(out, sealed ? &*sealed : nullptr, settings);

    if (sealed) {
        // The prisms moved with the terrain, and their text sized for where they are.
        std::vector<TerrainPrism> centred;
        centred.reserve(terrain.prisms.size());
        for (const TerrainPrism& prism : terrain.prisms) {
            centred.push_back(Centred(prism, *sealed));
        }
        const VisStructure vis = VisStructure::ForPrisms(settings, centred);
        const PrismTextJob job(CentredInput(in, *sealed), settings, centred, vis);
        WriteBlocks(out, job, threads, progress);
    } else {
        const VisStructure vis = VisStructure::ForPrisms(settings, terrain.prisms);
        const PrismTextJob job(in, settings, terrain.prisms, vis);
        WriteBlocks(out, job, threads, progress);
    }

    WriteMapEnd(out, sealed ? &*sealed : nullptr, settings);
}

} // namespace hw
