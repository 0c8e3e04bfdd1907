#include "gui/diagnostics/Gui_diag_recorder.h"

#include <algorithm>
#include <array>

#include <QProcess>

#include "device/Dev_kl790s_ds.h"
#include "gui/display/Gui_capture_format.h"
#include "link/Dd_dev_daemon.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

std::int8_t gRecorderState = rsStopped;
std::uint32_t gRecorderDownloadStep = 0;
bool gRecorderStartRequest = false;
int gRecorderStopTicks = 0;

namespace {

using tEventBlock = cArray<unsigned char[100][3], unsigned char>;
constexpr std::size_t kBlocks = 10;
constexpr std::size_t kRecordsPerBlock = 100;
constexpr std::uint32_t kLastStep = kBlocks - 1;
constexpr std::uint16_t kFullIndex = 999;
constexpr int kIdleTicksBeforeReset = 10;
constexpr unsigned char kModeStopped = 0;
constexpr unsigned char kModeRunning = 1;

template <typename Events>
auto blocksOf(Events& events)
{
    return std::array{&events.events1, &events.events2, &events.events3, &events.events4, &events.events5,
                      &events.events6, &events.events7, &events.events8, &events.events9, &events.events10};
}

bool isIdleOrFull(unsigned char mode, std::uint16_t index)
{
    return mode == kModeStopped || (mode == kModeRunning && index == kFullIndex);
}

bool isFull(unsigned char mode, std::uint16_t index)
{
    return mode <= kModeRunning && index == kFullIndex;
}

sRecorderTick tickStopping(cDevKL790s& tree)
{
    cEvents& events = tree.diagn2.events;
    const cTreeEdit edit(tree);
    if (isIdleOrFull(*events.mode.value(), *events.index.value())) {
        if (++gRecorderStopTicks >= kIdleTicksBeforeReset) {
            *events.index.value() = 0;
            events.index.setWriteRequest(kWindowRequest);
            gRecorderState = rsResetting;
        }
    } else {
        events.mode.setReadRequest(kWindowRequest);
        gRecorderStopTicks = 0;
    }
    return {};
}

sRecorderTick tickRunning(cDevKL790s& tree, bool autoSave)
{
    cEvents& events = tree.diagn2.events;
    std::uint16_t index = 0;
    {
        const cTreeEdit edit(tree);
        index = *events.index.value();
        if (isFull(*events.mode.value(), index)) {
            events.mode.setReadRequest(kWindowRequest);
            *events.mode.value() = kModeStopped;
            events.mode.setWriteRequest(kWindowRequest);
            gRecorderState = autoSave ? rsDownloading : rsStopped;
            if (autoSave) gRecorderDownloadStep = 0;
        } else {
            events.index.setReadRequest(kWindowRequest);
            events.mode.setReadRequest(kWindowRequest);
        }
    }
    sRecorderTick outcome;
    outcome.gauge = index * 100 / kFullIndex;
    return outcome;
}

}  // namespace

sRecorderTick cDiagRecorder::tick(cDevKL790s& tree, const sRecorderBoxes& boxes)
{
    sRecorderTick outcome;
    cEvents& events = tree.diagn2.events;
    if (boxes.autoGet && gRecorderState == rsStopped) {
        outcome.captureTimerOn = false;
        gRecorderStartRequest = true;
    }
    switch (gRecorderState) {
    case rsStopped:
        if (gRecorderStartRequest) {
            gRecorderStartRequest = false;
            gRecorderState = rsStopping;
            outcome.gauge = 0;
            outcome.isGaugeRed = true;
            gRecorderStopTicks = 0;
            outcome.inputsEnabled = false;
            const cTreeEdit edit(tree);
            events.mode.setReadRequest(kWindowRequest);
        } else {
            outcome.captureTimerOn = true;
            outcome.inputsEnabled = true;
        }
        return outcome;
    case rsStopping: return tickStopping(tree);
    case rsStarting: {
        {
            const cTreeEdit edit(tree);
            *events.mode.value() = kModeRunning;
            events.mode.setWriteRequest(kWindowRequest);
        }
        gRecorderState = rsRunning;
        outcome.isGaugeRed = false;
        return outcome;
    }
    case rsRunning: return tickRunning(tree, boxes.autoSave);
    case rsDownloading: {
        outcome.inputsEnabled = false;
        // The window's own request on diagn2 clears every request below it, so the awaited block
        // is asked for again on each tick until it comes.
        if (isFinishing || gRecorderDownloadStep > kLastStep) return outcome;
        const cTreeEdit edit(tree);
        blocksOf(events)[gRecorderDownloadStep]->setReadRequest(kWindowRequest);
        return outcome;
    }
    default: return outcome;
    }
}

bool cDiagRecorder::requestStart()
{
    if (gRecorderState != rsStopped) return false;
    gRecorderStartRequest = true;
    return true;
}

void cDiagRecorder::startDownload()
{
    gRecorderDownloadStep = 0;
    gRecorderState = rsDownloading;
    isFinishing = false;
}

void cDiagRecorder::onWritten(const cDevKL790s& tree, std::intptr_t element)
{
    if (gRecorderState == rsResetting && element == reinterpret_cast<std::intptr_t>(&tree.diagn2.events.index))
        gRecorderState = rsStarting;
}

std::optional<sRecorderDownload> cDiagRecorder::onRead(cDevKL790s& tree, std::intptr_t element, bool autoSave)
{
    if (gRecorderState != rsDownloading) return std::nullopt;
    sRecorderDownload outcome;
    const auto blocks = blocksOf(tree.diagn2.events);
    const std::uint32_t step = gRecorderDownloadStep;
    const bool isAwaited = !isFinishing && step <= kLastStep &&
                           element == reinterpret_cast<std::intptr_t>(blocks[step]);
    if (isAwaited && step == kLastStep) {
        outcome.isComplete = true;
        isFinishing = true;
    } else if (isAwaited) {
        outcome.usesDefaultName = step == 0 && autoSave;
        gRecorderDownloadStep = step + 1;
        const cTreeEdit edit(tree);
        blocks[step + 1]->setReadRequest(kWindowRequest);
    }
    outcome.gauge = int(kLastStep - std::min(gRecorderDownloadStep, kLastStep)) * 10;
    return outcome;
}

void cDiagRecorder::finishDownload()
{
    isFinishing = false;
    gRecorderState = rsStopped;
}

std::string eventFileText(const cEvents& events)
{
    std::string text = "Time Event\r\n";
    text.reserve(kBlocks * kRecordsPerBlock * 12);
    for (const tEventBlock* block : blocksOf(events)) {
        const unsigned char* bytes = block->items();
        for (std::size_t row = 0; row < kRecordsPerBlock; ++row) {
            const unsigned char* record = bytes + row * 3;
            text += std::to_string(256 * record[1] + record[2]);
            text += ' ';
            text += std::to_string(record[0]);
            text += "\r\n";
        }
    }
    return text;
}

QString proposedEventFileName(const QString& make, const QDateTime& now)
{
    return QString::fromStdString(safeFileNamePart(make.toStdString())) + u'-' + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + QStringLiteral(".dat");
}

QStringList converterArguments(const QString& fileName)
{
    return {fileName, QStringLiteral("OUT") + fileName};
}

bool startDetachedProgram(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

}  // namespace fulmora
