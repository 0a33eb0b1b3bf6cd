// The limits as gauges on the General page: a bar for every table the
// counter counts, filled to its share, its state in words and colour, the
// fit's reserve marked, and the text a screen reader reads the usage line's.
#include "DialogFixture.h"

#include "quake2/Fit.h"
#include "quake2/Q2Limits.h"
#include "terrain/ImageTerrain.h"
#include "ui/CLimitGauges.h"
#include "ui/CQ2LimitsLine.h"
#include "ui/Resource.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace ui_tests;

namespace {

class LimitGaugesTest : public DialogFixture {
  protected:
    hw::CLimitGauges* Gauges() const { return dlg->GeneralPage()->Gauges(); }
    void WaitForCount() const {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->LimitsLine()->Busy(); }, hw::test::kWaitMs));
    }
    void TakeStyle(int box, const QString& value) {
        Tabs(*dlg)->SelectPage(1);
        StyleBox(box)->setText(value);
        Tabs(*dlg)->SelectPage(0);
    }
    // The core's count of the map the dialog would write now.
    hw::Q2LimitsCounter CoreCount(const hw::LoadedImage& image, unsigned xSize) const {
        std::vector<std::uint8_t> pixels;
        hw::ExportOptions options;
        options.xSize = xSize;
        return hw::CountExactQ2Limits(hw::MakeTerrainInput(image, options, pixels), settings,
                                      options.style);
    }
    // Every row against the core's tables: the bar's text, the figure, the state.
    void ExpectRows(const hw::Q2LimitsCounter& core) const {
        const std::vector<hw::TableCount> tables = core.Tables();
        ASSERT_EQ(Gauges()->Rows(), static_cast<int>(tables.size()));
        for (int r = 0; r < Gauges()->Rows(); ++r) {
            const hw::TableCount& t = tables[static_cast<std::size_t>(r)];
            SCOPED_TRACE(t.name);
            const QString text = QString::fromStdString(hw::UsageText(t));
            const hw::LimitState state = hw::StateOf(t);
            const QString words = QString::fromLatin1(hw::LimitStateName(state));
            hw::CGaugeBar* bar = Gauges()->Bar(r);
            EXPECT_EQ(bar->accessibleName(), text);
            EXPECT_EQ(bar->toolTip(), text + QStringLiteral(": ") + words);
            EXPECT_EQ(bar->State(), state);
            EXPECT_FALSE(bar->Counting());
            EXPECT_TRUE(text.endsWith(Gauges()->Figure(r)->text())) << text.toStdString();
            EXPECT_EQ(Gauges()->StateLabel(r)->text(), words);
            EXPECT_NEAR(bar->Share(),
                        std::min(1.0, static_cast<double>(t.count) / static_cast<double>(t.limit)),
                        1e-9);
            EXPECT_FALSE(bar->Mark());
        }
        EXPECT_EQ(Gauges()->UsageLine().toStdString(), core.UsageLine());
        EXPECT_EQ(hw::test::InfoLimitLines(*dlg->GeneralPage()).toStdString(),
                  core.Line() + "\n" + core.UsageLine());
    }
};

TEST_F(LimitGaugesTest, NoBarsUntilAnImageIsCounted) {
    EXPECT_EQ(Gauges()->Rows(), 0);
    EXPECT_EQ(Gauges()->UsageLine(), "");
}

// A flat picture of 33 x 33 pixels: 2048 brushes, 1024 units across at cells
// of 32; at cells of 120 the world's reach is close to its bound, at 128 on it.
TEST_F(LimitGaugesTest, EveryTableHasItsBarWithinCloseAndOver) {
    const hw::LoadedImage image = MakeImage(33, 33);
    Load(MakeImage(33, 33));
    WaitForCount();
    ExpectRows(CoreCount(image, 32));
    for (int r = 0; r < Gauges()->Rows(); ++r)
        EXPECT_EQ(Gauges()->Bar(r)->State(), hw::LimitState::Within);

    TakeStyle(hw::IDC_X_SIZE, QStringLiteral("120"));
    WaitForCount();
    const hw::Q2LimitsCounter close = CoreCount(image, 120);
    ExpectRows(close);
    EXPECT_EQ(Gauges()->Bar(Gauges()->Rows() - 1)->State(), hw::LimitState::Close);

    TakeStyle(hw::IDC_X_SIZE, QStringLiteral("128"));
    WaitForCount();
    ExpectRows(CoreCount(image, 128));
    hw::CGaugeBar* world = Gauges()->Bar(Gauges()->Rows() - 1);
    EXPECT_EQ(world->State(), hw::LimitState::Over);
    EXPECT_EQ(Gauges()->StateLabel(Gauges()->Rows() - 1)->text(), "over");
    EXPECT_TRUE(Gauges()->StateLabel(Gauges()->Rows() - 1)->font().bold());

    // 65 x 64 cells: 8320 brushes, over; the others as the core counts them.
    const hw::LoadedImage big = MakeImage(66, 65);
    Load(MakeImage(66, 65));
    WaitForCount();
    ExpectRows(CoreCount(big, 128));
    EXPECT_EQ(Gauges()->Bar(0)->State(), hw::LimitState::Over);
    EXPECT_DOUBLE_EQ(Gauges()->Bar(0)->Share(), 1.0);

    // 129 x 129 cells: the brushes pass twice their limit and the count stops;
    // every stopped table is over, and one stopped short of its limit fills only
    // to what it reached.
    Load(MakeImage(130, 130));
    WaitForCount();
    bool shortOfItsLimit = false;
    for (int r = 0; r < Gauges()->Rows(); ++r) {
        hw::CGaugeBar* bar = Gauges()->Bar(r);
        if (!bar->accessibleName().contains(QStringLiteral(" at least ")))
            continue;
        EXPECT_EQ(bar->State(), hw::LimitState::Over) << bar->accessibleName().toStdString();
        if (bar->Share() < 1.0)
            shortOfItsLimit = true;
    }
    EXPECT_TRUE(shortOfItsLimit);
}

