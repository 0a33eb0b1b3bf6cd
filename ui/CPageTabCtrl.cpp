#include "ui/CPageTabCtrl.h"

#include <QCursor>
#include <QIcon>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace hw {

namespace {

// Height of the 3D edge at the top of a tab, kept clear when the face is filled.
constexpr int kEdge = 2;
// Rounds of page changes one selection may set off before the control stops
// following further requests (pages asking for each other in turn).
constexpr int kMaxRounds = 8;

} // namespace

// The strip of tabs. It draws the tab shapes with the style and leaves the titles
// to the control; mouse moves go to the control's hover tracking first.
class CPageTabBar : public QTabBar {
  public:
    explicit CPageTabBar(CPageTabCtrl* owner) : QTabBar(owner), m_pOwner(owner) {
        setDrawBase(false);
        setExpanding(false);
        setElideMode(Qt::ElideNone);
        setMouseTracking(true);
        // Hover is tracked by the control's own timer; the style's hover repaints
        // would light tabs at other moments.
        setAttribute(Qt::WA_Hover, false);
        // A stop for the Tab key, where the arrow keys then change pages; a
        // click leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
    }

  protected:
    // Only the tabs that need it are drawn, each noting on the way whether the
    // cursor is over it: a tab lights when it is redrawn under the cursor.
    void paintEvent(QPaintEvent* event) override {
        QStylePainter painter(this);
        const int selected = currentIndex();
        for (int i = 0; i < count(); ++i) {
            if (i != selected && tabRect(i).intersects(event->rect())) {
                PaintTab(painter, i);
            }
        }
        if (selected >= 0 && tabRect(selected).intersects(event->rect())) {
            PaintTab(painter, selected); // last, over its neighbours' edges
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_pOwner->OnMouseMove(event->position().toPoint())) {
            QTabBar::mouseMoveEvent(event);
        }
    }

    // A tab control does not change pages on the wheel.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

  private:
    void PaintTab(QStylePainter& painter, int index) {
        QStyleOptionTab option;
        initStyleOption(&option, index);
        option.text.clear();
        option.icon = QIcon();
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        m_pOwner->DrawItem(painter, index);
        if (hasFocus() && index == currentIndex()) {
            // Where the arrow keys act, shown as the style shows focus.
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            const int inset = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 3;
            focus.rect = tabRect(index).adjusted(inset, inset, -inset, -inset + 1);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

    CPageTabCtrl* m_pOwner;
};

CPageTabCtrl::CPageTabCtrl(QWidget* parent) : QWidget(parent), m_pBar(new CPageTabBar(this)) {
    setMouseTracking(true);
    connect(m_pBar, &QTabBar::currentChanged, this, [this](int index) {
        if (m_bQuiet || index < 0) {
            return;
        }
        if (m_bChanging) {
            // A click while a page is being hidden or shown: taken over once the
            // running change has put its page up.
            m_nRequested = index;
            return;
        }
        OnSelChanging();
        OnSelChange();
    });
}

CPageTabCtrl::~CPageTabCtrl() = default;

void CPageTabCtrl::AddPage(QWidget* page, const QString& title, int image) {
    const int n = m_nPages;
    {
        m_bQuiet = true;
        m_pBar->insertTab(n, title);
        m_bQuiet = false;
    }
    const auto at = static_cast<std::size_t>(std::min<int>(n, static_cast<int>(m_items.size())));
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), Item{page, image});
    if (n == 0) {
        SetCurSel(0);
    }
    if (page != nullptr) {
        // Reparenting hides a widget; a page made as our child keeps its state.
        if (page->parentWidget() != this) {
            page->setParent(this);
        }
        page->move(m_nPageX, m_nPageY);
        ChainFocus(page);
        if (n == 0) {
            page->show();
        } else {
            page->hide();
        }
    }
    ++m_nPages;
    LayoutBar(); // the first tab gives the strip its height
}

bool CPageTabCtrl::SelectPage(int index) {
    if (m_bChanging) {
        // Called from a page's hide or show handler: the running change goes on to
        // this page instead, so the pages are not hidden and shown from within
        // each other's handlers and only one of them ends up visible.
        m_nRequested = index;
        return true;
    }
    if (index == m_nCurSel || !IsValidIndex(index)) {
        return true;
    }
    ChangePage(m_nCurSel, index);
    return true;
}

void CPageTabCtrl::RemoveAllPages() {
    m_nPages = 0;
    m_bQuiet = true;
    while (m_pBar->count() > 0) {
        m_pBar->removeTab(m_pBar->count() - 1);
    }
    m_bQuiet = false;
    m_items.clear();
    m_nCurSel = -1;
    m_nPrevSel = 0;
    m_nHotTab = -1;
}

void CPageTabCtrl::SetSelectedColour(QRgb colour) {
    m_crSelected = colour;
    m_bSelectedColourSet = true;
    m_pBar->update();
}

