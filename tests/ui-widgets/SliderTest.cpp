// The grid size slider: its value never drops below 1, also with a maximum of 0,
// and it reports releases only, never the movement itself.

#include "tests/support/Waiting.h"
#include "ui/CSlider.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// These tests drive hw::CSlider through SetMax and SetValue and read the outcome from GetMax,
// GetValue and the QSlider it hands out through slider(). The range rows run on a slider that is
// never shown, as clamping needs no window. SliderEventsTest shows one, sends mouse, key and wheel
// events to the inner QSlider, and lets two spies count MouseUp and KeyUp.
struct RangeCase {
    long max;
    long setValue;
    long expectedValue;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RangeCase; without it a failing row prints as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << "max " << c.max << ", value " << c.setValue;
}

class SliderRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SliderRangeTest, MaxIsKeptValueStaysWithinOneToMax) {
    const RangeCase& c = GetParam();
    hw::CSlider slider;
    // The maximum goes first because the value is clamped to the range in force: with 255 set, 300
    // reads back as 255 and -7 as 1.
    slider.SetMax(c.max);
    slider.SetValue(c.setValue);
    // GetMax gives back the number asked for even when it lies below the minimum: 0 and -3 are
    // returned as such, while the value rests at 1.
    EXPECT_EQ(slider.GetMax(), c.max);
    EXPECT_EQ(slider.GetValue(), c.expectedValue);
    EXPECT_EQ(slider.slider()->minimum(), 1);
}

INSTANTIATE_TEST_SUITE_P(Slider, SliderRangeTest,
                         ::testing::Values(RangeCase{0, 1, 1}, // a 1-pixel-wide image
                                           RangeCase{0, 5, 1}, RangeCase{-3, 0, 1},
                                           RangeCase{1, 1, 1}, RangeCase{255, 17, 17},
                                           RangeCase{255, 255, 255}, RangeCase{255, 0, 1},
                                           RangeCase{255, -7, 1}, RangeCase{255, 300, 255}));

TEST(Slider, StartsAtOneAndLoweringTheMaxPullsTheValueDown) {
    hw::CSlider slider;
    EXPECT_EQ(slider.GetValue(), 1);
    slider.SetMax(100);
    slider.SetValue(60);
    // The value follows the maximum without a call to SetValue: 60 becomes 20 here, and 1 once the
    // maximum is 0.
    slider.SetMax(20);
    EXPECT_EQ(slider.GetValue(), 20);
    slider.SetMax(0);
    EXPECT_EQ(slider.GetValue(), 1);
    // A new image: the maximum first, then the value 1.
    slider.SetMax(511);
    slider.SetValue(1);
    EXPECT_EQ(slider.GetValue(), 1);
    EXPECT_EQ(slider.slider()->maximum(), 511);
}

class SliderEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_slider.resize(200, 30);
        m_slider.SetMax(100);
        m_slider.SetValue(1);
        m_slider.show();
        // A fatal failure in SetUp keeps the test body from running, so no events go to a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_slider, hw::test::kWaitMs));
        m_slider.slider()->setFocus();
    }

    // QSlider's own initStyleOption is protected, so the option is filled in by hand and the style
    // asked for the handle's rectangle. The result holds only for the current value and range.
    QPoint HandleCentre() const {
        QSlider* s = m_slider.slider();
        QStyleOptionSlider option;
        option.initFrom(s);
        option.orientation = s->orientation();
        option.minimum = s->minimum();
        option.maximum = s->maximum();
        option.sliderPosition = s->sliderPosition();
        option.sliderValue = s->value();
        option.singleStep = s->singleStep();
        option.pageStep = s->pageStep();
        option.subControls = QStyle::SC_All;
        return s->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s)
            .center();
    }

    hw::CSlider m_slider;
    // The spies must follow m_slider, whose address they take. They listen before SetUp runs, so a
    // signal raised by its SetMax or SetValue would be counted too.
    QSignalSpy m_mouseUps{&m_slider, &hw::CSlider::MouseUp};
    QSignalSpy m_keyUps{&m_slider, &hw::CSlider::KeyUp};
};

TEST_F(SliderEventsTest, SettingMaxOrValueRaisesNothing) {
    m_slider.SetMax(40);
    m_slider.SetValue(30);
    // This forces the value from 30 down to 1, and even that change must stay silent.
    m_slider.SetMax(0);
    EXPECT_EQ(m_mouseUps.count(), 0);
    EXPECT_EQ(m_keyUps.count(), 0);
}

TEST_F(SliderEventsTest, DragReportsOnlyOnRelease) {
    QSlider* s = m_slider.slider();
    const QPoint start = HandleCentre();
    QTest::mousePress(s, Qt::LeftButton, {}, start);
    QTest::mouseMove(s, start + QPoint(60, 0));
    QTest::mouseMove(s, start + QPoint(120, 0));
    // How far 120 pixels carry the value depends on the style, so the number is kept for
    // comparison after the release instead of being spelled out.
    const long dragged = m_slider.GetValue();
    EXPECT_GT(dragged, 1);
    EXPECT_EQ(m_mouseUps.count(), 0);
    QTest::mouseRelease(s, Qt::LeftButton, {}, start + QPoint(120, 0));
    EXPECT_EQ(m_mouseUps.count(), 1);
    EXPECT_EQ(m_slider.GetValue(), dragged);
    EXPECT_EQ(m_keyUps.count(), 0);
}

TEST_F(SliderEventsTest, ClickReportsOneMouseUp) {
    // With the value at 1 the handle sits at the left end, so this press lands on the groove, away
    // from the handle.
    QTest::mouseClick(m_slider.slider(), Qt::LeftButton, {}, QPoint(180, 15));
    EXPECT_EQ(m_mouseUps.count(), 1);
}

TEST_F(SliderEventsTest, KeyReportsOnReleaseNotOnRepeat) {
    QSlider* s = m_slider.slider();
    QTest::keyPress(s, Qt::Key_Right);
    // The last argument marks the release as auto-repeat, as sent while a key is held down. The
    // two presses take the value from 1 to 3, and only the real release may count.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(s, &repeatRelease);
    QTest::keyPress(s, Qt::Key_Right);
    EXPECT_EQ(m_slider.GetValue(), 3);
    EXPECT_EQ(m_keyUps.count(), 0);
    QTest::keyRelease(s, Qt::Key_Right);
    EXPECT_EQ(m_keyUps.count(), 1);
    EXPECT_EQ(m_mouseUps.count(), 0);
}

// The wheel would move the value with no release to bring the grid size box along.
TEST_F(SliderEventsTest, WheelLeavesTheValue) {
    QSlider* s = m_slider.slider();
    const QPointF at(100, 15);
    QWheelEvent wheel(at, s->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(s, &wheel);
    EXPECT_EQ(m_slider.GetValue(), 1);
}

} // namespace
