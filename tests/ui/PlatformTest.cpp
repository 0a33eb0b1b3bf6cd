// The stand-in for the desktop framework: templates and dialog units, data
// exchange with its messages, the string table's tool tips, the message box.
#include "UiTestSupport.h"

#include "platform/CChildDialog.h"
#include "platform/DataExchange.h"
#include "platform/DialogTemplate.h"
#include "platform/StringTable.h"
#include "tests/support/Waiting.h"
#include "ui/Resource.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace ui_tests;

namespace {

// Horizontal units are quarters of the base width and vertical ones eighths of the base height. On
// the 6 x 13 base, 146 becomes 146 * 6 / 4 = 219 and 113 becomes 113 * 13 / 8 = 183.625, rounded
// to 184. Exact halves go up: 5 * 6 / 4 = 7.5 gives 8.
TEST(DialogUnits, ConvertWithTheFontsBaseUnitsRoundingToNearest) {
    struct Case {
        QRect du;
        QSize base;
        QRect px;
    };
    // Width and height are converted by themselves, not as the distance between converted edges.
    // In the third row 127 units are 190.5 pixels and give 191, while the edges at 8 and 198 would
    // give 190.
    const Case cases[] = {
        // The classic 6 x 13 base: 407 x 199 units are 610.5 x 323.375 pixels.
        {{0, 0, 407, 199}, {6, 13}, {0, 0, 611, 323}},
        {{146, 113, 16, 14}, {6, 13}, {219, 184, 24, 23}},
        {{5, 172, 127, 22}, {6, 13}, {8, 280, 191, 36}},
        // A wider font widens every x; y follows the height alone.
        {{146, 113, 16, 14}, {7, 13}, {256, 184, 28, 23}},
        {{9, 8, 128, 118}, {8, 16}, {18, 16, 256, 236}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4 at base %5x%6")
                         .arg(c.du.x())
                         .arg(c.du.y())
                         .arg(c.du.width())
                         .arg(c.du.height())
                         .arg(c.base.width())
                         .arg(c.base.height())
                         .toStdString());
        EXPECT_EQ(hw::MapDialogRect(c.du, c.base), c.px);
    }
}

TEST(DialogUnits, BaseUnitsAreTheAverageAlphabetWidthAndTheLineHeight) {
    QFont font = QApplication::font();
    font.setPointSize(8);
    const QSize base = hw::DialogBaseUnits(font);
    const QFontMetrics metrics(font);
    const double average = metrics.horizontalAdvance(QStringLiteral(
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                           52.0;
    // The base width is a whole number of pixels, so it may lie half a pixel from the true
    // average; the rest of the tolerance is slack for the way it is rounded.
    EXPECT_NEAR(base.width(), average, 0.51 + 1.0 / 26);
    EXPECT_EQ(base.height(), metrics.height());
}

TEST(DialogTemplates, EveryTemplateOfTheProgramLoads) {
    for (int id : {102, 138, 139, 140}) {
        SCOPED_TRACE(id);
        hw::DialogTemplate dialog;
        ASSERT_NO_THROW(dialog = hw::LoadDialogTemplate(id));
        EXPECT_EQ(dialog.id, id);
        EXPECT_FALSE(dialog.controls.empty());
    }
    // An id without a template has to end in an exception, not in an empty dialog.
    EXPECT_THROW(hw::LoadDialogTemplate(4711), hw::TemplateError);
}

TEST(DialogTemplates, MistakesAreReportedWithTheControlsId) {
    // The opening is left unfinished and closed with "]}" after each control is put in. The
    // dialog's own id is 7, so "id 5" in a message can only mean the control.
    const char* head = R"({"id": 7, "size": [10, 10], "controls": [)";
    struct Case {
        const char* control;
        const char* named;
    };
    const Case cases[] = {
        {R"({"id": 5, "kind": "slidebar", "rect": [0, 0, 1, 1]})", "slidebar"},
        {R"({"id": 5, "kind": "edit", "rect": [0, 0, 1, 1], "style": ["sparkly"]})", "sparkly"},
        {R"({"id": 5, "kind": "edit", "rect": [0, 0, 1]})", "rect"},
        {R"({"id": 5, "kind": "edit", "rect": [0, 0, 1, "x"]})", "rect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const QByteArray json = QByteArray(head) + c.control + "]}";
        try {
            hw::ParseDialogTemplate(json);
            // Reached only if the parser took the mistake without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const hw::TemplateError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("id 5"), std::string::npos) << what;
            EXPECT_NE(what.find(c.named), std::string::npos) << what;
        }
    }
    // Text that is not JSON at all has to come out as the same exception type, so callers need to
    // catch only one.
    EXPECT_THROW(hw::ParseDialogTemplate("{not json"), hw::TemplateError);
}

// A small page of our own: one edit box for a number, one for a name.
constexpr const char* kExchangeTemplate = R"({
  "id": 9001, "font": {"face": "MS Sans Serif", "points": 8}, "size": [120, 60],
  "style": ["child"],
  "controls": [
    {"id": 10, "kind": "edit", "rect": [5, 5, 40, 12], "style": ["border", "tabstop"]},
    {"id": 11, "kind": "edit", "rect": [5, 20, 40, 12], "style": ["border", "tabstop"]},
    {"id": 12, "kind": "edit", "rect": [5, 35, 40, 12], "style": ["border", "number", "tabstop"]},
    {"id": 20, "kind": "radiobutton", "caption": "A", "rect": [60, 5, 30, 10], "style": ["group"]},
    {"id": 21, "kind": "radiobutton", "caption": "B", "rect": [60, 15, 30, 10]},
    {"id": 22, "kind": "radiobutton", "caption": "C", "rect": [60, 25, 30, 10], "style": ["group"]},
    {"id": 23, "kind": "radiobutton", "caption": "D", "rect": [60, 35, 30, 10]}
  ]})";

