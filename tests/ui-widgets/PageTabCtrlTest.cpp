// The tab control hosting the pages: which page stands visible after a selection
// by the user or by SelectPage, also when a page's hide handler selects a page
// itself, and the colours of the tab titles.

#include "ui/CPageTabCtrl.h"

#include "tests/support/Waiting.h"

#include <QCursor>
#include <QHideEvent>
#include <QImage>
#include <QPalette>
#include <QShowEvent>
#include <QTabBar>
#include <QTest>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Opens up the control's state for the hover checks. With manualTicks on,
// the hover timer's own ticks are dropped and the test gives them with Tick(),
// so that the order of moves, redraws and ticks is the test's.
class TabCtrlProbe : public hw::CPageTabCtrl {
  public:
    using hw::CPageTabCtrl::m_bTracking;
    using hw::CPageTabCtrl::m_hoverTimer;
    using hw::CPageTabCtrl::m_nHotTab;
    using hw::CPageTabCtrl::m_nPrevSel;

    bool manualTicks = false;
    void Tick() { OnTimer(); }

  protected:
    void timerEvent(QTimerEvent* event) override {
        if (manualTicks && event->timerId() == m_hoverTimer.timerId())
            return;
        hw::CPageTabCtrl::timerEvent(event);
    }
};

// Counts the mouse moves a widget has been given: a sign that a move has
// been handled.
class MoveCounter : public QObject {
  public:
    explicit MoveCounter(QWidget* widget) { widget->installEventFilter(this); }
    int moves = 0;

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        moves += event->type() == QEvent::MouseMove;
        return false;
    }
};

// A page that logs being shown and explicitly hidden, and runs a handler when hidden.
class FakePage : public QWidget {
  public:
    FakePage(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name)), m_log(log) {
        resize(440, 250);
    }
    std::function<void()> onHide;

  protected:
    void showEvent(QShowEvent* /*event*/) override { m_log.push_back("show " + m_name); }
    void hideEvent(QHideEvent* /*event*/) override {
        if (isHidden()) { // hidden itself, not with the window
            m_log.push_back("hide " + m_name);
            if (onHide) {
                onHide();
            }
        }
    }

  private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kRed = qRgb(255, 0, 0);

int CountNear(const QImage& shot, const QRect& area, QRgb colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < 60 &&
                std::abs(qGreen(p) - qGreen(colour)) < 60 &&
                std::abs(qBlue(p) - qBlue(colour)) < 60) {
                ++count;
            }
        }
    }
    return count;
}

class PageTabCtrlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_tabs.resize(470, 320);
        for (int i = 0; i < 3; ++i) {
            m_tabs.AddPage(m_pages[i], QString::fromLatin1(kTitles[i]), i);
        }
        m_tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_tabs, hw::test::kWaitMs));
        // General and Style refresh the figures when hidden; the refresh takes the
        // Style page's values in and, when they do not hold, reports it and
        // brings the Style page to the front.
        for (int i : {0, 1}) {
            m_pages[i]->onHide = [this] {
                if (!m_bStyleValid) {
                    ++m_nReports;
                    m_tabs.SelectPage(1);
                }
            };
        }
        m_log.clear();
    }

    void Click(int index) {
        QTabBar* bar = m_tabs.tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    // Exactly one page stands, the selected tab's, and the tab bar shows that tab.
    void ExpectOnlySelectedPageVisible() {
        const int selected = m_tabs.GetCurSel();
        EXPECT_EQ(m_tabs.tabBar()->currentIndex(), selected);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m_pages[i]->isHidden(), i != selected) << "page " << i;
        }
    }

    QImage GrabBar() {
        return m_tabs.tabBar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRect Tab(int index) { return m_tabs.tabBar()->tabRect(index); }

    static constexpr const char* kTitles[3] = {"General", "Style", "Textures"};
    std::vector<std::string> m_log;
    TabCtrlProbe m_tabs;
    FakePage* m_pages[3] = {new FakePage("General", m_log), new FakePage("Style", m_log),
                            new FakePage("Textures", m_log)};
    bool m_bStyleValid = true;
    int m_nReports = 0;
};

TEST_F(PageTabCtrlTest, PagesAreHostedAtTheirPlaceFirstOneShowing) {
    EXPECT_EQ(m_tabs.GetItemCount(), 3);
    EXPECT_EQ(m_tabs.GetCurSel(), 0);
    ExpectOnlySelectedPageVisible();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_tabs.GetPage(i), m_pages[i]);
        EXPECT_EQ(m_pages[i]->parentWidget(), &m_tabs);
        EXPECT_EQ(m_pages[i]->geometry(), QRect(4, 28, 440, 250));
        EXPECT_EQ(m_tabs.tabBar()->tabText(i), QString::fromLatin1(kTitles[i]));
    }
    // The tabs stay clear of the pages.
    EXPECT_LE(m_tabs.tabBar()->geometry().bottom(), 27);
}

