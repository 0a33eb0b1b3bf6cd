// The General page's "Quake 2 limits" line: the same line as the command
// line's figures, for what Done would write, counted off the user-interface
// thread with only the newest request shown.
#include "DialogFixture.h"

#include "image/HeightMapFile.h"
#include "quake2/Fit.h"
#include "quake2/Q2Limits.h"
#include "save/ExportRun.h"
#include "terrain/ImageTerrain.h"
#include "terrain/Simplify.h"
#include "tests/support/BmpBuilder.h"
#include "ui/CQ2LimitsLine.h"
#include "ui/Resource.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace ui_tests;

namespace {

constexpr int kLimitsLine = hw::IDC_Q2_LIMITS;
constexpr int kXSizeBox = hw::IDC_X_SIZE;
constexpr int kHFactorBox = hw::IDC_H_FACTOR;
constexpr int kBrightButton = hw::IDC_BRIGHT;
constexpr int kSealBox = hw::IDC_SEAL;

class Q2LimitsLineTest : public DialogFixture {
  protected:
    QLabel* Line() const { return Figure(kLimitsLine); }

    // Lets the newest count finish and its result reach the label: the
    // verdict, its first line.
    QString Counted() const { return CountedLines().section(QLatin1Char('\n'), 0, 0); }
    // All of the label.
    QString CountedLines() const {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg->LimitsLine()->Busy(); }, 60000));
        return hw::test::InfoLimitLines(*dlg->GeneralPage());
    }

    // The Style page's boxes taken in, as when the page is put away.
    void TakeStyle(int box, const QString& value) {
        Tabs(*dlg)->SelectPage(1);
        StyleBox(box)->setText(value);
        Tabs(*dlg)->SelectPage(0);
    }
};

TEST_F(Q2LimitsLineTest, EmptyUntilAnImageIsLoaded) {
    EXPECT_EQ(Line()->text(), "");
    EXPECT_FALSE(dlg->LimitsLine()->Busy());
}

TEST_F(Q2LimitsLineTest, FollowsTheOptionsOnBothSidesOfTheLimits) {
    // A flat 33 x 33 picture: 32 x 32 cells, 2048 brushes, 1024 units across
    // at cells of 32.
    Load(MakeImage(33, 33));
    EXPECT_EQ(Counted(), "Quake 2 limits: within");
    TakeStyle(kXSizeBox, QStringLiteral("128"));
    EXPECT_EQ(Counted(), "Quake 2 limits: over (x reaches -4096)");
    TakeStyle(kXSizeBox, QStringLiteral("127"));
    EXPECT_EQ(Counted(), "Quake 2 limits: within");

    // 65 x 64 cells: 8320 brushes, and their sides as the core counts them.
    Load(MakeImage(66, 65));
    std::vector<std::uint8_t> pixels;
    hw::ExportOptions options;
    options.xSize = 127;
    const hw::LoadedImage same = MakeImage(66, 65);
    const hw::Q2LimitsCounter counted = hw::CountExactQ2Limits(
        hw::MakeTerrainInput(same, options, pixels), settings, options.style);
    const std::string line = counted.Line();
    EXPECT_EQ(line.rfind("Quake 2 limits: over (8320 brushes > 8191", 0), 0u) << line;
    // The verdict, then what the map uses of each limit.
    EXPECT_EQ(CountedLines().toStdString(), line + "\n" + counted.UsageLine());
    // Grid size 2 halves the cells both ways.
    Slider(*dlg)->SetValue(2);
    emit Slider(*dlg)->MouseUp();
    EXPECT_EQ(Counted(), "Quake 2 limits: within");
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
}

// The background count of a large map stops once its brushes are past
// twice their limit: the rest of the cells cannot bring it back within.
TEST_F(Q2LimitsLineTest, ALargeMapsCountStopsPastTwiceTheBrushes) {
    Load(MakeImage(400, 400)); // 318,402 brushes
    const QString line = Counted();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Quake 2 limits: over (at least 16383 brushes > "
                                               "8191; at least ")))
        << line.toStdString();
    EXPECT_TRUE(CountedLines().contains(QStringLiteral("Used: brushes at least 16383 of 8191")))
        << CountedLines().toStdString();
}

