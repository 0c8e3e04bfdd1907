#include "gui/calib/Gui_calib_entry.h"

#include <algorithm>
#include <optional>

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/App_globals.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib.h"
#include "gui/calib/Gui_calib_entry_rules.h"
#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_str_to_int.h"
#include "gui/kit/Gui_timer.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

constexpr int kMemoDelayMs = 1000;
// controller.control: bit 7 keeps its value, bit 1 asks for the memo.
constexpr std::uint8_t kKeptControlBit = 128;
constexpr std::uint8_t kMemoCommand = 2;
constexpr unsigned short kPsiOne = 1000;

}  // namespace

cCalibEntry::cCalibEntry(TCalibForm& form) : QObject(&form), form(form)
{
    GetMemoTM = new cTimer(this, kMemoDelayMs, false);
    GetMemoTM->setOnTimer([this] { GetMemoTMTimer(); });

    connect(form.KED, &QLineEdit::textChanged, this, [this] { typingFilter(this->form.KED, false); });
    connect(form.edTgwzm, &QLineEdit::textChanged, this, [this] { typingFilter(this->form.edTgwzm, false); });
    connect(form.TauED, &QLineEdit::textChanged, this, [this] { typingFilter(this->form.TauED, true); });
    for (QLineEdit* edit : {form.KED, form.TauED, form.edTgwzm, form.KbED, form.TbmaxED, form.TemperatureED,
                            form.Phase1ED, form.Phase2ED, form.PeriodED, form.IntensityED})
        edit->installEventFilter(this);
    for (QLineEdit* edit : form.PressOffTabED) edit->installEventFilter(this);

    connect(form.StorePetrolInjBtn, &QPushButton::clicked, this, [this] { StorePetrolInjBtnClick(); });
    connect(form.ClearKPsiBtn, &QPushButton::clicked, this, [this] { ClearKPsiBtnClick(); });
    connect(form.ModeCB, &QComboBox::activated, this, [this] { ModeCBChange(); });
}

// The filter's own rewrite keeps the field's modified flag: only the refresh, a commit or another
// window setting the text counts as the program's text.
void cCalibEntry::typingFilter(QLineEdit* edit, bool allowMinus)
{
    const sFilteredText filtered = filterDecimalText(edit->text(), edit->cursorPosition(), form.decimalSeparator(),
                                                     allowMinus);
    if (filtered.text == edit->text()) return;
    const bool isModified = edit->isModified();
    edit->setText(filtered.text);
    edit->setModified(isModified);
    edit->setCursorPosition(filtered.caret);
}

