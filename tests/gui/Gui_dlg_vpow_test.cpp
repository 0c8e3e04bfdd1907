// The nozzle-diameter dialog: its items in either decimal separator, the paired numbers it keeps,
// and the keys that end it with a modal result.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLocale>
#include <QTest>

#include "gui/Gui_dlg_vpow.h"

namespace fulmora {
namespace {

class VpowDialogTest : public ::testing::Test {
protected:
    ~VpowDialogTest() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(VpowDialogTest, ItemsFollowTheDecimalSeparatorAfterNone)
{
    struct sCase {
        QLocale locale;
        QStringList items;
    } cases[] = {
        {QLocale::c(), {"None", "2.2", "2.2", "2.0", "1.8", "1.6", "1.4"}},
        {QLocale(QLocale::Polish, QLocale::Poland), {"None", "2,2", "2,2", "2,0", "1,8", "1,6", "1,4"}},
    };
    for (const sCase& c : cases) {
        QLocale::setDefault(c.locale);
        TVpowForm dialog;
        dialog.FormCreate();
        QStringList items;
        for (int i = 0; i < dialog.VpowCB->count(); ++i) items.append(dialog.VpowCB->itemText(i));
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(dialog.VpowCB->currentIndex(), 0);
        EXPECT_EQ(dialog.paired(), (std::vector<float>{19, 19, 17, 15, 13, 11}));
    }
}

TEST_F(VpowDialogTest, EnterAndEscEndItWhicheverControlHasTheFocus)
{
    TVpowForm dialog;
    dialog.FormCreate();
    struct sCase {
        Qt::Key key;
        int result;
    } cases[] = {{Qt::Key_Return, kMrOk}, {Qt::Key_Enter, kMrOk}, {Qt::Key_Escape, kMrCancel}, {Qt::Key_Down, kMrNone}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.key);
        dialog.setResult(kMrNone);
        dialog.show();
        dialog.VpowCB->setFocus();
        QTest::keyClick(dialog.VpowCB, c.key);
        EXPECT_EQ(dialog.result(), c.result);
    }
    dialog.grab().save(QStringLiteral("vpow-dialog.png"));
}

}  // namespace
}  // namespace fulmora
