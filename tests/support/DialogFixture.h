#pragma once
// The main dialog as the widget tests open it: on settings of the test's own,
// shown and active, let go before the recorders that stand in for the desktop.

#include "settings/AppSettings.h"
#include "tests/support/DialogControls.h"
#include "tests/support/Waiting.h"
#include "ui/CHillwrightDlg.h"
#include "ui/CPageTabCtrl.h"

#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace hw::test {

class MainDialogFixture : public ::testing::Test {
  protected:
    void TearDown() override { dlg.reset(); }

    void Open() {
        dlg = std::make_unique<CHillwrightDlg>(settings);
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get(), hw::test::kWaitMs));
    }

    // Clicks the tab with that index, as the user does.
    void ClickTab(int index) const {
        QTabBar* bar = Tabs(*dlg)->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    AppSettings settings = DefaultSettings();
    std::unique_ptr<CHillwrightDlg> dlg;
};

} // namespace hw::test
