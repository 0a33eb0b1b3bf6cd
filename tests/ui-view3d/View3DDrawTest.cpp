// The 3D view drawing with a real OpenGL context (Xvfb with Mesa's software
// renderer in the test run). Every test skips where no context can be had.
#include "View3DSupport.h"

#include "ui/CSlider.h"
#include "ui/CStylePage.h"
#include "ui/Resource.h"

#include <QCheckBox>
#include <QImage>
#include <QRadioButton>

namespace view3d_tests {
namespace {

// Opens the 3D view from the dialog, draws real frames and checks them by their pixels and by the
// number of brushes drawn. A test loads a map, gets the window and its widget from OpenDrawing,
// then grabs a frame before it reads DrawnPrisms, since the grab makes the widget draw. Changes
// made in the dialog reach the window after a delay, so Follow has to run between such a change
// and the next grab. SetUp skips a test when the OpenGL probe fails; googletest still runs
// TearDown then, which releases the dialog.
class View3DDraw : public View3DFixture {
  protected:
    void SetUp() override {
        View3DFixture::SetUp();
        QString reason;
        if (!hw::Probe3DView(&reason))
            GTEST_SKIP() << "no OpenGL 3.3: " << reason.toStdString();
    }

    // Hands back the window through the reference and the widget as the result. A missing widget
    // is only reported here, since a function that returns a value cannot use ASSERT; callers must
    // check for null before they go on. The fixed size keeps pixel counts comparable and the mouse
    // positions inside the picture.
    hw::C3DViewWidget* OpenDrawing(hw::C3DViewWnd*& window) {
        window = Open();
        window->resize(640, 480);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window, hw::test::kWaitMs));
        EXPECT_NE(window->View(), nullptr);
        return window->View();
    }

    // Green is not looked at. Red 145 still passes (5 off), 146 does not.
    static bool IsSky(QRgb c) { return qAbs(qRed(c) - 140) < 6 && qAbs(qBlue(c) - 199) < 6; }

    // Adds the comparison itself, 0 or 1, for each pixel.
    static int DarkPixels(const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 30;
        return n;
    }
};

TEST_F(View3DDraw, DrawsEveryBrushOfTheMapAndFollowsTheGridSize) {
    Load(33, 25);
    hw::C3DViewWnd* window = nullptr;
    hw::C3DViewWidget* view = OpenDrawing(window);
    ASSERT_NE(view, nullptr);
    QImage frame = view->grabFramebuffer();
    ASSERT_TRUE(view->Ready());
    // Two brushes a cell: 33 x 25 pixels at grid size 1 make 32 x 24 cells, so 1536. At grid size
    // 2 further down it is 16 x 12 cells and 384 brushes.
    EXPECT_EQ(view->DrawnPrisms(), 2u * 32 * 24);
    // The terrain stands in the middle of the picture, the sky at its top.
    EXPECT_FALSE(IsSky(frame.pixel(frame.width() / 2, frame.height() / 2)));
    EXPECT_TRUE(IsSky(frame.pixel(frame.width() / 2, 2)));
    ASSERT_FALSE(view->Legend().isEmpty());
    EXPECT_TRUE(view->Legend()[0].startsWith(QStringLiteral("Grid square: 32 x 32 units")));

    const int builds = window->BuildCount();
    view->Camera().Orbit(50, 0);
    const float yaw = view->Camera().Yaw();
    // Were the yaw still at 225, the check that the camera kept its angle would prove nothing, so
    // the test stops here.
    ASSERT_NE(yaw, 225.0f);
    Slider(*dlg)->SetValue(2);
    emit Slider(*dlg)->MouseUp();
    Follow();
    EXPECT_EQ(window->BuildCount(), builds + 1);
    frame = view->grabFramebuffer();
    EXPECT_EQ(view->DrawnPrisms(), 2u * 16 * 12);
    // The camera kept its angle through the change: no jump back home.
    EXPECT_FLOAT_EQ(view->Camera().Yaw(), yaw);
    // The same options again build nothing.
    emit Slider(*dlg)->MouseUp();
    // Waits out the delay, so that a late second build would be counted too.
    Follow();
    EXPECT_EQ(window->BuildCount(), builds + 1);
}

TEST_F(View3DDraw, SimplifiedTerrainIsDrawnAsTheSimplifiedMap) {
    Load(33, 25);
    hw::C3DViewWnd* window = nullptr;
    hw::C3DViewWidget* view = OpenDrawing(window);
    ASSERT_NE(view, nullptr);
    auto* simplify = ui_tests::Item<QCheckBox>(dlg->StylePage(), hw::IDC_SIMPLIFY);
    ASSERT_NE(simplify, nullptr);
    simplify->click();
    // The budget takes its limits straight from the page. The fitted error would come later, from
    // the dialog's background count, and Follow alone might not be enough.
    ui_tests::Item<QRadioButton>(dlg->StylePage(), hw::IDC_BUDGET)->click();
    Follow();
    view->grabFramebuffer();
    ASSERT_TRUE(window->Source().has_value());
    // Counted from the window's own source instead of written down as a number, so the test holds
    // if the default limits change.
    std::uint64_t expected = 0;
    const hw::ViewSource& s = *window->Source();
    hw::ForEachTerrainPrism(s.input, s.settings, s.style, s.simplify,
                            [&](const hw::TerrainPrism&) { ++expected; });
    EXPECT_EQ(view->DrawnPrisms(), expected);
    // 1536 is the count without simplifying; this rules out that both counts agree only because
    // nothing was simplified.
    EXPECT_LT(expected, 2u * 32 * 24);
    EXPECT_TRUE(view->Legend().join('\n').contains(QStringLiteral("Simplified: within")));
}

