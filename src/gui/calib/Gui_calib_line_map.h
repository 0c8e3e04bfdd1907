#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace fulmora {

// The line map: one column of the correction map as 15 points (petrol time 1 to 15 ms), each a
// multiplier. The fitter selects points with the keys or the mouse and moves the selection up and
// down; the point of the present petrol time is marked red by the live preview. This model holds
// the values, the selection, the point colours and the store and drag flags; the window's chart
// only draws it. UI thread only.
class cLineMapModel {
public:
    static constexpr int kPoints = 15;
    static constexpr double kMinimum = 0.10;
    static constexpr double kMaximum = 2.55;
    // $00BBGGRR point colours: unselected, selected, present petrol time.
    static constexpr std::uint32_t kBlue = 0xFF0000;
    static constexpr std::uint32_t kYellow = 0x00FFFF;
    static constexpr std::uint32_t kRed = 0x0000FF;

    cLineMapModel();

    const std::array<double, kPoints>& values() const { return points; }
    void setValues(const std::array<double, kPoints>& values) { points = values; }
    const std::array<std::uint32_t, kPoints>& colours() const { return pointColours; }
    bool isSelected(int point) const { return selected[point]; }
    void setSelected(int point, bool isOn);
    // Clears every flag and leaves the colours as they are (the window's close).
    void clearSelection() { selected.fill(false); }
    int lowestSelected() const;

    // The keys' selection moves. Each answers whether it changed a point's colour (one repaint).
    // Left: drops the highest of two or more selected points.
    bool shrinkSelection();
    // Right: selects the point after the highest selected of 0 to 13, or point 0 when none is.
    bool growSelection();
    // Comma: the whole selection one point down; a selected point 0 stays, meeting points merge.
    bool moveSelectionLeft();
    // Full stop: the whole selection one point up; meeting points merge at 14.
    bool moveSelectionRight();
    // Adds the change to every selected point, each clamped to kMinimum..kMaximum. Answers false
    // when nothing is selected.
    bool shiftSelection(double change);

    // The mouse on the chart. press: the point under the pointer, -1 beside the points; a plain
    // press on a selected point keeps the selection so that it can be dragged, Ctrl toggles the
    // point. dragTo: the selection follows the dragged point to the height (see
    // lineMapDragValue); answers whether a point moved. release: the last drag step; answers
    // whether the drag ends in a store.
    void press(int point, bool isCtrl);
    bool dragTo(double height);
    bool release(double height);

    // Marks the point of the present petrol time red and gives the previous one back its
    // selection colour; answers false when the point is the same (nothing to repaint).
    bool markCurrent(int point);
    int currentPoint() const { return current; }

    // Set by a change the keys or the editor made and not yet stored; the key release stores.
    bool isStorePending = false;
    bool isDragging = false;
    int dragIndex = 0;

private:
    std::array<double, kPoints> points;
    std::array<bool, kPoints> selected{};
    std::array<std::uint32_t, kPoints> pointColours;
    int current = -1;

    void recolour(int point);
    void clearSelectionColours();
};

}  // namespace fulmora
