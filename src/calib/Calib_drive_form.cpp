#include "calib/Calib_drive_form.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "device/Dev_console.h"
#include "device/Dev_kl790s_ds.h"
#include "obd/Obd_petrol_ecu.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

// The first firmware whose controller the current and guided procedures calibrate.
constexpr unsigned kFirstCurrentFirmware = 1100000;
constexpr double kValueScale = 1000.0;
constexpr double kKBScale = 10000.0;
// Dots whose centre lies further out than this cannot touch the bitmap; clamping there keeps the
// conversion to int defined and the clipping unchanged.
constexpr double kDotMargin = 8.0;

constexpr sRgb kBlack{0, 0, 0};
constexpr sRgb kYellow{255, 255, 0};
constexpr sRgb kRed{255, 0, 0};
constexpr sRgb kLime{0, 255, 0};

constexpr const char* kStartCaption = designText("  F7  Start");
constexpr const char* kFinishCaption = designText("  F7  Finish");
constexpr const char* kStopQuestion =
    designText("Stopping calibration now\nwill restore previous settings.\nWould you like to continue calibration?");

// The truncated product as the element's integer: nothing when it is not finite, the element's
// bound when it lies beyond it. The product is formed in double, so 1.234f stores 1233.
template <typename T>
std::optional<T> scaledRaw(float value, double scale)
{
    const double product = std::trunc(static_cast<double>(value) * scale);
    if (!std::isfinite(product)) return std::nullopt;
    const double low = std::numeric_limits<T>::min();
    const double high = std::numeric_limits<T>::max();
    return static_cast<T>(std::clamp(product, low, high));
}

template <typename T, typename E>
void storeScaled(cDevKL790s& device, E& element, float value, double scale)
{
    const auto raw = scaledRaw<T>(value, scale);
    if (!raw) return;
    const cTreeEdit edit(device);
    *element.value() = *raw;
}

}  // namespace

std::optional<sChartDot> chartDotCentre(float load, float petInjTimeMs, int width, int height)
{
    const float xScale = static_cast<float>(width / 150.0);
    const float yScale = static_cast<float>(height / 24.0);
    const double x = static_cast<double>(load) * xScale;
    const double y = height - static_cast<double>(petInjTimeMs) * yScale;
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    const double cx = std::clamp(x, -kDotMargin, width + kDotMargin);
    const double cy = std::clamp(y, -kDotMargin, height + kDotMargin);
    return sChartDot{static_cast<int>(cx), static_cast<int>(cy)};
}

std::array<int, 5> chartGridLines(int extent)
{
    const float step = static_cast<float>(extent / 6.0);
    std::array<int, 5> lines{};
    for (int i = 1; i <= 5; ++i) lines[static_cast<std::size_t>(i - 1)] = static_cast<int>(i * static_cast<double>(step));
    return lines;
}

sLambdaAxis lambdaAxisForSensor(unsigned type)
{
    static constexpr std::array<sLambdaAxis, 7> kAxes{{
        {1.0f, 0.0f}, {5.0f, 0.0f}, {1.0f, 0.0f}, {5.0f, 1.0f}, {1.6f, 0.8f}, {5.0f, 0.0f}, {5.0f, 0.0f},
    }};
    return kAxes[std::min<unsigned>(type, 6)];
}

sBinBar binBar(float points, sBarFrame frame)
{
    const float share = std::min(points, 20.0f) * 0.05f;
    const int fade = static_cast<int>((1.0f - share) * 255);
    const int height = static_cast<int>(static_cast<float>(frame.upperHeight + frame.lowerHeight) * share);
    const auto channel = static_cast<unsigned char>(std::clamp(fade, 0, 255));
    return {sRgb{channel, 255, channel}, frame.lowerTop + frame.lowerHeight - height, height};
}

cDriveForm::cDriveForm(sDriveFormLinks links) : links(std::move(links)) {}

// The procedure goes without stop and without a write: at program exit nothing is handed back.
cDriveForm::~cDriveForm() = default;

// ---- handlers ----

void cDriveForm::openMode(signed char mode, int value)
{
    openedMode = mode;
    openedValue = value;
    if (mode == 1) {
        showPage(eDrivePage::obdCalib);
        showPointChart(false);
    } else {
        showPage(eDrivePage::tBmaxCalib);
        if (mode >= 2 && mode <= 4) {
            showPointChart(true);
            clearChart();
            paintChart();
        }
    }
    showOverCalibScreen();
}