void CPageTabCtrl::SetHoverColour(QRgb colour) {
    m_crHover = colour;
    m_bHoverColourSet = true;
    m_pBar->update();
}

// Tab goes from the tab strip into the pages, in the order they were added,
// and only then on to what came after the strip; the pages' controls would
// otherwise come last in the window, wherever they were made.
void CPageTabCtrl::ChainFocus(QWidget* page) {
    std::vector<QWidget*> controls;
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0) {
            controls.push_back(w);
        }
    }
    QWidget* previous = m_pLastChained != nullptr ? m_pLastChained.data() : m_pBar;
    for (QWidget* control : controls) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
    m_pLastChained = previous;
}

void CPageTabCtrl::SetReadableColours(bool readable) {
    m_bReadableColours = readable;
    m_pBar->update();
}

void CPageTabCtrl::StepPage(int step) {
    const int count = GetItemCount();
    if (count == 0 || m_bChanging) {
        return;
    }
    const int from = m_nCurSel < 0 ? 0 : m_nCurSel;
    SelectPageAsUser(((from + step) % count + count) % count);
}

void CPageTabCtrl::SelectPageAsUser(int index) {
    if (!IsValidIndex(index) || m_bChanging || index == m_nCurSel) {
        return;
    }
    // Through the tab bar, not quietly: the change runs as a click's does.
    m_pBar->setCurrentIndex(index);
}

double CPageTabCtrl::ContrastRatio(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor CPageTabCtrl::ReadableOn(const QColor& colour, const QColor& face, double minRatio) {
    if (ContrastRatio(colour, face) >= minRatio) {
        return colour;
    }
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const QColor target = ContrastRatio(black, face) >= ContrastRatio(white, face) ? black : white;
    QColor mixed = colour;
    for (int step = 1; step <= 20; ++step) {
        const double t = step / 20.0;
        mixed = QColor::fromRgbF(
            static_cast<float>(colour.redF() + (target.redF() - colour.redF()) * t),
            static_cast<float>(colour.greenF() + (target.greenF() - colour.greenF()) * t),
            static_cast<float>(colour.blueF() + (target.blueF() - colour.blueF()) * t));
        if (ContrastRatio(mixed, face) >= minRatio) {
            break;
        }
    }
    return mixed;
}

QColor CPageTabCtrl::TitleColour(int index) const {
    QColor colour = palette().color(QPalette::ButtonText);
    if (index == m_nCurSel) {
        if (m_bSelectedColourSet) {
            colour = QColor(m_crSelected);
        }
    } else if (m_bHoverColourSet && index == m_nHotTab) {
        colour = QColor(m_crHover);
    }
    if (m_bReadableColours) {
        colour = ReadableOn(colour, palette().color(QPalette::Button), kMinTitleContrast);
    }
    return colour;
}

int CPageTabCtrl::GetCurSel() const {
    return m_nCurSel;
}

int CPageTabCtrl::GetItemCount() const {
    return static_cast<int>(m_items.size());
}

QWidget* CPageTabCtrl::GetPage(int index) const {
    return IsValidIndex(index) ? m_items[static_cast<std::size_t>(index)].page.data() : nullptr;
}

QTabBar* CPageTabCtrl::tabBar() const {
    return m_pBar;
}

void CPageTabCtrl::OnSelChanging() {
    m_nPrevSel = m_nCurSel;
}

// Hiding comes before showing, so a page hears that it is hidden before the next
// one hears that it is shown.
void CPageTabCtrl::OnSelChange() {
    const int index = m_pBar->currentIndex();
    m_nCurSel = index;
    ChangePage(m_nPrevSel, index);
}

void CPageTabCtrl::ChangePage(int hideIndex, int showIndex) {
    if (m_bChanging) {
        m_nRequested = showIndex;
        return;
    }
    m_bChanging = true;
    m_nRequested = -1;
    for (int round = 0;; ++round) {
        if (hideIndex != showIndex) {
            HidePageOf(hideIndex);
        }
        // A page that asked, while being hidden, for another page to come up (the
        // Style page when its values do not hold) gets its way at once: the page
        // first aimed at is not shown, so it cannot ask for a second refresh.
        if (IsValidIndex(m_nRequested)) {
            showIndex = m_nRequested;
        }
        m_nRequested = -1;
        SetCurSel(showIndex);
        ShowPageOf(showIndex);
        if (!IsValidIndex(m_nRequested) || m_nRequested == showIndex || round + 1 >= kMaxRounds) {
            break;
        }
        // The page just shown asked for another one.
        hideIndex = showIndex;
        showIndex = m_nRequested;
        m_nRequested = -1;
    }
    m_nRequested = -1;
    // Whatever the pages did meanwhile, the selected tab's page is the one left
    // standing.
    for (int i = 0; i < GetItemCount(); ++i) {
        QWidget* page = GetPage(i);
        if (page != nullptr && i != m_nCurSel && !page->isHidden()) {
            page->hide();
        }
    }
    if (QWidget* page = GetPage(m_nCurSel); page != nullptr && page->isHidden()) {
        page->show();
    }
    m_nRequested = -1;
    m_bChanging = false;
}

void CPageTabCtrl::SetCurSel(int index) {
    m_nCurSel = index;
    if (m_pBar->currentIndex() != index) {
        m_bQuiet = true;
        m_pBar->setCurrentIndex(index);
        m_bQuiet = false;
    }
}

void CPageTabCtrl::HidePageOf(int index) {
    if (QWidget* page = GetPage(index)) {
        page->hide();
    }
}

void CPageTabCtrl::ShowPageOf(int index) {
    if (QWidget* page = GetPage(index)) {
        page->show();
    }
}

QRect CPageTabCtrl::TabRect(int index) const {
    return m_pBar->tabRect(index);
}

bool CPageTabCtrl::IsValidIndex(int index) const {
    return index >= 0 && index < static_cast<int>(m_items.size());
}

void CPageTabCtrl::resizeEvent(QResizeEvent* event) {
    LayoutBar();
    QWidget::resizeEvent(event);
}

// The tabs run along the top at the height their titles need; the pages keep
// their own place below, whatever that height.
void CPageTabCtrl::LayoutBar() {
    m_pBar->setGeometry(0, 0, width(), m_pBar->sizeHint().height());
}

// The frame of the display area below the tabs.
void CPageTabCtrl::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    const int top = std::max(0, m_pBar->geometry().bottom() + 1 - overlap);
    option.rect = QRect(0, top, width(), height() - top);
    option.shape = QTabBar::RoundedNorth;
    option.tabBarSize = m_pBar->size();
    option.tabBarRect = m_pBar->geometry();
    option.selectedTabRect = TabRect(m_nCurSel).translated(m_pBar->pos());
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
    // The pages are dialogs in the window colour; inside the frame the control
    // takes it too, so the pages do not stand out as patches, and the selected
    // tab's face runs on into the area below it.
    const int frame = std::max(1, option.lineWidth) + 1; // the line and its shadow
    painter.fillRect(option.rect.adjusted(frame, frame, -frame, -frame),
                     palette().color(QPalette::Window));
}

