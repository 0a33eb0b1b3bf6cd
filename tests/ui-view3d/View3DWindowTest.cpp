// The 3D view window without drawing: how it opens, what it says without an
// image or without OpenGL, how it follows the dialog's options, and the camera.
#include "View3DSupport.h"

#include "ui/CQ2LimitsLine.h"
#include "ui/CSlider.h"
#include "ui/CStylePage.h"
#include "ui/CTexturesPage.h"
#include "ui/Resource.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <limits>

namespace view3d_tests {
namespace {

using ui_tests::Item;

// Checks what the 3D view window holds and says, and the camera and grid arithmetic behind it,
// without looking at a picture. The fixture's tests change the dialog and then read the window's
// title, Message and Source, the record of what it shows. Opening fills Source at once, but later
// changes arrive after a delay, so Follow must come between a change and its check. The camera
// tests work on a CViewCamera alone and need SetBounds before anything else; the last test calls
// DrawnGridSize on a source filled by hand.
TEST_F(View3DFixture, CtrlThreeOpensOneWindowFromAnywhereInTheDialog) {
    // From the grid size box, then from a box on a page: the same window.
    auto* gridBox = Item<QLineEdit>(dlg.get(), hw::IDC_GRID_SIZE);
    // Qt gives a window's shortcuts only to the active window, so the test must wait for
    // activation before it sends the key.
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get(), hw::test::kWaitMs));
    gridBox->setFocus();
    QTest::keyClick(gridBox, Qt::Key_3, Qt::ControlModifier);
    ASSERT_NE(dlg->View3D(), nullptr);
    // Closing only hides the window, so this pointer stays good and can be compared with what the
    // second Ctrl+3 brings up.
    hw::C3DViewWnd* first = dlg->View3D();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    EXPECT_FALSE(first->isModal());
    first->close();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get(), hw::test::kWaitMs));

    // This box sits on a page inside the dialog; the shortcut must reach the dialog from there as
    // well.
    QWidget* hBox = hw::GetDlgItem(dlg->StylePage(), hw::IDC_H_FACTOR);
    ASSERT_NE(hBox, nullptr);
    QTest::keyClick(hBox, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(dlg->View3D(), first);
    EXPECT_TRUE(first->isVisible());
    // The dialog stays usable while the view is open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Escape puts the view away.
    first->activateWindow();
    // Escape has to go to the view, not to the dialog behind it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(first, hw::test::kWaitMs));
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_FALSE(first->isVisible());
}

TEST_F(View3DFixture, ContextMenuEntryStandsBesideAboutAndOpensTheView) {
    QStringList entries;
    QString shortcut;
    // Queued before the event is sent, because the menu runs its own event loop and sendEvent does
    // not return until the menu is closed. The timer fires inside that loop, reads the entries and
    // closes the menu; without it the test would hang.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QAction* view = nullptr;
            for (QAction* action : menu->actions()) {
                entries << action->text();
                if (action->text() == QStringLiteral("3D &View..."))
                    view = action;
            }
            // Closing ends the menu's loop only after this function returns, so the action still
            // exists and can be triggered by hand.
            menu->close();
            if (view) {
                shortcut = view->shortcut().toString();
                view->trigger();
            }
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            dlg->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(dlg.get(), &event);
    // The whole list in its order: a new entry has to be added here, and a separator would show up
    // as an empty string. If no menu came up, the list is empty and this fails.
    EXPECT_EQ(entries, (QStringList{"&New...", "3D &View...", "&Edit Heights...",
                                    "&Save Height Map...", "&About Hillwright..."}));
    EXPECT_EQ(shortcut, QStringLiteral("Ctrl+3"));
    ASSERT_NE(dlg->View3D(), nullptr);
    EXPECT_TRUE(dlg->View3D()->isVisible());
}

