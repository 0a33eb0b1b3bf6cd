#pragma once
// The program's one window: the preview with its grid, the image size, the grid
// size box kept in step with the slider, the grid button and the tab control
// with the three option pages. "Done" exports and leaves the dialog open;
// "Close", Escape and the window's close box end it.

#include "image/FileIdentity.h"
#include "image/LoadChecks.h"
#include "image/PackedDib.h"
#include "image/Palette.h"
#include "platform/DataExchange.h"
#include "quake2/Figures.h"
#include "save/ExportRun.h"
#include "settings/AppSettings.h"
#include "terrain/GeneratedGround.h"
#include "ui/Resource.h"

#include <QDialog>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QAction;
class QFrame;

namespace hw {

class C3DViewWnd;
class CEditPanel;
class CHeightEditor;
class CQ2LimitsLine;
struct CCountedTerrain;
struct PixelRect;
class CGeneralPage;
class CHeightMapView;
class CPageTabCtrl;
class CSlider;
class CStylePage;
class CTexturesPage;

// Said once when an image is loaded that no grid size fits, and again by Done.
inline constexpr const char* kMsgNoGridFits =
    "This image is too small for a grid: it needs at least 2 x 2 pixels.";

class CHillwrightDlg : public QDialog, public CDialogData {
    Q_OBJECT
  public:
    static constexpr int IDD = IDD_HILLWRIGHT_DIALOG;

    explicit CHillwrightDlg(AppSettings& settings, QWidget* parent = nullptr);
    ~CHillwrightDlg() override;

    // Takes over a checked image and its palette, read from a file of that
    // name (for the 3D view's title): the preview gets the grid off at size 1
    // and the new pair (it lets go of the old one first).
    void AdoptImage(LoadedImage image, const QString& name = {});
    // Lets go of the image and its palette, the preview first.
    void ReleaseImage();
    // After the load command's file dialog: with an image held, the image size
    // text, the slider (maximum min(width, height) - 1, value 1), the grid size
    // box, the grid button and the preview's grid start over (the grid hidden);
    // then the figures, image or not.
    void ResetAfterLoad();
    // Writes the four figures of the "General" page from the image, the
    // slider's grid size and the "Style" page, which takes its boxes in first.
    // False when the "Style" page refused its boxes (it is then in front).
    bool UpdateFigures();
    // Adds an entry to the context menu (right click, the Menu key or
    // Shift+F10 anywhere in the dialog). Its shortcut, if any, is shown beside
    // it and works in the whole dialog while the menu is closed.
    QAction* AddMenuEntry(const QString& text, const QKeySequence& shortcut,
                          std::function<void()> run);
    QList<QAction*> MenuEntries() const { return m_menuEntries; }
    // Opens the context menu at a global position and runs the chosen entry.
    void OpenContextMenu(const QPoint& globalPos);

    // Bound to button "...": asks for a BMP file, reads and checks it, adopts
    // it or says why not, then starts the image size, slider, grid size and
    // grid over. A file that cannot be opened or read changes nothing.
    void OnLoadBitmap();
    // Bound to "Done": takes the options in and writes the map through the
    // export run, which saves it atomically. Only failures say anything.
    void OnDone();
    void OnShowGrid();
    void OnGridSizeChange();
    void OnSliderMouseUp();
    void OnSliderKeyUp();
    // The window's commands: IDM_ABOUTBOX opens the About box.
    void OnSysCommand(int id);
    // "3D View..." (Ctrl+3): opens the 3D view window, or brings it forward.
    void On3DView();
    // "New..." (Ctrl+N): asks for the kind, size, seed and relief of new
    // ground and adopts it as a 16-bit height map named "Untitled", read from
    // no file; then starts over as after a load. Cancelled, nothing changes.
    void OnNewMap();
    // "Edit Heights..." (Ctrl+E): opens the editing window, or brings it
    // forward; while it is open the preview takes strokes of the brush.
    void OnEditHeights();
    // "Save Height Map..." (Ctrl+S): saves the heights as a 16-bit grey PNG.
    void OnSaveHeightMap();

    // Height editing (ui/CHeightEditor.h). The image as the brush may change
    // it: a copy of its own first when a count under way still reads it.
    // Null without an image, or while an export borrows it.
    PackedDib* EditableImage();
    // An image is held and nothing borrows it: no export is running.
    bool CanEditImage() const { return m_pImage && !m_bExporting && !m_bDestroyed; }
    // The image made 16-bit for editing takes the place of the one held,
    // which stays the same map; its name and file stay.
    void ReplaceImageForEditing(LoadedImage image);
    // The heights changed in rect: the preview follows at once; once the
    // stroke is done, the figures, the limits line and the 3D view too.
    void HeightsEdited(const PixelRect& rect, bool strokeDone);
    // The heights were saved as a file of that name.
    void HeightMapSaved(const QString& name);
    // The file the held image was read from, if any.
    const std::optional<FileIdentity>& HeightMapFile() const { return m_heightMapFile; }
    CHeightEditor* Editor() const { return m_pEditor; }
    CEditPanel* EditPanel() const;

