// The dialog as a user sees it at the desktop's font: every text fits its
// control, nothing sticks out of its window, and no two controls overlap.
#include "DialogFixture.h"
#include "ui/CNewMapDlg.h"

#include "platform/CMultiLineButton.h"
#include "ui/Resource.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QRadioButton>

using namespace ui_tests;

namespace {

// Takes out every ampersand, so that a mnemonic mark is not measured as a letter: "&Open" counts
// as "Open". The argument is copied first, since remove changes the string it works on.
QString Shown(const QString& caption) {
    QString text = caption;
    return text.remove(QLatin1Char('&'));
}

// Why the text of w does not fit, or empty when it does.
QString TextProblem(const QWidget* w) {
    // The widget's own font is measured, so a control with a font different from the dialog's is
    // judged by what it draws.
    const QFontMetrics fm(w->font());
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty())
            return {};
        // The contents rectangle leaves out the label's frame, so a framed label has less room
        // than its width and height suggest.
        QRect room = label->contentsRect();
        // The indent stands on the side the text is aligned to.
        const int indent = label->indent() > 0 ? label->indent() : 0;
        // A negative indent, Qt's default, has been turned into 0 above. Centred text gives up no
        // room at all; text aligned neither right nor to the centre counts as left.
        if (label->alignment() & Qt::AlignRight)
            room.adjust(0, 0, -indent, 0);
        else if (!(label->alignment() & Qt::AlignHCenter))
            room.adjust(indent, 0, 0, 0);
        // Blanks at the end of a caption take no room that anybody sees.
        QString text = label->text();
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        // A wrapped text is laid out at the label's width in a height of 10000, so the height that
        // comes back is what the text needs, not what it has. The width can still come out too
        // large when a single word is wider than the label. Without word wrap the text is measured
        // as one line.
        const QRect need = label->wordWrap() ? fm.boundingRect(QRect(0, 0, room.width(), 10000),
                                                               Qt::TextWordWrap, text)
                                             : QRect(0, 0, fm.horizontalAdvance(text), fm.height());
        if (need.width() > room.width() || need.height() > room.height())
            return QStringLiteral("needs %1x%2, has %3x%4")
                       .arg(need.width())
                       .arg(need.height())
                       .arg(room.width())
                       .arg(room.height()) +
                   QStringLiteral(" at %1,%2 %3x%4")
                       .arg(w->x())
                       .arg(w->y())
                       .arg(w->width())
                       .arg(w->height());
        return {};
    }
    // The size hint covers the indicator and its gap as well as the caption, which the bare text
    // width would miss. Only the width is compared.
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        const QSize need = w->sizeHint();
        if (need.width() > w->width())
            return QStringLiteral("needs %1 across, has %2").arg(need.width()).arg(w->width());
        return {};
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        // Three pixels on each side are kept free for the border: a button 75 wide and 23 high
        // leaves 69 by 17 for its caption.
        const QRect room = w->rect().adjusted(3, 3, -3, -3);
        const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap,
                                           Shown(button->text()));
        // More than one line's height means the caption had to break. A plain push button does not
        // break lines by itself, so a caption that wraps passes only on a CMultiLineButton, even
        // where the wrapped text would fit.
        const bool wraps = need.height() > fm.height();
        if (need.width() > room.width() || need.height() > room.height() ||
            (wraps && !dynamic_cast<const hw::CMultiLineButton*>(button)))
            return QStringLiteral("needs %1x%2, has %3x%4")
                .arg(need.width())
                .arg(need.height())
                .arg(room.width())
                .arg(room.height());
        return {};
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
        // The 6 pixels allow for the title standing in from the ends of the frame.
        const int need = fm.horizontalAdvance(Shown(box->title())) + 6;
        if (need > box->width())
            return QStringLiteral("title needs %1, has %2").arg(need).arg(box->width());
        return {};
    }
    // Other kinds of widget, such as edit boxes, have no caption to measure and count as fitting.
    return {};
}

// Tells which controls may enclose others. A label qualifies only when it has a frame and no text;
// a framed label with text must stay clear of its neighbours.
bool IsFrameOrGroup(const QWidget* w) {
    if (qobject_cast<const QGroupBox*>(w))
        return true;
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && label->text().isEmpty() && label->frameShape() != QFrame::NoFrame;
}

// Both tests walk the pairs from Hosts, take each host's widgets from Controls and put Name into
// the failure message.
class LayoutTest : public DialogFixture {
  protected:
    // The visible controls of the dialog and of every page, page by page.
    std::vector<std::pair<QString, QWidget*>> Hosts() const {
        return {{"main dialog", dlg.get()},
                {"General", dlg->GeneralPage()},
                {"Style", dlg->StylePage()},
                {"Textures", dlg->TexturesPage()},
                {"New Height Map", &newMap}};
    }
    // Mutable because Hosts is const but hands out a plain QWidget pointer to it. The pointers in
    // that list own nothing and hold only as long as the fixture.
    mutable hw::CNewMapDlg newMap{hw::GroundParameters{}};
    static std::vector<QWidget*> Controls(const QWidget* host) {
        std::vector<QWidget*> controls;
        // Direct children only: their geometry is in the host's coordinates, which the overlap
        // test relies on, and the inner parts of a compound control are not taken for controls.
        for (QWidget* w : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // isHidden looks at the control's own state, not its parent's, so the controls of a
            // page that is not in front are still checked.
            if (!w->isHidden() && w->property("controlId").isValid())
                controls.push_back(w);
        }
        return controls;
    }
    static QString Name(const QWidget* w) {
        const int id = hw::ControlId(w);
        QString text;
        if (const auto* l = qobject_cast<const QLabel*>(w))
            text = l->text();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            text = b->text();
        else if (const auto* g = qobject_cast<const QGroupBox*>(w))
            text = g->title();
        // A control that is no label, button or group box shows its id with empty quotes.
        return QStringLiteral("%1 \"%2\"").arg(id).arg(text);
    }
};