TEST_F(View3DFixture, WithoutAnImageTheWindowSaysSoAndLaterFollowsALoad) {
    hw::C3DViewWnd* view = Open();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("3D view"));
    EXPECT_TRUE(view->Message().startsWith(QStringLiteral("No height map loaded.")));
    EXPECT_FALSE(view->Source().has_value());

    // The window stays open during the load and is not opened again, so only its own following can
    // bring in the new map.
    Load(9, 7, QStringLiteral("ridge.bmp"));
    Follow();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("ridge.bmp - 3D view"));
    ASSERT_TRUE(view->Source().has_value());
    EXPECT_EQ(view->Source()->input.width, 9u);
    // Only the "no map" text is ruled out: where OpenGL is missing, the window rightly shows
    // another message.
    EXPECT_FALSE(view->Message().startsWith(QStringLiteral("No height map loaded.")));
}

TEST_F(View3DFixture, WithoutOpenGLTheWindowExplainsAndNothingElseBreaks) {
    // Has to be set before Open, as the window decides there whether it can have a drawing widget.
    // TearDown puts the real probe back for the next test.
    hw::SetProbe3DViewForTesting([](QString* reason) {
        *reason = QStringLiteral("No OpenGL context could be created.");
        return false;
    });
    Load(9, 7);
    hw::C3DViewWnd* view = Open();
    EXPECT_EQ(view->View(), nullptr);
    EXPECT_TRUE(view->Message().contains(QStringLiteral("needs OpenGL 3.3")));
    EXPECT_TRUE(view->Message().contains(QStringLiteral("No OpenGL context could be created.")));
    // The window still follows, and the dialog still works around it.
    Slider(*dlg)->SetValue(2);
    emit Slider(*dlg)->MouseUp();
    Follow();
    // Source is filled even though there is no widget to draw it.
    ASSERT_TRUE(view->Source().has_value());
    EXPECT_EQ(view->Source()->input.gridSize, 2u);
    EXPECT_EQ(view->View(), nullptr);
    EXPECT_TRUE(messages.shown.empty());
    view->close();
    dlg->On3DView();
    EXPECT_TRUE(view->isVisible());
}

TEST_F(View3DFixture, TooSmallForOneCellSaysThereIsNothingToShow) {
    // One pixel wide: no cell at any grid size.
    Load(1, 5);
    // A cell spans the step from one pixel to the next, so a width of 1 gives no cells, whatever
    // the height.
    hw::C3DViewWnd* view = Open();
    EXPECT_TRUE(view->Message().contains(QStringLiteral("no brushes")));
}

