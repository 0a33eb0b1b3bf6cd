#pragma once
// The 3D view window: a non-modal window of the main dialog that shows the
// brushes "Done" would write, and follows the dialog's options as they change.
// Where OpenGL cannot be had it says so instead of drawing.

#include "settings/AppSettings.h"
#include "terrain/Simplify.h"
#include "terrain/TerrainBrushes.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace hw {

class C3DViewWidget;
class CHillwrightDlg;

// What the view was last built from: the options as the dialog holds them.
struct ViewSource {
    std::vector<std::uint8_t> grid; // the pixel grid, bottom row first
    // The image's 16-bit heights and colours, where it has them: copies, so
    // that an edit of the image never has to copy them while the mouse moves.
    std::vector<std::uint16_t> heights16;
    std::vector<std::uint8_t> rgb;
    TerrainInput input; // pixels, heights16 and rgb point into the vectors above
    // Points the input's spans at this source's own vectors (after a move).
    void PointInput();
    AppSettings settings;
    SplitStyle style = SplitStyle::Cross;
    SimplifyOptions simplify; // neither limit: the exact cells
    QString imageName;
    bool SameAs(const ViewSource& other) const;
};

class C3DViewWnd : public QWidget {
    Q_OBJECT
  public:
    explicit C3DViewWnd(CHillwrightDlg& dialog);
    ~C3DViewWnd() override;

    // Something the view shows may have changed: it looks again in a moment,
    // and rebuilds only what did change.
    void OptionsChanged();
    // The "Style" page's boxes passed their checks: their values count from
    // now on (a value that fails is never shown, as in the figures).
    void StyleValuesTaken();
    // Looks at the dialog now.
    void Refresh();
    // A change was noted and the view has yet to look again.
    bool RefreshPending() const { return m_refreshTimer.isActive(); }

    // The text shown instead of the terrain; empty while the terrain is drawn.
    QString Message() const;
    // The drawing, when OpenGL is there; null otherwise.
    C3DViewWidget* View() const { return m_pView; }
    // The options of the terrain now shown; none without an image.
    const std::optional<ViewSource>& Source() const { return m_source; }
    // How many times the terrain was built (tests see that a change rebuilt it).
    int BuildCount() const { return m_nBuilds; }

    // The options of the dialog as they stand: the Style page's values as the
    // figures last took them in, the split style and Textures page as shown,
    // the slider's grid size. None without an image.
    struct StyleValues {
        unsigned hFactor = 1, xSize = 32, ySize = 32;
        unsigned maxError = 2, maxBrushes = 8000; // the limits of "Simplify"
        unsigned gap = kDefaultGap;               // a cave's
    };
    static std::optional<ViewSource> ReadSource(CHillwrightDlg& dialog, const StyleValues& style);

    // A map wider or higher than this many pixels whose exact cells make more
    // than kMaxDrawnBrushes brushes is drawn at a coarser grid, so its vertex
    // data stays within what a 513 x 513 map at grid size 1 takes.
    static constexpr std::uint32_t kFullDetailSide = 1025;
    static constexpr std::uint64_t kMaxDrawnBrushes = 2 * 512 * 512;
    // The grid size the view draws the source at (its own without the cap).
    static std::uint32_t DrawnGridSize(const ViewSource& source);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void FollowControls();
    void ShowMessage(const QString& text);
    void ShowLegend();

    CHillwrightDlg& m_dialog;
    QStackedWidget* m_pStack = nullptr;
    QLabel* m_pMessage = nullptr;
    C3DViewWidget* m_pView = nullptr;
    QCheckBox* m_chkStructure = nullptr;
    QStringList m_legend;   // of the terrain shown
    QString m_strStructure; // the legend's line on the structure, shown with it
    QCheckBox* m_chkWireframe = nullptr;
    QPushButton* m_pHome = nullptr;
    QTimer m_refreshTimer;
    std::optional<ViewSource> m_source;
    StyleValues m_style;
    bool m_bGlChecked = false;
    bool m_bGlAvailable = false;
    QString m_strGlReason;
    int m_nBuilds = 0;
};

} // namespace hw
