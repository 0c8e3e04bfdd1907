// The main window's keys (with the language box focused, as after start-up), the quit question,
// the Connect key, the capture buttons, the hover feedback and the links.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>

#include "app/App_kl790s.h"
#include "gui/kit/Gui_test_support.h"
#include "gui/kit/Gui_timer.h"
#include "gui/shell/Main_test_support.h"
#include "support/Scoped_global.h"

using namespace fulmora;
using namespace fulmora::testing;

namespace {

class MainKeysTest : public MainWindowFixture {
protected:
    MainKeysTest()
    {
        makeMainForm();
        MainForm->show();
        MainForm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(MainForm));
        MainForm->LangCB->setFocus();
    }

    void key(Qt::Key k) { QTest::keyClick(MainForm->windowHandle(), k); }
    static void moveOver(QWidget* widget)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                         Qt::NoButton, {});
        QCoreApplication::sendEvent(widget, &move);
    }
    static void click(QWidget* widget)
    {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                            Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(widget, &release);
    }
};

}  // namespace

TEST_F(MainKeysTest, FunctionKeysShowTheScreensAndOnlyF4IsEaten)
{
    const struct {
        Qt::Key key;
        QWidget* screen;
    } cases[] = {{Qt::Key_F2, ConfigForm}, {Qt::Key_F3, CalibForm}, {Qt::Key_F4, DisplayForm},
                 {Qt::Key_F5, DataExForm}, {Qt::Key_F6, DiagForm}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_FALSE(c.screen->isVisible());
        MainForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
        MainForm->LangCB->setFocus();
        key(c.key);
        EXPECT_TRUE(c.screen->isVisible());
        EXPECT_FALSE(MainForm->LangCB->view()->isVisible());   // F4 never reaches the list box
        c.screen->hide();
    }
}

TEST_F(MainKeysTest, EscAsksBeforeQuitting)
{
    QString asked;
    auto answer = [&](int result) {
        return [&asked, result](QWidget* question) {
            asked = question->findChild<QLabel*>("TextLL")->text();
            static_cast<TDialogForm*>(question)->setModalResult(result);
        };
    };
    onModal(answer(kMrNo));
    key(Qt::Key_Escape);
    EXPECT_EQ(asked, "Do you really want to\nquit program?");
    EXPECT_TRUE(MainForm->isVisible());

    onModal(answer(kMrYes));
    key(Qt::Key_Escape);
    EXPECT_FALSE(MainForm->isVisible());
}

TEST_F(MainKeysTest, F12ConnectsOnlyWhileTheConnectFlagIsSet)
{
    key(Qt::Key_F12);
    key(Qt::Key_F7);
    EXPECT_TRUE(log.empty());

    MainForm->ConnectBtn->show();
    MainForm->ConnectBtn->setEnabled(false);
    key(Qt::Key_F12);
    EXPECT_TRUE(log.empty());

    MainForm->ConnectBtn->setEnabled(true);
    key(Qt::Key_F12);
    EXPECT_EQ(log, tCallLog{"connect from list"});
    EXPECT_TRUE(MainForm->ConnectBtn->isHidden());
    key(Qt::Key_F12);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MainKeysTest, CaptureButtonsForwardToTheLiveDisplay)
{
    QTest::mouseClick(MainForm->btnCapture, Qt::LeftButton);
    QTest::mouseClick(MainForm->btnStop, Qt::LeftButton);
    EXPECT_EQ(log, (tCallLog{"capture", "stop"}));
}

TEST_F(MainKeysTest, TheButtonUnderThePointerLightsUpAndTheBackgroundPutsThemOut)
{
    const QColor hover = colorFromDesign(128);
    moveOver(MainForm->ConfigBtn);
    EXPECT_EQ(MainForm->ConfigBtn->faceColor(), hover);
    moveOver(MainForm->DiagnBtn);
    EXPECT_EQ(MainForm->DiagnBtn->faceColor(), hover);
    EXPECT_EQ(MainForm->ConfigBtn->faceColor(), QColor(Qt::black));
    moveOver(MainForm->btnCapture);   // never highlighted, and changes nothing
    EXPECT_EQ(MainForm->btnCapture->faceColor(), QColor(Qt::black));
    EXPECT_EQ(MainForm->DiagnBtn->faceColor(), hover);
    moveOver(MainForm);
    for (cShadowButton* b : MainForm->findChildren<cShadowButton*>()) EXPECT_EQ(b->faceColor(), QColor(Qt::black));
}

TEST_F(MainKeysTest, LinksShowAsLinksAndOpenWithTheirSchemes)
{
    for (const QLabel* link : {MainForm->WebLinkLL, MainForm->MailToOfficeLL, MainForm->MailToServiceLL}) {
        SCOPED_TRACE(link->objectName().toStdString());
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    }
    click(MainForm->WebLinkLL);
    click(MainForm->MailToOfficeLL);
    click(MainForm->MailToServiceLL);
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links[0], "http://" + MainForm->WebLinkLL->text());
    EXPECT_EQ(links[1], "mailto:" + MainForm->MailToOfficeLL->text());
    EXPECT_EQ(links[2], "mailto:" + MainForm->MailToServiceLL->text());
}

TEST_F(MainKeysTest, ASecondStartIsTakenAndChangesNothing)
{
    const cScopedGlobal noIniFile(gIniFile, nullptr);   // the application objects' shut-down would close it
    cKL790sApp first(folder.path(), sAppWiring{});
    cKL790sApp second(folder.path(), sAppWiring{});
    ASSERT_TRUE(first.acquireSingleInstance(kSingleInstanceName));
    ASSERT_FALSE(second.acquireSingleInstance(kSingleInstanceName));
    const cScopedGlobal appInUse(gApp, &first);
    EXPECT_TRUE(MainForm->BringToFrontTM->enabled());
    EXPECT_EQ(MainForm->BringToFrontTM->interval(), 300);
    const QRect before = MainForm->geometry();

    second.signalFirstInstance();
    MainForm->BringToFrontTM->trigger();
    EXPECT_FALSE(first.wasSignalled());   // the poll took the signal
    EXPECT_EQ(MainForm->geometry(), before);
    EXPECT_TRUE(MainForm->isVisible());
}