TEST_F(LayoutTest, EveryTextFitsItsControl) {
    Load(MakeImage(640, 480));
    Item<QLabel>(dlg->GeneralPage(), hw::IDC_MAX_MAP_SIZE)
        ->setText(QStringLiteral("8000x8000x15301"));
    Item<QLabel>(dlg->GeneralPage(), hw::IDC_POLYHEDRONS)->setText(QStringLiteral("4294967295"));
    hw::SetDlgItemText(dlg.get(), hw::IDC_SHOW_GRID, QStringLiteral("Hide Grid"));
    // Every limit passed, with figures as long as they get, and what the map
    // uses; a fitted map's lines, every limit over one unit finer.
    const QString limits[] = {
        QStringLiteral(
            "Quake 2 limits: over (4294967295 brushes > 8192; 42949672950 brush sides "
            "> 65536; at least 65538 planes > 65536; x reaches -1599960000; y reaches "
            "1599960000; z reaches 15301)\n"
            "Used: brushes 4294967295 of 8192 (52428799%), brush sides 42949672950 of 65536 "
            "(65535999%), planes at least 65538 of 65536 (100%), world reach 1599960000 of 4096 "
            "(39061523%)"),
        QStringLiteral(
            "Quake 2 limits: within\n"
            "Max error reached: 15300\n"
            "Used: brushes 6144 of 8192 (75%), brush sides 49152 of 65536 (75%), planes 49152 "
            "of 65536 (75%), world reach 4095 of 4096 (99.9%)\n"
            "Fit: max error 15300 within the Quake 2 limits less 25%, held by the brushes, "
            "brush sides and planes (at max error 15299: 6145 brushes > 6144; 49153 brush "
            "sides > 49152; at least 49154 planes > 49152); the counts do not fall steadily "
            "here: max error 15301 is over"),
    };
    // The other controls are measured again with each text, so a misfit elsewhere is reported
    // twice.
    for (const QString& text : limits) {
        Item<QLabel>(dlg->GeneralPage(), hw::IDC_Q2_LIMITS)->setText(text);
        for (const auto& [page, host] : Hosts()) {
            for (const QWidget* w : Controls(host)) {
                const QString problem = TextProblem(w);
                EXPECT_TRUE(problem.isEmpty())
                    << page.toStdString() << ": " << Name(w).toStdString() << " "
                    << problem.toStdString();
            }
        }
    }
    // The tabs' captions belong to no control that TextProblem measures, so they are checked here.
    QTabBar* bar = Tabs(*dlg)->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        const int need = bar->fontMetrics().horizontalAdvance(bar->tabText(i));
        EXPECT_LE(need, bar->tabRect(i).width()) << bar->tabText(i).toStdString();
    }
}

TEST_F(LayoutTest, ControlsStayInsideTheirWindowAndApart) {
    for (const auto& [page, host] : Hosts()) {
        const std::vector<QWidget*> controls = Controls(host);
        for (const QWidget* w : controls) {
            EXPECT_TRUE(host->rect().contains(w->geometry()))
                << page.toStdString() << ": " << Name(w).toStdString() << " sticks out";
        }
        // Starting j after i compares each pair once and no control with itself.
        for (std::size_t i = 0; i < controls.size(); ++i) {
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const QWidget* a = controls[i];
                const QWidget* b = controls[j];
                // Controls that merely touch do not intersect: one at x 0 and 10 wide is clear of
                // one at x 10.
                if (!a->geometry().intersects(b->geometry()))
                    continue;
                // A frame or a group box may hold other controls, whole.
                const bool framed = (IsFrameOrGroup(a) && a->geometry().contains(b->geometry())) ||
                                    (IsFrameOrGroup(b) && b->geometry().contains(a->geometry()));
                // Either one may be the container, but a control that crosses its edge fails.
                EXPECT_TRUE(framed) << page.toStdString() << ": " << Name(a).toStdString()
                                    << " overlaps " << Name(b).toStdString();
            }
        }
    }
    // The pages fit into the tab control below its tabs.
    for (const auto& [page, host] : Hosts()) {
        if (host == dlg.get() || host == &newMap)
            continue;
        EXPECT_TRUE(Tabs(*dlg)->rect().contains(host->geometry())) << page.toStdString();
        // QRect's bottom is the last row inside: a bar at y 0 and 20 high gives 19.
        EXPECT_GE(host->y(), Tabs(*dlg)->tabBar()->geometry().bottom()) << page.toStdString();
    }
}

} // namespace