// "Seal in a sky box" counts at once: the centred terrain fits where the
// plain one reaches -4096, and the six sky brushes join the brushes.
TEST_F(Q2LimitsLineTest, TheSkyBoxCountsAsSoonAsItIsChecked) {
    Load(MakeImage(65, 65));
    TakeStyle(kXSizeBox, QStringLiteral("64"));
    const auto plain = [](const QString& line) {
        EXPECT_TRUE(line.contains(QStringLiteral("x reaches -4096"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("(8192 brushes > 8191;"))) << line.toStdString();
    };
    plain(Counted());
    auto* seal = hw::GetDlgItemAs<QAbstractButton>(dlg->StylePage(), hw::IDC_SEAL);
    ASSERT_NE(seal, nullptr);
    seal->setChecked(true);
    const QString sealed = Counted();
    EXPECT_TRUE(sealed.contains(QStringLiteral("(8198 brushes > 8191;"))) << sealed.toStdString();
    EXPECT_FALSE(sealed.contains(QStringLiteral("reaches"))) << sealed.toStdString();
    seal->setChecked(false);
    plain(Counted());
}

TEST_F(Q2LimitsLineTest, TheColourMethodAsShownCounts) {
    // Pure red: level 85 as greyscale, 255 as bright; at H factor 20 the
    // tops stand at 1701 or 5101.
    Load(MakeImage(
        9, 9, [](std::uint32_t, std::uint32_t) { return 0; }, hw::Palette{{255, 0, 0, 0}}));
    TakeStyle(kHFactorBox, QStringLiteral("20"));
    EXPECT_EQ(Counted(), "Quake 2 limits: within");
    // Clicking the button is enough: Done would take it as it stands.
    Tabs(*dlg)->SelectPage(2);
    Item<QRadioButton>(dlg->TexturesPage(), kBrightButton)->click();
    EXPECT_EQ(Counted(), "Quake 2 limits: over (z reaches 5101)");
}

TEST_F(Q2LimitsLineTest, ASealedMapCountsItsSkyBoxAndStandsCentred) {
    // 129 x 2 pixels of cells of 64 reach x -8192 where they are written;
    // centred in the box they stand within -4096 ... 4096 but the walls do not.
    Load(MakeImage(2, 129, [](std::uint32_t, std::uint32_t y) { return static_cast<int>(y); }));
    TakeStyle(kXSizeBox, QStringLiteral("64"));
    const QString plain = Counted();
    EXPECT_EQ(plain.toStdString().rfind("Quake 2 limits: over (x reaches -8192", 0), 0u)
        << plain.toStdString();
    Tabs(*dlg)->SelectPage(1);
    Item<QCheckBox>(dlg->StylePage(), kSealBox)->click();
    Tabs(*dlg)->SelectPage(0);

    std::vector<std::uint8_t> pixels;
    hw::ExportOptions options;
    options.xSize = 64;
    const hw::LoadedImage same =
        MakeImage(2, 129, [](std::uint32_t, std::uint32_t y) { return static_cast<int>(y); });
    hw::AppSettings sealed = settings;
    sealed.SealInSkyBox = 1;
    const std::string line =
        hw::CountExactQ2Limits(hw::MakeTerrainInput(same, options, pixels), sealed, options.style)
            .Line();
    EXPECT_EQ(Counted().toStdString(), line);
    EXPECT_NE(Counted(), plain);
}

TEST_F(Q2LimitsLineTest, CountsOffTheUserInterfaceThreadAndShowsOnlyTheNewest) {
    Load(MakeImage(129, 129, [](std::uint32_t x, std::uint32_t y) {
        return static_cast<int>((x * 7 + y * 3) % 256);
    }));
    // The load's refresh has returned; the result can only come in through
    // the event loop.
    EXPECT_TRUE(dlg->LimitsLine()->Busy());
    EXPECT_EQ(Line()->text(), "");

    // Two more requests before any result is in: only the last one shows.
    QSignalSpy counted(dlg->LimitsLine(), &hw::CQ2LimitsLine::Counted);
    Slider(*dlg)->SetValue(2);
    emit Slider(*dlg)->MouseUp();
    Slider(*dlg)->SetValue(4);
    emit Slider(*dlg)->MouseUp();
    ASSERT_TRUE(counted.wait(60000));
    EXPECT_EQ(Counted(), "Quake 2 limits: within");
    EXPECT_FALSE(counted.wait(300));
    EXPECT_EQ(counted.count(), 1);
}

TEST(CountedTerrain, ReadsTheImagesOwnRowsAndKeepsTheImage) {
    hw::test::Bmp8 bmp;
    bmp.rows.assign(5, std::vector<std::uint8_t>(9, 7));
    bmp.palette = hw::test::GreyPalette();
    hw::LoadOutcome outcome = hw::LoadHeightMap(hw::test::MakeBmp(bmp));
    ASSERT_TRUE(outcome.image);
    hw::LoadedImage& loaded = *outcome.image;
    auto image = std::make_shared<hw::PackedDib>(std::move(loaded.dib));
    const hw::DibView view = image->View();
    const auto terrain = hw::CCountedTerrain::Of(image, loaded.palette);
    // No copy of the pixels: the count's rows are the image's own...
    const auto* first = terrain->in.pixels.data();
    EXPECT_GE(first, view.data());
    EXPECT_LT(first, view.data() + view.size());
    // ...and the image stays while the count holds it, whoever else lets go.
    image.reset();
    EXPECT_EQ(terrain->image->View().data(), view.data());
    EXPECT_EQ(terrain->in.width, 9u);
    EXPECT_EQ(terrain->in.height, 5u);
}

TEST_F(Q2LimitsLineTest, ANewLoadMidCountLeavesTheOldImageToTheWorker) {
    Load(MakeImage(257, 257, [](std::uint32_t x, std::uint32_t y) {
        return static_cast<int>((x * 5 + y * 11) % 256);
    }));
    EXPECT_TRUE(dlg->LimitsLine()->Busy());
    Load(MakeImage(33, 33));
    EXPECT_EQ(Counted(), "Quake 2 limits: within");
}

TEST_F(Q2LimitsLineTest, ClosingTheDialogMidCountIsSafe) {
    Load(MakeImage(257, 257, [](std::uint32_t x, std::uint32_t y) {
        return static_cast<int>((x * 5 + y * 11) % 256);
    }));
    EXPECT_TRUE(dlg->LimitsLine()->Busy());
    dlg->reject();
    dlg.reset();
    Settle();
}

} // namespace

