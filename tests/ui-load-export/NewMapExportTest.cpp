// "New..." then "Done": the map of generated ground is the command line's map
// of the same values, and no file stands in its way as the loaded one would.

#include "LoadExportSupport.h"

#include "ui/CEditPanel.h"
#include "ui/CHeightEditor.h"
#include "ui/Resource.h"

#include <QAbstractButton>
#include <QDialog>

#include <sstream>

using namespace load_export_tests;

namespace {

// Drives the New Height Map dialog through a recorder that runs a scripted answer in place of a
// user, then checks what the main dialog holds or writes. One test makes ground, edits it and asks
// for new ground twice, refusing and then agreeing to lose the edit. The other exports each kind
// of ground and compares the file with the command line's. The answer must be set before OnNewMap,
// which runs it.
class NewMapExportTest : public DialogTest {
  protected:
    // "New..." answered with OK on what the dialog offers.
    void NewMap() {
        modal.answer = [](QDialog& d) {
            QTest::mouseClick(hw::GetDlgItemAs<QAbstractButton>(&d, hw::IDOK), Qt::LeftButton);
            return d.result();
        };
        dlg->OnNewMap();
    }
    hw::test::CModalDialogRecorder modal;
};

// New ground takes the place of the heights held: edits not saved are asked
// about first, and staying keeps them without a New Height Map dialog.
TEST_F(NewMapExportTest, UnsavedEditsAskBeforeNewGround) {
    NewMap();
    ASSERT_NE(dlg->Image(), nullptr);
    EXPECT_EQ(dlg->ImageName(), QStringLiteral("Untitled"));
    dlg->OnEditHeights();
    hw::CHeightMapView* view = PreviewOf(*dlg);
    // A press and release at one point is already a stroke, enough to leave the heights unsaved.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_TRUE(dlg->Editor()->Unsaved());
    // Kept only to compare addresses: the same pointer after Cancel shows the image was not
    // replaced.
    const hw::PackedDib* edited = dlg->Image();

    boxes.Clear();
    boxes.answer = hw::MessageResult::Cancel;
    NewMap();
    EXPECT_EQ(boxes.Texts(),
              QStringList{QString::fromLatin1(hw::kMsgSaveEdits).arg(QStringLiteral("Untitled"))});
    EXPECT_EQ(boxes.shown.at(0).buttons, hw::MessageButtons::SaveDiscardCancel);
    // Still 1 from the first call, so Cancel stopped the command before the dialog ran.
    EXPECT_EQ(modal.runs, 1);
    EXPECT_EQ(dlg->Image(), edited);
    EXPECT_TRUE(dlg->Editor()->Unsaved());

    boxes.Clear();
    boxes.answer = hw::MessageResult::Discard;
    NewMap();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(modal.runs, 2);
    EXPECT_FALSE(dlg->Editor()->Unsaved());
    EXPECT_EQ(dlg->Editor()->History().UndoCount(), 0u);
}

TEST_F(NewMapExportTest, DoneWritesTheCommandLinesMapOfTheSameValues) {
    const struct {
        int kind;
        const char* generate;
    } cases[] = {
        {hw::IDC_NEW_ROUGH, "rough:33x21:seed=5:relief=40000"},
        {hw::IDC_NEW_WAVES, "waves:33x21:seed=5:relief=40000"},
        {hw::IDC_NEW_FLAT, "flat:33x21:seed=5:relief=40000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.generate);
        modal.answer = [&](QDialog& d) {
            ClickBox(hw::GetDlgItemAs<QAbstractButton>(&d, c.kind));
            Retype(&d, hw::IDC_NEW_WIDTH, QStringLiteral("33"));
            Retype(&d, hw::IDC_NEW_HEIGHT, QStringLiteral("21"));
            // Flat leaves the seed box as offered, though its command line still names seed=5.
            if (c.kind != hw::IDC_NEW_FLAT)
                Retype(&d, hw::IDC_NEW_SEED, QStringLiteral("5"));
            Retype(&d, hw::IDC_NEW_RELIEF, QStringLiteral("40000"));
            QTest::mouseClick(hw::GetDlgItemAs<QAbstractButton>(&d, hw::IDOK), Qt::LeftButton);
            return d.result();
        };
        // Called directly, since NewMap() would replace the answer above with one that accepts the
        // offered values.
        dlg->OnNewMap();
        ASSERT_NE(dlg->Image(), nullptr);
        // The same numbers as --hfactor 5, --xsize 16 and --ysize 24 below; change them together.
        SetStyle(5, 16, 24);
        SetMapFile(dir / "dialog.map");
        boxes.shown.clear();
        Done();
        EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().join('|').toStdString();

        const CliRun cli =
            RunCommandLine({"--generate", c.generate, "--hfactor", "5", "--xsize", "16", "--ysize",
                            "24", "-o", (dir / "cli.map").string()});
        ASSERT_EQ(cli.status, 0) << cli.err;
        const std::string map = Slurp(dir / "dialog.map");
        // Two empty strings would also compare equal, so the match below needs this check first.
        EXPECT_FALSE(map.empty());
        EXPECT_EQ(map, Slurp(dir / "cli.map"));
    }
}

} // namespace
