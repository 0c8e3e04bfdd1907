// The map value editor as a window: which keys its field takes, the preset text selected on
// opening, Enter and Esc, the mode choice kept between openings and hidden for the line map. What
// the calibration screen does with its answer is pinned in Gui_calib_map_test.cpp.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "gui/calib/Gui_map_editor.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_test_support.h"

using namespace fulmora;

namespace {

TEST(MapEditorKeys, DigitsAndCaretKeysPassEverythingElseIsRefused)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool isTaken;
    } cases[] = {
        {Qt::Key_0, Qt::NoModifier, true},       {Qt::Key_9, Qt::NoModifier, true},
        {Qt::Key_5, Qt::KeypadModifier, false},  {Qt::Key_Minus, Qt::NoModifier, false},
        {Qt::Key_Comma, Qt::NoModifier, false},  {Qt::Key_Period, Qt::NoModifier, false},
        {Qt::Key_A, Qt::NoModifier, false},      {Qt::Key_V, Qt::ControlModifier, false},
        {Qt::Key_Backspace, Qt::NoModifier, true}, {Qt::Key_Delete, Qt::NoModifier, true},
        {Qt::Key_Left, Qt::NoModifier, true},    {Qt::Key_Right, Qt::NoModifier, true},
        {Qt::Key_Home, Qt::NoModifier, true},    {Qt::Key_End, Qt::NoModifier, true},
        {Qt::Key_Up, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(isDigitOrCaretKey(c.key, c.modifiers), c.isTaken);
    }
}

class MapEditorTest : public ::testing::Test {
protected:
    MapEditorTest() { editor.FormCreate(); }

    // Runs `typing` once the editor is up, then asks.
    sMapEditorAnswer askWhile(const QString& text, bool isForLineMap, std::function<void(TFormMapEditor&)> typing)
    {
        fulmora::testing::onModal([this, typing](QWidget* modal) {
            EXPECT_EQ(modal, &editor);
            typing(editor);
        });
        return editor.ask(QPoint(10, 10), text, isForLineMap);
    }

    TFormMapEditor editor;
};

TEST_F(MapEditorTest, TypingReplacesTheSelectedPresetAndTakesOnlyDigits)
{
    bool isSelected = false;
    bool isChoiceShown = false;
    const sMapEditorAnswer answer = askWhile(QStringLiteral("87"), false, [&](TFormMapEditor& form) {
        isSelected = form.ValED->selectedText() == QStringLiteral("87") && form.focusWidget() == form.ValED;
        isChoiceShown = !form.PercentRB->isHidden() && !form.AbsRB->isHidden();
        QTest::keyClicks(form.ValED, QStringLiteral("9a-,."));
        QTest::keyClick(form.ValED, Qt::Key_5, Qt::KeypadModifier);
        QTest::keyClick(form.ValED, Qt::Key_0);
        QTest::keyClick(form.ValED, Qt::Key_Return);
    });
    EXPECT_TRUE(isSelected);
    EXPECT_TRUE(isChoiceShown);
    EXPECT_EQ(answer.result, kMrOk);
    EXPECT_EQ(answer.text, QStringLiteral("90"));
    EXPECT_TRUE(answer.isAbsolute);
}

TEST_F(MapEditorTest, EscCancelsTheModeStaysAndTheLineMapHasNoChoice)
{
    sMapEditorAnswer answer = askWhile(QStringLiteral("5"), false, [](TFormMapEditor& form) {
        form.PercentRB->click();
        QTest::keyClick(form.ValED, Qt::Key_Escape);
    });
    EXPECT_EQ(answer.result, kMrCancel);
    EXPECT_FALSE(answer.isAbsolute);

    bool isChoiceHidden = false;
    answer = askWhile(QStringLiteral("1.25"), true, [&](TFormMapEditor& form) {
        isChoiceHidden = form.PercentRB->isHidden() && form.AbsRB->isHidden();
        form.OkBtn->click();
    });
    EXPECT_TRUE(isChoiceHidden);
    EXPECT_EQ(answer.result, kMrOk);
    EXPECT_EQ(answer.text, QStringLiteral("1.25"));
    EXPECT_FALSE(answer.isAbsolute);
}

}  // namespace

// The dialog has the shell's dark face: its two choices must not keep the style's black captions.
TEST_F(MapEditorTest, TheChoicesAreReadableOnTheDarkFace)
{
    for (const QRadioButton* choice : {editor.PercentRB, editor.AbsRB}) {
        SCOPED_TRACE(choice->objectName().toStdString());
        EXPECT_GT(choice->palette().color(QPalette::WindowText).lightness(), 200);
    }
}

