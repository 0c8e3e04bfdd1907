#include "Idle_harness.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tree/Ds_tree_lock.h"
#include "tree/Dm_tree_map_chunk.h"

namespace fulmora::testing {

std::string fixed(float value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    return text;
}

namespace {

constexpr unsigned char kFuelGas = 2;
constexpr unsigned char kFuelPetrol = 3;

}  // namespace

// ---- recording view ----

void cRecordingIdleView::setStartButton(const char* caption, sRgb face)
{
    startCaption = caption;
    startFace = face;
    events.push_back(std::string("start(") + caption + ")");
}

void cRecordingIdleView::setStatusText(const char* text)
{
    statusText = text;
}

void cRecordingIdleView::setInfoText(const char* text)
{
    infoText = text;
    events.push_back(std::string("info(") + text + ")");
}

void cRecordingIdleView::setIdleInfoText(const char* text, const char* tail)
{
    idleInfoText = std::string(text) + tail;
}

void cRecordingIdleView::setPointReadoutVisible(bool visible)
{
    pointReadoutVisible = visible;
}

void cRecordingIdleView::setFuelSwitchTimerEnabled(bool enabled)
{
    fuelTimerEnabled = enabled;
    events.push_back(enabled ? "timer(on)" : "timer(off)");
}

void cRecordingIdleView::setDotColor(sRgb color)
{
    dotColor = color;
}

void cRecordingIdleView::repaintChart()
{
    events.push_back("repaint");
}

void cRecordingIdleView::setProgressPosition(int position)
{
    progress = position;
}

void cRecordingIdleView::showFactor(float k)
{
    factorText = fixed(k, 2);
    events.push_back("K(" + factorText + ")");
}

void cRecordingIdleView::showCurrentGenerationPage()
{
    currentPageShown = true;
}

void cRecordingIdleView::showStage(eIdleStage shown)
{
    stage = shown;
    events.push_back(shown == eIdleStage::calibration ? "stage(calib)" : "stage(post)");
}

void cRecordingIdleView::setPhaseBarGeometry(int slot, int top, int height)
{
    slots.at(static_cast<std::size_t>(slot)).top = top;
    slots.at(static_cast<std::size_t>(slot)).height = height;
    if (height == area.height) events.push_back("bar(" + std::to_string(slot) + ",full)");
}

void cRecordingIdleView::setPhaseBarColor(int slot, sRgb color)
{
    slots.at(static_cast<std::size_t>(slot)).color = color;
}

void cRecordingIdleView::showPhaseLabel(int slot, float value, int decimals, const char* suffix,
                                        std::optional<int> top)
{
    auto& s = slots.at(static_cast<std::size_t>(slot));
    s.labelShown = true;
    s.label = fixed(value, decimals) + suffix;
    if (top) s.labelTop = *top;
    events.push_back("label(" + std::to_string(slot) + "," + s.label + ")");
}

void cRecordingIdleView::hidePhaseLabel(int slot)
{
    slots.at(static_cast<std::size_t>(slot)).labelShown = false;
}

void cRecordingIdleView::showPetrolFactor(float k)
{
    petrolFactorText = fixed(k, 2);
    petrolFactorShown = true;
    events.push_back("petK(" + petrolFactorText + ")");
}

void cRecordingIdleView::setOkButtonVisible(bool visible)
{
    okShown = visible;
}

void cRecordingIdleView::setPostProgressVisible(bool visible)
{
    postProgressShown = visible;
}

void cRecordingIdleView::setPostProgressPosition(int position)
{
    postProgress = position;
}

std::vector<std::string> cRecordingIdleView::gasLabels() const
{
    std::vector<std::string> shown;
    for (std::size_t slot = 1; slot < slots.size(); ++slot) {
        if (slots[slot].labelShown) shown.push_back(slots[slot].label);
    }
    return shown;
}

int cRecordingIdleView::countEvents(const std::string& prefix) const
{
    int n = 0;
    for (const auto& e : events) n += e.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// ---- recording view, first-generation page ----

void cRecordingObsView::setProgressRange(int minimum, int maximum)
{
    progressMin = minimum;
    progressMax = maximum;
}

void cRecordingObsView::showPetrolTime(float ms)
{
    petrolTimeText = fixed(ms, 2) + " ms";
    petrolTimeVisible = true;
}

void cRecordingObsView::placeMarker(int left, int top)
{
    markerLeft = left;
    markerTop = top;
}

void cRecordingObsView::drawBandLines(float loRpm, float hiRpm)
{
    events.push_back("band(" + fixed(loRpm, 0) + "," + fixed(hiRpm, 0) + ")");
}

// ---- scripted controller ----

unsigned sWrite::value() const
{
    switch (bytes.size()) {
    case 1: return bytes[0];
    case 2: {
        std::uint16_t v = 0;
        std::memcpy(&v, bytes.data(), 2);
        return v;
    }
    case 4: {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes.data(), 4);
        return v;
    }
    default: return 0;
    }
}

cScriptedController::cScriptedController(cDevKL790s& tree, cFakeClock& clock, unsigned firmware)
    : tree(tree), clock(clock), map(&tree)
{
    const cTreeLock lock(tree);
    tree.setVersion(firmware);
    *tree.controller.softwareVer.value() = firmware;
    map.build();
    map.store();
}

void cScriptedController::tick()
{
    updatePlant();
    writePass();
    readPass();
    if (++tickCount % 10 == 0 && onFuelTimer) onFuelTimer();
    clock.advance(100);
}

bool cScriptedController::runUntil(const std::function<bool()>& done, int maxTicks)
{
    for (int i = 0; i < maxTicks; ++i) {
        if (done()) return true;
        tick();
    }
    return done();
}

std::vector<sWrite> cScriptedController::writesOf(const cElement& element) const
{
    std::vector<sWrite> found;
    for (const auto& w : writes) {
        if (w.element == &element) found.push_back(w);
    }
    return found;
}

void cScriptedController::updatePlant()
{
    const cTreeLock lock(tree);
    auto& display = tree.display;
    unsigned char& fuel = *display.currFuel.value();
    if (switchRequested && unansweredSwitches > 0) {
        --unansweredSwitches;
    } else if (switchRequested) {
        fuel = fuel == kFuelGas ? kFuelPetrol : kFuelGas;
        if (fuel == kFuelGas) ++gasEntries;
    }
    switchRequested = false;
    double petrolUs = plant.petrolUs;
    if (fuel == kFuelGas) {
        const double k = (sentK ? *sentK : *tree.calib.autoCalib.k.value()) / 1000.0;
        petrolUs = plant.onGasUs ? plant.onGasUs(k, gasEntries) : plant.petrolUs * plant.kTrue / k;
    }
    *display.rpm.value() = static_cast<unsigned short>(plant.rpm);
    *display.petInjTime.value() = static_cast<unsigned short>(std::lround(petrolUs));
    *display.gasInjTime.value() = static_cast<unsigned short>(fuel == kFuelGas ? plant.gasInjUs : 0);
    *display.gasPress.value() = static_cast<unsigned char>(plant.gasPress);
    *display.reducerTemp.value() = static_cast<signed char>(plant.reducerTemp);
    *display.lambda.value() = static_cast<unsigned char>(plant.lambda);
    if (onFrame) onFrame(tree);
    map.findChunk(&display)->store();
}

void cScriptedController::writePass()
{
    const cTreeLock lock(tree);
    map.markChanges();
    std::vector<cElement*> requested;
    tree.collectWriteRequested(requested);
    for (cElement* element : requested) {
        cTreeMapChunk* chunk = map.findChunk(element);
        if (!chunk) continue;
        chunk->store();
        element->setWriteRequest(0);
        element->setReadRequest(0);
        sWrite w{element, std::vector<std::uint8_t>(element->size()), tickCount};
        element->storeRaw(w.bytes.data());
        if (element == &tree.controller.control && (w.bytes[0] & 0x01) != 0) switchRequested = true;
        if (element == &tree.calib.autoCalib.k) sentK = w.value();
        writes.push_back(std::move(w));
    }
}

void cScriptedController::readPass()
{
    if (onRead) onRead(&tree.display);
    std::vector<cElement*> requested;
    {
        const cTreeLock lock(tree);
        tree.collectReadRequested(requested);
        for (cElement* element : requested) element->setReadRequest(0);
    }
    for (cElement* element : requested) {
        if (onRead) onRead(element);
    }
}

void cFakeRailHandler::operator()()
{
    ++calls;
    const cTreeEdit edit(tree);
    *tree.calib.autoCalib.tau.value() = 0;
    tree.calib.autoCalib.tau.setWriteRequest(1);
}

}  // namespace fulmora::testing
