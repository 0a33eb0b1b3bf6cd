#pragma once
// The "Quake 2 limits" line of the General page. Counting the brush sides
// needs every brush's geometry, which on a large image takes seconds, so the
// count runs on a worker thread over its own copy of the inputs; a newer
// request makes the running count give up, and only the newest result is
// shown, on the user-interface thread.

#include "image/PackedDib.h"
#include "image/Palette.h"
#include "quake2/Fit.h"
#include "settings/AppSettings.h"
#include "terrain/Simplify.h"
#include "terrain/TerrainBrushes.h"
#include "ui/CLimitGauges.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QLabel;

namespace hw {

// A terrain input over an image that it holds on to: everything its spans show
// (pixel rows, 16-bit heights, the pixels' colours) lives in that image, so a
// count can go on while the dialog lets go of it, and the pixels are never
// copied for a count.
struct CCountedTerrain {
    std::shared_ptr<const PackedDib> image;
    TerrainInput in;

    // Throws what TerrainInputOverBlock throws for an image whose rows are not all there.
    static std::shared_ptr<const CCountedTerrain> Of(std::shared_ptr<const PackedDib> image,
                                                     const Palette& palette);
};

class CQ2LimitsLine : public QObject {
    Q_OBJECT
  public:
    explicit CQ2LimitsLine(QObject* parent = nullptr);
    // Makes a count in progress give up and waits for the worker to stop.
    ~CQ2LimitsLine() override;

    void SetLabel(QLabel* label);
    // The gauges show the usage line of each count, bar by bar; the label
    // keeps the other lines (the verdict, a simplified map's error, the fit).
    void SetGauges(CLimitGauges* gauges);

    // Starts counting the map Done would write, exact or simplified, from the
    // terrain's copy with in's sizes (in's spans are pointed at the copy's
    // own data), shared by the counts of one image. The label keeps its text
    // until the result is in, or says it is counting when that takes a while;
    // a simplification that is refused leaves it empty.
    // The counts are against the target's limits; with fit set, the map is
    // the one fitted to them (simplify is then not used).
    void Count(std::shared_ptr<const CCountedTerrain> terrain, TerrainInput in,
               const AppSettings& settings, SplitStyle style, const SimplifyOptions& simplify = {},
               TargetId target = TargetId::Quake2, const std::optional<FitOptions>& fit = {});
    // Empties the label and drops any count in progress.
    void Clear();
    // Makes a count in progress give up and waits until the worker has let
    // go of what it was counting (an edit is about to change it); the label
    // keeps its text until the next count.
    void Stop();
    bool Busy() const { return m_bBusy; }
    // What the newest count found besides its line: a simplified map's
    // brushes, for the General page's figures.
    const TerrainPrismsSummary& Summary() const { return m_summary; }
    // The max error the newest count's fit ended at, when it fitted a map.
    std::optional<std::uint32_t> FittedError() const { return m_fittedError; }

    static QString CountingText() { return QStringLiteral("Quake 2 limits: counting..."); }

  signals:
    // The label shows the result of the newest request.
    void Counted();
    // The count is taking a while and the label says so.
    void SlowCount();

  private:
    struct Request {
        std::uint64_t generation = 0;
        std::shared_ptr<const CCountedTerrain> terrain; // what in's spans point into
        TerrainInput in;
        AppSettings settings;
        SplitStyle style = SplitStyle::Cross;
        SimplifyOptions simplify;
        TargetId target = TargetId::Quake2;
        std::optional<FitOptions> fit;
    };
    // The newest request not yet taken up by the worker, and whether a worker
    // is on its way; shared with it.
    struct Queue {
        std::mutex mutex;
        std::optional<Request> next;
        bool running = false;
    };

    // On the worker: counts one request and sends its line back.
    void Run(const Request& request);
    void RunFit(const Request& request);
    void Show(std::uint64_t generation, const QString& line,
              const std::vector<GaugeReading>& readings, const TerrainPrismsSummary& summary,
              std::optional<std::uint32_t> fitted = {});

    QPointer<QLabel> m_pLabel;
    QPointer<CLimitGauges> m_pGauges;
    QThreadPool m_pool;
    QTimer m_slowTimer;
    std::shared_ptr<std::atomic<std::uint64_t>> m_pGeneration =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    std::shared_ptr<Queue> m_pQueue = std::make_shared<Queue>();
    bool m_bBusy = false;
    TerrainPrismsSummary m_summary;
    std::optional<std::uint32_t> m_fittedError;
};

} // namespace hw
