// The nozzle-diameter dialog: its items in either decimal separator, the paired numbers it keeps,
// and the keys that end it with a modal result and still reach the focused control.
#include <gtest/gtest.h>

#include <vector>

#include <QComboBox>
#include <QKeyEvent>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include "gui/config/Gui_dlg_vpow.h"

namespace fulmora {
namespace {

// A focusable control that records the keys it is given and, like most controls, lets Enter and
// Esc climb on to its window.
class cKeyRecorder : public QWidget {
public:
    explicit cKeyRecorder(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        keys.push_back(event->key());
        event->ignore();
    }
};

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

TEST_F(VpowDialogTest, EnterAndEscEndItOnceAndStillReachTheFocusedControl)
{
    TVpowForm dialog;
    dialog.FormCreate();
    auto* control = new cKeyRecorder(&dialog);
    struct sCase {
        Qt::Key key;
        int result;
    } cases[] = {{Qt::Key_Return, kMrOk}, {Qt::Key_Enter, kMrOk}, {Qt::Key_Escape, kMrCancel}, {Qt::Key_Down, kMrNone}};
    for (const sCase& c : cases) {
        for (QWidget* focused : {static_cast<QWidget*>(dialog.VpowCB), static_cast<QWidget*>(control)}) {
            SCOPED_TRACE(::testing::Message() << c.key << " in " << focused->metaObject()->className());
            dialog.setResult(kMrNone);
            dialog.show();
            focused->setFocus();
            control->keys.clear();
            QSignalSpy ended(&dialog, &QDialog::finished);
            QTest::keyClick(focused, c.key);
            EXPECT_EQ(dialog.result(), c.result);
            EXPECT_EQ(ended.count(), c.result == kMrNone ? 0 : 1);
            if (focused == control) {
                EXPECT_EQ(control->keys, std::vector<int>{c.key});
            }
        }
    }
    dialog.grab().save(QStringLiteral("vpow-dialog.png"));
}

}  // namespace
}  // namespace fulmora
