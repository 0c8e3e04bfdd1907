#include "gui/calib/Gui_calib_line_map.h"

#include <algorithm>

#include "gui/calib/Gui_calib_entry_rules.h"

namespace fulmora {

cLineMapModel::cLineMapModel()
{
    points.fill(1.0);
    pointColours.fill(kBlue);
}

void cLineMapModel::setSelected(int point, bool isOn)
{
    selected[point] = isOn;
    recolour(point);
}

void cLineMapModel::recolour(int point)
{
    if (point != current) pointColours[point] = selected[point] ? kYellow : kBlue;
}

void cLineMapModel::clearSelectionColours()
{
    selected.fill(false);
    for (int point = 0; point < kPoints; ++point) recolour(point);
}

void cLineMapModel::press(int point, bool isCtrl)
{
    if (point < 0) {
        clearSelectionColours();
        return;
    }
    isDragging = true;
    dragIndex = point;
    if (isCtrl) {
        setSelected(point, !selected[point]);
        if (!selected[point] && point != current) {
            isDragging = false;
            dragIndex = -1;
        }
        return;
    }
    if (selected[point]) return;
    clearSelectionColours();
    setSelected(point, true);
}

bool cLineMapModel::dragTo(double height)
{
    if (!isDragging || dragIndex < 0) return false;
    const double value = lineMapDragValue(height);
    if (points[dragIndex] == value) return false;
    return shiftSelection(value - points[dragIndex]);
}

bool cLineMapModel::release(double height)
{
    const bool isStored = isDragging && dragIndex >= 0;
    if (isStored) dragTo(height);
    isDragging = false;
    dragIndex = -1;
    return isStored;
}

int cLineMapModel::lowestSelected() const
{
    const auto found = std::find(selected.begin(), selected.end(), true);
    return found == selected.end() ? -1 : static_cast<int>(found - selected.begin());
}

bool cLineMapModel::shrinkSelection()
{
    if (std::count(selected.begin(), selected.end(), true) < 2) return false;
    for (int point = kPoints - 1; point >= 0; --point) {
        if (!selected[point]) continue;
        setSelected(point, false);
        return true;
    }
    return false;
}

bool cLineMapModel::growSelection()
{
    for (int point = kPoints - 2; point >= 0; --point) {
        if (!selected[point]) continue;
        setSelected(point + 1, true);
        return true;
    }
    setSelected(0, true);
    return true;
}

bool cLineMapModel::moveSelectionLeft()
{
    bool isMoved = false;
    for (int point = 1; point < kPoints; ++point) {
        if (!selected[point]) continue;
        setSelected(point - 1, true);
        setSelected(point, false);
        isMoved = true;
    }
    return isMoved;
}

bool cLineMapModel::moveSelectionRight()
{
    bool isMoved = false;
    for (int point = kPoints - 2; point >= 0; --point) {
        if (!selected[point]) continue;
        setSelected(point + 1, true);
        setSelected(point, false);
        isMoved = true;
    }
    return isMoved;
}

bool cLineMapModel::shiftSelection(double change)
{
    if (lowestSelected() < 0) return false;
    for (int point = 0; point < kPoints; ++point) {
        if (selected[point]) points[point] = std::clamp(points[point] + change, kMinimum, kMaximum);
    }
    return true;
}

bool cLineMapModel::markCurrent(int point)
{
    if (point == current) return false;
    if (current >= 0) pointColours[current] = selected[current] ? kYellow : kBlue;
    current = point;
    pointColours[point] = kRed;
    return true;
}

}  // namespace fulmora
