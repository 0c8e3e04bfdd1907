#include "gui/display/Gui_display_capture.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <system_error>

#include <stdexcept>

#include <QBuffer>
#include <QDir>
#include <QFileDevice>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryFile>
#include <QTimer>

#include "app/App_globals.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/datatransfer/Gui_data_ex.h"
#include "gui/display/Gui_display.h"
#include "gui/display/Gui_log_options.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_tree_entry.h"
#include "gui/shell/Gui_main_calls.h"
#include "obd/Obd_petrol_ecu.h"
#include "runtime/Mt_clock.h"
#include "runtime/Mt_mutex_lock.h"

namespace fulmora {

namespace {

constexpr std::uint32_t kPassportFirmware = 1100000;
constexpr int kVinLength = 17;

template <typename Field>
QString fieldText(const Field& field)
{
    return TDataExForm::fixedFieldText({field.items(), field.kItemCount}, int(field.kItemCount));
}

// A date the controller never set is all 0 or all 0xFF bytes, or a mix of the two.
template <typename Field>
bool isDateSet(const Field& field)
{
    const std::span<const std::uint8_t> bytes{field.items(), field.kItemCount};
    return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0 && b != 0xFF; });
}

}  // namespace

bool isVehicleDataComplete(const cDevKL790s& snapshot)
{
    if (*snapshot.controller.softwareVer.value() < kPassportFirmware) return true;
    const cPassport& passport = snapshot.passport;
    const unsigned mileage = *passport.mileage.value();
    return !fieldText(passport.make).isEmpty() && !fieldText(passport.model).isEmpty() &&
           fieldText(passport.vin).size() == kVinLength && isDateSet(passport.initDate) &&
           isDateSet(passport.initGasDate) && mileage != 0 && mileage != 0xFFFF;
}

cCaptureLog::cCaptureLog() = default;
cCaptureLog::~cCaptureLog() = default;

std::optional<QString> cCaptureLog::open(const QString& path, std::string_view header)
{
    close();
    const std::filesystem::path target = path.toStdString();
    const QString folder = QString::fromStdString(target.parent_path().empty() ? std::string(".")
                                                                                : target.parent_path().string());
    auto temporary = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.capture-XXXXXX"));
    if (!temporary->open()) return temporary->errorString();
    // A kept file is readable by others, like any file the user writes.
    temporary->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther);
    const bool isWritten = temporary->write(header.data(), qint64(header.size())) == qint64(header.size()) &&
                           temporary->flush();
    if (!isWritten) return temporary->errorString();
    std::error_code error;
    std::filesystem::rename(temporary->fileName().toStdString(), target, error);
    if (error) return QString::fromStdString(error.message());
    // The descriptor follows the renamed file; the temporary name no longer exists to remove.
    temporary->setAutoRemove(false);
    file = std::move(temporary);
    openPath = path;
    return std::nullopt;
}

bool cCaptureLog::append(std::string_view line)
{
    if (!file) return false;
    return file->write(line.data(), qint64(line.size())) == qint64(line.size()) && file->flush();
}

void cCaptureLog::close()
{
    file.reset();
    openPath.clear();
}

bool cCaptureLog::isOpen() const { return file != nullptr; }

// ---- the live display's capture ----

