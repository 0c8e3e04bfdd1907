// The watch list and its edit dialog: the middle column that fills the grid, the stay-on-top
// box, the name field's key filter and the dialog's results. They carry no watch data.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "gui/devpanels/Gui_watch.h"
#include "gui/devpanels/Gui_watch_edit.h"
#include "gui/kit/Gui_test_support.h"

using namespace fulmora;
using fulmora::testing::onModal;

namespace {

TEST(WatchMiddleColumnTest, FillsTheGridAndNeverGoesBelowZero)
{
    EXPECT_EQ(watchMiddleColumnWidth(732, 64, 64), 598);
    EXPECT_EQ(watchMiddleColumnWidth(134, 64, 64), 0);
    EXPECT_EQ(watchMiddleColumnWidth(100, 64, 64), 0);
}

TEST(WatchFormTest, MiddleColumnFillsTheGridOnEveryResize)
{
    TWatchForm form;
    form.show();
    auto* grid = form.findChild<QTableWidget*>("WatchSG");
    EXPECT_EQ(grid->width(), 732);
    EXPECT_EQ(grid->columnWidth(1), 598);

    grid->setColumnWidth(0, 100);   // the user drags column 0 wider
    EXPECT_EQ(grid->columnWidth(1), 598) << "until the next resize";
    form.resize(800, 166);
    EXPECT_EQ(grid->columnWidth(1), 800 - (100 + 64 + 6));
    form.resize(120, 166);
    EXPECT_EQ(grid->columnWidth(1), 0);
}

TEST(WatchFormTest, StayOnTopFollowsTheBoxOnMouseReleaseOnly)
{
    TWatchForm form;
    form.show();
    auto* box = form.findChild<QCheckBox*>("AlwaysOnTopCB");
    const QPoint onBox(6, box->height() / 2);
    EXPECT_FALSE(form.isStayOnTop());

    QTest::mouseClick(box, Qt::LeftButton, {}, onBox);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(form.isStayOnTop());
    EXPECT_TRUE(form.isVisible()) << "the window comes back after its style changed";

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(form.isStayOnTop()) << "the space bar toggles the box only";

    QTest::mouseClick(box, Qt::RightButton, {}, onBox);
    EXPECT_FALSE(form.isStayOnTop()) << "any release applies the box's state";
}

TEST(WatchEditFormTest, NameFieldDropsTypedBlanksEnterAndEscAndTheDialogEndsOnlyByItsButtons)
{
    TWatchEditForm form;
    auto* name = form.findChild<QLineEdit*>("NameED");
    auto* completion = form.findChild<QListWidget*>("CompleteLB");
    EXPECT_FALSE(form.findChild<QLineEdit*>("TypeED")->isEnabled());
    EXPECT_FALSE(form.findChild<QLineEdit*>("SizeED")->isEnabled());
    EXPECT_EQ(form.findChild<QComboBox*>("ConversionCB")->currentIndex(), -1);
    EXPECT_EQ(form.findChild<QComboBox*>("ConversionCB")->count(), 5);

    onModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->focusWidget(), name);
        QTest::keyClicks(name, "ab c");
        QTest::keyClick(name, Qt::Key_Return);
        QTest::keyClick(name, Qt::Key_Enter);
        QTest::keyClick(name, Qt::Key_Escape);
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QStringLiteral("ł"), Qt::NoModifier);
        EXPECT_EQ(name->text(), QStringLiteral("abcł"));
        name->insert(QStringLiteral(" pasted text"));
        EXPECT_TRUE(dialog->isVisible()) << "neither Enter nor Esc closes it";

        completion->show();
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(name, &out);
        EXPECT_TRUE(completion->isHidden());
        dialog->findChild<QPushButton*>("OkBtn")->click();
    });
    EXPECT_EQ(form.showModal(), kMrOk);
    EXPECT_EQ(name->text(), QStringLiteral("abcł pasted text")) << "kept for the next showing";

    onModal([](QWidget* dialog) { dialog->findChild<QPushButton*>("CancelBtn")->click(); });
    EXPECT_EQ(form.showModal(), kMrCancel);
    onModal([](QWidget* dialog) { dialog->close(); });
    EXPECT_EQ(form.showModal(), kMrCancel);
}

}  // namespace
