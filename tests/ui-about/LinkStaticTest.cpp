// Static texts acting as links: target, font, size, colours, hover and clicks.
#include "ui/CLinkStatic.h"

#include "TestSupport.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace hw;
using namespace hw::test;

namespace {

// Attaches a link object to a plain label and checks the label afterwards, since the link shows
// its state through the label's text, tool tip, font, size and palette. The fixture places a 180 x
// 40 label at (20, 30); Attach gives it a text, hands it to the link and shows the dialog. Clicks
// end in the shell recorder, whose answer a test can turn to failure, and a failed open then shows
// up in the desktop and message box recorders. Two tests attach links of their own to extra labels
// in the same dialog.
class LinkStaticTest : public ::testing::Test {
  protected:
    LinkStaticTest() {
        dialog.resize(400, 200);
        label = new QLabel(&dialog);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(20, 30, 180, 40);
    }

    // The text goes in before SubclassLabel, because attaching takes it as the target when none is
    // set and fits the label to it. A test that wants another target has to call SetTarget first.
    void Attach(const QString& text) {
        label->setText(text);
        link.SubclassLabel(label);
        dialog.show();
    }

    QColor DrawnColour() const { return label->palette().color(QPalette::WindowText); }

    // Members are destroyed in reverse order: the link goes before the dialog that deletes its
    // label, and the recorders go last.
    CShellRecorder shell;
    CMessageBoxRecorder boxes;
    CDesktopRecorder desktop;
    QWidget dialog;
    QLabel* label = nullptr;
    CLinkStatic link;
};

TEST_F(LinkStaticTest, TakesItsTextAsTargetWhenNoneIsSet) {
    Attach(QStringLiteral("https://example.org/hillwright"));
    EXPECT_EQ(link.GetTarget(), QStringLiteral("https://example.org/hillwright"));
    EXPECT_EQ(label->text(), QStringLiteral("https://example.org/hillwright"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("https://example.org/hillwright"));

    MouseClick(label);
    ASSERT_EQ(shell.openedUrls.size(), 1u);
    EXPECT_EQ(shell.openedUrls[0], QUrl(QStringLiteral("https://example.org/hillwright")));
}

TEST_F(LinkStaticTest, KeepsATargetSetBeforeAttaching) {
    link.SetTarget(QStringLiteral("mailto:author@example.org"));
    Attach(QStringLiteral("Write to the author"));
    EXPECT_EQ(link.GetTarget(), QStringLiteral("mailto:author@example.org"));
    EXPECT_EQ(label->text(), QStringLiteral("Write to the author"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("mailto:author@example.org"));
}

TEST_F(LinkStaticTest, AnEmptyLabelShowsItsTarget) {
    link.SetTarget(QStringLiteral("https://example.org/"));
    Attach(QString());
    EXPECT_EQ(label->text(), QStringLiteral("https://example.org/"));
}

TEST_F(LinkStaticTest, UnderlinedUnlessSwitchedOff) {
    QFont windowFont = label->font();
    windowFont.setUnderline(false);
    for (const bool underlined : {true, false}) {
        SCOPED_TRACE(underlined);
        QLabel* other = new QLabel(QStringLiteral("link"), &dialog);
        other->setFont(windowFont);
        CLinkStatic otherLink;
        otherLink.SetUnderlined(underlined);
        otherLink.SubclassLabel(other);
        EXPECT_EQ(other->font().underline(), underlined);
        // Comparing the whole font shows that attaching sets the underline and leaves family, size
        // and weight as they were.
        QFont expected = windowFont;
        expected.setUnderline(underlined);
        EXPECT_EQ(other->font(), expected);
    }
}

TEST_F(LinkStaticTest, FitsToItsTextFromTheAnchoredEdges) {
    struct Case {
        const char* what;
        Qt::Alignment align;
        // Expected rectangle, given the text size (w, h) and the 180 x 40 box at (20, 30).
        QRect (*expected)(int w, int h);
    };
    const Case cases[] = {
        {"left and top", Qt::AlignLeft | Qt::AlignTop,
         [](int w, int h) { return QRect(20, 30, w, h); }},
        {"centred", Qt::AlignHCenter | Qt::AlignTop,
         [](int w, int h) {
             // Integer division trims the same amount from both sides, so an odd remainder stays
             // in the width: for w = 61, d is 59 and the label ends up 62 wide.
             const int d = (180 - w) / 2;
             return QRect(20 + d, 30, 180 - 2 * d, h);
         }},
        {"right", Qt::AlignRight | Qt::AlignTop,
         [](int w, int h) { return QRect(200 - w, 30, w, h); }},
        {"centred vertically", Qt::AlignLeft | Qt::AlignVCenter,
         [](int w, int h) {
             const int d = (40 - h) / 2;
             return QRect(20, 30 + d, w, 40 - 2 * d);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* box = new QLabel(QStringLiteral("short text"), &dialog);
        box->setAlignment(c.align);
        box->setGeometry(20, 30, 180, 40);
        CLinkStatic boxLink;
        boxLink.SubclassLabel(box);
        const QFontMetrics metrics(box->font(), box);
        const int w = metrics.horizontalAdvance(box->text());
        const int h = metrics.height();
        // If the text filled the box there would be nothing to trim, and the alignments could not
        // be told apart.
        ASSERT_LT(w, 180);
        ASSERT_LT(h, 40);
        EXPECT_EQ(box->geometry(), c.expected(w, h));
        // Frees the label in each pass. boxLink is still alive here, so a link has to bear losing
        // its label first.
        delete box;
    }
}

// The followed state holds the outcome of the latest open, not a history: a failed click turns a
// visited link back to unvisited.
TEST_F(LinkStaticTest, ColoursFollowTheLastOpen) {
    Attach(QStringLiteral("https://example.org/hillwright"));
    EXPECT_EQ(DrawnColour(), QColor(0, 0, 238));
    EXPECT_FALSE(link.IsFollowed());

    MouseClick(label);
    EXPECT_TRUE(link.IsFollowed());
    EXPECT_EQ(DrawnColour(), QColor(85, 26, 139));
    EXPECT_EQ(desktop.beeps, 0);
    EXPECT_TRUE(boxes.shown.empty());

    // Now the opener fails and nothing is registered for web pages.
    shell.openUrlAnswer = false;
    MouseClick(label);
    EXPECT_FALSE(link.IsFollowed());
    EXPECT_EQ(DrawnColour(), QColor(0, 0, 238));
    EXPECT_EQ(desktop.beeps, 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("Unable to open hyperlink:\n\nThere is no application associated\n"
                             "with the given filename extension."));
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::Ok);
}

// The link grabs the mouse while hovered, because without a grab a widget gets no move events from
// outside its own area and could not see the pointer leave by them. Moving out or hiding the label
// ends the grab and the highlight.
TEST_F(LinkStaticTest, HoverHoldsTheMouseUntilItLeaves) {
    Attach(QStringLiteral("https://example.org/hillwright"));
    const QColor highlight = QGuiApplication::palette().color(QPalette::Highlight);
    // If the highlight equalled the unvisited blue, the colour checks below could not tell the two
    // states apart.
    ASSERT_NE(highlight, QColor(0, 0, 238));

    MouseMove(label, {3, 3});
    EXPECT_TRUE(link.IsMouseOver());
    EXPECT_EQ(DrawnColour(), highlight);
    EXPECT_EQ(QWidget::mouseGrabber(), label);

    MouseMove(label, {4, 4}); // still inside: nothing changes
    EXPECT_TRUE(link.IsMouseOver());
    EXPECT_EQ(QWidget::mouseGrabber(), label);

    MouseMove(label, {label->width() + 5, 4});
    EXPECT_FALSE(link.IsMouseOver());
    EXPECT_EQ(DrawnColour(), QColor(0, 0, 238));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // Followed links show the highlight too while hovered, and their own colour after.
    link.SetFollowed(true);
    MouseMove(label, {3, 3});
    EXPECT_EQ(DrawnColour(), highlight);
    label->hide(); // a closing dialog lets go of the mouse
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(DrawnColour(), QColor(85, 26, 139));
}

TEST_F(LinkStaticTest, PointingHandOverTheLink) {
    Attach(QStringLiteral("https://example.org/hillwright"));
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
}

// Codes without a text of their own are reported by number, negative ones included. 4 lies between
// 2 and 26 and is still unknown, so a text belongs to a single code and not to a range.
TEST(LinkStaticErrors, TextsOfTheResultCodes) {
    const struct {
        int code;
        const char* reason;
    } cases[] = {
        {26, "A sharing violation occurred. "},
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {27, "The filename association is\nincomplete or invalid."},
        {32, "The specified dynamic-link library was not found."},
        {33, "Unknown Error (33) occurred."},
        {-7, "Unknown Error (-7) occurred."},
        {4, "Unknown Error (4) occurred."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CLinkStatic::OpenErrorText(c.code),
                  QStringLiteral("Unable to open hyperlink:\n\n") + QString::fromUtf8(c.reason));
    }
}

} // namespace