TEST_F(PageTabCtrlTest, UserSelectionHidesThePreviousPageBeforeShowingTheNew) {
    Click(1);
    EXPECT_EQ(m_tabs.GetCurSel(), 1);
    EXPECT_EQ(m_tabs.m_nPrevSel, 0);
    EXPECT_EQ(m_log, (std::vector<std::string>{"hide General", "show Style"}));
    ExpectOnlySelectedPageVisible();
    m_log.clear();
    Click(2);
    EXPECT_EQ(m_log, (std::vector<std::string>{"hide Style", "show Textures"}));
    ExpectOnlySelectedPageVisible();
}

TEST_F(PageTabCtrlTest, SelectPageSwitchesQuietlyAndTheUserCarriesOnFromThere) {
    EXPECT_TRUE(m_tabs.SelectPage(0));
    EXPECT_TRUE(m_log.empty()) << "selecting the selected tab changes nothing";

    EXPECT_TRUE(m_tabs.SelectPage(2));
    EXPECT_EQ(m_log, (std::vector<std::string>{"hide General", "show Textures"}));
    EXPECT_EQ(m_tabs.m_nPrevSel, 0) << "no selection-change handling ran";
    ExpectOnlySelectedPageVisible();

    m_log.clear();
    Click(1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"hide Textures", "show Style"}));
    ExpectOnlySelectedPageVisible();
}

TEST_F(PageTabCtrlTest, RemoveAllPagesDropsTabsButLeavesThePages) {
    m_tabs.SelectPage(1);
    m_log.clear();
    m_tabs.RemoveAllPages();
    EXPECT_EQ(m_tabs.GetItemCount(), 0);
    EXPECT_EQ(m_tabs.tabBar()->count(), 0);
    EXPECT_EQ(m_tabs.GetPage(0), nullptr);
    EXPECT_TRUE(m_log.empty());
    EXPECT_FALSE(m_pages[1]->isHidden());
    EXPECT_EQ(m_pages[0]->parentWidget(), &m_tabs);

    // Added again, the first page is the selected one once more.
    m_tabs.AddPage(m_pages[2], "Textures", 2);
    EXPECT_EQ(m_tabs.GetCurSel(), 0);
    EXPECT_EQ(m_tabs.GetPage(0), m_pages[2]);
    EXPECT_FALSE(m_pages[2]->isHidden());
}

// A selection that hides a page whose handler finds the Style page's values bad:
// the handler reports once and asks for the Style page, and that is where the
// change ends, with no other page left standing.
struct NestedCase {
    const char* name;
    int start;
    bool byUser;
    int target;
    std::vector<std::string> log;
};

void PrintTo(const NestedCase& c, std::ostream* os) {
    *os << c.name;
}

class NestedSelectionTest : public PageTabCtrlTest,
                            public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedSelectionTest, OnePageStandsAndTheFailureIsReportedOnce) {
    const NestedCase& c = GetParam();
    m_tabs.SelectPage(c.start);
    m_log.clear();
    m_bStyleValid = false;

    if (c.byUser) {
        Click(c.target);
    } else {
        m_tabs.SelectPage(c.target);
    }
    EXPECT_EQ(m_nReports, 1);
    EXPECT_EQ(m_tabs.GetCurSel(), 1);
    EXPECT_EQ(m_log, c.log);
    ExpectOnlySelectedPageVisible();

    // Once the values hold, the user leaves the Style page as usual.
    m_bStyleValid = true;
    m_log.clear();
    Click(2);
    EXPECT_EQ(m_log, (std::vector<std::string>{"hide Style", "show Textures"}));
    ExpectOnlySelectedPageVisible();
    EXPECT_EQ(m_nReports, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, NestedSelectionTest,
    ::testing::Values(
        NestedCase{"UserLeavesStyleForGeneral", 1, true, 0, {"hide Style", "show Style"}},
        NestedCase{"UserLeavesStyleForTextures", 1, true, 2, {"hide Style", "show Style"}},
        NestedCase{"UserLeavesGeneralForTextures", 0, true, 2, {"hide General", "show Style"}},
        NestedCase{"SelectPageStyleFromGeneral", 0, false, 1, {"hide General", "show Style"}},
        NestedCase{"SelectPageTexturesFromGeneral", 0, false, 2, {"hide General", "show Style"}},
        NestedCase{"SelectPageGeneralFromStyle", 1, false, 0, {"hide Style", "show Style"}}),
    [](const ::testing::TestParamInfo<NestedCase>& info) { return std::string(info.param.name); });

class TabColoursTest : public PageTabCtrlTest {
  protected:
    void SetUp() override {
        PageTabCtrlTest::SetUp();
        m_tabs.SetSelectedColour(kBlue);
        m_tabs.manualTicks = true;
        // Away from the tabs, so that the first move onto one is a move.
        QCursor::setPos(m_tabs.mapToGlobal(QPoint(m_tabs.width() + 300, m_tabs.height() + 300)));
        QApplication::processEvents();
    }

    // A move of the mouse over the tab bar, handled.
    void MoveTo(QPoint at) {
        const int before = m_moves.moves;
        QTest::mouseMove(m_tabs.tabBar(), at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_moves.moves > before; }, hw::test::kWaitMs));
    }

    // Lights a tab the way the user does: a move onto it, then the redraw. Coming
    // from a lit tab, that one goes out first, a timer tick ends the tracking,
    // and the next move lights the new one.
    void HoverOver(int index) {
        const QPoint at = Tab(index).center();
        const int lit = m_tabs.m_nHotTab;
        MoveTo(at);
        if (lit != -1 && lit != index) {
            EXPECT_NE(m_tabs.m_nHotTab, lit);
            m_tabs.Tick();
            MoveTo(at + QPoint(1, 1));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_tabs.m_nHotTab == index; }, hw::test::kWaitMs));
    }

    MoveCounter m_moves{m_tabs.tabBar()};
};

