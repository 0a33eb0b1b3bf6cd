#include "ui/CQ2LimitsLine.h"

#include "quake2/Q2Limits.h"
#include "quake2/SealedMap.h"
#include "save/ExportRun.h"
#include "terrain/ImageTerrain.h"

#include <QLabel>
#include <QMetaObject>

#include <exception>
#include <mutex>
#include <optional>

namespace hw {

namespace {

// Thrown from inside the brush walk when a newer request has come in.
struct Superseded {};

// Below this the old text stays until the new one replaces it, so quick
// counts do not flicker.
constexpr int kSlowCountMs = 150;

} // namespace

CQ2LimitsLine::CQ2LimitsLine(QObject* parent) : QObject(parent) {
    // One worker: a newer count waits only for the older one to notice it is
    // no longer wanted.
    m_pool.setMaxThreadCount(1);
    m_slowTimer.setSingleShot(true);
    m_slowTimer.setInterval(kSlowCountMs);
    connect(&m_slowTimer, &QTimer::timeout, this, [this] {
        if (!m_bBusy)
            return;
        if (m_pLabel)
            m_pLabel->setText(CountingText());
        if (m_pGauges)
            m_pGauges->SetCounting(true);
        emit SlowCount();
    });
}

CQ2LimitsLine::~CQ2LimitsLine() {
    ++*m_pGeneration;
    m_pool.waitForDone();
}

void CQ2LimitsLine::SetLabel(QLabel* label) {
    m_pLabel = label;
}

void CQ2LimitsLine::SetGauges(CLimitGauges* gauges) {
    m_pGauges = gauges;
}

std::shared_ptr<const CCountedTerrain> CCountedTerrain::Of(std::shared_ptr<const PackedDib> image,
                                                           const Palette& palette) {
    auto terrain = std::make_shared<CCountedTerrain>();
    terrain->in = TerrainInputOverBlock(*image, palette, {});
    terrain->image = std::move(image);
    return terrain;
}

void CQ2LimitsLine::Count(std::shared_ptr<const CCountedTerrain> terrain, TerrainInput in,
                          const AppSettings& settings, SplitStyle style,
                          const SimplifyOptions& simplify, TargetId target,
                          const std::optional<FitOptions>& fit) {
    Request request;
    request.generation = ++*m_pGeneration;
    in.pixels = terrain->in.pixels;
    in.rowStride = terrain->in.rowStride;
    in.heights16 = terrain->in.heights16;
    in.rgb = terrain->in.rgb;
    request.terrain = std::move(terrain);
    request.in = in;
    request.settings = settings;
    request.style = style;
    request.simplify = simplify;
    request.target = target;
    request.fit = fit;
    m_bBusy = true;
    m_slowTimer.start();
    // One request waits at most: a newer one takes its place (and lets go of
    // its data), however far behind the worker is.
    const std::lock_guard lock(m_pQueue->mutex);
    m_pQueue->next = std::move(request);
    if (m_pQueue->running)
        return;
    m_pQueue->running = true;
    m_pool.start([this, queue = m_pQueue] {
        for (;;) {
            Request next;
            {
                const std::lock_guard taken(queue->mutex);
                if (!queue->next) {
                    queue->running = false;
                    return;
                }
                next = std::move(*queue->next);
                queue->next.reset();
            }
            Run(next);
        }
    });
}

void CQ2LimitsLine::Run(const Request& request) {
    const std::uint64_t generation = request.generation;
    const std::shared_ptr<std::atomic<std::uint64_t>>& latest = m_pGeneration;
    const TerrainInput& in = request.in;
    const AppSettings& settings = request.settings;
    const auto wanted = [&] { return latest->load(std::memory_order_relaxed) == generation; };
    if (!wanted())
        return;
    if (request.fit) {
        RunFit(request);
        return;
    }
    Q2LimitsCounter counter(1, request.target);
    TerrainPrismsSummary summary;
    try {
        // A sealed map stands centred in its sky box, whose six brushes count too.
        std::optional<SealedMap> sealed;
        if (settings.SealInSkyBox != 0)
            sealed = MakeSealedMap(in, ColourMethodOf(settings.ColourMethod));
        // The exact cells stop once the map is surely over: every count is
        // then a least one, and a map of any size is counted in moments. A
        // simplified map's brushes are all made before the first is counted,
        // and which of them stay structural for vis depends on them all.
        if (!request.simplify.Enabled()) {
            const TerrainInput placed = sealed ? CentredInput(in, *sealed) : in;
            const StructuralTest structural =
                sealed ? StructuralFor(
                             CountedVisStructure(settings, placed, request.style, request.target))
                       : StructuralByColour(settings);
            CountPrisms(
                counter,
                [&](const PrismVisitor& count) {
                    summary = ForEachTerrainPrism(
                        placed, settings, request.style, request.simplify,
                        [&](const TerrainPrism& prism) {
                            if (!wanted())
                                throw Superseded{};
                            count(prism);
                        },
                        [&](std::uint64_t, std::uint64_t) { return wanted(); });
                },
                structural);
        } else {
            std::vector<TerrainPrism> prisms;
            summary = ForEachTerrainPrism(
                in, settings, request.style, request.simplify,
                [&](const TerrainPrism& prism) {
                    if (!wanted())
                        throw Superseded{};
                    prisms.push_back(sealed ? Centred(prism, *sealed) : prism);
                },
                [&](std::uint64_t, std::uint64_t) { return wanted(); });
            const VisStructure vis = VisStructure::ForPrisms(settings, prisms);
            for (const TerrainPrism& prism : prisms) {
                if (!wanted())
                    return;
                counter.Add(prism, vis.Structural(prism));
            }
        }
        if (sealed)
            AddSkyBrushes(counter, *sealed);
    } catch (const Superseded&) {
        return;
    } catch (const ExportCancelled&) {
        return;
    } catch (const std::exception&) {
        // Out of memory, say: no figure rather than a wrong one.
        summary.refused = true;
    }
    // A simplified map: what it refuses, or the error it reaches after its
    // limits; what it uses of them goes to the gauges.
    QString line = summary.refused ? QString::fromStdString(summary.refusal)
                                   : QString::fromStdString(counter.Line());
    if (summary.simplified && !summary.refused)
        line += QStringLiteral("\nMax error reached: %1").arg(summary.errorReached);
    std::vector<GaugeReading> readings;
    if (!summary.refused)
        readings = GaugeReadings(counter);
    // The destructor waits for the worker, so the object is still there; the
    // queued call is dropped if it is gone by the time it would run.
    QMetaObject::invokeMethod(
        this,
        [this, generation, line, readings, summary] { Show(generation, line, readings, summary); },
        Qt::QueuedConnection);
}

void CQ2LimitsLine::RunFit(const Request& request) {
    const std::uint64_t generation = request.generation;
    const std::shared_ptr<std::atomic<std::uint64_t>>& latest = m_pGeneration;
    const auto wanted = [&] { return latest->load(std::memory_order_relaxed) == generation; };
    TerrainPrismsSummary summary;
    summary.simplified = true;
    std::optional<std::uint32_t> fitted;
    QString line;
    std::vector<GaugeReading> readings;
    try {
        const FitResult fit = FitToTarget(request.in, request.settings, request.style, *request.fit,
                                          [&](std::uint64_t, std::uint64_t) { return wanted(); });
        if (fit.refused) {
            summary.refused = true;
            summary.refusal = fit.refusal;
            line = QString::fromStdString(fit.refusal);
        } else {
            summary.brushes = fit.terrain.prisms.size();
            summary.errorReached = fit.terrain.errorReached;
            fitted = fit.error;
            // What the fitted map uses of each limit goes to the gauges, with
            // the reserve marked.
            line = QString::fromStdString(fit.limits.Line() + "\nMax error reached: " +
                                          std::to_string(fit.terrain.errorReached) + "\n" +
                                          FitLine(fit, *request.fit));
            readings = GaugeReadings(fit.limits, request.fit->reserve);
        }
    } catch (const ExportCancelled&) {
        return;
    } catch (const std::exception&) {
        summary.refused = true;
    }
    QMetaObject::invokeMethod(
        this,
        [this, generation, line, readings, summary, fitted] {
            Show(generation, line, readings, summary, fitted);
        },
        Qt::QueuedConnection);
}

void CQ2LimitsLine::Show(std::uint64_t generation, const QString& line,
                         const std::vector<GaugeReading>& readings,
                         const TerrainPrismsSummary& summary, std::optional<std::uint32_t> fitted) {
    if (generation != *m_pGeneration)
        return;
    m_bBusy = false;
    m_summary = summary;
    m_fittedError = fitted;
    m_slowTimer.stop();
    if (m_pLabel)
        m_pLabel->setText(line);
    if (m_pGauges)
        m_pGauges->SetReadings(readings);
    emit Counted();
}

void CQ2LimitsLine::Stop() {
    ++*m_pGeneration;
    {
        const std::lock_guard lock(m_pQueue->mutex);
        m_pQueue->next.reset();
    }
    m_pool.waitForDone();
    m_bBusy = false;
    m_slowTimer.stop();
}

void CQ2LimitsLine::Clear() {
    ++*m_pGeneration;
    m_bBusy = false;
    m_summary = {};
    m_fittedError.reset();
    m_slowTimer.stop();
    if (m_pLabel)
        m_pLabel->clear();
    if (m_pGauges)
        m_pGauges->Clear();
}

} // namespace hw