namespace {

// The threads simplifications ran on while a test watched.
std::mutex g_simplifiedOnMutex;
std::vector<std::thread::id> g_simplifiedOn;

void NoteSimplifyThread() {
    const std::lock_guard lock(g_simplifiedOnMutex);
    g_simplifiedOn.push_back(std::this_thread::get_id());
}

std::vector<std::thread::id> SimplifyThreads() {
    const std::lock_guard lock(g_simplifiedOnMutex);
    return g_simplifiedOn;
}

// A gate the counting thread waits at when a simplification starts, while a
// test holds it shut: a count exactly as slow as the test wants.
std::mutex g_gateMutex;
std::condition_variable g_gateOpened;
bool g_gateOpen = true;

void SetGate(bool open) {
    {
        const std::lock_guard lock(g_gateMutex);
        g_gateOpen = open;
    }
    g_gateOpened.notify_all();
}

void NoteThreadAndWaitAtTheGate() {
    NoteSimplifyThread();
    std::unique_lock lock(g_gateMutex);
    g_gateOpened.wait_for(lock, std::chrono::milliseconds(hw::test::kWaitMs),
                          [] { return g_gateOpen; });
}

// The same gate for the first simplification after it is armed only (the
// count that a change starts); the ones after it pass.
std::atomic<bool> g_holdNext{false};

void WaitAtTheGateOnce() {
    if (g_holdNext.exchange(false))
        NoteThreadAndWaitAtTheGate();
    else
        NoteSimplifyThread();
}

// The brushes --figures gives for the simplified map of this picture.
std::uint64_t SimplifiedBrushes(const hw::LoadedImage& image, const hw::AppSettings& settings,
                                hw::SplitStyle style, const hw::SimplifyOptions& simplify) {
    // Counted here, with nothing left running in the dialog: not watched.
    hw::SetSimplifyWatcher(nullptr);
    std::vector<std::uint8_t> pixels;
    const hw::TerrainInput in = hw::MakeTerrainInput(image, {}, pixels);
    const std::uint64_t brushes =
        hw::ForEachTerrainPrism(in, settings, style, simplify, {}).brushes;
    hw::SetSimplifyWatcher(&NoteSimplifyThread);
    return brushes;
}

class SimplifiedFiguresTest : public Q2LimitsLineTest {
  protected:
    void SetUp() override {
        Q2LimitsLineTest::SetUp();
        {
            const std::lock_guard lock(g_simplifiedOnMutex);
            g_simplifiedOn.clear();
        }
        hw::SetSimplifyWatcher(&NoteSimplifyThread);
    }
    void TearDown() override {
        hw::SetSimplifyWatcher(nullptr);
        SetGate(true);
        Q2LimitsLineTest::TearDown();
    }