TEST_F(TabColoursTest, SelectedTitleInSelectedColourOthersInButtonText) {
    const QImage shot = GrabBar();
    EXPECT_GT(CountNear(shot, Tab(0), kBlue), 0);
    EXPECT_EQ(CountNear(shot, Tab(1), kBlue), 0);
    EXPECT_GT(CountNear(shot, Tab(1), m_tabs.palette().color(QPalette::ButtonText).rgb()), 0);
}

TEST_F(TabColoursTest, HoverLightsOtherTabsAndLeavesTheSelectedOne) {
    m_tabs.SetHoverColour(kRed);
    HoverOver(1);
    EXPECT_TRUE(m_tabs.m_bTracking);
    EXPECT_TRUE(m_tabs.m_hoverTimer.isActive());
    QImage shot = GrabBar();
    EXPECT_GT(CountNear(shot, Tab(1), kRed), 0);
    EXPECT_EQ(CountNear(shot, Tab(0), kRed), 0);

    HoverOver(0);
    shot = GrabBar();
    EXPECT_GT(CountNear(shot, Tab(0), kBlue), 0);
    EXPECT_EQ(CountNear(shot, Tab(0), kRed), 0);
    EXPECT_EQ(CountNear(shot, Tab(1), kRed), 0);
}

TEST_F(TabColoursTest, MovingToTheNextTabUnlightsAtOnceAndLightsAfterATick) {
    m_tabs.SetHoverColour(kRed);
    HoverOver(1);
    MoveTo(Tab(2).center());
    EXPECT_EQ(m_tabs.m_nHotTab, -1);
    EXPECT_TRUE(m_tabs.m_bTracking);
    // The next tick ends the tracking; the next move starts it again and lights tab 2.
    m_tabs.Tick();
    EXPECT_FALSE(m_tabs.m_bTracking);
    EXPECT_EQ(m_tabs.m_nHotTab, -1);
    MoveTo(Tab(2).center() + QPoint(1, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_tabs.m_nHotTab == 2; }, hw::test::kWaitMs));
    EXPECT_GT(CountNear(GrabBar(), Tab(2), kRed), 0);
}

TEST_F(TabColoursTest, LeavingTheControlUnlightsOnTheTimer) {
    m_tabs.SetHoverColour(kRed);
    HoverOver(1);
    // Over the lit tab a tick changes nothing.
    m_tabs.Tick();
    EXPECT_EQ(m_tabs.m_nHotTab, 1);
    EXPECT_TRUE(m_tabs.m_hoverTimer.isActive());
    // Out of the control no move comes: the timer's own next tick puts the tab out.
    m_tabs.manualTicks = false;
    QCursor::setPos(m_tabs.mapToGlobal(QPoint(m_tabs.width() + 300, m_tabs.height() + 300)));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m_tabs.m_nHotTab == -1 && !m_tabs.m_hoverTimer.isActive(); },
                        hw::test::kWaitMs));
    EXPECT_FALSE(m_tabs.m_bTracking);
    EXPECT_EQ(CountNear(GrabBar(), Tab(1), kRed), 0);
}

TEST_F(TabColoursTest, WithoutHoverColourNoTimerRuns) {
    MoveTo(Tab(1).center());
    MoveTo(Tab(2).center());
    EXPECT_FALSE(m_tabs.m_hoverTimer.isActive());
    EXPECT_FALSE(m_tabs.m_bTracking);
}

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return dark;
}

