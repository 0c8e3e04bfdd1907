#include "gui/config/Gui_config_refresh.h"

#include <algorithm>
#include <iterator>

#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/config/Gui_config_rails.h"
#include "gui/kit/Gui_i18n.h"

namespace fulmora {

namespace {

// The firmware versions at which controls appear, move or change their lists.
constexpr std::uint32_t kInjTypeFirst = 10501;
constexpr std::uint32_t kSecondGasSensorList = 10601;
constexpr std::uint32_t kInjTypeGapFirst = 10601;
constexpr std::uint32_t kInjTypeGapLast = 10699;
constexpr std::uint32_t kControllerPageFirst = 10606;
constexpr std::uint32_t kReducerPressFirst = 10901;
constexpr std::uint32_t kPlusGeneration = 1100000;
constexpr std::uint32_t kTankFirst = 1210000;
constexpr std::uint32_t kTankTypeFirst = 1210009;

constexpr int kControllerPage = 2;
constexpr int kPgNomFirst = 75;
constexpr int kPgNomStep = 5;
constexpr double kTpsVoltsPerStep = 5.0 / 255.0;
// The rpm meter's scale ends at 8000 rpm: 100 % / 8000.
constexpr double kRpmPercentPerRpm = 0.000125;

constexpr const char* kCylinderCaptions[] = {"2", "3 (*234)", "3 (123*)", "4", "5", "6 (123*567*)", "6 (*234*678)", "8"};
constexpr int kFourChannelCylinders = 4;

constexpr const char* kOldGasSensors[] = {designText("11 segments"), designText("AEB")};
constexpr const char* kMiddleGasSensors[] = {designText("Hallotron"), designText("Lovato"), designText("Lovato 90 ohm")};
constexpr const char* kPlusGasSensors[] = {
    designText("No sensor"),      designText("11 segments"),    designText("Hallotron"), designText("Hallotron 2 LV"),
    designText("Hallotron 2 NL"), designText("AEB"),            designText("Lovato"),    designText("0...90"),
    designText("90...0"),         designText("110...0"),        designText("CNG AEB806"), designText("CNG IR"),
    designText("CNG TH")};

int positionIn(int position, const QStringList& items)
{
    return position >= 0 && position < items.size() ? position : -1;
}

void buildRails(const sConfigInputs& in, sConfigView& view)
{
    for (const sRailType& rail : kRailTypes) {
        if (!in.railQueries[rail.query]) continue;
        view.railCodes.push_back(rail.code);
        view.rail.items.append(QString::fromLatin1(rail.caption));
    }
    for (std::size_t i = 0; i < view.railCodes.size(); ++i) {
        if (view.railCodes[i] == in.railCode) {
            view.rail.selected = int(i);
            return;
        }
    }
    // The capability object always offers a rail; with none there is nothing to apply.
    if (view.railCodes.empty()) return;
    view.rail.selected = 0;
    view.railReplaced = true;
}

void buildNozzles(const sConfigInputs& in, int railCode, sConfigView& view)
{
    view.nozzles.items = nozzleItems(railCode);
    view.nozzleVisible = in.version >= kNozzleListFirst;
    const int tenths = nozzleFromStored(in.nozzleDiameter);
    view.nozzles.selected = tenths == 0 ? 0 : int(view.nozzles.items.indexOf(nozzleText(tenths)));
}

void buildListsAndFirstGates(const sConfigInputs& in, sConfigView& view)
{
    const std::uint32_t v = in.version;
    view.leadPhase = in.leadPhase == 1 || in.leadPhase == 2 ? in.leadPhase : 0;
    buildRails(in, view);

    view.fourChannelCylinders = in.channelCount == kFourChannelCylinders;
    const int cylinders = view.fourChannelCylinders ? kFourChannelCylinders : int(std::size(kCylinderCaptions));
    for (int i = 0; i < cylinders; ++i) view.cylinders.items.append(QString::fromLatin1(kCylinderCaptions[i]));
    for (unsigned i = 0; i <= in.channelCount; ++i) view.coils.items.append(QString::number(i));

    view.fuelTypeVisible = v >= kPlusGeneration;
    view.injTypeVisible = v >= kInjTypeFirst && !(v >= kInjTypeGapFirst && v <= kInjTypeGapLast);
    view.pressSensorTypeVisible = v >= kPlusGeneration;
    view.showInjectionPage = v < kControllerPageFirst && in.activePage == kControllerPage;

    if (v >= kPlusGeneration) {
        for (const char* name : kPlusGasSensors) view.gasSensors.items.append(QString::fromLatin1(name));
    } else {
        for (const char* name : kOldGasSensors) view.gasSensors.items.append(QString::fromLatin1(name));
        view.disableFilterVisible = v >= kSecondGasSensorList;
        if (v >= kSecondGasSensorList) {
            for (const char* name : kMiddleGasSensors) view.gasSensors.items.append(QString::fromLatin1(name));
        }
    }
}

void buildSelections(const sConfigInputs& in, sConfigView& view)
{
    view.fuelTypePosition = in.fuelType;
    const int low = std::min(in.tpsMin, in.tpsMax);
    const int high = std::max(in.tpsMin, in.tpsMax);
    view.tpsLowVolts = low * kTpsVoltsPerStep;
    view.tpsHighVolts = high * kTpsVoltsPerStep;
    view.displacement = QString::number(in.displacement);
    view.tpsMinText = formatNumber(in.tpsMin * 5.0 / 255.0, 2) + QStringLiteral(" V");
    view.tpsMaxText = formatNumber(in.tpsMax * 5.0 / 255.0, 2) + QStringLiteral(" V");
    view.cylinders.selected = positionIn(in.cylCount - 1, view.cylinders.items);
    view.rpmSignalPosition = in.rpmSignalType;
    view.coils.selected = int(view.coils.items.indexOf(QString::number(in.coilCount)));
    view.lambdaPosition = in.lambdaType;
    view.gasSensors.selected = positionIn(in.gasSensorType, view.gasSensors.items);
    view.reducerSensorPosition = in.reducerSensorType;
    view.railSensorPosition = in.railSensorType;
}

void buildEngineAndBuzzer(const sConfigInputs& in, sConfigView& view)
{
    view.injTypePosition = in.injType;
    view.tpsTypePosition = in.tpsConnected;
    view.turbocharged = (in.engineType & 0x01) != 0;
    view.invertedPolarity = (in.engineType & 0x02) != 0;
    view.tpsCalibrationVisible = in.tpsConnected > 0;
    const int percent1 = int(in.rpmOn * 100 * kRpmPercentPerRpm);
    view.rpmPercent1 = std::uint8_t(percent1);
    view.rpmPercent2 = std::uint8_t(int(in.rpmCutOff * 100 * kRpmPercentPerRpm) - percent1);
    view.buzzerEnabled = (in.buzzer & 0x80) != 0;
    for (std::size_t bit = 0; bit < view.buzzerEvents.size(); ++bit) view.buzzerEvents[bit] = (in.buzzer >> bit) & 1;
}

void buildSecondGates(const sConfigInputs& in, sConfigView& view)
{
    const std::uint32_t v = in.version;
    view.controllerButtonVisible = v >= kControllerPageFirst;
    if (v >= kReducerPressFirst) view.reducerPressPosition = (int(in.pgNom) - kPgNomFirst) / kPgNomStep;
    if (v >= kPlusGeneration) view.pressSensorTypePosition = int(in.pressSensorType) - 1;
    view.rpmGroupVisible = in.hasRpmInput;
    view.throttleGroupVisible = in.hasThrottleInput;
    view.lambdaGroupVisible = in.hasLambdaInput;
    view.railTempSensorVisible = in.fuelType == 1;
    view.tankControlsVisible = v >= kTankFirst && !in.hasGasPressureInput;
    if (v >= kTankTypeFirst) {
        view.fuelTankPosition = in.fuelTank;
        view.tankNotSet = in.fuelTank == 0;
    }
    view.pressSensorTypeEnabled = v < kTankFirst || in.hasGasPressureInput;
    view.litersText = in.fuelTank == 0 ? QStringLiteral("0") : QString::number(in.liters);
}

}  // namespace

sConfigInputs readConfigInputs(const cDevKL790s& snapshot, const cFulmora& capabilities)
{
    const cDevKL790s& tree = snapshot;
    const auto& engine = tree.config.engine;
    sConfigInputs in;
    in.version = *tree.controller.softwareVer.value();
    in.leadPhase = *tree.simul.dummy.value();
    in.railCode = *tree.config.injector.type.value();
    in.fuelType = *tree.config.injector.fuelType.value();
    in.cylCount = *engine.cylCount.value();
    in.engineType = *engine.engineType.value();
    in.injType = *engine.injType.value();
    in.nozzleDiameter = *engine.nozzleDiameter.value();
    in.rpmSignalType = *tree.config.rpmSensor.type.value();
    in.coilCount = *tree.config.rpmSensor.coilCount.value();
    in.lambdaType = *tree.config.lambdaSensor.type.value();
    in.tpsMin = *tree.config.tpsSensor.min.value();
    in.tpsMax = *tree.config.tpsSensor.max.value();
    in.tpsConnected = *tree.config.tpsSensor.connected.value();
    in.gasSensorType = *tree.config.gasLevelSensor.type.value();
    in.liters = *tree.config.gasLevelSensor.liters.value();
    in.fuelTank = *tree.config.gasLevelSensor.fuelTank.value();
    in.reducerSensorType = *tree.config.tempSensor.reducerSensorType.value();
    in.railSensorType = *tree.config.tempSensor.railSensorType.value();
    in.pressSensorType = *tree.config.pressSensor.sensorType.value();
    in.buzzer = *tree.controller.buzzer.value();
    in.displacement = *engine.displacement.value();
    in.pgNom = *engine.pgNom.value();
    in.rpmOn = *tree.calib.changeOver.rpmOn.value();
    in.rpmCutOff = *tree.calib.changeOver.rpmCutOff.value();

    for (std::size_t query = 0; query < in.railQueries.size(); ++query) {
        in.railQueries[query] = capabilities.hasRailType(char(query));
    }
    in.hasThrottleInput = capabilities.hasInput(0);
    in.hasRpmInput = capabilities.hasInput(1);
    in.hasGasPressureInput = capabilities.hasInput(2);
    in.hasLambdaInput = capabilities.hasInput(4);
    in.channelCount = capabilities.channelCount();
    return in;
}

sConfigView computeConfigView(const sConfigInputs& in)
{
    sConfigView view;
    buildListsAndFirstGates(in, view);
    buildSelections(in, view);
    // The nozzle list follows the rail the list ends up with, which may be the replacement.
    const int railCode = view.railReplaced ? view.railCodes.front() : in.railCode;
    buildNozzles(in, railCode, view);
    buildEngineAndBuzzer(in, view);
    buildSecondGates(in, view);
    return view;
}

QStringList literItems()
{
    QStringList items;
    for (int liters = 0; liters <= 20; ++liters) items.append(QString::number(liters));
    for (int liters = 25; liters <= 50; liters += 5) items.append(QString::number(liters));
    return items;
}

}  // namespace fulmora