TEST_F(View3DDraw, WireframeDrawsTheBrushEdges) {
    Load(17, 17);
    hw::C3DViewWnd* window = nullptr;
    hw::C3DViewWidget* view = OpenDrawing(window);
    ASSERT_NE(view, nullptr);
    // The terrain may have dark pixels of its own, so the edges are measured against this count.
    const int plain = DarkPixels(view->grabFramebuffer());
    // Without a name, findChild returns the first check box it meets, and the window has a
    // "Structure" box as well. The Wireframe check after the click shows whether it was the right
    // one.
    auto* box = window->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    box->click();
    EXPECT_TRUE(view->Wireframe());
    const int wire = DarkPixels(view->grabFramebuffer());
    EXPECT_GT(wire, plain + 500);
    // W in the view turns it off again, and the box follows.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_W);
    EXPECT_FALSE(view->Wireframe());
    EXPECT_FALSE(box->isChecked());
}

// "Structure" draws the brushes that stay structural for vis in orange and
// says so in the legend; S in the view turns it off again.
TEST_F(View3DDraw, StructureShowsTheStructuralBrushesInOrange) {
    Load(33, 25);
    hw::C3DViewWnd* window = nullptr;
    hw::C3DViewWidget* view = OpenDrawing(window);
    ASSERT_NE(view, nullptr);
    const auto orange = [&] {
        const QImage image = view->grabFramebuffer();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // Orange such as (230, 130, 40) counts: 230 > 120 and 130 < 172. Grey never does,
                // but a strong red like (136, 10, 10) does, which is why the test compares with a
                // count taken before the click.
                n += qRed(c) > 2 * qBlue(c) + 40 && qGreen(c) < qRed(c) * 3 / 4;
            }
        return n;
    };
    QCheckBox* box = nullptr;
    // Looked up by its text, "&" included, because the window has more than one check box.
    for (QCheckBox* b : window->findChildren<QCheckBox*>())
        if (b->text() == QStringLiteral("&Structure"))
            box = b;
    ASSERT_NE(box, nullptr);
    const int before = orange();
    box->click();
    EXPECT_TRUE(view->ShowStructure());
    // Every brush is structural without the sky box: the whole top turns orange.
    EXPECT_GT(orange(), before + 2000);
    EXPECT_TRUE(view->Legend().last().startsWith(QStringLiteral("Orange: structural for vis")));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_S);
    EXPECT_FALSE(view->ShowStructure());
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(view->Legend().last().startsWith(QStringLiteral("Orange")));
}

TEST_F(View3DDraw, ALargeMapIsDrawnCoarserWhileTheCameraMoves) {
    Load(401, 401);
    hw::C3DViewWnd* window = nullptr;
    hw::C3DViewWidget* view = OpenDrawing(window);
    ASSERT_NE(view, nullptr);
    view->grabFramebuffer();
    // 400 x 400 cells, 320,000 brushes: the full detail that has to come back after the drag.
    EXPECT_EQ(view->DrawnPrisms(), 2u * 400 * 400);

    const float yaw = view->Camera().Yaw();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(view, QPoint(360, 230));
    EXPECT_TRUE(view->Moving());
    EXPECT_NE(view->Camera().Yaw(), yaw);
    view->grabFramebuffer();
    EXPECT_LE(view->DrawnPrisms(), hw::C3DViewWidget::kCoarseBudget);
    // An empty frame would keep within the budget too.
    EXPECT_GT(view->DrawnPrisms(), 0u);
    // The view may go on counting as moving for a while after the release, so the test waits for
    // Moving to end before it expects full detail.
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(360, 230));

    // Still again: full detail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->Moving(); }, hw::test::kWaitMs));
    view->grabFramebuffer();
    EXPECT_EQ(view->DrawnPrisms(), 2u * 400 * 400);
}

TEST_F(View3DDraw, KeysAndWheelMoveTheCameraAndHomeBringsItBack) {
    Load(20, 20);
    hw::C3DViewWnd* window = nullptr;
    hw::C3DViewWidget* view = OpenDrawing(window);
    ASSERT_NE(view, nullptr);
    view->setFocus();
    // A copy, so the moves below leave it as it was.
    const hw::CViewCamera home = view->Camera();
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_NE(view->Camera().Yaw(), home.Yaw());
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_NE(view->Camera().Target(), home.Target());
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_LT(view->Camera().Distance(), home.Distance());
    // 120 is one wheel notch, so this is 50 notches backwards in one event, enough to run into the
    // limit; the distance must then equal MaxDistance exactly.
    QWheelEvent wheel(QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), QPoint(),
                      QPoint(0, -120 * 50), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    EXPECT_EQ(view->Camera().Distance(), view->Camera().MaxDistance());
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(view->Camera().Yaw(), home.Yaw());
    EXPECT_EQ(view->Camera().Target(), home.Target());
    EXPECT_EQ(view->Camera().Distance(), home.Distance());
}

} // namespace
} // namespace view3d_tests
