// The shared yes/no question, the message dialog, the splash bar and the service alert: what
// each key and button answers. The first-letter rule is a table on its own.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "gui/kit/Gui_confirm.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_test_support.h"
#include "gui/shell/Gui_service_alert.h"
#include "gui/shell/Gui_splash.h"

using namespace fulmora;
using fulmora::testing::onModal;

TEST(ConfirmLetters, FirstLetterRule)
{
    struct sCase {
        QChar typed;
        const char* yes;
        const char* no;
        eLetterAnswer answer;
    } cases[] = {
        {'y', "YES", "NO", eLetterAnswer::yes},  {'Y', "YES", "NO", eLetterAnswer::yes},
        {'n', "YES", "NO", eLetterAnswer::no},   {'N', "YES", "NO", eLetterAnswer::no},
        {'q', "YES", "NO", eLetterAnswer::none}, {'t', "TAK", "NIE", eLetterAnswer::yes},
        {'T', "Tak", "Tak", eLetterAnswer::none}, {'t', "Tak", "tik", eLetterAnswer::none},
        {'y', "", "NO", eLetterAnswer::none},    {'n', "YES", "", eLetterAnswer::none},
        {QChar(0x00E9), "\xC3\x89tes", "NON", eLetterAnswer::yes},   // locale-aware case of É
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << QString(c.typed).toStdString() << " " << c.yes << "/" << c.no);
        EXPECT_EQ(answerForLetter(c.typed, QString::fromUtf8(c.yes), QString::fromUtf8(c.no)), c.answer);
    }
}

class ConfirmTest : public ::testing::Test {
protected:
    // Presses the keys on the open question and answers what ask() returned.
    bool askWithKeys(const std::vector<std::function<void(QWidget*)>>& presses)
    {
        onModal([presses](QWidget* modal) {
            for (const auto& press : presses) press(modal);
        });
        return form.ask("Quit?");
    }
    static std::function<void(QWidget*)> key(Qt::Key k)
    {
        return [k](QWidget* w) { QTest::keyClick(w, k); };
    }
    static std::function<void(QWidget*)> letter(char c)
    {
        return [c](QWidget* w) { QTest::keyClick(w, c); };
    }
    static std::function<void(QWidget*)> button(const char* name)
    {
        return [name](QWidget* w) { w->findChild<QPushButton*>(name)->click(); };
    }

    TConfirmForm form;
};

TEST_F(ConfirmTest, KeysLettersAndButtonsAnswer)
{
    struct sCase {
        const char* what;
        std::function<void(QWidget*)> press;
        bool answer;
    } cases[] = {
        {"Esc", key(Qt::Key_Escape), false}, {"NO", button("NoBtn"), false},
        {"n", letter('n'), false},           {"N", letter('N'), false},
        {"Enter", key(Qt::Key_Return), true}, {"Space", key(Qt::Key_Space), true},
        {"YES", button("YesBtn"), true},     {"y", letter('y'), true},
        {"Y", letter('Y'), true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(askWithKeys({c.press}), c.answer);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(form.findChild<QLabel*>("TextLL")->text(), "Quit?");
}

TEST_F(ConfirmTest, OtherLetterLeavesItOpen)
{
    bool stillOpen = false;
    EXPECT_TRUE(askWithKeys({letter('q'), [&](QWidget* w) { stillOpen = w->isVisible(); }, key(Qt::Key_Enter)}));
    EXPECT_TRUE(stillOpen);
}

TEST_F(ConfirmTest, CaptionsWithTheSameFirstLetterLeaveOnlyKeys)
{
    form.findChild<QPushButton*>("YesBtn")->setText("Tak");
    form.findChild<QPushButton*>("NoBtn")->setText("Tak");
    bool stillOpen = false;
    EXPECT_FALSE(askWithKeys({letter('t'), [&](QWidget* w) { stillOpen = w->isVisible(); }, key(Qt::Key_Escape)}));
    EXPECT_TRUE(stillOpen);
}

TEST_F(ConfirmTest, TranslatedCaptionsGiveTheirLetters)
{
    useLanguage("pl");
    retranslateComponent(&form);
    EXPECT_TRUE(askWithKeys({letter('t')}));
    EXPECT_FALSE(askWithKeys({letter('N')}));
    useLanguage("en");
    retranslateComponent(&form);
    EXPECT_EQ(form.findChild<QPushButton*>("YesBtn")->text(), "YES");
}

TEST(InfoForm, ShowsEachTextAndClosesOnOkEnterAndEsc)
{
    TInfoForm form;
    auto* text = form.findChild<QLabel*>("TextLL");
    EXPECT_EQ(text->text(), "Connection is already set");
    const std::vector<std::function<void(QWidget*)>> closers = {
        [](QWidget* w) { w->findChild<QPushButton*>("OkBtn")->click(); },
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); },
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
    };
    int n = 0;
    for (const auto& close : closers) {
        const QString message = QString("Message %1\nsecond line").arg(++n);
        QString shown;
        onModal([&](QWidget* w) {
            shown = w->findChild<QLabel*>("TextLL")->text();
            close(w);
        });
        form.showText(message);
        EXPECT_EQ(shown, message);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(SplashForm, BarStopsAtSixteen)
{
    TSplashForm splash;
    auto* bar = splash.findChild<QProgressBar*>("Bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 0);
    for (int step = 1; step <= 20; ++step) splash.setProgress(step);
    EXPECT_EQ(splash.progress(), TSplashForm::kSteps);
    EXPECT_EQ(bar->maximum(), 16);
}

TEST(ServiceAlert, KeysGiveTheirResultsAndProgrammingKeepsItOpen)
{
    TServiceAlertForm alert;
    int openedProgramming = 0;
    alert.setProgrammingOpener([&] { ++openedProgramming; });
    struct sCase {
        std::function<void(QWidget*)> press;
        int result;
    } cases[] = {
        {[](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, kMrNo},
        {[](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, kMrYes},
        {[](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }, kMrYes},
        {[](QWidget* w) { w->findChild<QPushButton*>("ExitBtn")->click(); }, kMrCancel},
    };
    for (const sCase& c : cases) {
        onModal(c.press);
        EXPECT_FALSE(alert.execute());
        EXPECT_EQ(alert.result(), c.result);
    }
    bool stillOpen = false;
    onModal([&](QWidget* w) {
        w->findChild<QPushButton*>("FlashBtn")->click();
        stillOpen = w->isVisible();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    alert.execute();
    EXPECT_EQ(openedProgramming, 1);
    EXPECT_TRUE(stillOpen);
}