// A page with limits that the tests can change through its public members. UpdateData(false) runs
// the exchange from members to boxes and UpdateData(true) from boxes to members; the one
// DoDataExchange() serves both directions.
class CExchangePage : public QWidget, public hw::CDialogData {
  public:
    CExchangePage() : CDialogData(this) {
        hw::BuildDialog(this, hw::ParseDialogTemplate(kExchangeTemplate));
    }
    unsigned m_nValue = 5;
    unsigned m_nMin = 1;
    unsigned m_nMax = 60;
    QString m_strName = QStringLiteral("name");
    int m_nMaxChars = 8;

  protected:
    // The DDV calls are given no control id, so each has to come straight after the DDX call of
    // its own box, the one a failure is blamed on. The order also decides what is still read after
    // a failure: the number comes first, the name second.
    void DoDataExchange(hw::CDataExchange& dx) override {
        hw::DDX_Text(dx, 10, m_nValue);
        hw::DDV_MinMaxUInt(dx, m_nValue, m_nMin, m_nMax);
        hw::DDX_Text(dx, 11, m_strName);
        hw::DDV_MaxChars(dx, m_strName, m_nMaxChars);
    }
};

// Each test starts with a page that is shown, active and already filled from its members.
class DataExchangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        page.show();
        page.activateWindow();
        // Without an active window QApplication::focusWidget() gives null, and the tests that look
        // at the focus could not work.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page, hw::test::kWaitMs));
        ASSERT_TRUE(page.UpdateData(false));
    }
    QLineEdit* Box(int id) { return Item<QLineEdit>(&page, id); }

    // The recorder is declared before the page, so it is there before the page is built and
    // outlives it.
    CMessageRecorder messages;
    CExchangePage page;
};

TEST_F(DataExchangeTest, WritingPutsTheMembersIntoTheBoxes) {
    EXPECT_EQ(Box(10)->text(), "5");
    EXPECT_EQ(Box(11)->text(), "name");
    // The template sets no limit for this box; the 8 comes from DDV_MaxChars during the writing
    // pass.
    EXPECT_EQ(Box(11)->maxLength(), 8);
    EXPECT_TRUE(messages.shown.empty());
}

