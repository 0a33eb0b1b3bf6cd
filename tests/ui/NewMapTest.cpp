// "New...": the New Height Map dialog's checks, and generated ground in the
// main dialog as a loaded file.

#include "DialogFixture.h"

#include "image/PackedDib.h"
#include "ui/CNewMapDlg.h"
#include "ui/CQ2LimitsLine.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeySequence>

namespace ui_tests {
namespace {

using hw::test::CModalDialogRecorder;

QLineEdit* Box(QWidget* dialog, int id) {
    return Item<QLineEdit>(dialog, id);
}

// Clicks a button near its left end, on a check mark's or a radio button's
// circle as much as on a push button.
void Click(QWidget* dialog, int id) {
    auto* button = Item<QAbstractButton>(dialog, id);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Each test gets its own dialog, shown and built from default-constructed parameters. The recorder
// is declared before the dialog, so it is in place while the dialog is constructed and outlives it
// on destruction.
class NewMapDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dlg.show();
        // A fatal failure here skips the test body, so no test clicks or types into a window that
        // never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, hw::test::kWaitMs));
    }
    CMessageRecorder messages;
    hw::CNewMapDlg dlg{hw::GroundParameters{}};
};

TEST_F(NewMapDialogTest, StartsFromTheValuesGiven) {
    hw::GroundParameters start;
    start.kind = hw::GroundKind::Waves;
    start.width = 300;
    start.height = 20;
    start.seed = 99;
    start.relief = 1234;
    // This dialog is never shown: the checks read what construction alone put into the boxes and
    // radio buttons.
    hw::CNewMapDlg other(start);
    EXPECT_EQ(other.windowTitle(), QStringLiteral("New Height Map"));
    EXPECT_TRUE(hw::IsDlgButtonChecked(&other, hw::IDC_NEW_WAVES));
    EXPECT_FALSE(hw::IsDlgButtonChecked(&other, hw::IDC_NEW_ROUGH));
    EXPECT_EQ(Box(&other, hw::IDC_NEW_WIDTH)->text(), QStringLiteral("300"));
    EXPECT_EQ(Box(&other, hw::IDC_NEW_HEIGHT)->text(), QStringLiteral("20"));
    EXPECT_EQ(Box(&other, hw::IDC_NEW_SEED)->text(), QStringLiteral("99"));
    EXPECT_EQ(Box(&other, hw::IDC_NEW_RELIEF)->text(), QStringLiteral("1234"));
    // The defaults: rough ground, 257 x 257, seed 1, the whole relief.
    EXPECT_TRUE(hw::IsDlgButtonChecked(&dlg, hw::IDC_NEW_ROUGH));
    EXPECT_EQ(Box(&dlg, hw::IDC_NEW_WIDTH)->text(), QStringLiteral("257"));
    EXPECT_EQ(Box(&dlg, hw::IDC_NEW_RELIEF)->text(), QStringLiteral("65535"));
}

// A value out of range is refused with the range, the focus back in its box
// and the dialog still open; the edges of each range pass.
TEST_F(NewMapDialogTest, OKRefusesAValueOutOfRangeWithTheRange) {
    // One box, the text typed into it and the expected outcome. An empty box gets a message of its
    // own, while "0" for the height gets the range. 2147483648 is one past the largest signed
    // 32-bit integer.
    const struct {
        int box;
        const char* typed;
        const char* message; // "" when it passes
    } cases[] = {
        {hw::IDC_NEW_WIDTH, "1", "Please enter an integer between 2 and 4097."},
        {hw::IDC_NEW_WIDTH, "4098", "Please enter an integer between 2 and 4097."},
        {hw::IDC_NEW_HEIGHT, "0", "Please enter an integer between 2 and 4097."},
        {hw::IDC_NEW_HEIGHT, "", "Please enter a positive integer."},
        {hw::IDC_NEW_SEED, "2147483648", "Please enter an integer between 0 and 2147483647."},
        {hw::IDC_NEW_RELIEF, "65536", "Please enter an integer between 0 and 65535."},
        {hw::IDC_NEW_WIDTH, "2", ""},
        {hw::IDC_NEW_HEIGHT, "4097", ""},
        {hw::IDC_NEW_SEED, "2147483647", ""},
        {hw::IDC_NEW_SEED, "0", ""},
        {hw::IDC_NEW_RELIEF, "0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box << " '" << c.typed << "'");
        // A fresh dialog for each case: the other boxes still hold their defaults, so only the
        // retyped one can be refused, and a dialog closed by an earlier case is not reused.
        hw::CNewMapDlg fresh{hw::GroundParameters{}};
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh, hw::test::kWaitMs));
        hw::test::Retype(&fresh, c.box, QString::fromLatin1(c.typed));
        messages.Clear();
        Click(&fresh, hw::IDOK);
        if (*c.message) {
            EXPECT_EQ(messages.Texts(), QStringList{QString::fromLatin1(c.message)});
            // A dialog nobody has answered also reports Rejected, so this line only rules out
            // acceptance. The visibility check below is what shows that the dialog stayed open.
            EXPECT_EQ(fresh.result(), QDialog::Rejected);
            EXPECT_TRUE(fresh.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), Box(&fresh, c.box));
        } else {
            EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
            EXPECT_EQ(fresh.result(), QDialog::Accepted);
        }
    }
}

