#pragma once
// The tab control that hosts the option pages: it shows the page of the selected
// tab and hides the others, draws the tab titles itself (the selected one in its
// own colour) and lights the title under the mouse in a hover colour, watched by
// a 10 ms timer.

#include <QBasicTimer>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QWidget>

#include <vector>

class QPainter;
class QTabBar;

namespace hw {

class CPageTabBar;

class CPageTabCtrl : public QWidget {
    Q_OBJECT
  public:
    explicit CPageTabCtrl(QWidget* parent = nullptr);
    ~CPageTabCtrl() override;

    // Adds a tab at the end for page, makes the page a child of this control at
    // (m_nPageX, m_nPageY) with its own size, shows it when it is the first and
    // hides it otherwise. The control has no image list; image is only kept.
    void AddPage(QWidget* page, const QString& title, int image);
    // Makes the tab selected and its page the one visible. Always true.
    bool SelectPage(int index);
    // Drops every tab; the page widgets stay as they are and are not deleted.
    void RemoveAllPages();
    void SetSelectedColour(QRgb colour);
    void SetHoverColour(QRgb colour);
    // With this on, a title colour that would not stand out from the tab's face
    // in the current palette is drawn darker or lighter until it does.
    void SetReadableColours(bool readable);

    // Selects the tab step places on (wrapping round) as a click on it would:
    // the pages hear of it and may refuse, as with a click.
    void StepPage(int step);
    // The same for one tab.
    void SelectPageAsUser(int index);

    // The contrast of two colours as the accessibility guidelines count it,
    // from 1 (the same) to 21 (black on white).
    static double ContrastRatio(const QColor& a, const QColor& b);
    // colour itself if it contrasts with face at least minRatio, else colour
    // moved towards black or white, whichever contrasts more, until it does.
    static QColor ReadableOn(const QColor& colour, const QColor& face, double minRatio);
    static constexpr double kMinTitleContrast = 4.5;
    // The colour a title is drawn in now (the hover state as it stands).
    QColor TitleColour(int index) const;

    int GetCurSel() const;
    int GetItemCount() const;
    QWidget* GetPage(int index) const;
    QTabBar* tabBar() const;

    // At most this many characters of a title are drawn.
    static constexpr int kMaxTitleChars = 62;
    static constexpr int kHoverPeriodMs = 10;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    // The user starts a selection change, then the tab bar has changed it.
    void OnSelChanging();
    void OnSelChange();
    // point in the tab bar's coordinates; false when the move is not to be passed
    // on to the tab bar's own handling.
    bool OnMouseMove(QPoint point);
    void OnTimer();
    // One tab's title over its face; also notes the tab under the cursor.
    void DrawItem(QPainter& painter, int index);

    int m_nPages = 0;
    int m_nPrevSel = 0;
    int m_nPageX = 4;
    int m_nPageY = 28;
    QRgb m_crSelected = 0;
    QRgb m_crHover = 0;
    int m_nHotTab = -1;
    bool m_bTracking = false;
    bool m_bHoverColourSet = false;
    bool m_bSelectedColourSet = false;
    bool m_bReadableColours = false;
    QBasicTimer m_hoverTimer;

  private:
    friend class CPageTabBar;

    struct Item {
        QPointer<QWidget> page;
        int image = 0;
    };

    // Hides the page of hideIndex and shows the page of showIndex, with the tab
    // of showIndex selected. Selections asked for meanwhile (a page's hide or
    // show handler calling SelectPage) are taken over instead of nested.
    void ChangePage(int hideIndex, int showIndex);
    void SetCurSel(int index);
    void HidePageOf(int index);
    void ShowPageOf(int index);
    void LayoutBar();
    void ChainFocus(QWidget* page);
    QRect TabRect(int index) const;
    bool IsValidIndex(int index) const;

    CPageTabBar* m_pBar = nullptr;
    QPointer<QWidget> m_pLastChained; // the last page control put after the strip
    std::vector<Item> m_items;
    int m_nCurSel = -1;
    bool m_bQuiet = false;    // the tab bar's selection is being set by this control
    bool m_bChanging = false; // a page change is running
    int m_nRequested = -1;    // a selection asked for while the change runs
};

} // namespace hw