    // The figures the General page shows, one line each as --figures prints them.
    QString Shown() const {
        return QStringLiteral("%1|%2|%3|%4")
            .arg(Figure(hw::IDC_POLYHEDRONS)->text(), Figure(hw::IDC_FACES)->text(),
                 Figure(hw::IDC_MAX_MAP_SIZE)->text(), Figure(hw::IDC_SURFACES)->text());
    }
};

// A picture whose simplification leaves far fewer brushes than its cells'.
hw::LoadedImage Hills() {
    return MakeImage(65, 65, [](std::uint32_t x, std::uint32_t y) {
        return static_cast<int>(128 + 60 * std::sin(x / 9.0) * std::cos(y / 7.0));
    });
}

TEST_F(SimplifiedFiguresTest, ArriveFromTheWorkerAndMatchTheCommandLine) {
    Load(Hills());
    Counted();
    const QString exact = Shown();
    EXPECT_EQ(Figure(hw::IDC_POLYHEDRONS)->text(), "8192");
    Tabs(*dlg)->SelectPage(1);
    Item<QCheckBox>(dlg->StylePage(), hw::IDC_SIMPLIFY)->click();
    Item<QRadioButton>(dlg->StylePage(), hw::IDC_BUDGET)->click();
    hw::test::Retype(dlg->StylePage(), hw::IDC_MAX_ERROR, QStringLiteral("8"));
    hw::test::Retype(dlg->StylePage(), hw::IDC_MAX_BRUSHES, QStringLiteral("8000"));
    Tabs(*dlg)->SelectPage(0);
    // The extents are arithmetic and stay; the counts are not in yet.
    EXPECT_TRUE(dlg->LimitsLine()->Busy());
    EXPECT_EQ(Shown(), exact);
    Counted();

    hw::SimplifyOptions simplify;
    simplify.maxError = 8;
    simplify.maxBrushes = 8000;
    for (const auto& [style, button] : {std::pair{hw::SplitStyle::Cross, hw::IDC_CROSS_STYLE},
                                        std::pair{hw::SplitStyle::Slash, hw::IDC_SLASH_STYLE}}) {
        SCOPED_TRACE(button);
        Tabs(*dlg)->SelectPage(1);
        Item<QRadioButton>(dlg->StylePage(), button)->click();
        Tabs(*dlg)->SelectPage(0);
        Counted();
        const std::uint64_t brushes = SimplifiedBrushes(Hills(), settings, style, simplify);
        EXPECT_LT(brushes, 8192u);
        EXPECT_EQ(Figure(hw::IDC_POLYHEDRONS)->text(), QString::number(brushes));
        EXPECT_EQ(Figure(hw::IDC_FACES)->text(), QString::number(5 * brushes));
        EXPECT_EQ(Figure(hw::IDC_SURFACES)->text(), QString::number(brushes));
        EXPECT_EQ(Figure(hw::IDC_MAX_MAP_SIZE)->text(), exact.split('|')[2]);
        EXPECT_TRUE(Line()->text().contains(QStringLiteral("Max error reached: ")));
    }

    // Off again, the exact counts are back at once.
    Tabs(*dlg)->SelectPage(1);
    Item<QCheckBox>(dlg->StylePage(), hw::IDC_SIMPLIFY)->click();
    Item<QRadioButton>(dlg->StylePage(), hw::IDC_CROSS_STYLE)->click();
    Tabs(*dlg)->SelectPage(0);
    EXPECT_EQ(Shown(), exact);
    Counted();
    EXPECT_EQ(Shown(), exact);

    // Every simplification the dialog asked for ran, and none on this thread.
    const std::vector<std::thread::id> threads = SimplifyThreads();
    EXPECT_GE(threads.size(), 2u);
    for (const std::thread::id id : threads)
        EXPECT_NE(id, std::this_thread::get_id()) << "a count ran on the user-interface thread";
}

// "Simplify" starts as the fit: the map fitted to the target less the
// reserve, counted in the background as the other maps are, the same as the
// core fits it; the target and the reserve change it.
TEST_F(SimplifiedFiguresTest, TheFitIsCountedOnTheWorkerAsTheCoreFitsIt) {
    Load(Hills());
    Counted();
    Tabs(*dlg)->SelectPage(1);
    Item<QCheckBox>(dlg->StylePage(), hw::IDC_SIMPLIFY)->click();
    EXPECT_TRUE(hw::IsDlgButtonChecked(dlg->StylePage(), hw::IDC_FIT));
    EXPECT_TRUE(hw::GetDlgItem(dlg->StylePage(), hw::IDC_RESERVE)->isEnabled());
    EXPECT_FALSE(hw::GetDlgItem(dlg->StylePage(), hw::IDC_MAX_ERROR)->isEnabled());
    hw::test::Retype(dlg->StylePage(), hw::IDC_RESERVE, QStringLiteral("90"));
    Tabs(*dlg)->SelectPage(0);
    EXPECT_TRUE(dlg->LimitsLine()->Busy());
    const QString shown = CountedLines();

    std::vector<std::uint8_t> pixels;
    const hw::LoadedImage same = Hills();
    const hw::TerrainInput in = hw::MakeTerrainInput(same, {}, pixels);
    hw::FitOptions fit;
    fit.reserve = 90;
    hw::SetSimplifyWatcher(nullptr);
    const hw::FitResult core = hw::FitToTarget(in, settings, hw::SplitStyle::Cross, fit);
    hw::SetSimplifyWatcher(&NoteSimplifyThread);
    ASSERT_FALSE(core.refused) << core.refusal;
    EXPECT_EQ(shown.toStdString(), core.limits.Line() + "\nMax error reached: " +
                                       std::to_string(core.terrain.errorReached) + "\n" +
                                       core.limits.UsageLine() + "\n" + hw::FitLine(core, fit));
    EXPECT_EQ(Figure(hw::IDC_POLYHEDRONS)->text(), QString::number(core.terrain.prisms.size()));
    EXPECT_EQ(dlg->LimitsLine()->FittedError(), core.error);

    // The other target: its own line, and room for far more detail.
    Item<QRadioButton>(dlg->GeneralPage(), hw::IDC_TARGET_QBSP)->click();
    EXPECT_TRUE(Counted().startsWith(QStringLiteral("QBSP limits: "))) << Counted().toStdString();
    ASSERT_TRUE(dlg->LimitsLine()->FittedError());
    EXPECT_LT(*dlg->LimitsLine()->FittedError(), core.error);

    for (const std::thread::id id : SimplifyThreads())
        EXPECT_NE(id, std::this_thread::get_id()) << "a fit ran on the user-interface thread";
}

TEST_F(SimplifiedFiguresTest, AMapWrittenWhileItsCountRunsKeepsItsLine) {
    Load(Hills());
    Counted();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Item<QLineEdit>(dlg->GeneralPage(), hw::IDC_MAP_FILE)->setText(folder.filePath("t.map"));
    // The count of the new options is held back until the map is written.
    SetGate(false);
    g_holdNext = true;
    hw::SetSimplifyWatcher(&WaitAtTheGateOnce);
    Tabs(*dlg)->SelectPage(1);
    Item<QCheckBox>(dlg->StylePage(), hw::IDC_SIMPLIFY)->click();
    Item<QRadioButton>(dlg->StylePage(), hw::IDC_BUDGET)->click();
    hw::test::Retype(dlg->StylePage(), hw::IDC_MAX_ERROR, QStringLiteral("0"));
    Tabs(*dlg)->SelectPage(0);
    ASSERT_TRUE(dlg->LimitsLine()->Busy());
    QTest::mouseClick(Item<QPushButton>(dlg.get(), hw::IDOK), Qt::LeftButton);
    const QString written = Figure(hw::IDC_LAST_EXPORT)->text();
    ASSERT_TRUE(written.startsWith(QStringLiteral("Written: "))) << written.toStdString();
    // The figures of the map just written arrive: they are no change.
    SetGate(true);
    Counted();
    EXPECT_NE(Figure(hw::IDC_POLYHEDRONS)->text(), hw::CHillwrightDlg::CountingText());
    EXPECT_EQ(Figure(hw::IDC_LAST_EXPORT)->text(), written);
}

TEST_F(SimplifiedFiguresTest, SayCountingWhileASlowCountRuns) {
    Load(Hills());
    Counted();
    const QString extent = Figure(hw::IDC_MAX_MAP_SIZE)->text();
    // The simplified count is held back until the figures say it is coming.
    SetGate(false);
    hw::SetSimplifyWatcher(&NoteThreadAndWaitAtTheGate);
    QSignalSpy slow(dlg->LimitsLine(), &hw::CQ2LimitsLine::SlowCount);
    QSignalSpy counted(dlg->LimitsLine(), &hw::CQ2LimitsLine::Counted);
    Tabs(*dlg)->SelectPage(1);
    Item<QCheckBox>(dlg->StylePage(), hw::IDC_SIMPLIFY)->click();
    Item<QRadioButton>(dlg->StylePage(), hw::IDC_BUDGET)->click();
    hw::test::Retype(dlg->StylePage(), hw::IDC_MAX_ERROR, QStringLiteral("0"));
    hw::test::Retype(dlg->StylePage(), hw::IDC_MAX_BRUSHES, QStringLiteral("1000000"));
    Tabs(*dlg)->SelectPage(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.count() > 0; }, hw::test::kWaitMs));
    EXPECT_EQ(counted.count(), 0);
    EXPECT_EQ(Line()->text(), hw::CQ2LimitsLine::CountingText());
    EXPECT_EQ(Figure(hw::IDC_POLYHEDRONS)->text(), hw::CHillwrightDlg::CountingText());
    EXPECT_EQ(Figure(hw::IDC_FACES)->text(), hw::CHillwrightDlg::CountingText());
    EXPECT_EQ(Figure(hw::IDC_MAX_MAP_SIZE)->text(), extent);
    // Every gauge says so too, in words.
    hw::CLimitGauges* gauges = dlg->GeneralPage()->Gauges();
    ASSERT_GT(gauges->Rows(), 0);
    for (int r = 0; r < gauges->Rows(); ++r) {
        EXPECT_TRUE(gauges->Bar(r)->Counting());
        EXPECT_EQ(gauges->StateLabel(r)->text(), hw::CLimitGauges::CountingText());
        EXPECT_TRUE(gauges->Bar(r)->toolTip().endsWith(hw::CLimitGauges::CountingText()));
    }
    SetGate(true);
    Counted();
    EXPECT_NE(Figure(hw::IDC_POLYHEDRONS)->text(), hw::CHillwrightDlg::CountingText());
    EXPECT_FALSE(Figure(hw::IDC_POLYHEDRONS)->text().isEmpty());
    for (int r = 0; r < gauges->Rows(); ++r)
        EXPECT_FALSE(gauges->Bar(r)->Counting());
}

} // namespace
