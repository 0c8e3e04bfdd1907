#include "gui/config/Gui_config_rails.h"

#include <cmath>

#include "device/Dev_fulmora.h"
#include "gui/kit/Gui_i18n.h"

namespace fulmora {

namespace {

constexpr const char* kNoNozzle = designText("No nozzle");

}  // namespace

const sRailType* railTypeOf(int code)
{
    for (const sRailType& rail : kRailTypes) {
        if (rail.code == code) return &rail;
    }
    return nullptr;
}

std::array<std::int16_t, 41> storedCharacteristic(int railCode, int nozzle)
{
    static_assert(cFulmora::kCurvePoints == 41);
    float curve[cFulmora::kCurvePoints];
    cFulmora::computeInjCharacteristic(curve, unsigned(railCode), nozzle, false, 0.0f);
    std::array<std::int16_t, 41> points{};
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = static_cast<std::int16_t>(std::trunc(double(curve[i]) * 1000.0));
    }
    return points;
}

QString nozzleText(int tenths) { return formatNumber(tenths * 0.1, 1); }

QStringList nozzleItems(int code)
{
    QStringList items{QString::fromLatin1(kNoNozzle)};
    if (const sRailType* rail = railTypeOf(code)) {
        for (int tenths : rail->nozzles) {
            if (tenths == 0) break;
            items.append(nozzleText(tenths));
        }
    }
    return items;
}

const char* noNozzleText() { return kNoNozzle; }

}  // namespace fulmora
