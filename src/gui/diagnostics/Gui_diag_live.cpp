// The diagnostics window's live side: the preview strip and the element-test figures on each
// live-data tick, the injector stack and the supply statistics when diagn2 has been read, and the
// event recorder's tick, buttons and download. The rules are in Gui_diag_preview and
// Gui_diag_recorder; this unit copies the tree, calls them and applies their answers.
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "app/App_globals.h"
#include "app/App_settings.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/datatransfer/Gui_data_ex.h"
#include "gui/diagnostics/Gui_diag_preview.h"
#include "gui/diagnostics/Gui_diagnostics.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_live_rules.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_timer.h"
#include "obd/Obd_petrol_ecu.h"
#include "platform/Pf_ini_file.h"
#include "platform/Pf_replace_file.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

constexpr std::uint32_t kGaugeRed = 0x0000FF;
constexpr std::uint32_t kGaugeWhite = 0xFFFFFF;
constexpr std::size_t kStackLevels = 5;

void applyFrame(cShapeWidget* frame, const sInjectorFrame& look)
{
    frame->setPenColor(colorFromDesign(look.colour));
    frame->setPenWidth(look.width);
}

// The petrol ECU's values under its own lock, taken after the tree's lock is given back.
sPetEcuReading petEcuReading()
{
    const bool hasTrimFeature = gCapabilities != nullptr && gCapabilities->hasObdFeature(kObdPetrolValuesFeature);
    const sPetrolEcuReading read = readPetrolEcu(gPetEcu, true);
    sPetEcuReading reading;
    reading.shortTermTrim = read.shortTermTrim;
    reading.longTermTrim = read.longTermTrim;
    if (read.o2Voltage1.isValid) reading.o2Voltage1 = read.o2Voltage1.volts;
    if (read.o2Voltage2.isValid) reading.o2Voltage2 = read.o2Voltage2.volts;
    reading.hasTrimFeature = hasTrimFeature;
    return reading;
}

template <typename Value, typename Element>
std::optional<Value> presentValue(const Element& element)
{
    if (!element.isPresent()) return std::nullopt;
    return static_cast<Value>(*element.value());
}

// A bare name is found through PATH only, never in the working folder.
QString converterProgram()
{
    if (gIniFile == nullptr) return QString::fromLatin1(kDefaultConverterPath);
    return QString::fromStdString(readConverterPath(*gIniFile));
}

}  // namespace

// ---- the live preview ----

void TDiagForm::refreshPreview()
{
    if (!shown || gDevice == nullptr) return;
    sPreviewInput input;
    std::uint8_t accuVoltage = 0;
    {
        const std::unique_ptr<cDevKL790s> snapshot = snapshotOf(*gDevice);
        input = previewInputOf(*snapshot);
        accuVoltage = *snapshot->display.accuVoltage.value();
    }
    const sDiagPreviewView view =
        formatPreview(input, petEcuReading(), designFromColor(ConsGasLedSH->brushColor()), gPreviewHistory);

    ShTermTrimLL->setText(view.shortTermTrim);
    LnTermTrimLL->setText(view.longTermTrim);
    PreviewLambda2LL->setText(view.lambda2);
    PreviewRpmLL->setText(view.rpm);
    PreviewPetInjLL->setText(view.petInjTime);
    PreviewGasInjLL->setText(view.gasInjTime);
    PreviewLambdaLL->setText(view.lambda1);
    PreviewPressLL->setText(view.pressure);
    AccuED->setText(formatNumberPadded(accuVoltage * 0.1, 2, 1) + QStringLiteral("V"));

    RailTemp1ED->setText(view.railTemp);
    ReducerTempED->setText(view.reducerTemp);
    BIgnIM->setVisible(view.isIgnitionOn);
    RailTemp2ED->setText(RailTemp1ED->text());

    Out5VLL->setText(view.out5V);
    EcuTempLL->setText(view.ecuTemp);
    StartupCntLL->setText(view.startupCount);
    UptimeLL->setText(view.uptime);
    for (std::size_t injector = 0; injector < 8; ++injector) {
        const bool isActive = (view.activePetrolInjectors >> injector & 1u) != 0;
        BInjIM[injector]->setVisible(isActive && !InjIM[injector]->isHidden());
    }
    if (view.cylinderPetInjTimes && view.cylinderGasInjTimes) {
        for (std::size_t position = 0; position < 8; ++position) {
            PetInjLL[position]->setText((*view.cylinderPetInjTimes)[position]);
            GasInjLL[position]->setText((*view.cylinderGasInjTimes)[position]);
        }
    }
    for (std::size_t lamp = 0; lamp < ConsGasLevSH.size(); ++lamp)
        ConsGasLevSH[lamp]->setBrushColor(colorFromDesign(view.levelLamps[lamp]));
    if (view.lamps) {
        ConsGasLedSH->setBrushColor(colorFromDesign(view.lamps->gasLed));
        ConsPetLedSH->setBrushColor(colorFromDesign(view.lamps->petrolLed));
        applyFrame(PreviewPetInjSH, view.lamps->petrolInjector);
        applyFrame(PreviewGasInjSH, view.lamps->gasInjector);
    }
}

// ---- the injector stack and the statistics ----

