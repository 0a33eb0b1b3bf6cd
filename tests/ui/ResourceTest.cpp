// The templates and the string table against the named ids: every control id
// a template gives has its name, and every name stands in its dialog's
// template, so a number changed in one place only is caught here.

#include "ui/Resource.h"
#include "platform/DialogTemplate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>
#include <vector>

namespace {

// One template's expected ids; the name serves only to label a failure through SCOPED_TRACE.
struct DialogIds {
    const char* name;
    int dialog;
    std::set<int> controls;
};

// The table both tests read, built on the first call and handed out by reference. A control added
// to a template needs its id here too, or the first test fails; its string in the table is then
// accepted by the second test as well, since that one gathers its ids from these lists.
const std::vector<DialogIds>& Dialogs() {
    using namespace hw;
    static const std::vector<DialogIds> dialogs = {
        {"about box", IDD_ABOUTBOX, {IDOK, IDC_WEBSITE, IDC_AUTHOR}},
        {"main dialog",
         IDD_HILLWRIGHT_DIALOG,
         {IDOK, IDCANCEL, ID_HELP, IDC_LOAD, IDC_SLIDER, IDC_IMAGE_SIZE, IDC_PREVIEW, IDC_SHOW_GRID,
          IDC_PREVIEW_FRAME, IDC_GRID_SIZE, IDC_TABS}},
        {"General page",
         IDD_GENERAL_PAGE,
         {IDOK, IDCANCEL, IDC_MAP_FILE, IDC_BROWSE, IDC_POLYHEDRONS, IDC_FACES, IDC_MAX_MAP_SIZE,
          IDC_SURFACES, IDC_LAST_EXPORT, IDC_Q2_LIMITS, IDC_TARGET_QUAKE2, IDC_TARGET_QBSP}},
        {"Style page",
         IDD_STYLE_PAGE,
         {IDOK,
          IDCANCEL,
          IDC_H_FACTOR,
          IDC_X_SIZE,
          IDC_Y_SIZE,
          IDC_BACKSLASH_STYLE,
          IDC_CROSS_STYLE,
          IDC_SLASH_STYLE,
          IDC_SEAL,
          IDC_SKY_TEXTURE,
          IDC_GROUP,
          IDC_SIMPLIFY,
          IDC_MAX_ERROR,
          IDC_MAX_BRUSHES,
          IDC_FIT,
          IDC_BUDGET,
          IDC_RESERVE,
          IDC_VIS_AUTO,
          IDC_VIS_STRUCTURAL,
          IDC_VIS_SKELETON,
          IDC_VIS_DETAIL,
          IDC_FLOOR,
          IDC_CEILING,
          IDC_CAVE,
          IDC_GAP}},
        {"Textures page",
         IDD_TEXTURES_PAGE,
         {IDOK,
          IDCANCEL,
          IDC_CRAYSCALE,
          IDC_BRIGHT,
          IDC_FACE_TEXTURE,
          IDC_TEXTURES_BY_COLOUR,
          IDC_SIDE_TEXTURE,
          IDC_RED_TEXTURE,
          IDC_GREEN_TEXTURE,
          IDC_BLUE_TEXTURE,
          IDC_DETAIL_FACE,
          IDC_DETAIL_RED,
          IDC_DETAIL_GREEN,
          IDC_DETAIL_BLUE,
          IDC_STEEP,
          IDC_STEEP_TEXTURE,
          IDC_STEEP_ANGLE,
          IDC_HIGH,
          IDC_HIGH_TEXTURE,
          IDC_HIGH_ABOVE}},
        {"New Height Map dialog",
         IDD_NEW_MAP,
         {IDOK, IDCANCEL, IDC_NEW_ROUGH, IDC_NEW_WAVES, IDC_NEW_FLAT, IDC_NEW_WIDTH, IDC_NEW_HEIGHT,
          IDC_NEW_SEED, IDC_NEW_RELIEF}},
    };
    return dialogs;
}

} // namespace

TEST(ResourceIds, EveryTemplateIdHasItsNameAndEveryNameItsControl) {
    for (const DialogIds& d : Dialogs()) {
        SCOPED_TRACE(d.name);
        const hw::DialogTemplate dialog = hw::LoadDialogTemplate(d.dialog);
        EXPECT_EQ(dialog.id, d.dialog);
        std::set<int> inTemplate;
        for (const hw::ControlTemplate& control : dialog.controls) {
            // Controls with IDC_STATIC are left out because the lists above do not name it. As a
            // set holds an id once, two controls with the same id would look like one here.
            if (control.id != hw::IDC_STATIC)
                inTemplate.insert(control.id);
        }
        // Equality of the sets checks both ways: an id only in the template and an id only in the
        // list each fail.
        EXPECT_EQ(inTemplate, d.controls);
    }
}

TEST(ResourceIds, EveryStringOfTheTableIsANamedId) {
    QFile file(QStringLiteral(":/strings.json"));
    // This has to be an ASSERT: an unopened file would read as empty, and the loop below would
    // have nothing to check.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    // Text that is not valid JSON parses to a null document, whose object is empty, so this stops
    // bad JSON too from passing with no keys looked at.
    ASSERT_FALSE(table.isEmpty());
    // No control list has IDS_ABOUTBOX, so it is put in by hand.
    std::set<int> named = {hw::IDS_ABOUTBOX};
    for (const DialogIds& d : Dialogs())
        named.insert(d.controls.begin(), d.controls.end());
    for (const QString& key : table.keys()) {
        SCOPED_TRACE(key.toStdString());
        bool ok = false;
        // A key that is no whole number leaves ok false and id 0; both checks still run, and the
        // trace names the key.
        const int id = key.toInt(&ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(named.count(id) == 1);
    }
}