void CPageTabCtrl::DrawItem(QPainter& painter, int index) {
    if (index < 0 || index >= m_pBar->count()) {
        return;
    }
    const QRect tab = TabRect(index);
    // The face inside the tab's border, its top edge left clear.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    QRect item = tab.adjusted(frame + 1, frame + 1, -(frame + 1), 0);
    item.setTop(item.top() + kEdge);
    const QString text = m_pBar->tabText(index).left(kMaxTitleChars);

    painter.save();
    if (tab.contains(m_pBar->mapFromGlobal(QCursor::pos()))) {
        m_nHotTab = index;
    }
    painter.fillRect(item, palette().color(QPalette::Button));
    const QColor colour = TitleColour(index);
    item.setTop(item.top() - kEdge);
    painter.setPen(colour);
    painter.drawText(item, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
    painter.restore();
}

void CPageTabCtrl::mouseMoveEvent(QMouseEvent* event) {
    // Moves over the frame below the tabs count too, as over the tab bar.
    OnMouseMove(m_pBar->mapFrom(this, event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

bool CPageTabCtrl::OnMouseMove(QPoint point) {
    if (!m_bHoverColourSet) {
        return true;
    }
    m_hoverTimer.start(kHoverPeriodMs, this);
    if (m_nHotTab != -1 && !TabRect(m_nHotTab).contains(point)) {
        // Left the lit tab: back to its normal colour at once.
        const int old = m_nHotTab;
        m_nHotTab = -1;
        m_pBar->update(TabRect(old));
        return false;
    }
    if (!m_bTracking) {
        m_bTracking = true;
        // The redraw finds the cursor over the tab and lights it.
        const int hit = m_pBar->tabAt(point);
        if (hit >= 0) {
            m_pBar->update(TabRect(hit));
        }
    }
    return true;
}

void CPageTabCtrl::OnTimer() {
    const QPoint cursor = QCursor::pos();
    bool outside = m_nHotTab == -1;
    if (!outside) {
        const QRect tab = TabRect(m_nHotTab);
        outside = !QRect(m_pBar->mapToGlobal(tab.topLeft()), tab.size()).contains(cursor);
    }
    if (outside) {
        m_hoverTimer.stop();
        m_bTracking = false;
        const int old = m_nHotTab;
        m_nHotTab = -1;
        if (old != -1) {
            m_pBar->update(TabRect(old));
        }
    }
}

void CPageTabCtrl::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_hoverTimer.timerId()) {
        OnTimer();
        return;
    }
    QWidget::timerEvent(event);
}

} // namespace hw