// A text is first read as an unsigned number, with blanks around it allowed, and then held against
// the range. 4294967296 is 2 to the power of 32, one more than 32 bits hold. It has to be refused
// as no number: wrapped round to 0 it would bring up the range message instead.
TEST_F(DataExchangeTest, ReadingChecksNumbersWithTheFrameworksMessages) {
    struct Case {
        const char* text;
        const char* message; // nullptr: accepted
        unsigned value;
    };
    const Case cases[] = {
        {"17", nullptr, 17},
        {" 42 ", nullptr, 42},
        {"1", nullptr, 1},
        {"60", nullptr, 60},
        {"", "Please enter a positive integer.", 0},
        {"abc", "Please enter a positive integer.", 0},
        {"12a", "Please enter a positive integer.", 0},
        {"-3", "Please enter a positive integer.", 0},
        {"4294967296", "Please enter a positive integer.", 0},
        {"0", "Please enter an integer between 1 and 60.", 0},
        {"61", "Please enter an integer between 1 and 60.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.Clear();
        page.m_nValue = 5;
        // The focus is put into the other box first, so finding it in the number's box afterwards
        // proves that the failed check moved it.
        Box(11)->setFocus();
        Box(10)->setText(QString::fromLatin1(c.text));
        const bool ok = page.UpdateData(true);
        if (!c.message) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(page.m_nValue, c.value);
            EXPECT_TRUE(messages.shown.empty());
            continue;
        }
        EXPECT_FALSE(ok);
        ASSERT_EQ(messages.Texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(messages.shown[0].icon, hw::MessageIcon::Exclamation);
        // The box has the focus back with its whole text selected.
        EXPECT_EQ(QApplication::focusWidget(), Box(10));
        EXPECT_EQ(Box(10)->selectedText(), Box(10)->text());
    }
}

TEST_F(DataExchangeTest, AFailedCheckStopsThePass) {
    Box(10)->setText(QStringLiteral("99"));
    Box(11)->setText(QStringLiteral("other"));
    EXPECT_FALSE(page.UpdateData(true));
    EXPECT_EQ(page.m_strName, "name"); // the name box came after the failure
    EXPECT_EQ(messages.shown.size(), 1u);
    // The page remembers the box that failed, and the next pass that succeeds sets this back to
    // null.
    EXPECT_EQ(page.FailedControl(), Box(10));

    Box(10)->setText(QStringLiteral("9"));
    EXPECT_TRUE(page.UpdateData(true));
    EXPECT_EQ(page.m_strName, "other");
    EXPECT_EQ(page.FailedControl(), nullptr);
}

// With a minimum of 1 and a maximum of 0 no number fits. The limits are neither swapped nor
// ignored, and the message names them as they are.
TEST_F(DataExchangeTest, AnEmptyRangeAcceptsNothing) {
    page.m_nMax = 0;
    Box(10)->setText(QStringLiteral("1"));
    EXPECT_FALSE(page.UpdateData(true));
    EXPECT_EQ(messages.Texts(), QStringList{"Please enter an integer between 1 and 0."});
}

TEST_F(DataExchangeTest, ATextOverItsLimitIsRefused) {
    Box(11)->setMaxLength(32767); // as if the box had been filled before its limit was set
    // Nine letters against a limit of eight. The raised maxLength is needed because QLineEdit
    // would otherwise cut the text to "ninechar", which passes the check.
    Box(11)->setText(QStringLiteral("ninechars"));
    EXPECT_FALSE(page.UpdateData(true));
    EXPECT_EQ(messages.Texts(), QStringList{"Please enter no more than 8 characters."});
    EXPECT_EQ(QApplication::focusWidget(), Box(11));
    EXPECT_EQ(Box(11)->selectedText(), "ninechars");
}

// Box 12 has the "number" style in the template, so letters, the minus sign and the blank are
// dropped key by key. Box 10 lacks it and already holds the 5 from the first writing pass, hence
// "51a".
TEST_F(DataExchangeTest, ADigitsOnlyBoxTakesDigitsOnly) {
    Box(12)->setFocus();
    QTest::keyClicks(Box(12), QStringLiteral("1a2-3 x4"));
    EXPECT_EQ(Box(12)->text(), "1234");
    QTest::keyClicks(Box(10), QStringLiteral("1a"));
    EXPECT_EQ(Box(10)->text(), "51a"); // an ordinary box takes anything
}

// The "group" style on buttons 20 and 22 starts a new group each time, which makes the pairs 20
// with 21 and 22 with 23, although the four share one parent.
TEST_F(DataExchangeTest, RadioButtonsExcludeEachOtherWithinTheirGroup) {
    hw::CheckRadioButton(&page, 20, 21, 20);
    hw::CheckRadioButton(&page, 22, 23, 23);
    QTest::mouseClick(Item<QRadioButton>(&page, 21), Qt::LeftButton);
    EXPECT_EQ(hw::GetCheckedRadioButton(&page, 20, 21), 21);
    EXPECT_FALSE(hw::IsDlgButtonChecked(&page, 20));
    EXPECT_EQ(hw::GetCheckedRadioButton(&page, 22, 23), 23); // the other group keeps its own
    hw::CheckDlgButton(&page, 21, false);
    // 0 means that no button in the range is checked, a state the program can bring about by
    // unchecking the one that was.
    EXPECT_EQ(hw::GetCheckedRadioButton(&page, 20, 21), 0);
}

// The template is parsed a second time here, so the built widgets are compared with the source
// data. The base units come from the page's own font, since another font would give other pixel
// positions.
TEST(DialogBuilder, ControlsCarryTheirIdsAndStandWhereTheTemplateSays) {
    CExchangePage page;
    const hw::DialogTemplate dialog = hw::ParseDialogTemplate(kExchangeTemplate);
    const QSize base = hw::DialogBaseUnits(page.font());
    for (const hw::ControlTemplate& c : dialog.controls) {
        SCOPED_TRACE(c.id);
        QWidget* w = hw::GetDlgItem(&page, c.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->property("controlId").toInt(), c.id);
        EXPECT_EQ(w->objectName(), QString::number(c.id));
        EXPECT_EQ(hw::ControlId(w), c.id);
        EXPECT_EQ(w->geometry(), hw::MapDialogRect(c.rect, base));
    }
    EXPECT_EQ(page.size(), hw::MapDialogRect(QRect(0, 0, 120, 60), base).size());
    // The tab order is the template's.
    EXPECT_EQ(Item(&page, 10)->nextInFocusChain(), Item(&page, 11));
    EXPECT_EQ(Item(&page, 11)->nextInFocusChain(), Item(&page, 12));
}

// Uses one of the program's own templates, 138, with an exchange that does nothing, so that no
// check or message can get in the way of the keys.
class CKeyPage : public hw::CChildDialog {
  public:
    explicit CKeyPage(QWidget* parent) : CChildDialog(138, parent) {}

  protected:
    void DoDataExchange(hw::CDataExchange&) override {}
};

TEST(ChildDialog, EnterStaysInsideThePageAndEscapeReachesTheWindow) {
    QDialog window;
    auto* done = new QPushButton(QStringLiteral("Done"), &window);
    // Enter in a line edit of a QDialog normally clicks the default button. Making this one the
    // default means a key that slips out of the page shows up as a click.
    done->setDefault(true);
    auto* page = new CKeyPage(&window);
    page->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, hw::test::kWaitMs));
    QSignalSpy clicked(done, &QPushButton::clicked);
    QLineEdit* box = Item<QLineEdit>(page, hw::IDC_MAP_FILE);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(window.isVisible());
    // Escape has to pass through the page to the window, which closes as rejected without the
    // button being clicked.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(clicked.count(), 0);
    // The page's own default button never takes Enter from the window.
    EXPECT_FALSE(Item<QPushButton>(page, hw::IDOK)->isDefault());
    EXPECT_TRUE(Item<QPushButton>(page, hw::IDOK)->isHidden());
}

