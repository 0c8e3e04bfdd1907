// The diagnostics window's layout rules: the sliding panel's path and the fit to the connected
// controller. Pure functions of what the window read; the window applies the answer.
#include "gui/diagnostics/Gui_diag_geometry.h"

#include <cstdint>

#include "gui/diagnostics/Gui_diag_tests.h"

namespace fulmora {

namespace {

// 0.94 as the double nearest it, times 2^53. The error position is the product of that double
// with the width in extended precision, truncated; the 128-bit product gives the same integer on
// every machine (checked against the x87 product for every width from 1 to 20000).
constexpr std::uint64_t kErrorShareScaled = 8466767299456532ULL;
constexpr int kErrorShareShift = 53;
constexpr int kTestsDivisor = 170;
constexpr int kSlideSteps = 12;

constexpr unsigned kCorrectionVersion = 1100000;
constexpr unsigned kTimeLabelVersion = 1100035;
constexpr unsigned kStatisticsAbove = 1100699;
constexpr unsigned kFourCylinders = 4;
constexpr unsigned kMaxCylinders = 8;
constexpr unsigned kFirstNewHardware = 5;
constexpr int kGuideMargin = 10;
constexpr int kBandOverhang = 15;

// Which of the eight positions a cylinder count uses. Two cylinders take three positions (and
// three stripes), seven take six positions (and seven stripes): the rails are drawn with four
// injectors each and these counts are laid out around the gap between them.
struct sPositions {
    std::array<bool, 8> used;
    int stripes;
};

sPositions positionsFor(unsigned cylinders)
{
    switch (cylinders) {
    case 0: return {{}, 0};
    case 1: return {{true, true}, 2};
    case 2: return {{false, true, true, true}, 3};
    case 3: return {{true, true, true}, 3};
    case 4: return {{true, true, true, true}, 4};
    case 5: return {{true, true, true, false, true, true}, 5};
    case 6: return {{true, true, true, false, true, true, true}, 6};
    case 7: return {{false, true, true, true, false, true, true, true}, 7};
    default: return {{true, true, true, true, true, true, true, true}, 8};
    }
}

int centreOf(const QRect& picture)
{
    return picture.left() + picture.width() / 2;
}

// The rail line runs from the first injector's centre to the last one's, the guide 10 pixels
// beyond both pictures.
void stretchOverInjectors(sDiagGeometry& geometry, const QRect& first, const QRect& last)
{
    geometry.petRail.moveLeft(centreOf(first));
    geometry.petRail.setWidth(centreOf(last) - geometry.petRail.left());
    geometry.injBgnd.moveLeft(first.left() - kGuideMargin);
    geometry.injBgnd.setWidth(last.left() + last.width() - geometry.injBgnd.left() + kGuideMargin);
}

// The four bands start at the correction band's left edge and end 15 pixels beyond the guide.
void stretchBands(sDiagGeometry& geometry)
{
    const int offset = geometry.injBgnd.left() - geometry.gasInjCorrection.left();
    const int width = geometry.injBgnd.width() + offset + kBandOverhang;
    for (QRect* band : {&geometry.gasInjBgnd, &geometry.petInjBgnd, &geometry.gasInjTest}) {
        band->moveLeft(geometry.injBgnd.left() - offset);
        band->setWidth(width);
    }
    geometry.gasInjCorrection.setWidth(width);
}

// The stripes divide the guide's height with a single-precision step; the sums are exact in double
// (a float times a count below 9 plus a screen coordinate), as in extended precision. Only an
// eighth stripe is pinned to the guide's bottom, so seven stripes end one pixel short.
void divideIntoStripes(sDiagLayout& layout, int count)
{
    const QRect& guide = layout.geometry.injBgnd;
    const float step = static_cast<float>(guide.height()) / static_cast<float>(count);
    for (int stripe = 0; stripe < count; ++stripe) {
        const int top = static_cast<int>(guide.top() + stripe * static_cast<double>(step));
        const int bottom = stripe < 7 ? static_cast<int>(guide.top() + (stripe + 1) * static_cast<double>(step))
                                      : guide.top() + guide.height();
        layout.stripes[std::size_t(stripe)] = QRect(guide.left(), top, guide.width(), bottom - top);
    }
    layout.stripeCount = count;
}

}  // namespace

int slideTestsLeft(int screenWidth)
{
    return screenWidth / kTestsDivisor;
}

int slideErrorsLeft(int screenWidth)
{
    const auto product = static_cast<unsigned __int128>(kErrorShareScaled) * static_cast<unsigned>(screenWidth);
    return -static_cast<int>(product >> kErrorShareShift);
}

std::array<int, 12> slidePositions(int screenWidth, bool towardErrors, int fromLeft)
{
    const int testsLeft = slideTestsLeft(screenWidth);
    const int errorsLeft = slideErrorsLeft(screenWidth);
    const int step = (testsLeft - errorsLeft) / kSlideSteps;
    std::array<int, 12> lefts{};
    int left = fromLeft;
    for (int index = 0; index < kSlideSteps - 1; ++index) {
        left += towardErrors ? -step : step;
        lefts[std::size_t(index)] = left;
    }
    lefts[kSlideSteps - 1] = towardErrors ? errorsLeft : testsLeft;
    return lefts;
}

sDiagLayout computeDiagLayout(const sDiagLayoutInput& input, const sDiagGeometry& geometry)
{
    sDiagLayout layout;
    layout.geometry = geometry;
    const unsigned fw = input.softwareVer;
    layout.railTempVisible = input.hasRailTempInputs;
    layout.obdVisible = input.hasObdWorker && input.hasPetrolEcuFeature;
    layout.statsVisible = fw > kStatisticsAbove;
    layout.dtcButtonsEnabled = input.hasObdWorker && input.isPetrolEcuConnected;

    const unsigned cylinders = input.cylCount > kMaxCylinders ? kMaxCylinders : input.cylCount;
    const bool isNewHardware = input.hardwareVer >= kFirstNewHardware;
    for (std::size_t button = 0; button < 8; ++button)
        layout.petButtons[button] = isNewHardware && (button < kFourCylinders || cylinders > kFourCylinders);
    layout.rail2Visible = cylinders > kFourCylinders;
    layout.timeBandsVisible = fw >= kTimeLabelVersion;
    layout.correctionVisible = fw >= kCorrectionVersion;

    sDiagGeometry& placed = layout.geometry;
    placed.petRail.moveLeft(centreOf(geometry.injectors[0]));
    placed.injBgnd.moveLeft(geometry.injectors[0].left() - kGuideMargin);
    const sPositions positions = positionsFor(cylinders);
    int first = -1;
    int last = -1;
    for (int position = 0; position < 8; ++position) {
        if (!positions.used[std::size_t(position)]) continue;
        if (first < 0) first = position;
        last = position;
    }
    if (first >= 0) stretchOverInjectors(placed, geometry.injectors[std::size_t(first)], geometry.injectors[std::size_t(last)]);
    stretchBands(placed);

    for (std::size_t position = 0; position < 8; ++position) {
        const bool used = positions.used[position];
        layout.positions[position] = used;
        layout.timeLabels[position] = used && layout.timeBandsVisible;
        layout.selectors[position] = used && layout.correctionVisible;
        layout.selections[position] = itemOfCompensation(input.timeCompensation[position]);
    }
    if (positions.stripes > 0) divideIntoStripes(layout, positions.stripes);
    return layout;
}

}  // namespace fulmora
