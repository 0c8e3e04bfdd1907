// The calibration screen's correction map and line map on a test tree: the grid's editor call and
// what its answer edits, the switch between grid and line map, the line map's editor path, its
// mouse on the chart and the store on a key's release. The editor's own window is pinned in
// Gui_map_editor_test.cpp, the map and line-map arithmetic in Gui_calib_entry_rules_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QChart>
#include <QChartView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QWindow>

#include "gui/calib/Gui_calib_entry_fixture.h"
#include "gui/calib/Gui_calib_entry_rules.h"
#include "gui/calib/Gui_map_editor.h"
#include "gui/kit/Gui_meters.h"
#include "support/Scoped_global.h"

using namespace fulmora;

namespace {

// Answers as scripted and records how it was asked.
class cScriptedEditor : public TFormMapEditor {
public:
    struct sAsked {
        QString text;
        bool isForLineMap;
        bool operator==(const sAsked&) const = default;
    };
    sMapEditorAnswer ask(const QPoint&, const QString& text, bool isForLineMap) override
    {
        asked.push_back({text, isForLineMap});
        return answer;
    }
    std::vector<sAsked> asked;
    sMapEditorAnswer answer{kMrOk, {}, true};
};

class CalibMapTest : public fulmora::testing::CalibEntryTest {
protected:
    CalibMapTest()
    {
        std::fill(userMap(), userMap() + 90, 100);
        device.calib.setWriteRequest(0);
    }

    unsigned char* userMap() { return device.calib.userMap.items(); }

    // The grid's selection as (column, row) rectangle.
    QRect selectedCells()
    {
        const QTableWidgetSelectionRange range = form->MapSG->selectedRanges().first();
        return {QPoint(range.leftColumn(), range.topRow()), QPoint(range.rightColumn(), range.bottomRow())};
    }

    void showActive()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void key(QEvent::Type type, int code, bool isAutoRepeat = false)
    {
        QKeyEvent event(type, code, Qt::NoModifier, QString(), isAutoRepeat);
        QCoreApplication::sendEvent(form->windowHandle(), &event);
    }

    // The map page in view, the line map on it with the keys on the chart.
    void showLineMap()
    {
        showActive();
        form->CalibBtnClick();
        form->btnMapClick();
        ASSERT_EQ(form->focusWidget(), form->chartMult);
    }

    QPointF pointAt(double x, double value)
    {
        QChart* chart = form->chartMult->chart();
        return form->chartMult->mapFromScene(chart->mapToScene(chart->mapToPosition({x, value}, form->chserMult)));
    }

    void mouse(QEvent::Type type, const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* viewport = form->chartMult->viewport();
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, modifiers);
        QCoreApplication::sendEvent(viewport, &event);
    }

    cScriptedEditor editor;
    fulmora::testing::cScopedGlobal<TFormMapEditor*> editorGlobal{FormMapEditor, &editor};
};

TEST_F(CalibMapTest, EnterOnTheGridEditsTheSelectedCells)
{
    userMap()[mapIndex(2, 3)] = 87;
    form->updateForm();
    form->MapSG->setCurrentCell(2, 3);
    form->MapSG->setRangeSelected(QTableWidgetSelectionRange(2, 3, 3, 4), true);
    editor.answer = {kMrOk, QStringLiteral("90"), true};
    QTest::keyClick(form->MapSG, Qt::Key_Return);
    EXPECT_EQ(editor.asked, (std::vector<cScriptedEditor::sAsked>{{QStringLiteral("87"), false}}));
    for (const int index : {mapIndex(2, 3), mapIndex(2, 4), mapIndex(3, 3), mapIndex(3, 4)})
        EXPECT_EQ(userMap()[index], 90) << index;
    EXPECT_EQ(userMap()[mapIndex(2, 5)], 100);
    EXPECT_EQ(device.calib.userMap.writeRequest(), 1);
    EXPECT_EQ(form->MapSG->item(3, 4)->text(), QStringLiteral("90"));

    // A right-click reuses the last Enter's text; a percentage adds.
    editor.answer = {kMrOk, QStringLiteral("-95"), false};
    Q_EMIT form->MapSG->customContextMenuRequested({});
    EXPECT_EQ(editor.asked.back(), (cScriptedEditor::sAsked{QStringLiteral("87"), false}));
    EXPECT_EQ(userMap()[mapIndex(2, 3)], 0);
}