void cDriveForm::StartCDBtnClick()
{
    if (calib) {
        finishRunning();
        return;
    }
    unsigned firmware = 0;
    {
        const cTreeLock lock(links.device);
        firmware = *links.device.controller.softwareVer.value();
    }
    sDriveFormLinks::tMaker* maker = &links.firstGeneration;
    if (firmware >= kFirstCurrentFirmware) {
        // The connected flag is atomic: one read without the petrol-ECU lock is no race.
        const bool obdReady = links.petEcu.isConnected() && links.hasObdCalibFeature && links.hasObdCalibFeature();
        if (!obdReady) return;
        maker = &links.current;
    }
    if (!*maker) return;
    auto procedure = (*maker)(*this);
    if (procedure) startProcedure(std::move(procedure), eOrigin::firstPage);
}

void cDriveForm::TBmaxCalibStartBtnClick()
{
    if (calib) {
        finishRunning();
        return;
    }
    if (!links.guided) return;
    auto procedure = links.guided(*this);
    if (!procedure) return;
    saveCalibration();
    savedModeCBEnabled = isModeComboEnabled();
    setModeComboEnabled(false);
    if (savedAdvancedMode != 0) {
        setModeComboIndex(0);
        const cTreeEdit edit(links.device);
        *links.device.calib.advanced.mode.value() = 0;
        links.device.calib.advanced.mode.setWriteRequest(1);
    }
    setStatsPanelVisible(false);
    showPointChart(true);
    startProcedure(std::move(procedure), eOrigin::secondPage);
}

void cDriveForm::pressF7()
{
    if (activePage() == eDrivePage::obdCalib)
        StartCDBtnClick();
    else
        TBmaxCalibStartBtnClick();
}

void cDriveForm::ExitBtnClick()
{
    hideWindow();
    if (!calib) {
        setStatsPanelVisible(false);
        setHighlightVisible(false);
    }
    updateCalibScreen();
}

void cDriveForm::UseLambdaCBChange(int index)
{
    useLambda = index == 0;
}

void cDriveForm::onVisTick()
{
    if (links.isVisActive && links.isVisActive()) stepCalib();
}

void cDriveForm::stepCalib()
{
    if (!calib || stepping || stopQuestionOpen) return;
    if (calib->isFinished()) {
        calib.reset();
        showIdleButtons();
        showCalibScreenK(k());
        return;
    }
    stepping = true;
    struct sClear {
        bool& flag;
        ~sClear() { flag = false; }
    } clear{stepping};
    calib->tick();
}

void cDriveForm::SwitchFuelTMTimer()
{
    if (!calib || calib->fuelStateReached()) return;
    const cTreeEdit edit(links.device);
    requestFuelSwitch(links.device);
}

// ---- starting and finishing ----

void cDriveForm::startProcedure(std::unique_ptr<cDriveCalib> procedure, eOrigin startedFrom)
{
    calib = std::move(procedure);
    origin = startedFrom;
    ++procedureSerial;
    setStartButtons(kFinishCaption, kYellow);
    if (startedFrom == eOrigin::firstPage) {
        setHighlightVisible(false);
    } else if (isPointChartVisible()) {
        clearChart();
    }
    resetInjectionBars();
    calib->start();
}

// A procedure is finished the way the page that started it finishes it: the saved set belongs to
// a start from the second page, and only that start may be handed back.
void cDriveForm::finishRunning()
{
    if (origin == eOrigin::firstPage)
        stopPlainly();
    else
        askStopAndRestore();
}

void cDriveForm::stopPlainly()
{
    showIdleButtons();
    calib->stop();
    calib.reset();
    showCalibScreenK(k());
}

void cDriveForm::askStopAndRestore()
{
    const std::uint64_t askedAbout = procedureSerial;
    stopQuestionOpen = true;
    const bool goOn = ask(kStopQuestion);
    stopQuestionOpen = false;
    if (goOn) return;
    // A procedure that ended meanwhile has kept its results and restored the smooth mode itself.
    if (!calib || procedureSerial != askedAbout) return;
    calib->stop();
    calib.reset();
    restoreCalibration();
    showIdleButtons();
    setCommandText(designText("Press 'Start' to begin"));
    updateCalibScreen();
    setStatsPanelVisible(false);
    setStatusText(designText("CALIBRATION DRIVE"));
    setHighlightVisible(false);
    restoreSmoothMode();
}

void cDriveForm::showIdleButtons()
{
    setStartButtons(kStartCaption, kBlack);
}

