#pragma once
// A main dialog, shown and active, on settings of the test's own, with the
// message boxes recorded.

#include "UiTestSupport.h"
#include "tests/support/DialogFixture.h"

#include "settings/AppSettings.h"
#include "ui/CGeneralPage.h"
#include "ui/CHeightMapView.h"
#include "ui/CHillwrightDlg.h"
#include "ui/CPageTabCtrl.h"
#include "ui/CSlider.h"
#include "ui/CStylePage.h"
#include "ui/CTexturesPage.h"
#include "ui/Resource.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <memory>

namespace ui_tests {

class DialogFixture : public hw::test::MainDialogFixture {
  protected:
    void SetUp() override { Open(); }

    // What the load command does once a file has been read and checked.
    void Load(hw::LoadedImage image) {
        dlg->AdoptImage(std::move(image));
        dlg->ResetAfterLoad();
    }

    QLineEdit* GridBox() const { return Item<QLineEdit>(dlg.get(), hw::IDC_GRID_SIZE); }
    QPushButton* GridButton() const { return Item<QPushButton>(dlg.get(), hw::IDC_SHOW_GRID); }
    QLabel* Figure(int id) const { return Item<QLabel>(dlg->GeneralPage(), id); }
    QLineEdit* StyleBox(int id) const { return Item<QLineEdit>(dlg->StylePage(), id); }

    // Replaces the text of box the way a user does: select everything, type.
    static void Retype(QLineEdit* box, const QString& text) { hw::test::Retype(box, text); }

    // The pages standing visible, by index.
    std::vector<int> VisiblePages() const {
        std::vector<int> visible;
        for (int i = 0; i < Tabs(*dlg)->GetItemCount(); ++i) {
            if (Tabs(*dlg)->GetPage(i)->isVisible())
                visible.push_back(i);
        }
        return visible;
    }

    CMessageRecorder messages;
};

} // namespace ui_tests