TEST_F(NewMapDialogTest, OKGivesTheValuesTypedAndFlatTakesNoSeed) {
    Click(&dlg, hw::IDC_NEW_WAVES);
    hw::test::Retype(&dlg, hw::IDC_NEW_WIDTH, QStringLiteral("640"));
    hw::test::Retype(&dlg, hw::IDC_NEW_HEIGHT, QStringLiteral("480"));
    hw::test::Retype(&dlg, hw::IDC_NEW_SEED, QStringLiteral("31"));
    hw::test::Retype(&dlg, hw::IDC_NEW_RELIEF, QStringLiteral("20000"));
    Click(&dlg, hw::IDOK);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The spec text puts all five values into one string, so a single comparison covers the kind,
    // both sizes, the seed and the relief.
    EXPECT_EQ(hw::GroundSpecText(dlg.Parameters()), "waves:640x480:seed=31:relief=20000");

    // Greyed for flat ground, where whatever it holds is not checked.
    hw::CNewMapDlg flat{hw::GroundParameters{}};
    flat.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&flat, hw::test::kWaitMs));
    // Far above the seed's upper limit of 2147483647, so OK would be refused if the box were still
    // checked. It is typed while the default rough ground keeps the box enabled.
    hw::test::Retype(&flat, hw::IDC_NEW_SEED, QStringLiteral("99999999999"));
    EXPECT_TRUE(Box(&flat, hw::IDC_NEW_SEED)->isEnabled());
    Click(&flat, hw::IDC_NEW_FLAT);
    EXPECT_FALSE(Box(&flat, hw::IDC_NEW_SEED)->isEnabled());
    messages.Clear();
    Click(&flat, hw::IDOK);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();
    EXPECT_EQ(flat.result(), QDialog::Accepted);
    // The seed is the 1 the dialog started with, not the digits left in the greyed box.
    EXPECT_EQ(hw::GroundSpecText(flat.Parameters()), "flat:257x257:seed=1:relief=65535");
}