TEST_F(View3DFixture, FollowsEveryOptionOnceItIsValid) {
    Load(17, 13);
    hw::C3DViewWnd* view = Open();
    ASSERT_TRUE(view->Source().has_value());
    // Looks the source up again at each call, since a refresh may have replaced it in between.
    const auto source = [&]() -> const hw::ViewSource& { return *view->Source(); };
    EXPECT_EQ(source().style, hw::SplitStyle::Cross);

    // "change" makes one edit in the dialog; "seen" tells whether the window has it and is asked
    // repeatedly until it says yes or the time runs out.
    struct Step {
        const char* name;
        std::function<void()> change;
        std::function<bool()> seen;
    };
    hw::CStylePage* style = dlg->StylePage();
    hw::CTexturesPage* textures = dlg->TexturesPage();
    auto* hBox = Item<QLineEdit>(style, hw::IDC_H_FACTOR);
    auto* xBox = Item<QLineEdit>(style, hw::IDC_X_SIZE);
    // The order matters, as the steps share one dialog and build on each other. The typed error
    // needs the budget chosen before it, "simplify off" clicks the same box a second time, and the
    // H factor of 7 is still expected after the loop.
    const Step steps[] = {
        {"grid size by the slider",
         [&] {
             Slider(*dlg)->SetValue(3);
             emit Slider(*dlg)->MouseUp();
         },
         [&] { return source().input.gridSize == 3; }},
        {"grid size typed", [&] { Item<QLineEdit>(dlg.get(), hw::IDC_GRID_SIZE)->setText("2"); },
         [&] { return source().input.gridSize == 2; }},
        {"split style", [&] { Item<QRadioButton>(style, hw::IDC_BACKSLASH_STYLE)->click(); },
         [&] { return source().style == hw::SplitStyle::Backslash; }},
        {"H factor once taken in",
         [&] {
             // Setting the text from code does not finish the edit as leaving the box would, so
             // the page's signal is sent by hand to have the value taken in.
             hBox->setText("7");
             emit style->FiguresOutOfDate();
         },
         [&] { return source().input.hFactor == 7; }},
        {"X size once taken in",
         [&] {
             xBox->setText("64");
             emit style->FiguresOutOfDate();
         },
         [&] { return source().input.xSize == 64; }},
        {"simplify on: the fit, once the dialog's count has found it",
         [&] {
             Item<QCheckBox>(style, hw::IDC_SIMPLIFY)->click();
             emit style->FiguresOutOfDate();
         },
         [&] {
             // Empty until the background count has found the fit. Both sides are read in the same
             // call, so the step is done only when the window has caught up with the dialog. A fit
             // sets no limit on the number of brushes.
             const std::optional<std::uint32_t> fitted = dlg->LimitsLine()->FittedError();
             return fitted && source().simplify.maxError == *fitted &&
                    !source().simplify.maxBrushes;
         }},
        {"the error and budget instead",
         [&] { Item<QRadioButton>(style, hw::IDC_BUDGET)->click(); },
         [&] {
             // Compared with the page's own options, so the defaults may change without breaking
             // this step.
             return source().simplify.Enabled() &&
                    source().simplify.maxError == style->Options().maxError &&
                    source().simplify.maxBrushes == style->Options().maxBrushes;
         }},
        {"simplify's error once taken in",
         [&] {
             Item<QLineEdit>(style, hw::IDC_MAX_ERROR)->setText("9");
             emit style->FiguresOutOfDate();
         },
         [&] { return source().simplify.maxError == 9u; }},
        {"simplify off", [&] { Item<QCheckBox>(style, hw::IDC_SIMPLIFY)->click(); },
         [&] { return !source().simplify.Enabled(); }},
        {"textures by colour",
         [&] { Item<QCheckBox>(textures, hw::IDC_TEXTURES_BY_COLOUR)->click(); },
         [&] { return source().settings.TextureByColour == 1; }},
        {"detail flag", [&] { Item<QCheckBox>(textures, hw::IDC_DETAIL_RED)->click(); },
         [&] { return source().settings.DetailRed == 1; }},
        {"colour method", [&] { Item<QRadioButton>(textures, hw::IDC_BRIGHT)->click(); },
         [&] { return source().settings.ColourMethod == 1; }},
        {"texture name",
         [&] { Item<QLineEdit>(textures, hw::IDC_RED_TEXTURE)->setText("e1u1/red"); },
         [&] { return source().settings.TextureRed == "e1u1/red"; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A step that fails is reported under its name and the loop goes on, so one run shows all
        // the options that are not followed.
        step.change();
        Follow();
        // Some values reach the view only after the dialog's background count
        // (the fit's error): wait for the step itself, not just for the view.
        EXPECT_TRUE(QTest::qWaitFor(step.seen, hw::test::kWaitMs));
    }
    // A value that fails its check does not count: the view keeps the last
    // valid one, as the figures do.
    messages.Clear();
    hBox->setText("0");
    emit style->FiguresOutOfDate();
    Follow();
    // The messages were cleared just before, so this one must come from the refused 0.
    EXPECT_FALSE(messages.shown.empty());
    EXPECT_EQ(source().input.hFactor, 7u);
    // Loading another image shows that one.
    Load(6, 5, QStringLiteral("other.bmp"));
    Follow();
    EXPECT_EQ(source().input.width, 6u);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("other.bmp - 3D view"));
}

TEST_F(View3DFixture, TheViewGoesWithTheDialog) {
    Load(9, 7);
    // QPointer turns null when its object is deleted. No event loop runs between reject and the
    // check, so the view must be gone, not just hidden, by the time reject returns.
    QPointer<hw::C3DViewWnd> view = Open();
    dlg->reject();
    EXPECT_TRUE(view.isNull());
}

// Whatever the input, the camera looks at a point of the terrain's box, from
// above the floor, near enough that the terrain covers a good part of the view.
TEST(ViewCamera, KeepsTheTerrainInViewAfterExtremeInputs) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(hw::CViewCamera&)> input;
    };
    const Case cases[] = {
        {"zoom far out", [](hw::CViewCamera& c) { c.Zoom(-1e9f); }},
        {"zoom far in", [](hw::CViewCamera& c) { c.Zoom(1e9f); }},
        {"many small zooms out",
         [](hw::CViewCamera& c) {
             // Small steps add up in another way than one huge one, and the limit must hold at the
             // end of them as well.
             for (int n = 0; n < 10000; ++n)
                 c.Zoom(-1);
         }},
        {"orbit round and round", [](hw::CViewCamera& c) { c.Orbit(1e30f, 1e30f); }},
        {"orbit below the floor", [](hw::CViewCamera& c) { c.Orbit(0, -1e9f); }},
        {"pan off the edge", [&](hw::CViewCamera& c) { c.Pan(1e12f, -1e12f, 600); }},
        {"pan with no viewport", [](hw::CViewCamera& c) { c.Pan(50, 50, 0); }},
        {"not a number",
         [&](hw::CViewCamera& c) {
             // A value that is not a number passes through ordinary arithmetic unnoticed, so the
             // camera has to stop it on the way in.
             c.Zoom(nan);
             c.Orbit(nan, inf);
             c.Pan(inf, nan, nan);
         }},
        {"everything at once",
         [&](hw::CViewCamera& c) {
             // Pans and orbits a thousand times with a viewport one pixel high, zooming out on
             // even turns and in on odd ones, so the distance is thrown from one limit to the
             // other.
             for (int n = 0; n < 1000; ++n) {
                 c.Pan(1e6f, 1e6f, 1);
                 c.Orbit(-1e7f, 3e7f);
                 c.Zoom(n % 2 ? 1e4f : -1e4f);
             }
         }},
    };
    // The terrain lies on the negative side of x, so lo holds the -4096 and hi the 0.
    const QVector3D lo(-4096, 0, 0), hi(0, 8192, 800);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hw::CViewCamera camera;
        camera.SetBounds(lo, hi);
        camera.Home();
        c.input(camera);

        const QVector3D t = camera.Target();
        // Comparisons with a value that is not a number are false, so these checks also fail if
        // one got into the target.
        EXPECT_TRUE(t.x() >= lo.x() && t.x() <= hi.x());
        EXPECT_TRUE(t.y() >= lo.y() && t.y() <= hi.y());
        EXPECT_TRUE(t.z() >= lo.z() && t.z() <= hi.z());
        EXPECT_GE(camera.Pitch(), hw::CViewCamera::kMinPitch);
        EXPECT_LE(camera.Pitch(), hw::CViewCamera::kMaxPitch);
        EXPECT_GE(camera.Distance(), camera.MinDistance());
        EXPECT_LE(camera.Distance(), camera.MaxDistance());
        // Strictly above, so a camera level with its target fails.
        EXPECT_GT(camera.Eye().z(), t.z());

        // The target lands in the middle of the picture, in front of the
        // camera, and the terrain's centre is in the picture too.
        const QMatrix4x4 mvp = camera.ProjectionMatrix(4.0f / 3.0f) * camera.ViewMatrix();
        const QVector4D target = mvp * QVector4D(t, 1);
        // Positive w means in front of the camera. The test stops otherwise, because the divisions
        // below would mean nothing.
        ASSERT_GT(target.w(), 0);
        EXPECT_NEAR(target.x() / target.w(), 0, 1e-3);
        EXPECT_NEAR(target.y() / target.w(), 0, 1e-3);
        // Between the near and the far plane, so the target is not cut away.
        EXPECT_TRUE(std::abs(target.z() / target.w()) < 1);
        // The bounding sphere still spans a sixth of the field of view or more.
        EXPECT_GE(camera.Radius() / camera.Distance(),
                  std::sin(hw::CViewCamera::kFieldOfView / 2 * 3.14159265f / 180) / 6.01f);
    }
}

