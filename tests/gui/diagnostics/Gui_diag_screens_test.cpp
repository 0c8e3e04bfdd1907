// The diagnostics window among the other screens: F6 on it leaves and comes back through the main
// window, running its close and show steps; the other keys hand over to their screens; a language
// switch keeps the slide captions with the half in view.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "gui/diagnostics/Gui_diagnostics.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_timer.h"
#include "gui/shell/Gui_main.h"
#include "gui/shell/Main_test_support.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

class DiagScreensTest : public MainWindowFixture {
protected:
    DiagScreensTest()
    {
        makeMainForm();
        MainForm->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(MainForm));
    }

    void showDiagnostics()
    {
        MainForm->DiagnBtnClick();
        DiagForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(DiagForm));
        log.clear();
    }
};

TEST_F(DiagScreensTest, F6ClosesAndShowsTheWindowAgain)
{
    showDiagnostics();
    DiagForm->selectTest(kTestValve);
    QTest::keyClick(DiagForm->windowHandle(), Qt::Key_F6);
    EXPECT_TRUE(DiagForm->isVisible());
    EXPECT_TRUE(DiagForm->isShown());
    EXPECT_EQ(DiagForm->testId(), kNoTest) << "the close step ran";
    EXPECT_EQ(log, tCallLog{"diag"}) << "the show step laid the window out again";
    EXPECT_TRUE(DiagForm->InjCtrlTM->enabled());
}

TEST_F(DiagScreensTest, KeysHandOverToTheOtherScreens)
{
    const struct {
        Qt::Key key;
        QWidget* screen;
    } cases[] = {{Qt::Key_F2, ConfigForm}, {Qt::Key_F3, CalibForm}, {Qt::Key_F4, DisplayForm}, {Qt::Key_F5, DataExForm}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        showDiagnostics();
        QTest::keyClick(DiagForm->windowHandle(), c.key);
        EXPECT_FALSE(DiagForm->isVisible());
        EXPECT_FALSE(DiagForm->isShown());
        EXPECT_TRUE(c.screen->isVisible());
        c.screen->hide();
    }
    showDiagnostics();
    DiagForm->btnPrev->click();
    EXPECT_FALSE(DiagForm->isVisible());
    EXPECT_TRUE(DataExForm->isVisible());
    DataExForm->hide();

    // The screen buttons of the hidden panel leave without touching the capture.
    showDiagnostics();
    DiagForm->CaptInjTM->setEnabled(true);
    DiagForm->findChild<QPushButton*>("CalibBtn")->click();
    EXPECT_FALSE(DiagForm->isVisible());
    EXPECT_TRUE(CalibForm->isVisible());
    EXPECT_TRUE(DiagForm->CaptInjTM->enabled());
}

TEST_F(DiagScreensTest, ALanguageSwitchKeepsTheSlideCaptionsWithTheHalfInView)
{
    DiagForm->FormCreate();
    DiagForm->ErrorCodesBtnClick();
    ASSERT_FALSE(gElementsHalfShown);
    gFormsCreated = true;
    MainForm->LangCB->setCurrentIndex(MainForm->LangCB->findText("Polski"));
    MainForm->LangCBChange();
    EXPECT_EQ(DiagForm->btnScroll->text(), "<<");
    EXPECT_EQ(DiagForm->ErrorCodesBtn->text(), translate(" F7 Elements test"));
    MainForm->LangCB->setCurrentIndex(MainForm->LangCB->findText("English"));
    MainForm->LangCBChange();
    EXPECT_EQ(DiagForm->ErrorCodesBtn->text(), " F7 Elements test");
}

}  // namespace