namespace {

constexpr std::uint32_t kCaptureRed = 0x0000FF;
constexpr std::uint32_t kMainIdle = 0x800000;      // navy
constexpr std::uint32_t kDisplayIdle = 0xA74001;
// The capability bit of a petrol ECU that reports its fuel trims.

std::uint32_t tick32() { return std::uint32_t(tickMs()); }

// The locale's time separator: the character after the hour field of its short time format.
QString timeSeparator()
{
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    for (qsizetype i = 0; i + 1 < format.size(); ++i) {
        if ((format[i] == QLatin1Char('h') || format[i] == QLatin1Char('H')) && format[i + 1] != format[i])
            return format[i + 1] == QLatin1Char('h') || format[i + 1] == QLatin1Char('H') ? QStringLiteral(":")
                                                                                          : QString(format[i + 1]);
    }
    return QStringLiteral(":");
}

QString elapsedText(std::int64_t milliseconds)
{
    return QString::fromStdString(formatElapsed(milliseconds, timeSeparator().toStdString()));
}

QString chooseCaptureFile(const QString& proposal)
{
    QFileDialog dialog(DisplayForm);
    dialog.setObjectName(QStringLiteral("SaveDlg"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(translate("Data files (*.dat)"));
    dialog.setDefaultSuffix(QStringLiteral("dat"));
    dialog.setDirectory(QDir::currentPath());
    dialog.selectFile(proposal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

std::vector<std::uint8_t> settingsImageOfTree()
{
    if (DataExForm == nullptr) throw std::runtime_error(translate("No settings to write").toStdString());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    DataExForm->writeSettings(buffer);
    return {bytes.begin(), bytes.end()};
}

QString editText(const char* name)
{
    if (DataExForm == nullptr) return {};
    if (const auto* edit = DataExForm->findChild<QLineEdit*>(QString::fromLatin1(name))) return edit->text();
    if (const auto* memo = DataExForm->findChild<QPlainTextEdit*>(QString::fromLatin1(name)))
        return memo->toPlainText();
    return {};
}

}  // namespace

QString TDisplayForm::proposedCaptureName() const
{
    const QDateTime now = captureHooks.now ? captureHooks.now() : QDateTime::currentDateTime();
    return QString::fromStdString(safeFileNamePart(editText("MakeED").toStdString())) + QLatin1Char('-') +
           now.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

// Made in one hold of the tree's lock that finds the settings whole and shown: the settings line
// and the note lines then come from one controller. Nothing, and the fitter told, otherwise; nothing
// with `error` set when the image cannot be made.
std::optional<std::string> TDisplayForm::captureHeader(QString& error)
{
    std::string header;
    const auto make = [this, &header](eControllerStage) {
        header = encodeSettingsLine(captureHooks.settingsImage ? captureHooks.settingsImage() : settingsImageOfTree());
        header += kCaptureLineEnd;
        header += noteLines("; Company: ", editText("CompanyMM").toStdString());
        header += noteLines("; Mechanic: ", editText("MechanicED").toStdString());
        header += noteLines("; Contact: ", editText("ContactED").toStdString());
        header += noteLines("; Comment: ", LogOptionsForm ? LogOptionsForm->comment().toStdString() : std::string());
        header += ";\r\n;\r\n;\r\n";
        header += captureColumnLine();
    };
    try {
        if (gDevice == nullptr) make(eControllerStage::kNone);
        else if (!useSettingsUnlessReading(*gDevice, make)) return std::nullopt;
    } catch (const std::runtime_error& failure) {
        error = QString::fromStdString(failure.what());
        return std::nullopt;
    }
    return header;
}

void TDisplayForm::btnCaptureClick(QObject*)
{
    if (captureState != csIdle) return;
    // The proposal and the header come from the settings the windows show; the refusal comes before
    // the dialogs, and again at their end should a read have begun meanwhile.
    if (gDevice == nullptr || !isSettingsUseRefused(*gDevice)) startCapture();
    // The dialogs leave the keys with whichever window the platform activates; F7 and Space
    // belong to the display while it is shown.
    if (isVisible()) activateWindow();
}

// Nothing of the capture changes, and no file is touched, until its header is made.
void TDisplayForm::startCapture()
{
    const auto chooseFile = captureHooks.chooseFile ? captureHooks.chooseFile : chooseCaptureFile;
    const QString path = chooseFile(proposedCaptureName());
    if (path.isEmpty() || LogOptionsForm == nullptr) return;
    LogOptionsForm->setInterval(float(logIntervalMs * 0.001));
    LogOptionsForm->setWarning(gDevice != nullptr && !isVehicleDataComplete(*snapshotOf(*gDevice)));
    if (!LogOptionsForm->run()) return;
    QString error;
    const std::optional<std::string> header = captureHeader(error);
    if (!header) {
        if (!error.isEmpty()) reportLater(error);
        return;
    }
    logIntervalMs = intervalMilliseconds(LogOptionsForm->interval()).value_or(logIntervalMs);
    lastLineTick = tick32();
    if (const auto failure = captureStream.open(path, *header)) {
        reportLater(translate("The capture file cannot be written:") + QLatin1Char(' ') + path + QLatin1Char('\n') +
                    *failure);
        return;
    }
    captureState = csLogging;
    // A capture joining an open grapher feed keeps the feed's time base and leaves the indicators
    // as they stand.
    if (grapherStream.isOpen()) return;
    startTimeBase();
    setCaptureColours(kCaptureRed, kCaptureRed);
}

void TDisplayForm::startTimeBase()
{
    startTime = captureHooks.now ? captureHooks.now() : QDateTime::currentDateTime();
    startTick = tick32();
    gPhaseNumber = 0;
}

void TDisplayForm::btnStopClick(QObject*)
{
    captureStream.close();
    gPhaseNumber = 0;
    showCaptureLabels(0, elapsedText(0));
    captureState = csIdle;
    setCaptureColours(kMainIdle, kDisplayIdle);
}

void TDisplayForm::showCaptureLabels(int phase, const QString& elapsed)
{
    const QString number = QStringLiteral(": ") + QString::number(phase);
    setTranslatedText(PhaseLL, "Phase", number);
    DurationLL->setText(elapsed);
    mainwindow::showCapturePhase(number, elapsed);
}

void TDisplayForm::setCaptureColours(std::uint32_t mainColour, std::uint32_t displayColour)
{
    StatsSH->setBrushColor(colorFromDesign(displayColour));
    for (QSlider* bar : {TempoVrTB, VrTrackBar2}) {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, colorFromDesign(displayColour));
        bar->setPalette(palette);
    }
    mainwindow::setCaptureColour(mainColour);
}

sCaptureInputs TDisplayForm::captureInputs(std::uint32_t tick) const
{
    sCaptureInputs inputs;
    const QDateTime now = captureHooks.now ? captureHooks.now() : QDateTime::currentDateTime();
    inputs.elapsed = elapsedText(startTime.msecsTo(now)).toStdString();
    inputs.time = std::int32_t(tick - startTick);
    inputs.phase = gPhaseNumber;
    inputs.lambda1 = gLambda1;
    if (calibFactors.idle) inputs.idleFactor = calibFactors.idle();
    if (calibFactors.drive) inputs.driveFactor = calibFactors.drive();
    if (gPetEcu != nullptr) {
        const cMutexLock lock(gPetEcu->mutex());
        inputs.petrolEcu.hasTrims = gObdDaemon != nullptr && gCapabilities != nullptr &&
                                    gCapabilities->hasObdFeature(kObdPetrolValuesFeature);
        if (inputs.petrolEcu.hasTrims) {
            inputs.petrolEcu.shortTermTrim = gPetEcu->isShortTermTrimValid() ? gPetEcu->shortTermTrim() : 0;
            inputs.petrolEcu.longTermTrim = gPetEcu->isLongTermTrimValid() ? gPetEcu->longTermTrim() : 0;
        }
        inputs.petrolEcu.manifoldPressure = gPetEcu->manifoldPressure();
        inputs.petrolEcu.airFlow = gPetEcu->airFlow();
    }
    return inputs;
}

void TDisplayForm::writeLogLines(const cDevKL790s& snapshot)
{
    if (!captureStream.isOpen() && !grapherStream.isOpen()) return;
    const std::uint32_t tick = tick32();
    const sCaptureInputs inputs = captureInputs(tick);
    showCaptureLabels(gPhaseNumber, QString::fromStdString(inputs.elapsed));
    const sCaptureRecord record = buildCaptureRecord(snapshot, inputs);
    writeCaptureLine(tick, record);
    writeFeedLine(record);
}

void TDisplayForm::writeCaptureLine(std::uint32_t tick, const sCaptureRecord& record)
{
    if (!captureStream.isOpen() || !isLineDue(tick, lastLineTick, logIntervalMs)) return;
    lastLineTick = tick;
    if (captureStream.append(formatCaptureLine(record))) return;
    const QString path = captureStream.path();
    btnStopClick(nullptr);
    reportLater(translate("The capture file cannot be written:") + QLatin1Char(' ') + path);
}

// Every accepted tick, with no interval of its own.
void TDisplayForm::writeFeedLine(const sCaptureRecord& record)
{
    if (!grapherStream.isOpen() || grapherStream.append(formatFeedLine(record))) return;
    const QString path = grapherStream.path();
    closeFeed();
    reportLater(translate("The grapher feed cannot be written:") + QLatin1Char(' ') + path);
}

void TDisplayForm::reportLater(const QString& text)
{
    QTimer::singleShot(0, this, [text] {
        if (InfoForm != nullptr) InfoForm->showText(text);
    });
}

}  // namespace fulmora