// The fit keeps a reserve: every table but the world's reach has its mark
// where the fit's allowance stands, and a table past it is close.
TEST_F(LimitGaugesTest, TheFitsReserveIsMarked) {
    const hw::LoadedImage hills = MakeImage(65, 65, [](std::uint32_t x, std::uint32_t y) {
        return static_cast<int>(128 + 60 * std::sin(x / 9.0) * std::cos(y / 7.0));
    });
    Load(MakeImage(65, 65, [](std::uint32_t x, std::uint32_t y) {
        return static_cast<int>(128 + 60 * std::sin(x / 9.0) * std::cos(y / 7.0));
    }));
    WaitForCount();
    Tabs(*dlg)->SelectPage(1);
    Item<QCheckBox>(dlg->StylePage(), hw::IDC_SIMPLIFY)->click();
    hw::test::Retype(dlg->StylePage(), hw::IDC_RESERVE, QStringLiteral("40"));
    Tabs(*dlg)->SelectPage(0);
    WaitForCount();

    std::vector<std::uint8_t> pixels;
    const hw::TerrainInput in = hw::MakeTerrainInput(hills, {}, pixels);
    hw::FitOptions fit;
    fit.reserve = 40;
    const hw::FitResult core = hw::FitToTarget(in, settings, hw::SplitStyle::Cross, fit);
    ASSERT_FALSE(core.refused) << core.refusal;
    const std::vector<hw::TableCount> tables = core.limits.Tables();
    ASSERT_EQ(Gauges()->Rows(), static_cast<int>(tables.size()));
    const hw::LimitBounds allowed = hw::AllowedBounds(core.limits.Target(), 40);
    for (int r = 0; r < Gauges()->Rows(); ++r) {
        const hw::TableCount& t = tables[static_cast<std::size_t>(r)];
        SCOPED_TRACE(t.name);
        hw::CGaugeBar* bar = Gauges()->Bar(r);
        if (t.kind == hw::LimitKind::World) {
            EXPECT_FALSE(bar->Mark());
            continue;
        }
        ASSERT_TRUE(bar->Mark());
        EXPECT_NEAR(*bar->Mark(), 0.6, 1e-4);
        EXPECT_EQ(bar->State(), hw::StateOf(t, hw::BoundOf(allowed, t.kind)));
    }
    EXPECT_EQ(hw::test::InfoLimitLines(*dlg->GeneralPage()).toStdString(),
              core.limits.Line() +
                  "\nMax error reached: " + std::to_string(core.terrain.errorReached) + "\n" +
                  core.limits.UsageLine() + "\n" + hw::FitLine(core, fit));
}

// The gauges stand below the limits line and inside the Info group's room,
// scrolling when the lines above leave too little of it.
TEST_F(LimitGaugesTest, TheGaugesStandBelowTheLineInsideTheGroup) {
    Load(MakeImage(66, 65));
    WaitForCount();
    auto* area = qobject_cast<QScrollArea*>(Gauges()->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isVisible());
    const QLabel* line = Figure(hw::IDC_Q2_LIMITS);
    EXPECT_GE(area->geometry().top(), line->geometry().bottom());
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));
    const QRect room = line->geometry().united(area->geometry());
    EXPECT_TRUE(dlg->GeneralPage()->rect().contains(room));
    Load(MakeImage(1, 1));
    WaitForCount();
}

} // namespace