    AppSettings& Settings() { return m_settings; }
    // What the 3D view and the tests read: the image held (null without one)
    // and its palette, the file name it was read from, the pages, the 3D
    // view window if open and the counter of the "Quake 2 limits" line.
    const PackedDib* Image() const { return m_pImage.get(); }
    const Palette* ImagePalette() const { return m_pPalette.get(); }
    const QString& ImageName() const { return m_strImageName; }
    CGeneralPage* GeneralPage() const { return m_pGeneralPage; }
    CStylePage* StylePage() const { return m_pStylePage; }
    CTexturesPage* TexturesPage() const { return m_pTexturesPage; }
    C3DViewWnd* View3D() const;
    CQ2LimitsLine* LimitsLine() const { return m_pLimits; }
    // The grid size as last taken in from its box, and whether the preview
    // shows the grid (the grid button's caption says the other).
    unsigned GridSize() const { return m_nGridSize; }
    bool GridShown() const { return m_bGridShown; }

  public slots:
    // Ends the dialog; then, as when its window goes, the "Textures" page
    // publishes, the image is let go and the pages are deleted.
    void done(int result) override;
    // "Close", Escape and the close box: with unsaved edits, asks first.
    void reject() override;

  protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    bool OnInitDialog();
    void OnUpdateFigures();
    void OnDestroy();
    // The slider's maximum as the grid size box's upper bound (none below 0).
    unsigned GridSizeLimit() const;
    // False while the image held is too small for any grid size.
    bool GridFits() const;
    void EnableGridControls();
    // The four figures from the "Style" page's members as they stand, with no
    // check; nothing without an image.
    void ShowFigures();
    void ClearFigures();
    // Counts the "Quake 2 limits" line anew, off this thread, for the values
    // the figures last took and the split style and colour method as shown;
    // false when there is nothing to count.
    bool RecountLimits();
    static std::array<QString, 4> FigureTexts(const Figures& figures);
    // The texts of the figures named, in the order of texts.
    void ShowFigureTexts(const std::array<QString, 4>& texts,
                         std::initializer_list<std::size_t> which);
    // A simplified map's counts, from the worker's triangulation.
    void OnLimitsCounted();
    void OnLimitsSlow();
    // The "General" page's line on the map just written, and its removal at
    // the next change.
    void ShowExportLine(const QString& mapFile, const ExportOptions& options, qint64 milliseconds);
    void ClearExportLine();
    void WatchForChanges(QWidget* page);
    void AddMenuEntries();
    void AddPageShortcuts();

    AppSettings& m_settings;
    std::shared_ptr<PackedDib> m_pImage; // shared with a limits count under way
    std::unique_ptr<Palette> m_pPalette;
    // The file the held image was read from: the export never writes over it.
    std::optional<FileIdentity> m_heightMapFile;
    // The loaded height map's file name, for the 3D view's title.
    QString m_strImageName;
    // What "New..." offers: the values it was last given in this run.
    GroundParameters m_newGround;
    CPageTabCtrl* m_pTabPages = nullptr;
    QFrame* m_pPreviewFrame = nullptr;
    CHeightMapView* m_pPreview = nullptr;
    CSlider* m_pSlider = nullptr;
    unsigned m_nGridSize = 1;
    bool m_bGridShown = false;
    QIcon m_hIcon;
    CGeneralPage* m_pGeneralPage = nullptr;
    CStylePage* m_pStylePage = nullptr;
    CTexturesPage* m_pTexturesPage = nullptr;
    QPointer<C3DViewWnd> m_p3DView;
    CHeightEditor* m_pEditor = nullptr;
    QPointer<CEditPanel> m_pEditPanel;
    // Counts the General page's "Quake 2 limits" line off this thread.
    CQ2LimitsLine* m_pLimits = nullptr;
    std::uint64_t m_nWrittenBrushes = 0; // of the last map written
    QList<QAction*> m_menuEntries;
    quint64 m_nMenuKeyTime = 0; // of the last Shift+F10 that opened the menu
    bool m_bInUpdateFigures = false;
    // An export is running (its progress window may be up): neither a load
    // nor another export may start under it.
    bool m_bExporting = false;
    bool m_bDestroyed = false;
    // The terrain of the image held, copied once for the limit counts.
    std::shared_ptr<const CCountedTerrain> m_pLimitsTerrain;
    // The exact map's figures as last shown, and the four texts on the page.
    Figures m_exactFigures;
    std::array<QString, 4> m_shownFigures;
    // The count under way is of a simplified map, whose counts it brings.
    bool m_bCountingSimplified = false;

  public:
    static QString CountingText() { return QStringLiteral("counting..."); }
};

} // namespace hw