void TDiagForm::showInjectorStack()
{
    if (gDevice == nullptr) return;
    std::uint32_t softwareVer = 0;
    std::uint16_t cycle = 0;
    std::array<std::uint16_t, 8 * kStackLevels> samples{};
    {
        const std::unique_ptr<cDevKL790s> snapshot = snapshotOf(*gDevice);
        softwareVer = *snapshot->controller.softwareVer.value();
        cycle = *snapshot->diagn2.cycle.value();
        const std::uint16_t* stored = snapshot->diagn2.injStack.items();
        std::copy(stored, stored + samples.size(), samples.begin());
    }
    bool isEmpty = true;
    for (std::size_t injector = 0; injector < 8; ++injector) {
        if (InjIM[injector]->isHidden()) continue;
        for (std::size_t level = 0; level < kStackLevels; ++level)
            isEmpty = isEmpty && samples[injector * kStackLevels + level] == 0;
    }
    for (std::size_t injector = 0; injector < 8; ++injector) {
        for (std::size_t level = 0; level < kStackLevels; ++level) {
            cShapeWidget* dot = InjLevelSH[injector][level];
            if (isEmpty || InjIM[injector]->isHidden()) {
                dot->hide();
                continue;
            }
            const std::uint16_t sample = stackSample(samples[injector * kStackLevels + level], softwareVer);
            dot->move(dot->x(), stackDotTop(sample, cycle, injBgndHeight, injBgndTop, dot->height()));
            dot->show();
        }
    }
}

// From the shared tree itself, formatted after the lock is given back. An element the controller's
// version lacks was never read: "--" rather than a figure no controller sent.
void TDiagForm::showStatistics()
{
    if (gDevice == nullptr) return;
    std::optional<std::uint8_t> minVolts;
    std::optional<std::uint8_t> maxVolts;
    std::optional<std::int8_t> minTemp;
    std::optional<std::int8_t> maxTemp;
    {
        const cTreeLock lock(*gDevice);
        const cDiagn2& diagn2 = gDevice->diagn2;
        minVolts = presentValue<std::uint8_t>(diagn2.minBatteryVoltage);
        maxVolts = presentValue<std::uint8_t>(diagn2.maxBatteryVoltage);
        minTemp = presentValue<std::int8_t>(diagn2.minEcuTemp);
        maxTemp = presentValue<std::int8_t>(diagn2.maxEcuTemp);
    }
    BatteryVoltageMinLL->setText(formatSupplyVoltage(minVolts));
    BatteryVoltageMaxLL->setText(formatSupplyVoltage(maxVolts));
    EcuTempMinLL->setText(formatControllerTemperature(minTemp));
    EcuTempMaxLL->setText(formatControllerTemperature(maxTemp));
}

// ---- the event recorder ----

void TDiagForm::RegTMTimer()
{
    if (gDevice == nullptr) return;
    const sRecorderBoxes boxes{RegAutoGetCB->isChecked(), RegAutoSaveCB->isChecked(), RegConvertCB->isChecked()};
    const sRecorderTick outcome = recorder.tick(*gDevice, boxes);
    if (outcome.captureTimerOn) CaptInjTM->setEnabled(*outcome.captureTimerOn);
    if (outcome.inputsEnabled) {
        for (QWidget* control : std::initializer_list<QWidget*>{RegGetDataBtn, RegSaveBtn, RegMaskED})
            control->setEnabled(*outcome.inputsEnabled);
    }
    if (outcome.gauge) RegProgressCG->setValue(*outcome.gauge);
    if (outcome.isGaugeRed) {
        QPalette palette = RegProgressCG->palette();
        palette.setColor(QPalette::Base, colorFromDesign(*outcome.isGaugeRed ? kGaugeRed : kGaugeWhite));
        RegProgressCG->setPalette(palette);
    }
}

void TDiagForm::RegGetDataBtnClick()
{
    if (recorder.requestStart()) CaptInjTM->setEnabled(false);
}

// The dialog keeps the proposal when cancelled, as its file name is what the download writes to.
void TDiagForm::RegSaveBtnClick()
{
    const QString make = DataExForm != nullptr ? DataExForm->MakeED->text() : QString();
    regFileName = proposedEventFileName(make, QDateTime::currentDateTime());
    const QString chosen =
        regSaveDialog ? regSaveDialog(regFileName)
                      : askFileName("SaveRegDlg", translate("Data file") + QStringLiteral(" (*.dat)"), regFileName);
    if (chosen.isEmpty()) return;
    regFileName = chosen;
    recorder.startDownload();
}

// Only while downloading: the awaited block moves the download on, any read sets the gauge.
void TDiagForm::onRecorderRead(std::intptr_t value)
{
    if (gDevice == nullptr) return;
    const std::optional<sRecorderDownload> step = recorder.onRead(*gDevice, value, RegAutoSaveCB->isChecked());
    if (!step) return;
    if (step->usesDefaultName) regFileName = QString::fromLatin1(kDefaultEventFileName);
    if (step->isComplete) writeEventFile();
    RegProgressCG->setValue(step->gauge);
}

// The old file stays whole until the new one is complete. A file that could not be written is
// reported and not handed to the converter.
void TDiagForm::writeEventFile()
{
    std::string text;
    {
        const cTreeLock lock(*gDevice);
        text = eventFileText(gDevice->diagn2.events);
    }
    const bool isWritten = !regFileName.isEmpty() && !replaceFile(regFileName.toStdString(), text);
    if (!isWritten) {
        inform(translate("Cannot write the file %1").arg(regFileName));
    } else if (RegConvertCB->isChecked()) {
        const tProgramLauncher& launch = converterLauncher ? converterLauncher : tProgramLauncher(startDetachedProgram);
        if (!launch(converterProgram(), converterArguments(regFileName))) inform(translate("macro.exe not found."));
    }
    recorder.finishDownload();
}

}  // namespace fulmora