// The tip is found through the "controlId" property alone, so a bare widget with that property is
// enough. Ids without a tip give an empty string, and so does an unknown id passed to
// LoadString().
TEST(StringTable, ToolTipsAnswerByControlId) {
    QWidget host;
    struct Case {
        int id;
        const char* tip;
    };
    const Case cases[] = {
        {hw::IDC_LOAD, "Load HeightMap file"},
        {hw::IDC_SHOW_GRID, "Show grid over heightmap"},
        {hw::IDC_BROWSE, "Set export file"},
        {hw::IDC_H_FACTOR, "Height multiplier"},
        {hw::IDC_X_SIZE, "X size of one polyhedron"},
        {hw::IDC_Y_SIZE, "Y size of one polyhedron"},
        {hw::IDC_DETAIL_FACE, "Set \"Detail\" flag for 'grey' or all polyhedrons"},
        {hw::IDC_DETAIL_RED, "Set \"Detail\" flag for 'red' polyhedrons"},
        {hw::IDC_DETAIL_GREEN, "Set \"Detail\" flag for 'green' polyhedrons"},
        {hw::IDC_DETAIL_BLUE, "Set \"Detail\" flag for 'blue' polyhedrons"},
        {hw::IDC_GRID_SIZE, ""},
        {1, ""},
        {hw::IDC_STATIC, ""},
        {0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QWidget control(&host);
        control.setProperty("controlId", c.id);
        EXPECT_EQ(hw::OnToolTipNeedText(&control), QString::fromUtf8(c.tip));
    }
    EXPECT_EQ(hw::LoadString(101), "&About Hillwright...");
    EXPECT_EQ(hw::LoadString(4712), "");
}

TEST(MessageBoxes, TheDesktopBoxCarriesTheApplicationNameIconAndButtons) {
    // Without a handler of the tests' own, AfxMessageBox() opens a real QMessageBox.
    hw::SetMessageBoxes(nullptr);
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // The box blocks the caller until it is answered, so the answer is queued beforehand and runs
    // in the box's own event loop. The locals captured by reference stay alive meanwhile, because
    // the call below has not returned.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The properties are copied out while the box is open and compared after it has closed.
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->button(QMessageBox::Cancel)->click();
    });
    const hw::MessageResult result =
        hw::AfxMessageBox(nullptr, QStringLiteral("Map size exceede Quake2 limits. Continue?"),
                          hw::MessageIcon::Question, hw::MessageButtons::OkCancel);
    EXPECT_EQ(result, hw::MessageResult::Cancel);
    EXPECT_EQ(title, "Hillwright");
    EXPECT_EQ(text, "Map size exceede Quake2 limits. Continue?");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, QMessageBox::Ok | QMessageBox::Cancel);
}

} // namespace