namespace {

// The rows follow the list they are given: a table counted anew gets its
// bar, one no longer counted loses it, and the usage line follows.
TEST(LimitGaugeRows, FollowTheListOfTables) {
    hw::CLimitGauges gauges;
    QSignalSpy changed(&gauges, &hw::CLimitGauges::RowsChanged);
    std::vector<hw::GaugeReading> readings;
    const char* names[] = {"brushes",  "brush sides", "planes",     "leaf brushes",
                           "clusters", "vis data",    "world reach"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        readings.push_back({{hw::LimitKind::Brushes, names[i], 100 * i, 1000}, std::nullopt});
    gauges.SetReadings(readings);
    ASSERT_EQ(gauges.Rows(), 7);
    EXPECT_EQ(gauges.Bar(4)->accessibleName(), "clusters 400 of 1000 (40%)");
    EXPECT_EQ(gauges.Figure(4)->text(), "400 of 1000 (40%)");
    EXPECT_EQ(gauges.Bar(6)->State(), hw::LimitState::Within);
    EXPECT_TRUE(gauges.UsageLine().startsWith(QStringLiteral("Used: brushes 0 of 1000 (0%), ")));
    readings.resize(2);
    readings[1].table.count = 950;
    gauges.SetReadings(readings);
    EXPECT_EQ(gauges.Rows(), 2);
    EXPECT_EQ(gauges.Bar(2), nullptr);
    EXPECT_EQ(gauges.Bar(1)->State(), hw::LimitState::Close);
    EXPECT_EQ(gauges.UsageLine(), "Used: brushes 0 of 1000 (0%), brush sides 950 of 1000 (95%)");
    gauges.Clear();
    EXPECT_EQ(gauges.Rows(), 0);
    EXPECT_EQ(gauges.UsageLine(), "");
    EXPECT_EQ(changed.count(), 3);
}

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(const QColor& c) {
    return 0.2126 * Linear(c.red()) + 0.7152 * Linear(c.green()) + 0.0722 * Linear(c.blue());
}
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The three states' colours stay apart for the three kinds of colour
// blindness (the full-strength simulations of Machado, Oliveira and
// Fernandes, 2009), on a light and on a dark palette, and each fill stands
// out at 3:1 from the bar's track or from its frame.
TEST(LimitGaugeColours, ApartForColourBlindEyesAndReadableOnBothPalettes) {
    using Matrix = std::array<std::array<double, 3>, 3>;
    const std::pair<const char*, Matrix> blindness[] = {
        {"protanopia",
         {{{0.152286, 1.052583, -0.204868},
           {0.114503, 0.786281, 0.099216},
           {-0.003882, -0.048116, 1.051998}}}},
        {"deuteranopia",
         {{{0.367322, 0.860646, -0.227968},
           {0.280085, 0.672501, 0.047413},
           {-0.011820, 0.042940, 0.968881}}}},
        {"tritanopia",
         {{{1.255528, -0.076749, -0.178779},
           {-0.078411, 0.930809, 0.147602},
           {0.004733, 0.691367, 0.303900}}}},
    };
    const hw::LimitState states[] = {hw::LimitState::Within, hw::LimitState::Close,
                                     hw::LimitState::Over};
    // The track is the palette's base colour, the frame its window text.
    struct Look {
        bool dark;
        QColor base, text;
    };
    for (const Look& look : {Look{false, QColor(255, 255, 255), QColor(0, 0, 0)},
                             Look{true, QColor(35, 35, 35), QColor(230, 230, 230)}}) {
        SCOPED_TRACE(look.dark ? "dark" : "light");
        for (const hw::LimitState s : states) {
            const QColor c = hw::CLimitGauges::StateColour(s, look.dark);
            EXPECT_GE(std::max(Contrast(c, look.base), Contrast(c, look.text)), 3.0)
                << hw::LimitStateName(s);
        }
        for (const auto& [name, m] : blindness) {
            SCOPED_TRACE(name);
            std::vector<std::array<double, 3>> seen;
            for (const hw::LimitState s : states) {
                const QColor c = hw::CLimitGauges::StateColour(s, look.dark);
                const double v[3] = {Linear(c.red()), Linear(c.green()), Linear(c.blue())};
                std::array<double, 3> out{};
                for (std::size_t i = 0; i < 3; ++i)
                    out[i] = std::clamp(m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2], 0.0, 1.0);
                seen.push_back(out);
            }
            for (std::size_t a = 0; a < seen.size(); ++a)
                for (std::size_t b = a + 1; b < seen.size(); ++b) {
                    double d = 0;
                    for (std::size_t i = 0; i < 3; ++i)
                        d += (seen[a][i] - seen[b][i]) * (seen[a][i] - seen[b][i]);
                    EXPECT_GE(std::sqrt(d), 0.12) << hw::LimitStateName(states[a]) << " and "
                                                  << hw::LimitStateName(states[b]);
                }
        }
    }
}

} // namespace
