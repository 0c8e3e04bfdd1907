// The configuration window's screen keys typed into the window (through its key preview, with a
// list focused) among the main window and the recording screens: F2 closes and shows it again with
// a fresh refresh, F3 to F6 leave it for their screen, and F4 never reaches the focused list.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include "gui/kit/Gui_test_support.h"
#include "gui/shell/Main_test_support.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

class ConfigKeysTest : public MainWindowFixture {
protected:
    ConfigKeysTest()
    {
        makeMainForm();
        showConfig();
    }

    void showConfig()
    {
        config->show();
        config->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(config));
        config->LambdaTypeCB->setFocus();
        log.clear();
    }

    void key(Qt::Key k) { QTest::keyClick(config->windowHandle(), k); }
};

TEST_F(ConfigKeysTest, F2ClosesAndShowsTheWindowAgainWithAFreshRefresh)
{
    key(Qt::Key_F2);
    EXPECT_TRUE(config->isVisible());
    EXPECT_TRUE(config->isShown());
    EXPECT_EQ(log, tCallLog{"config"});
}

TEST_F(ConfigKeysTest, F3ToF6LeaveTheWindowForTheirScreen)
{
    const struct {
        Qt::Key key;
        QWidget* screen;
    } cases[] = {{Qt::Key_F3, CalibForm}, {Qt::Key_F4, DisplayForm}, {Qt::Key_F5, DataExForm}, {Qt::Key_F6, DiagForm}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_FALSE(c.screen->isVisible());
        key(c.key);
        EXPECT_TRUE(c.screen->isVisible());
        EXPECT_FALSE(config->isVisible());
        EXPECT_FALSE(config->isShown());
        EXPECT_FALSE(config->LambdaTypeCB->view()->isVisible());
        c.screen->hide();
        showConfig();
    }
}

}  // namespace
