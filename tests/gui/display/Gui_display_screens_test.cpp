// The live display among the other screens: the buttons of its never-shown panel and its hidden
// buttons still reach their handlers when clicked from code, as the design binds them.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "gui/calib/Gui_calib.h"
#include "gui/config/Gui_config.h"
#include "gui/datatransfer/Gui_data_ex.h"
#include "gui/diagnostics/Gui_diagnostics.h"
#include "gui/display/Gui_display.h"
#include "gui/shell/Gui_main.h"
#include "gui/shell/Main_test_support.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

class DisplayScreensTest : public MainWindowFixture {
protected:
    DisplayScreensTest()
    {
        makeMainForm();
        MainForm->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(MainForm));
    }

    void showDisplay()
    {
        MainForm->DisplayBtnClick();
        ASSERT_TRUE(DisplayForm->isVisible());
        log.clear();
    }
};

TEST_F(DisplayScreensTest, TheHiddenButtonsReachTheirHandlers)
{
    const struct {
        const char* button;
        QWidget* screen;
    } screens[] = {
        {"ConfigBtn", ConfigForm}, {"CalibBtn", CalibForm}, {"DataExBtn", DataExForm}, {"DiagBtn", DiagForm}};
    for (const auto& c : screens) {
        SCOPED_TRACE(c.button);
        showDisplay();
        DisplayForm->findChild<QPushButton*>(c.button)->click();
        EXPECT_FALSE(DisplayForm->isVisible());
        EXPECT_FALSE(DisplayForm->isShown());
        EXPECT_TRUE(c.screen->isVisible());
        c.screen->hide();
    }

    showDisplay();
    display->btnCapture->click();
    display->btnStop->click();
    EXPECT_EQ(log, (tCallLog{"capture with sender", "stop with sender"}));

    // The emulation check and the navigator's buttons have no action: the screen stays as it was.
    log.clear();
    display->btnCheckEmul->click();
    const QList<QToolButton*> navigator = display->VrNavigator1->findChildren<QToolButton*>();
    EXPECT_EQ(navigator.size(), 2);
    for (QToolButton* button : navigator) button->click();
    EXPECT_TRUE(DisplayForm->isVisible());
    EXPECT_TRUE(log.empty());
}

}  // namespace
