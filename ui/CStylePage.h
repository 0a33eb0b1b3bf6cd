#pragma once
// The "Style" page: how a cell is split, the height multiplier and the size of
// one cell in map units. None of it outlives the run.

#include "platform/CChildDialog.h"
#include "settings/AppSettings.h"
#include "settings/OptionLimits.h"
#include "terrain/Simplify.h"
#include "terrain/TerrainBrushes.h"
#include "ui/Resource.h"

#include <QString>

#include <functional>

namespace hw {

// Set true on a control that the size boxes may be left for without their
// check: "Close", which takes nothing in, and "Done", which takes everything
// in and checks it itself. Moving the focus onto either checks no box on the
// way, so a bad value can neither swallow the click nor be reported twice.
inline constexpr const char* kNoLeaveCheckProperty = "hwNoLeaveCheck";

class CStylePage : public CChildDialog {
    Q_OBJECT
  public:
    static constexpr int IDD = IDD_STYLE_PAGE;

    // The values of the page's boxes and of "Simplify" as last taken in.
    struct StyleOptions {
        unsigned hFactor = 1;
        unsigned xSize = 32;
        unsigned ySize = 32;
        QString skyTexture; // limited like the texture names
        bool simplify = false;
        unsigned maxError = 2;
        unsigned maxBrushes = 8000;
        bool fit = true; // "Simplify" fits the target rather than keeping to the two boxes
        unsigned reserve = kDefaultReserve;
        unsigned gap = kDefaultGap; // a cave's, kept while another orientation is chosen
        bool operator==(const StyleOptions&) const = default;
    };

    explicit CStylePage(QWidget* parent = nullptr);

    void OnSizeKillFocus();
    // The split style whose radio button is checked; "X style" when none is.
    SplitStyle CheckedStyle() const;
    // "Floor", "Ceiling" or "Cave" as checked; "Floor" when none is. It takes
    // effect at once, as the split style does.
    Orientation CheckedOrientation() const;
    // A ceiling or a cave must be one that can be made (OrientationProblem):
    // false, after showPage and a message with the reason, the gap's box (or
    // for a roof too high, the H factor's) in focus, when not. Reads the
    // values as last taken in.
    bool CheckOrientation(bool sealed, std::int64_t worldBound,
                          const std::function<void()>& showPage);

    // As last taken in (or set); no box is read.
    StyleOptions Options() const;
    // Takes these values and shows them in the boxes, with no check.
    void SetOptions(const StyleOptions& options);

    // "Seal in a sky box", the sky texture and "As one group" are kept in the
    // settings: the page shows them and publishes them back (a name over its
    // limit keeps the one published before).
    void ShowSealSettings(const AppSettings& settings);
    void ApplySealToSettings(AppSettings& settings);
    bool SealChecked() const;
    // "Terrain in vis", kept in the settings with the seal: the choice whose
    // radio button is checked (Auto when none is).
    VisTerrain CheckedVis() const;
    // The sky texture must stand in the map as the other texture names must:
    // false, after showPage and a message with the box in focus, when not.
    bool CheckSkyTexture(const std::function<void()>& showPage);

    // Simplified terrain: the check box, its two modes ("Fit the target" with
    // its reserve, or the max error and brush budget), persisted per user.
    // The simplify controls from the stored options, and back.
    void LoadSimplify(const AppSettings& settings);
    void ApplySimplifyToSettings(AppSettings& settings) const;
    // As last taken in: both limits when "Simplify" is checked in the budget
    // mode, else none.
    hw::SimplifyOptions SimplifyOptions() const;
    // As last taken in: whether "Simplify" is checked in the fit mode, and
    // the reserve.
    bool FitChecked() const { return m_bSimplify && m_bFit; }
    unsigned Reserve() const { return m_nReserve; }

  signals:
    // The figures no longer describe the page's values; handled at once.
    void FiguresOutOfDate();

  protected:
    void DoDataExchange(CDataExchange& dx) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool OnInitDialog();
    void OnSimplifyClicked();
    void OnOrientationClicked();
    // The boxes' exchanges and checks, which DoDataExchange undoes in part
    // when one fails.
    void DoCheckedExchange(CDataExchange& dx);

    unsigned m_nHFactor = 1;
    unsigned m_nXSize = 32;
    unsigned m_nYSize = 32;
    QString m_strSkyTexture; // exchanged with its box
    bool m_bSimplify = false;
    unsigned m_nMaxError = 2;
    unsigned m_nMaxBrushes = 8000;
    bool m_bFit = true;
    unsigned m_nReserve = kDefaultReserve;
    unsigned m_nGap = kDefaultGap;
};

} // namespace hw