TEST_F(NewMapDialogTest, CancelAndEscapeGiveNothing) {
    // The line edit does not use Escape itself, so the key passes up to the dialog, which rejects.
    QTest::keyClick(Box(&dlg, hw::IDC_NEW_WIDTH), Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
    CModalDialogRecorder modal;
    // Plays the user while the dialog runs modally, so it has to be set before the call that opens
    // the dialog.
    modal.answer = [](QDialog& d) {
        Click(&d, hw::IDCANCEL);
        return d.result();
    };
    EXPECT_FALSE(hw::AskForNewGround(nullptr, hw::GroundParameters{}).has_value());
    // Without this, an empty result could also mean that no dialog was opened at all.
    EXPECT_EQ(modal.runs, 1);
}

class NewMapTest : public DialogFixture {
  protected:
    // "New..." answered with these values and OK.
    void NewMap(const QString& width, const QString& height, int kind = hw::IDC_NEW_ROUGH) {
        // Captures by copy because the recorder keeps the lambda after this call returns, when the
        // parameters are gone. Seed and relief are not typed, so they stay at what the dialog
        // opened with.
        modal.answer = [=](QDialog& d) {
            Click(&d, kind);
            hw::test::Retype(&d, hw::IDC_NEW_WIDTH, width);
            hw::test::Retype(&d, hw::IDC_NEW_HEIGHT, height);
            Click(&d, hw::IDOK);
            return d.result();
        };
        // Goes through the main dialog's Ctrl+N shortcut rather than calling the handler, so the
        // key binding is exercised too.
        QTest::keySequence(dlg.get(), QKeySequence(Qt::CTRL | Qt::Key_N));
    }
    CModalDialogRecorder modal;
};

TEST_F(NewMapTest, TheMenuOffersNewWithItsKey) {
    const QList<QAction*> entries = dlg->MenuEntries();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.front()->text(), QStringLiteral("&New..."));
    EXPECT_EQ(entries.front()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    entries.front()->trigger();
    EXPECT_EQ(modal.titles, QStringList{QStringLiteral("New Height Map")});
}

// Generated ground is a 16-bit height map read from no file: the size line,
// the slider, the figures and the limits line all follow it.
TEST_F(NewMapTest, OKLoadsTheGroundAsAnUntitledHeightMap) {
    // An image is already loaded, so the checks below show that the 9 x 9 figures are replaced,
    // not just filled in for the first time.
    Load(MakeImage(9, 9));
    NewMap(QStringLiteral("40"), QStringLiteral("30"), hw::IDC_NEW_WAVES);
    ASSERT_EQ(modal.runs, 1);
    ASSERT_NE(dlg->Image(), nullptr);
    const hw::DibView dib = dlg->Image()->View();
    EXPECT_EQ(hw::ImageWidth(dib), 40u);
    EXPECT_EQ(hw::ImageHeight(dib), 30u);
    // Seed and relief keep their defaults, as in the dialog. Equal parameters must give equal
    // samples, so the whole 16-bit plane can be compared with a second generation.
    hw::GroundParameters ground;
    ground.kind = hw::GroundKind::Waves;
    ground.width = 40;
    ground.height = 30;
    EXPECT_TRUE(dlg->Image()->Planes().heights16 ==
                hw::GenerateGround(ground).dib.Planes().heights16);
    EXPECT_EQ(dlg->ImageName(), QStringLiteral("Untitled"));
    EXPECT_EQ(hw::GetDlgItemText(dlg.get(), hw::IDC_IMAGE_SIZE), QStringLiteral("40x30"));
    // One less than the shorter side: 30 rows give 29.
    EXPECT_EQ(Slider(*dlg)->GetMax(), 29);
    EXPECT_EQ(GridBox()->text(), QStringLiteral("1"));
    // 40 x 30 pixels make 39 x 29 = 1131 cells, at two brushes each 2262.
    EXPECT_EQ(Figure(hw::IDC_POLYHEDRONS)->text(), QStringLiteral("2262"));
    // The limits are counted in the background, so the label is read only once the count is no
    // longer busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->LimitsLine()->Busy(); }, hw::test::kWaitMs));
    EXPECT_TRUE(hw::GetDlgItemText(dlg->GeneralPage(), hw::IDC_Q2_LIMITS)
                    .startsWith(QStringLiteral("Quake 2 limits: within")));
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join('|').toStdString();

    // The next "New..." starts from these values.
    modal.answer = [](QDialog& d) {
        // These must be EXPECT checks: a fatal ASSERT returns without a value, which does not
        // compile in a lambda returning int.
        EXPECT_TRUE(hw::IsDlgButtonChecked(&d, hw::IDC_NEW_WAVES));
        EXPECT_EQ(Box(&d, hw::IDC_NEW_WIDTH)->text(), QStringLiteral("40"));
        return int{QDialog::Rejected};
    };
    QTest::keySequence(dlg.get(), QKeySequence(Qt::CTRL | Qt::Key_N));
    // Proves that the second dialog opened. If it had not, the checks inside the lambda would
    // never run and the test would pass without them.
    EXPECT_EQ(modal.runs, 2);
}

TEST_F(NewMapTest, CancelKeepsTheImageHeld) {
    Load(MakeImage(9, 7));
    // Kept only to compare addresses afterwards: the same pointer means the image was not
    // replaced.
    const hw::PackedDib* held = dlg->Image();
    modal.answer = [](QDialog& d) {
        // A valid width is typed before Cancel, so a dialog that applied its boxes anyway would
        // change the image and the size line.
        hw::test::Retype(&d, hw::IDC_NEW_WIDTH, QStringLiteral("50"));
        Click(&d, hw::IDCANCEL);
        return d.result();
    };
    QTest::keySequence(dlg.get(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(modal.runs, 1);
    EXPECT_EQ(dlg->Image(), held);
    EXPECT_EQ(hw::GetDlgItemText(dlg.get(), hw::IDC_IMAGE_SIZE), QStringLiteral("9x7"));
}

} // namespace
} // namespace ui_tests