void cDriveForm::saveCalibration()
{
    const cTreeEdit edit(links.device);
    auto& device = links.device;
    savedK = *device.calib.autoCalib.k.value();
    savedTau = *device.calib.autoCalib.tau.value();
    savedKB = *device.calib.autoCalib.kB.value();
    const short* curve = device.config.injector.injCharacteristic.items();
    std::copy(curve, curve + savedInjCharacteristic.size(), savedInjCharacteristic.begin());
    savedAdvancedMode = *device.calib.advanced.mode.value();
}

// The saved integers go back as their low 16 bits, exactly as they were read.
void cDriveForm::restoreCalibration()
{
    const cTreeEdit edit(links.device);
    auto& device = links.device;
    *device.calib.autoCalib.k.value() = static_cast<unsigned short>(savedK);
    device.calib.autoCalib.k.setWriteRequest(1);
    *device.calib.autoCalib.tau.value() = static_cast<short>(savedTau);
    device.calib.autoCalib.tau.setWriteRequest(1);
    *device.calib.autoCalib.kB.value() = static_cast<unsigned short>(savedKB);
    device.calib.autoCalib.kB.setWriteRequest(1);
    short* curve = device.config.injector.injCharacteristic.items();
    std::transform(savedInjCharacteristic.begin(), savedInjCharacteristic.end(), curve,
                   [](int v) { return static_cast<short>(v); });
    device.config.injector.injCharacteristic.setWriteRequest(1);
}

// ---- values ----

void cDriveForm::setK(float value)
{
    storeScaled<unsigned short>(links.device, links.device.calib.autoCalib.k, value, kValueScale);
}

void cDriveForm::setKB(float value)
{
    storeScaled<unsigned short>(links.device, links.device.calib.autoCalib.kB, value, kKBScale);
}

void cDriveForm::setTau(float value)
{
    storeScaled<short>(links.device, links.device.calib.autoCalib.tau, value, kValueScale);
}

void cDriveForm::setBMax(float value)
{
    if (!(value > 0)) return;
    storeScaled<unsigned short>(links.device, links.device.calib.autoCalib.bMax, value, kValueScale);
}

float cDriveForm::k() const
{
    const cTreeLock lock(links.device);
    return static_cast<float>(*links.device.calib.autoCalib.k.value() / kValueScale);
}

float cDriveForm::kB() const
{
    const cTreeEdit edit(links.device);
    return static_cast<float>(*links.device.calib.autoCalib.kB.value() / kKBScale);
}

float cDriveForm::bMax() const
{
    const cTreeLock lock(links.device);
    return static_cast<float>(*links.device.calib.autoCalib.bMax.value() / kValueScale);
}

// ---- view ----

void cDriveForm::showRunStart(float k)
{
    resetStripCharts();
    showCurrentK(k);
    setPointCountText("0");
}

void cDriveForm::showBins(const std::array<float, 15>& points, long pointCount, float k)
{
    const sBarFrame frame = barFrame();
    for (int i = 0; i < 15; ++i) setInjectionBar(i, binBar(points[static_cast<std::size_t>(i)], frame));
    setPointCountText(std::to_string(pointCount).c_str());
    showFittedK(k);
}

void cDriveForm::restoreSmoothMode()
{
    if (savedModeCBEnabled) setModeComboEnabled(true);
    if (savedAdvancedMode == 0) return;
    setModeComboIndex(savedAdvancedMode);
    const cTreeEdit edit(links.device);
    *links.device.calib.advanced.mode.value() = savedAdvancedMode;
    links.device.calib.advanced.mode.setWriteRequest(1);
}

unsigned char cDriveForm::lambdaSensorType() const
{
    const cTreeLock lock(links.device);
    return *links.device.config.lambdaSensor.type.value();
}

void cDriveForm::prepareView()
{
    const sLambdaAxis axis = lambdaAxisForSensor(lambdaSensorType());
    placeOverCalibScreen();
    setLambdaAxis(axis.maximum, axis.minimum);
    if (calib) return;
    setStartCDCaption(kStartCaption);
    setPointCountText("0");
    showCurrentK(k());
    if (lambdaSensorType() >= 5) {
        useLambda = false;
        setLambdaChoice(1, false);
    } else {
        setLambdaChoice(useLambda ? 0 : 1, true);
    }
}

void cDriveForm::plotPoint(float load, float petInjTimeMs, bool petrol)
{
    const auto centre = chartDotCentre(load, petInjTimeMs, chartWidth(), chartHeight());
    if (centre) drawDot(*centre, petrol ? kRed : kLime);
}

}  // namespace fulmora