struct PaletteCase {
    const char* name;
    QPalette palette;
    QRgb hover; // 0: the palette's highlight
};

void PrintTo(const PaletteCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadableTitlesTest : public TabColoursTest,
                           public ::testing::WithParamInterface<PaletteCase> {};

// Whatever colours are asked for, the titles stand out from the tab's face,
// and a lit title still differs from an unlit one.
TEST_P(ReadableTitlesTest, LitAndSelectedTitlesContrastWithTheFace) {
    const PaletteCase& c = GetParam();
    m_tabs.setPalette(c.palette);
    const QColor face = m_tabs.palette().color(QPalette::Button);
    m_tabs.SetHoverColour(c.hover != 0 ? c.hover
                                       : m_tabs.palette().color(QPalette::Highlight).rgb());
    m_tabs.SetReadableColours(true);
    HoverOver(1);
    const QColor lit = m_tabs.TitleColour(1);
    const QColor selected = m_tabs.TitleColour(0);
    const QColor unlit = m_tabs.TitleColour(2);
    for (const QColor& title : {lit, selected, unlit}) {
        EXPECT_GE(hw::CPageTabCtrl::ContrastRatio(title, face), hw::CPageTabCtrl::kMinTitleContrast)
            << title.name().toStdString() << " on " << face.name().toStdString();
    }
    EXPECT_NE(lit, unlit);
    EXPECT_GT(CountNear(GrabBar(), Tab(1), lit.rgb()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, ReadableTitlesTest,
    ::testing::Values(PaletteCase{"Light", QPalette(), 0}, PaletteCase{"Dark", DarkPalette(), 0},
                      // The old fixed white on a light face, and on a dark one.
                      PaletteCase{"WhiteOnLight", QPalette(), qRgb(255, 255, 255)},
                      PaletteCase{"WhiteOnDark", DarkPalette(), qRgb(255, 255, 255)},
                      // Blue as the selected title is drawn, on the dark face.
                      PaletteCase{"BlueOnDark", DarkPalette(), qRgb(0, 0, 255)}),
    [](const ::testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.name); });

TEST(TitleContrast, RatioAndAdjustment) {
    EXPECT_NEAR(hw::CPageTabCtrl::ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(hw::CPageTabCtrl::ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(hw::CPageTabCtrl::ContrastRatio(QColor(120, 30, 200), QColor(120, 30, 200)), 1.0,
                1e-9);
    // A colour that contrasts enough is kept as it is.
    EXPECT_EQ(hw::CPageTabCtrl::ReadableOn(QColor(0, 0, 255), QColor(240, 240, 240), 4.5),
              QColor(0, 0, 255));
    // One that does not moves towards whichever end of the scale is farther.
    const QColor onLight = hw::CPageTabCtrl::ReadableOn(Qt::white, QColor(240, 240, 240), 4.5);
    EXPECT_GE(hw::CPageTabCtrl::ContrastRatio(onLight, QColor(240, 240, 240)), 4.5);
    const QColor onDark = hw::CPageTabCtrl::ReadableOn(QColor(0, 0, 255), QColor(53, 53, 53), 4.5);
    EXPECT_GE(hw::CPageTabCtrl::ContrastRatio(onDark, QColor(53, 53, 53)), 4.5);
    EXPECT_GT(onDark.blue(), onDark.red()); // still a blue
}

// The dialog lays the control out before it adds the pages.
TEST(PageTabStrip, TabsAddedToAShownControlGetTheirHeight) {
    hw::CPageTabCtrl tabs;
    tabs.resize(300, 200);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs, hw::test::kWaitMs));
    auto* page = new QWidget;
    tabs.AddPage(page, "General", 0);
    EXPECT_GT(tabs.tabBar()->height(), 10);
    EXPECT_EQ(tabs.tabBar()->geometry(), QRect(0, 0, 300, tabs.tabBar()->sizeHint().height()));
}

// Only the first 62 characters of a title are drawn: after 62 spaces nothing shows.
TEST(PageTabTitles, DrawnCutTo62Characters) {
    struct Case {
        QString title;
        bool textShows;
    };
    const Case cases[] = {{QString(62, QLatin1Char(' ')) + "WWWW", false},
                          {"WWWW" + QString(62, QLatin1Char(' ')), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        hw::CPageTabCtrl tabs;
        tabs.resize(900, 200);
        auto* page = new QWidget;
        page->resize(100, 100);
        tabs.AddPage(page, c.title, 0);
        tabs.SetSelectedColour(kBlue);
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs, hw::test::kWaitMs));
        const QImage shot = tabs.tabBar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(CountNear(shot, tabs.tabBar()->tabRect(0), kBlue) > 0, c.textShows);
    }
}

} // namespace
