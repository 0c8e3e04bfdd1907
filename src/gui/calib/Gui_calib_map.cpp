// The calibration screen's correction map and line map: the map value editor's call and what its
// answer changes, the grid's Enter, the line map's mouse on the chart, its store and the key
// release that stores what keys or the editor changed.
#include "gui/calib/Gui_calib.h"

#include <array>
#include <cmath>

#include <QChart>
#include <QChartView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScatterSeries>
#include <QTableWidget>

#include "app/App_globals.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib_entry_rules.h"
#include "gui/calib/Gui_map_editor.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_str_to_int.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

// Half the side of a line-map point's marker: the mouse hits a point within it.
constexpr double kMarkerHalf = 3;

// A mouse event of the right button: its press, double click or release, or a move while it is held.
bool isRightButtonEvent(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        return mouse->button() == Qt::RightButton || (mouse->buttons() & Qt::RightButton);
    }
    default: return false;
    }
}

}  // namespace

void TCalibForm::MapSGContextPopup()
{
    if (FormMapEditor == nullptr) return;
    const bool isLineMap = !panLineMap->isHidden();
    const int chartTop = chartMult != nullptr ? chartMult->y() : 0;
    const QPoint at = isLineMap ? panLineMap->mapToGlobal(QPoint(panLineMap->width(), chartTop))
                                : MapSG->mapToGlobal(QPoint(MapSG->width(), 0));
    const sMapEditorAnswer answer = FormMapEditor->ask(at, mapEditorText, isMapEditorForLineMap);
    if (answer.result == kMrOk && !applyMapEditorAnswer(answer, isLineMap)) return;
    FormShow();
}

// The line map takes the value into every selected point and stores through the key release;
// the grid edits its selected cells in the tree. Answers false for an entry that is no number.
bool TCalibForm::applyMapEditorAnswer(const sMapEditorAnswer& answer, bool isLineMap)
{
    if (isLineMap) {
        double value = 0;
        try {
            value = lineMapEntry(answer.text);
        } catch (const std::exception&) {
            return false;
        }
        std::array<double, cLineMapModel::kPoints> values = lineMapModel.values();
        for (int point = 0; point < cLineMapModel::kPoints; ++point)
            if (lineMapModel.isSelected(point)) values[point] = value;
        lineMapModel.setValues(values);
        applyLineMap();
        lineMapModel.isStorePending = true;
        FormKeyUp();
        return true;
    }
    int n = 0;
    try {
        n = strToInt(answer.text);
    } catch (const std::exception&) {
        return false;
    }
    if (gDevice != nullptr)
        editTree([&] {
            applyMapEdit(*gDevice, *gDevice->controller.softwareVer.value(), selectedMapCells(), n, answer.isAbsolute);
        });
    return true;
}

// Grid cells (column, row) of the selection, or the current cell when nothing is selected.
QRect TCalibForm::selectedMapCells() const
{
    const QList<QTableWidgetSelectionRange> ranges = MapSG->selectedRanges();
    if (ranges.isEmpty()) return {MapSG->currentColumn(), MapSG->currentRow(), 1, 1};
    const QTableWidgetSelectionRange& range = ranges.first();
    return {QPoint(range.leftColumn(), range.topRow()), QPoint(range.rightColumn(), range.bottomRow())};
}

void TCalibForm::btnAdvMapClick()
{
    panLineMap->setVisible(panLineMap->isHidden());
    MapSG->setVisible(MapSG->isHidden());
    MapPointSH->setVisible(!MapSG->isHidden());
}

// ---- the line map's mouse and store ----

void TCalibForm::FormKeyUp()
{
    if (!lineMapModel.isStorePending) return;
    lineMapModel.isStorePending = false;
    storeLineMap();
}

void TCalibForm::storeLineMap()
{
    if (gDevice != nullptr) editTree([this] { storeLineMapPoints(*gDevice, lineMapModel, rbRpmLow->isChecked()); });
    FormShow();
}

void TCalibForm::rbRpmLowClick()
{
    FormShow();
}

int TCalibForm::lineMapPointAt(const QPointF& at) const
{
    QChart* chart = chartMult->chart();
    for (int point = 0; point < cLineMapModel::kPoints; ++point) {
        const QPointF onChart = chart->mapToPosition(chserMult->at(point), chserMult);
        const QPointF centre = chartMult->mapFromScene(chart->mapToScene(onChart));
        if (std::abs(centre.x() - at.x()) <= kMarkerHalf && std::abs(centre.y() - at.y()) <= kMarkerHalf) return point;
    }
    return -1;
}

double TCalibForm::lineMapHeightAt(const QPointF& at) const
{
    QChart* chart = chartMult->chart();
    return chart->mapToValue(chart->mapFromScene(chartMult->mapToScene(at.toPoint())), chserMult).y();
}

void TCalibForm::chartMultMouseDown(const QPointF& at, bool isCtrl)
{
    lineMapModel.press(lineMapPointAt(at), isCtrl);
    repaintLineMapPoints();
}

// The tree is not touched while the mouse moves; the chart repaints only when a point moved.
void TCalibForm::chartMultMouseMove(const QPointF& at)
{
    if (lineMapModel.dragTo(lineMapHeightAt(at))) applyLineMap();
}

void TCalibForm::chartMultMouseUp(const QPointF& at)
{
    if (!lineMapModel.release(lineMapHeightAt(at))) return;
    applyLineMap();
    storeLineMap();
}

void TCalibForm::chartMultClick()
{
    chartMult->setFocus(Qt::MouseFocusReason);
    chartMult->chart()->setBackgroundBrush(colorFromDesign(kLineMapFocusColour));
}

void TCalibForm::chartMultExit()
{
    chartMult->chart()->setBackgroundBrush(colorFromDesign(kLineMapRestColour));
}

// The chart's mouse, its focus loss, a click on its panel and Enter on the grid. A focus change
// to another window (the map value editor, a menu) is no leaving the chart.
bool TCalibForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (chartMult != nullptr && watched == chartMult->viewport()) {
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress) {
            chartMultMouseDown(mouse->position(), mouse->modifiers() & Qt::ControlModifier);
        } else if (type == QEvent::MouseMove) {
            chartMultMouseMove(mouse->position());
        } else {
            chartMultMouseUp(mouse->position());
            chartMultClick();
        }
        return true;
    }
    if (chartMult != nullptr && watched == chartMult && type == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) chartMultExit();
    } else if (watched == panLineMap && type == QEvent::MouseButtonRelease && chartMult != nullptr) {
        chartMultClick();
    } else if (watched == MapSG->viewport() && isRightButtonEvent(event)) {
        // The right button opens the editor for the selection; it does not select.
        return true;
    } else if (watched == MapSG && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            isMapEditorForLineMap = false;
            const QTableWidgetItem* cell = MapSG->currentItem();
            mapEditorText = cell != nullptr ? cell->text() : QString();
            MapSGContextPopup();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace fulmora
