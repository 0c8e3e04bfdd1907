#include "Drive_harness.h"

#include "runtime/Mt_mutex_lock.h"

namespace fulmora::testing {

namespace {

std::string colorName(sRgb c)
{
    if (c == sRgb{0, 0, 0}) return "black";
    if (c == sRgb{255, 255, 0}) return "yellow";
    if (c == sRgb{255, 0, 0}) return "red";
    if (c == sRgb{0, 255, 0}) return "lime";
    if (c == sRgb{0, 0, 255}) return "blue";
    if (c == sRgb{0, 128, 128}) return "teal";
    if (c == sRgb{255, 255, 255}) return "white";
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

}  // namespace

// ---- recording form ----

int cRecordingDriveForm::countEvents(const std::string& prefix) const
{
    int n = 0;
    for (const auto& e : events) n += e.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

void cRecordingDriveForm::showPage(eDrivePage shownPage)
{
    page = shownPage;
    events.push_back(shownPage == eDrivePage::obdCalib ? "page(obd)" : "page(tbmax)");
}

void cRecordingDriveForm::showOverCalibScreen()
{
    shown = true;
    events.push_back("show");
}

void cRecordingDriveForm::hideWindow()
{
    shown = false;
    events.push_back("hide");
}

void cRecordingDriveForm::showPointChart(bool visible)
{
    chartShown = visible;
    events.push_back(visible ? "chart(on)" : "chart(off)");
}

void cRecordingDriveForm::clearChart()
{
    events.push_back("clearChart");
}

void cRecordingDriveForm::paintChart()
{
    events.push_back("paintChart");
}

void cRecordingDriveForm::drawDot(sChartDot centre, sRgb color)
{
    events.push_back("dot(" + std::to_string(centre.x) + "," + std::to_string(centre.y) + "," + colorName(color) + ")");
}

void cRecordingDriveForm::setStartButtons(const char* caption, sRgb face)
{
    buttonCaption = caption;
    buttonFace = colorName(face);
    startCDCaption = caption;
    events.push_back("buttons(" + buttonCaption + "," + buttonFace + ")");
}

void cRecordingDriveForm::setStartCDCaption(const char* caption)
{
    startCDCaption = caption;
    events.push_back(std::string("startCD(") + caption + ")");
}

void cRecordingDriveForm::setCommandText(const char* text)
{
    commandText = text;
    events.push_back(std::string("command(") + text + ")");
}

void cRecordingDriveForm::setStatusText(const char* text)
{
    statusText = text;
    events.push_back(std::string("status(") + text + ")");
}

void cRecordingDriveForm::setPointCountText(const char* text)
{
    pointCountText = text;
    events.push_back(std::string("points(") + text + ")");
}

void cRecordingDriveForm::showCurrentK(float k)
{
    currentKText = fixed(k, 3);
    events.push_back("currentK(" + currentKText + ")");
}

void cRecordingDriveForm::setStatsPanelVisible(bool visible)
{
    statsShown = visible;
    events.push_back(visible ? "stats(on)" : "stats(off)");
}

void cRecordingDriveForm::setHighlightVisible(bool visible)
{
    highlightShown = visible;
    events.push_back(visible ? "highlight(on)" : "highlight(off)");
}

void cRecordingDriveForm::resetInjectionBars()
{
    events.push_back("bars(reset)");
}

void cRecordingDriveForm::setLambdaAxis(float maximum, float minimum)
{
    lambdaMax = maximum;
    lambdaMin = minimum;
    events.push_back("lambdaAxis(" + fixed(maximum, 1) + ".." + fixed(minimum, 1) + ")");
}

void cRecordingDriveForm::setLambdaChoice(int index, bool enabled)
{
    lambdaIndex = index;
    lambdaEnabled = enabled;
    events.push_back("lambda(" + std::to_string(index) + (enabled ? ",on)" : ",off)"));
}

void cRecordingDriveForm::placeOverCalibScreen()
{
    events.push_back("place");
}

void cRecordingDriveForm::showCalibScreenK(float k)
{
    calibK = fixed(k, 2);
    events.push_back("K(" + calibK + ")");
}

void cRecordingDriveForm::setModeComboEnabled(bool enabled)
{
    modeEnabled = enabled;
    events.push_back(enabled ? "modeCB(on)" : "modeCB(off)");
}

void cRecordingDriveForm::setModeComboIndex(int index)
{
    modeIndex = index;
    events.push_back("modeCB(" + std::to_string(index) + ")");
}

void cRecordingDriveForm::updateCalibScreen()
{
    events.push_back("updateForm");
}

bool cRecordingDriveForm::ask(const char* question)
{
    events.push_back(std::string("ask(") + question + ")");
    if (duringAsk) duringAsk();
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void cRecordingDriveForm::scrollStripCharts(float trimPercent, float lambdaVolts)
{
    lastTrim = trimPercent;
    lastLambda = lambdaVolts;
    ++stripScrolls;
}

void cRecordingDriveForm::resetStripCharts()
{
    lastTrim = 0.0f;
    lastLambda = 0.0f;
    ++stripResets;
    events.push_back("strips(reset)");
}

void cRecordingDriveForm::setInjectionBar(int index, sBinBar bar)
{
    bars.at(static_cast<std::size_t>(index)) = bar;
}

void cRecordingDriveForm::showFittedK(float k)
{
    currentKText = fixed(k, 5);
    events.push_back("fittedK(" + currentKText + ")");
}

void cRecordingDriveForm::showText(const char* text)
{
    infoTexts.emplace_back(text);
    events.push_back(std::string("info(") + text + ")");
}

void cRecordingDriveForm::showMult(float k)
{
    multText = fixed(k, 2);
    events.push_back("mult(" + multText + ")");
}

void cRecordingDriveForm::showOffset(float tau)
{
    offsetText = fixed(tau, 2);
}

void cRecordingDriveForm::showDriveCounts(int petrol, int gas)
{
    drivePetCount = petrol;
    driveGasCount = gas;
}

void cRecordingDriveForm::setRpmStatus(const char* text, sRgb color)
{
    rpmStatus = text;
    rpmColor = colorName(color);
}

void cRecordingDriveForm::setLoadStatus(const char* text, sRgb color)
{
    loadStatus = text;
    loadColor = colorName(color);
}

void cRecordingDriveForm::setPointBackgrounds(sRgb idle, sRgb drive)
{
    idleBackground = colorName(idle);
    driveBackground = colorName(drive);
}

void cRecordingDriveForm::setPointLamp(int row, int lamp, sRgb color)
{
    lamps.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(lamp)) = colorName(color);
}

// ---- drive script ----

cDriveScript::cDriveScript(cDevKL790s& tree, cFakeClock& clock, cPetEcu& ecu, unsigned firmware)
    : controller(tree, clock, firmware), ecu(ecu)
{
    frames = [](long n) {
        sDriveFrame frame;
        frame.petInjUs = n % 2 == 0 ? 3000 : 3010;
        return frame;
    };
    controller.onFrame = [this](cDevKL790s& shared) { plant(shared, frames(controller.ticks())); };
    controller.onRead = [this, &tree](const cElement* element) {
        if (element == &tree.display && onVisTick) onVisTick();
    };
    // The scripted controller's timer comes every tenth tick; the drive window's runs half as often.
    controller.onFuelTimer = [this] {
        if (controller.ticks() % 20 == 0 && onFuelTimer) onFuelTimer();
    };
}

void cDriveScript::plant(cDevKL790s& tree, const sDriveFrame& frame)
{
    auto& display = tree.display;
    *display.rpm.value() = static_cast<unsigned short>(frame.rpm);
    *display.petInjTime.value() = static_cast<unsigned short>(frame.petInjUs);
    *display.gasInjTime.value() = static_cast<unsigned short>(frame.gasInjUs);
    *display.reducerTemp.value() = static_cast<signed char>(frame.reducerTemp);
    *display.gasPress.value() = static_cast<unsigned char>(frame.gasPress);
    *display.lambda.value() = static_cast<unsigned char>(frame.lambda);
    *display.accuVoltage.value() = static_cast<unsigned char>(frame.accuVoltage);
    if (frame.currFuel) *display.currFuel.value() = *frame.currFuel;
    const cMutexLock lock(ecu.mutex());
    ecu.setShortTermTrim(frame.shortTermTrim);
    ecu.setLongTermTrim(frame.longTermTrim);
    ecu.setShortTermTrimValid(frame.trimsValid);
    ecu.setLongTermTrimValid(frame.trimsValid);
    ecu.setAirFlow(frame.airFlow);
    ecu.setAirFlowValid(frame.airFlowValid);
    ecu.setManifoldPressure(frame.manifoldPressure);
    ecu.setManifoldPressureValid(frame.manifoldPressureValid);
    ecu.setConnected(frame.connected);
}

}  // namespace fulmora::testing