// A focus change to another window (the error box, a menu) is no leaving the field.
bool cCalibEntry::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit != nullptr && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) editExit(edit, false);
    } else if (edit != nullptr && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            editExit(edit, true);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Leaving K, tau or Tgwzm while it holds the text the program put there stores nothing: the
// shown two decimals would otherwise overwrite a calibrated value (1234 shown 1.23 becomes 1230).
void cCalibEntry::editExit(QLineEdit* edit, bool isEnter)
{
    const bool isDecimal = edit == form.KED || edit == form.TauED || edit == form.edTgwzm;
    if (isDecimal && !isEnter && !edit->isModified()) return;
    if (edit == form.KED) KEDExit();
    else if (edit == form.TauED) TauEDExit();
    else if (edit == form.edTgwzm) edTgwzmExit();
    else if (edit == form.KbED) KbEDExit();
    else if (edit == form.TbmaxED) TbmaxEDExit();
    else if (std::find(form.PressOffTabED.begin(), form.PressOffTabED.end(), edit) != form.PressOffTabED.end())
        PressOffTabEDExit(edit);
    else advancedEDExit(edit);
}

void cCalibEntry::reportLater(QLineEdit* edit, const QString& message)
{
    reportFieldLater(this, edit, message);
}

void cCalibEntry::commitDecimal(QLineEdit* edit, float low, float high, bool isK)
{
    float shown = 0;
    try {
        // The scale of K needs the firmware version, read under the lock; the conversion and the
        // limits come first, with the scale of 1000 only as a check.
        shown = commitScaled(edit->text(), low, high, 1000).value;
    } catch (const std::exception& error) {
        reportLater(edit, exceptionMessage(error));
        return;
    }
    const bool isTaken = gDevice == nullptr || form.editTree([&] {
        const int scale = isK ? kScale(*gDevice->controller.softwareVer.value()) : 1000;
        const std::int32_t stored = commitScaled(edit->text(), low, high, scale).stored;
        if (edit == form.KED) *gDevice->calib.autoCalib.k.value() = static_cast<std::uint16_t>(stored);
        else if (edit == form.TauED) *gDevice->calib.autoCalib.tau.value() = static_cast<std::int16_t>(stored);
        else *gDevice->controller.dummy2.value() = static_cast<std::uint16_t>(stored);
    });
    if (!isTaken) return;
    edit->setText(formatNumber(shown, 2));
    edit->setSelection(0, int(edit->text().size()));
}

void cCalibEntry::KEDExit()
{
    commitDecimal(form.KED, 0.1f, 3.0f, true);
}

void cCalibEntry::TauEDExit()
{
    commitDecimal(form.TauED, -5.0f, 5.0f, false);
}

void cCalibEntry::edTgwzmExit()
{
    commitDecimal(form.edTgwzm, 0.1f, 9.0f, false);
}

std::optional<std::uint16_t> cCalibEntry::convertWord(QLineEdit* edit)
{
    try {
        return low16(edit->text());
    } catch (const std::exception& error) {
        reportLater(edit, exceptionMessage(error));
        return std::nullopt;
    }
}

void cCalibEntry::commitWord(QLineEdit* edit)
{
    const std::optional<std::uint16_t> converted = convertWord(edit);
    if (!converted || gDevice == nullptr) return;
    const std::uint16_t value = *converted;
    form.editTree([&] {
        if (edit == form.KbED) *gDevice->calib.autoCalib.kB.value() = value;
        else *gDevice->calib.autoCalib.bMax.value() = value;
    });
}

void cCalibEntry::KbEDExit()
{
    commitWord(form.KbED);
}

void cCalibEntry::TbmaxEDExit()
{
    commitWord(form.TbmaxED);
}

// Pressing twice within the delay gives one read, a delay after the first press.
void cCalibEntry::StorePetrolInjBtnClick()
{
    const bool isTaken = gDevice == nullptr || form.editTree([] {
        auto& control = *gDevice->controller.control.value();
        control = static_cast<std::uint8_t>((control & kKeptControlBit) | kMemoCommand);
        gDevice->controller.control.setWriteRequest(1);
    });
    if (!isTaken) return;
    GetMemoTM->setEnabled(true);
}

void cCalibEntry::GetMemoTMTimer()
{
    GetMemoTM->setEnabled(false);
    if (gDevice == nullptr) return;
    const cTreeEdit lock(*gDevice);
    gDevice->calib.injOffset.setReadRequest(1);
}

// The whole table is converted and checked before anything is stored; every entry is written.
void cCalibEntry::PressOffTabEDExit(QLineEdit* edit)
{
    std::array<QString, 15> texts;
    for (std::size_t entry = 0; entry < texts.size(); ++entry) texts[entry] = form.PressOffTabED[entry]->text();
    std::array<std::uint8_t, 15> table{};
    try {
        table = pressOffTable(texts);
    } catch (const cRangeError&) {
        reportLater(edit, byteRangeMessage());
        return;
    } catch (const std::exception& error) {
        reportLater(edit, exceptionMessage(error));
        return;
    }
    if (gDevice == nullptr) return;
    form.editTree([&] {
        std::copy(table.begin(), table.end(), gDevice->calib.changeOver.pressOffTab.items());
        gDevice->calib.changeOver.pressOffTab.setWriteRequest(1);
    });
}

void cCalibEntry::ClearKPsiBtnClick()
{
    if (gDevice == nullptr) return;
    form.editTree([] {
        unsigned short* map = gDevice->calib.psiMap.items();
        std::fill(map, map + 14 * 11, kPsiOne);
        gDevice->calib.psiMap.setWriteRequest(1);
    });
}

void cCalibEntry::ModeCBChange()
{
    const int mode = std::max(form.ModeCB->currentIndex(), 0);
    const sSmoothPreset preset = smoothPreset(mode);
    const bool isTaken = gDevice == nullptr || form.editTree([&] {
        cAdvanced& advanced = gDevice->calib.advanced;
        *advanced.mode.value() = static_cast<std::uint8_t>(mode);
        advanced.mode.setWriteRequest(1);
        *advanced.phaseOneCycles.value() = preset.phaseOneCycles;
        advanced.phaseOneCycles.setWriteRequest(1);
        *advanced.phaseTwoCycles.value() = preset.phaseTwoCycles;
        advanced.phaseTwoCycles.setWriteRequest(1);
        *advanced.period.value() = preset.period;
        advanced.period.setWriteRequest(1);
        *advanced.intensity.value() = preset.intensity;
        advanced.intensity.setWriteRequest(1);
    });
    if (!isTaken) return;
    form.Phase1ED->setText(QString::number(preset.phaseOneCycles));
    form.Phase2ED->setText(QString::number(preset.phaseTwoCycles));
    form.PeriodED->setText(QString::number(preset.period));
    form.IntensityED->setText(QString::number(preset.intensity));
}

// Written with a request on every commit, also when the number did not change.
void cCalibEntry::advancedEDExit(QLineEdit* edit)
{
    const std::optional<std::uint16_t> converted = convertWord(edit);
    if (!converted || gDevice == nullptr) return;
    const std::uint16_t value = *converted;
    form.editTree([&] {
        cAdvanced& advanced = gDevice->calib.advanced;
        cVariable<unsigned short>& element = edit == form.TemperatureED ? advanced.temperature
                                             : edit == form.Phase1ED    ? advanced.phaseOneCycles
                                             : edit == form.Phase2ED    ? advanced.phaseTwoCycles
                                             : edit == form.PeriodED    ? advanced.period
                                                                        : advanced.intensity;
        *element.value() = value;
        element.setWriteRequest(1);
    });
}

}  // namespace fulmora