TEST_F(CalibMapTest, ARightClickLeavesTheSelectionTheEditorIsToEdit)
{
    showActive();
    form->CalibBtnClick();
    form->MapSG->setCurrentCell(2, 3);
    form->MapSG->setRangeSelected(QTableWidgetSelectionRange(2, 3, 3, 4), true);
    const QPoint elsewhere = form->MapSG->visualItemRect(form->MapSG->item(8, 2)).center();
    // Through the platform window, as the mouse gives it: the press also asks for the context menu.
    editor.answer = {kMrCancel, {}, true};
    const QPoint inWindow = form->MapSG->viewport()->mapTo(form.get(), elsewhere);
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, inWindow);
    EXPECT_EQ(editor.asked.size(), 1u);
    ASSERT_EQ(form->MapSG->selectedRanges().size(), 1);
    EXPECT_EQ(selectedCells(), QRect(QPoint(3, 2), QPoint(4, 3)));
    QTest::mouseClick(form->MapSG->viewport(), Qt::LeftButton, {}, elsewhere);
    EXPECT_EQ(selectedCells(), QRect(2, 8, 1, 1));
}

TEST_F(CalibMapTest, CancelRefreshesUnchangedAndAnEntryThatIsNoNumberDoesNothing)
{
    form->updateForm();
    form->MapSG->setCurrentCell(1, 1);
    userMap()[0] = 55;  // behind the screen's back: only a refresh shows it
    editor.answer = {kMrOk, QString(), true};
    form->MapSGContextPopup();
    EXPECT_EQ(userMap()[0], 55);
    EXPECT_EQ(form->MapSG->item(1, 1)->text(), QStringLiteral("100"));
    editor.answer = {kMrCancel, QStringLiteral("7"), true};
    form->MapSGContextPopup();
    EXPECT_EQ(userMap()[0], 55);
    EXPECT_EQ(form->MapSG->item(1, 1)->text(), QStringLiteral("55"));
    EXPECT_EQ(device.calib.userMap.writeRequest(), 0);
}

TEST_F(CalibMapTest, F7SwitchesToTheFocusedLineMapAndBack)
{
    showActive();
    form->btnMapClick();
    EXPECT_FALSE(form->panLineMap->isHidden());
    EXPECT_TRUE(form->MapSG->isHidden());
    EXPECT_EQ(form->btnMap->text(), QStringLiteral("F7 Array map"));
    EXPECT_EQ(form->chartMult->chart()->backgroundBrush().color(), colorFromDesign(kLineMapFocusColour));
    form->KED->setFocus();
    EXPECT_EQ(form->chartMult->chart()->backgroundBrush().color(), colorFromDesign(kLineMapRestColour));
    form->btnMapClick();
    EXPECT_FALSE(form->MapSG->isHidden());
    EXPECT_FALSE(form->MapPointSH->isHidden());
    EXPECT_EQ(form->btnMap->text(), QStringLiteral("F7 Line map"));
}

TEST_F(CalibMapTest, TheEditorsValueGoesIntoTheSelectedPointsAndIsStored)
{
    showLineMap();
    form->lineMap().setSelected(2, true);
    form->lineMap().setSelected(3, true);
    const struct {
        const char* text;
        int stored;
    } cases[] = {{"0.05", 10}, {"3", 255}, {"1.15", 115}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        device.calib.setWriteRequest(0);
        editor.answer = {kMrOk, QString::fromUtf8(c.text), true};
        form->MapSGContextPopup();
        for (int column = 1; column < 6; ++column) EXPECT_EQ(userMap()[2 * 6 + column], c.stored);
        EXPECT_EQ(userMap()[3 * 6 + 5], c.stored);
        EXPECT_EQ(userMap()[2 * 6], 100);
        EXPECT_EQ(userMap()[4 * 6 + 1], 100);
        EXPECT_EQ(device.calib.autoCalib.k.writeRequest(), 1);
        EXPECT_FALSE(form->lineMap().isStorePending);
    }
}

