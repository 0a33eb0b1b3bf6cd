#pragma once
// A main dialog, shown and active, on settings of the test's own, with the
// message boxes recorded.

#include "UiTestSupport.h"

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

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    void TearDown() override { dlg.reset(); }

    void Open()
    {
        dlg = std::make_unique<CHillwrightDlg>(settings);
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }

    // What the load command does once a file has been read and checked.
    void Load(hw::LoadedImage image)
    {
        dlg->AdoptImage(std::move(image));
        dlg->ResetAfterLoad();
    }

    QLineEdit* GridBox() const { return Item<QLineEdit>(dlg.get(), hw::IDC_GRID_SIZE); }
    QPushButton* GridButton() const { return Item<QPushButton>(dlg.get(), hw::IDC_SHOW_GRID); }
    QLabel* Figure(int id) const { return Item<QLabel>(dlg->m_pGeneralPage, id); }
    QLineEdit* StyleBox(int id) const { return Item<QLineEdit>(dlg->m_pStylePage, id); }

    // Replaces the text of box the way a user does: select everything, type.
    static void Retype(QLineEdit* box, const QString& text)
    {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, text);
    }

    // Clicks the tab with that index, as the user does.
    void ClickTab(int index) const
    {
        QTabBar* bar = dlg->m_tabPages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    // The pages standing visible, by index.
    std::vector<int> VisiblePages() const
    {
        std::vector<int> visible;
        for (int i = 0; i < dlg->m_tabPages->GetItemCount(); ++i) {
            if (dlg->m_tabPages->GetPage(i)->isVisible())
                visible.push_back(i);
        }
        return visible;
    }

    hw::AppSettings settings = hw::DefaultSettings();
    CMessageRecorder messages;
    std::unique_ptr<CHillwrightDlg> dlg;
};

} // namespace ui_tests
