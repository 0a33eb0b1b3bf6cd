#pragma once
// The program's one window: the preview with its grid, the image size, the grid
// size box kept in step with the slider, the grid button and the tab control
// with the three option pages. "Done" exports and leaves the dialog open;
// "Close", Escape and the window's close box end it.

#include "image/LoadChecks.h"
#include "image/PackedDib.h"
#include "image/Palette.h"
#include "platform/DataExchange.h"
#include "settings/AppSettings.h"

#include <QDialog>
#include <QEvent>
#include <QIcon>

#include <memory>

class CGeneralPage;
class CHeightMapView;
class CPageTabCtrl;
class CSlider;
class CStylePage;
class CTexturesPage;
class QFrame;

// The pages' request for fresh figures, sent (never posted) to the main window.
inline constexpr QEvent::Type WM_UPDATE_FIGURES = static_cast<QEvent::Type>(QEvent::User + 1);

// Sends WM_UPDATE_FIGURES from a page to the window it stands in and returns
// once the figures are fresh (or their check has been reported).
void SendUpdateFigures(QWidget* page);

class CHillwrightDlg : public QDialog, public hw::CDialogData {
    Q_OBJECT
public:
    static constexpr int IDD = 102;

    explicit CHillwrightDlg(hw::AppSettings& settings, QWidget* parent = nullptr);
    ~CHillwrightDlg() override;

    // Takes over a checked image and its palette: the preview gets the grid off
    // at size 1 and the new pair (it lets go of the old one first).
    void AdoptImage(hw::LoadedImage image);
    // Lets go of the image and its palette, the preview first.
    void ReleaseImage();
    // After the load command's file dialog: with an image held, the image size
    // text, the slider (maximum min(width, height) - 1, value 1), the grid size
    // box, the grid button and the preview's grid start over (the grid hidden);
    // then the figures, image or not.
    void ResetAfterLoad();
    // Writes the four figures of the "General" page from the image, the
    // slider's grid size and the "Style" page, which takes its boxes in first.
    void UpdateFigures();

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

    // The members the rest of the program works with.
    std::unique_ptr<hw::PackedDib> m_hImage;
    std::unique_ptr<hw::Palette> m_pPalette;
    CPageTabCtrl* m_tabPages = nullptr;
    QFrame* m_previewFrame = nullptr;
    CHeightMapView* m_preview = nullptr;
    CSlider* m_slider = nullptr;
    unsigned m_nGridSize = 1;
    int m_bGridShown = 0;
    QIcon m_hIcon;
    CGeneralPage* m_pGeneralPage = nullptr;
    CStylePage* m_pStylePage = nullptr;
    CTexturesPage* m_pTexturesPage = nullptr;

    hw::AppSettings& Settings() { return m_settings; }

public slots:
    // Ends the dialog; then, as when its window goes, the "Textures" page
    // publishes, the image is let go and the pages are deleted.
    void done(int result) override;

protected:
    void DoDataExchange(hw::CDataExchange& dx) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool OnInitDialog();
    void OnUpdateFigures();
    void OnDestroy();
    // The slider's maximum as the grid size box's upper bound (none below 0).
    unsigned GridSizeLimit() const;

    hw::AppSettings& m_settings;
    bool m_bInUpdateFigures = false;
    // An export is running (its progress window may be up): neither a load
    // nor another export may start under it.
    bool m_bExporting = false;
    bool m_bDestroyed = false;
};