TEST(ViewCamera, AnotherBoxForTheSameTerrainKeepsTheView) {
    hw::CViewCamera camera;
    camera.SetBounds(QVector3D(-1000, 0, 0), QVector3D(0, 1000, 100));
    camera.Home();
    camera.Orbit(120, 40);
    camera.Pan(80, 30, 600);
    // A copy, to compare with after Refit has changed the camera.
    const hw::CViewCamera before = camera;
    // Twice the cell size: the same place on a box twice as large.
    camera.Refit(QVector3D(-2000, 0, 0), QVector3D(0, 2000, 200));
    EXPECT_FLOAT_EQ(camera.Yaw(), before.Yaw());
    EXPECT_FLOAT_EQ(camera.Pitch(), before.Pitch());
    // Both boxes have a corner at the origin, so the same place in the larger box is simply twice
    // the coordinate: x = -300 in -1000..0 becomes -600 in -2000..0. The distance grows by the
    // same factor, and the small tolerance is for float rounding.
    EXPECT_NEAR(camera.Target().x(), 2 * before.Target().x(), 0.01);
    EXPECT_NEAR(camera.Target().y(), 2 * before.Target().y(), 0.01);
    EXPECT_NEAR(camera.Distance(), 2 * before.Distance(), 0.01);
}