TEST_F(CalibMapTest, TheRpmButtonsShowTheOtherColumnWithoutStoring)
{
    userMap()[3 * 6] = 80;
    userMap()[3 * 6 + 1] = 120;
    showLineMap();
    EXPECT_NEAR(form->lineMap().values()[3], 1.20, 1e-9);
    form->rbRpmLow->click();
    EXPECT_NEAR(form->lineMap().values()[3], 0.80, 1e-9);
    EXPECT_NEAR(form->chserMult->at(3).y(), 0.80, 1e-9);
    form->rbRpmHigh->click();
    EXPECT_NEAR(form->chserMult->at(3).y(), 1.20, 1e-9);
    EXPECT_EQ(device.calib.userMap.writeRequest(), 0);
    EXPECT_EQ(device.calib.autoCalib.k.writeRequest(), 0);
}

TEST_F(CalibMapTest, HeldUpKeyStoresOnceOnTheRealRelease)
{
    showLineMap();
    form->lineMap().setSelected(1, true);
    for (int repeat = 0; repeat < 10; ++repeat) {
        key(QEvent::KeyPress, Qt::Key_Up, repeat > 0);
        key(QEvent::KeyRelease, Qt::Key_Up, true);
    }
    EXPECT_EQ(device.calib.userMap.writeRequest(), 0);
    EXPECT_EQ(userMap()[1 * 6 + 1], 100);
    key(QEvent::KeyRelease, Qt::Key_Up);
    EXPECT_EQ(userMap()[1 * 6 + 1], 200);
    EXPECT_EQ(device.calib.userMap.writeRequest(), 1);
    device.calib.setWriteRequest(0);
    key(QEvent::KeyPress, Qt::Key_Left);
    key(QEvent::KeyRelease, Qt::Key_Left);
    EXPECT_EQ(device.calib.userMap.writeRequest(), 0);

    key(QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(editor.asked.back(), (cScriptedEditor::sAsked{QStringLiteral("2.00"), true}));
}

TEST_F(CalibMapTest, DraggingAPointMovesTheSelectionAndStoresOnRelease)
{
    form->rbRpmLow->setChecked(true);
    showLineMap();
    userMap()[4 * 6] = 50;
    userMap()[5 * 6] = 240;
    form->FormShow();
    form->lineMap().setSelected(5, true);
    mouse(QEvent::MouseButtonPress, pointAt(5, 0.5), Qt::ControlModifier);
    EXPECT_TRUE(form->lineMap().isSelected(4));
    EXPECT_TRUE(form->lineMap().isSelected(5));
    mouse(QEvent::MouseMove, pointAt(5, 0.6));
    EXPECT_EQ(device.calib.userMap.writeRequest(), 0);
    mouse(QEvent::MouseButtonRelease, pointAt(5, 0.7));
    EXPECT_EQ(userMap()[4 * 6], 70);
    EXPECT_EQ(userMap()[5 * 6], 255);
    EXPECT_EQ(userMap()[4 * 6 + 1], 100);
    EXPECT_EQ(device.calib.userMap.writeRequest(), 1);
    EXPECT_EQ(form->focusWidget(), form->chartMult);
}

TEST_F(CalibMapTest, ClicksBesideThePointsOrDeselectingStoreNothing)
{
    showLineMap();
    form->lineMap().setSelected(6, true);
    mouse(QEvent::MouseButtonPress, pointAt(7, 1.0), Qt::ControlModifier);
    EXPECT_FALSE(form->lineMap().isSelected(6));
    EXPECT_EQ(form->lineMap().colours()[6], cLineMapModel::kBlue);
    mouse(QEvent::MouseButtonRelease, pointAt(7, 1.3));
    form->lineMap().setSelected(6, true);
    mouse(QEvent::MouseButtonPress, pointAt(7.5, 2.0));
    mouse(QEvent::MouseButtonRelease, pointAt(7.5, 2.0));
    EXPECT_EQ(form->lineMap().lowestSelected(), -1);
    EXPECT_EQ(device.calib.userMap.writeRequest(), 0);
    EXPECT_EQ(userMap()[6 * 6 + 1], 100);
}

}  // namespace
