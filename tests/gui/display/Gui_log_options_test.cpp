// The log options dialog: the interval entry's rules, the message for a refused entry and the keys.
// What the capture does with its answers lives with the capture tests.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>

#include "gui/display/Gui_capture_format.h"
#include "gui/display/Gui_log_options.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_test_support.h"
#include "support/Scoped_global.h"

namespace fulmora {
namespace {

using testing::onModal;

class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous); }

private:
    QLocale previous;
};

TEST(LogInterval, SeparatesNumbersOutOfRangeFromTextsThatAreNoNumber)
{
    using eKind = sLogIntervalEntry::eKind;
    const LocaleScope english{QLocale(QLocale::English, QLocale::UnitedStates)};
    const struct {
        const char* text;
        eKind kind;
        float seconds;
    } cases[] = {
        {"0.1", eKind::Valid, 0.1f},         {"0", eKind::Valid, 0.0f},
        {"2.5", eKind::Valid, 2.5f},         {"4294967", eKind::Valid, 4294967.0f},
        {"abc", eKind::NotANumber, 0},       {"", eKind::NotANumber, 0},
        {"nan", eKind::NotANumber, 0},       {"1,000", eKind::NotANumber, 0},
        {"-0.5", eKind::OutOfRange, 0},      {"-1", eKind::OutOfRange, 0},
        {"inf", eKind::OutOfRange, 0},       {"4294968", eKind::OutOfRange, 0},
        {"1e40", eKind::OutOfRange, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const sLogIntervalEntry entry = parseLogInterval(QString::fromLatin1(c.text));
        EXPECT_EQ(entry.kind, c.kind);
        if (c.kind == eKind::Valid) {
            EXPECT_EQ(entry.seconds, c.seconds);
        }
    }
    const LocaleScope finnish{QLocale(QLocale::Finnish, QLocale::Finland)};
    EXPECT_EQ(parseLogInterval(QStringLiteral("0,7")).seconds, 0.7f);
}

class LogOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        info = new TInfoForm;
        form = new TLogOptionsForm;
        form->FormCreate();
    }
    void TearDown() override
    {
        delete form;
        delete info;
    }
    // Types `text` into the interval and presses Return in the dialog.
    static void answer(QWidget* modal, const QString& text)
    {
        auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("LogIntED"));
        edit->setText(text);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    }

    const LocaleScope english{QLocale(QLocale::English, QLocale::UnitedStates)};
    TInfoForm* info = nullptr;
    testing::cScopedGlobal<TInfoForm*> infoGlobal{InfoForm, nullptr};
    TLogOptionsForm* form = nullptr;
};

TEST_F(LogOptionsTest, RefusedEntryIsReportedAndKeptForTheNextRun)
{
    InfoForm = info;
    form->setInterval(0.1f);
    form->setWarning(true);
    QString shownFirst;
    bool isWarningShown = false;
    QString message;
    QString keptEntry;
    onModal([&](QWidget* modal) {
        shownFirst = form->LogIntED->text();
        isWarningShown = form->WarningLL->isVisible();
        onModal([&](QWidget* infoDialog) {
            message = infoDialog->findChild<QLabel*>(QStringLiteral("TextLL"))->text();
            onModal([&](QWidget* again) {
                keptEntry = form->LogIntED->text();
                answer(again, QStringLiteral("0.7"));
            });
            QTest::keyClick(infoDialog, Qt::Key_Return);
        });
        answer(modal, QStringLiteral("abc"));
    });
    ASSERT_TRUE(form->run());
    EXPECT_EQ(shownFirst, "0.1");
    EXPECT_TRUE(isWarningShown);
    EXPECT_EQ(message, "abc is not a valid floating point value");
    EXPECT_EQ(keptEntry, "abc");
    EXPECT_EQ(intervalMilliseconds(form->interval()), 699u);
}

TEST_F(LogOptionsTest, ANumberOutOfRangeIsToldApartFromAText)
{
    InfoForm = info;
    const struct {
        const char* entry;
        const char* message;
    } cases[] = {
        {"-1", "-1 is out of range\n(0 to 4294967 seconds)"},
        {"5000000", "5000000 is out of range\n(0 to 4294967 seconds)"},
        {"", " is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        QString message;
        onModal([&](QWidget* modal) {
            onModal([&](QWidget* infoDialog) {
                message = infoDialog->findChild<QLabel*>(QStringLiteral("TextLL"))->text();
                onModal([&](QWidget* again) { answer(again, QStringLiteral("2")); });
                QTest::keyClick(infoDialog, Qt::Key_Return);
            });
            answer(modal, QString::fromLatin1(c.entry));
        });
        ASSERT_TRUE(form->run());
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        EXPECT_EQ(form->interval(), 2.0f);
    }
}

TEST_F(LogOptionsTest, EscapeCancelsAndKeepsTheInterval)
{
    form->setInterval(0.259f);
    QString shown;
    onModal([&](QWidget* modal) {
        shown = form->LogIntED->text();
        form->LogIntED->setText(QStringLiteral("3"));
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_FALSE(form->run());
    EXPECT_EQ(shown, "0.3");
    EXPECT_EQ(form->interval(), 0.259f);
    EXPECT_FALSE(form->WarningLL->isVisibleTo(form));
}

TEST_F(LogOptionsTest, ReturnInTheCommentStartsANewLine)
{
    onModal([&](QWidget* modal) {
        form->CommentsMM->setFocus();
        QTest::keyClicks(form->CommentsMM, QStringLiteral("a"));
        QTest::keyClick(form->CommentsMM, Qt::Key_Return);
        QTest::keyClicks(form->CommentsMM, QStringLiteral("b"));
        answer(modal, QStringLiteral("0.25"));
    });
    ASSERT_TRUE(form->run());
    EXPECT_EQ(form->comment(), "a\nb");
    EXPECT_EQ(form->interval(), 0.25f);
}

}  // namespace
}  // namespace fulmora