TEST(ViewCamera, HomeShowsTheWholeTerrainWhateverCameBefore) {
    hw::CViewCamera camera;
    const QVector3D lo(-1000, 0, 0), hi(0, 3000, 500);
    camera.SetBounds(lo, hi);
    // Turns, shifts and zooms the camera first; none of it may be left after Home.
    camera.Orbit(333, 77);
    camera.Pan(400, -900, 600);
    camera.Zoom(25);
    camera.Home();
    const QMatrix4x4 mvp = camera.ProjectionMatrix(4.0f / 3.0f) * camera.ViewMatrix();
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the number choose the high end of x, y and z. Corner 5, binary 101,
        // is (0, 0, 500).
        const QVector3D p(corner & 1 ? hi.x() : lo.x(), corner & 2 ? hi.y() : lo.y(),
                          corner & 4 ? hi.z() : lo.z());
        const QVector4D clip = mvp * QVector4D(p, 1);
        SCOPED_TRACE(corner);
        // Checked before the divisions: a corner behind the camera could give ratios between -1
        // and 1 as well and pass for visible.
        ASSERT_GT(clip.w(), 0);
        EXPECT_LE(std::abs(clip.x() / clip.w()), 1.0f);
        EXPECT_LE(std::abs(clip.y() / clip.w()), 1.0f);
        EXPECT_LE(std::abs(clip.z() / clip.w()), 1.0f);
    }
}

// Maps over 1025 pixels whose brushes are too many are drawn at a coarser
// grid; smaller ones, and simplified ones, as they are.
TEST(View3DDrawnGrid, OnlyBigExactMapsAreDrawnCoarser) {
    struct Case {
        std::uint32_t width, height, grid;
        bool simplified;
        std::uint32_t drawn;
    };
    // For 4097 pixels at grid size 3, the next multiple 6 gives 682 cells a side, about 930,000
    // brushes and still too many; 9 gives 455 a side, about 414,000, which fits. The first row
    // stays at 1 with far more brushes than that, because the size of the map decides first.
    const Case cases[] = {
        {1025, 1025, 1, false, 1}, // 2 million brushes, but not over 1025
        {1026, 300, 1, false, 2},  // 611,250 brushes: grid 2 has 152,100
        {4097, 4097, 1, false, 8}, // 512 x 512 cells of 8 pixels
        {4097, 4097, 8, false, 8}, // within the cap already
        {4097, 4097, 3, false, 9}, // a multiple of the grid size asked for
        {4097, 4097, 1, true, 1},  // the simplifier's brushes are few
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " grid " +
                     std::to_string(c.grid));
        hw::ViewSource source;
        source.input.width = c.width;
        source.input.height = c.height;
        source.input.gridSize = c.grid;
        // Any error limit will do to make the source count as simplified.
        if (c.simplified)
            source.simplify.maxError = 4;
        const std::uint32_t drawn = hw::C3DViewWnd::DrawnGridSize(source);
        EXPECT_EQ(drawn, c.drawn);
        hw::TerrainInput in = source.input;
        in.gridSize = drawn;
        // The cap binds only where the grid was made coarser: the 1025 pixel map keeps its grid
        // size and may go over it.
        if (!c.simplified && drawn != c.grid) {
            EXPECT_LE(2 * hw::CellsAcross(in) * hw::CellsDown(in),
                      hw::C3DViewWnd::kMaxDrawnBrushes);
        }
    }
}

} // namespace
} // namespace view3d_tests
