#include "gui/calib/Gui_calib_change_over.h"

#include <optional>

#include <QComboBox>
#include <QCoreApplication>

#include "app/App_globals.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/calib/Gui_calib.h"
#include "gui/calib/Gui_calib_entry_rules.h"
#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_info.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_str_to_int.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

// From this generation both overlaps are elements of their own.
constexpr std::uint32_t kSeparateOverlaps = 1100000;
// Bits of typeOfChangeOver.
constexpr std::uint8_t kFallBackWhenGasLow = 1;
constexpr std::uint8_t kOnFallingRpm = 2;
constexpr std::uint8_t kRpmCutOffDelay = 4;
constexpr std::uint16_t kNoRpmCutOff = 65535;
const QString kNoOverlap = QStringLiteral("0");

// The item's number, or nothing once the error box has told why. The lists hold numbers only, so
// this guards against a list changed by hand, not against the user.
template <typename tConvert>
std::optional<std::int32_t> itemNumber(tConvert convert)
{
    try {
        return convert();
    } catch (const std::exception& error) {
        showErrorBox(exceptionMessage(error));
        return std::nullopt;
    }
}

std::optional<std::int32_t> integerItem(const QComboBox* box)
{
    return itemNumber([box] { return strToInt(box->currentText()); });
}

std::optional<std::int32_t> scaledChoice(const QComboBox* box, int factor)
{
    return itemNumber([box, factor] { return scaledItem(box->currentText(), factor); });
}

// Stores the value in the element's width and signals the change.
template <typename T>
void store(TCalibForm& form, cVariable<T> cChangeOver::*element, std::optional<std::int32_t> value)
{
    if (!value || gDevice == nullptr) return;
    form.editTree([&] { *(gDevice->calib.changeOver.*element).value() = static_cast<T>(*value); });
}

}  // namespace

cCalibChangeOver::cCalibChangeOver(TCalibForm& form)
    : QObject(&form), form(form), showMessage([](const QString& text) {
          if (InfoForm != nullptr) InfoForm->showText(text);
      })
{
    const auto onChoice = [this](QComboBox* box, auto handler) {
        connect(box, &QComboBox::activated, this, [this, box, handler] { handler(this, box); });
    };
    onChoice(form.OnRpmCB, [](cCalibChangeOver* self, QComboBox* box) { self->OnRpmCBChange(box); });
    onChoice(form.OffMinRpmCB, [](cCalibChangeOver* self, QComboBox* box) { self->OffMinRpmCBChange(box); });
    onChoice(form.ComboBox1, [](cCalibChangeOver* self, QComboBox* box) { self->OffMinRpmCBChange(box); });
    const std::pair<QComboBox*, void (cCalibChangeOver::*)()> fixed[] = {
        {form.OffMaxRpmCB, &cCalibChangeOver::OffMaxRpmCBChange},
        {form.OnEventCB, &cCalibChangeOver::OnEventCBChange},
        {form.OffDelayCB, &cCalibChangeOver::OffDelayCBChange},
        {form.OffRailTempCB, &cCalibChangeOver::OffRailTempCBChange},
        {form.OnRailTempCB, &cCalibChangeOver::OnRailTempCBChange},
        {form.OffReducerTempCB, &cCalibChangeOver::OffReducerTempCBChange},
        {form.OnReducerTempCB, &cCalibChangeOver::OnReducerTempCBChange},
        {form.OffPressCB, &cCalibChangeOver::OffPressCBChange},
        {form.OnPressCB, &cCalibChangeOver::OnPressCBChange},
        {form.OnDelayCB, &cCalibChangeOver::OnDelayCBChange},
        {form.MaxGasInjTimeCB, &cCalibChangeOver::MaxGasInjTimeCBChange},
        {form.OffOverlappingTimeCB, &cCalibChangeOver::OffOverlappingTimeCBChange},
        {form.OnOverlappingTimeCB, &cCalibChangeOver::OffOverlappingTimeCBChange},
        {form.PhasePeriodCB, &cCalibChangeOver::PhasePeriodCBChange},
    };
    for (const auto& [box, handler] : fixed)
        connect(box, &QComboBox::activated, this, [this, handler = handler] { (this->*handler)(); });
    form.OffWhenGasLevelLowCK->setOnMouseUp([this] { OffWhenGasLevelLowCKMouseUp(); });
}

void cCalibChangeOver::OnRpmCBChange(QComboBox* sender)
{
    store(form, &cChangeOver::rpmOn, integerItem(sender));
}

void cCalibChangeOver::OffMinRpmCBChange(QComboBox* sender)
{
    store(form, &cChangeOver::rpmOff, integerItem(sender));
}

// "Inactive" (translated) lifts the limit. It is known as the list's one item that is no number,
// not by its position: the refresh puts a stored value the list lacks at the top.
void cCalibChangeOver::OffMaxRpmCBChange()
{
    std::int32_t rpm = kNoRpmCutOff;
    try {
        rpm = strToInt(form.OffMaxRpmCB->currentText());
    } catch (const cConvertError&) {
    }
    store(form, &cChangeOver::rpmCutOff, rpm);
}

void cCalibChangeOver::setFlag(std::uint8_t bit, bool isSet)
{
    if (gDevice == nullptr) return;
    form.editTree([&] {
        auto& flags = *gDevice->calib.changeOver.typeOfChangeOver.value();
        flags = static_cast<std::uint8_t>(isSet ? flags | bit : flags & ~bit);
    });
}

// The flags go by the item's position, so translated items change nothing.
void cCalibChangeOver::OnEventCBChange()
{
    setFlag(kOnFallingRpm, form.OnEventCB->currentIndex() > 0);
}

void cCalibChangeOver::OffDelayCBChange()
{
    setFlag(kRpmCutOffDelay, form.OffDelayCB->currentIndex() > 0);
}

void cCalibChangeOver::OffWhenGasLevelLowCKMouseUp()
{
    setFlag(kFallBackWhenGasLow, form.OffWhenGasLevelLowCK->isChecked());
}

void cCalibChangeOver::OffRailTempCBChange()
{
    temperatureChange(eTemperature::RailOff);
}

void cCalibChangeOver::OnRailTempCBChange()
{
    temperatureChange(eTemperature::RailOn);
}

void cCalibChangeOver::OffReducerTempCBChange()
{
    temperatureChange(eTemperature::ReducerOff);
}

void cCalibChangeOver::OnReducerTempCBChange()
{
    temperatureChange(eTemperature::ReducerOn);
}

// The decision rests on the partner as read under the first hold of the lock; the store takes a
// second one. A refusal shows the stored value again before the message.
void cCalibChangeOver::temperatureChange(eTemperature which)
{
    using tTemperature = cVariable<signed char> cChangeOver::*;
    const bool isRail = which == eTemperature::RailOff || which == eTemperature::RailOn;
    const bool isOff = which == eTemperature::RailOff || which == eTemperature::ReducerOff;
    const tTemperature on = isRail ? &cChangeOver::railTempOn : &cChangeOver::reducerTempOn;
    const tTemperature off = isRail ? &cChangeOver::railTempOff : &cChangeOver::reducerTempOff;
    const tTemperature element = isOff ? off : on;
    QComboBox* box = isRail ? (isOff ? form.OffRailTempCB : form.OnRailTempCB)
                            : (isOff ? form.OffReducerTempCB : form.OnReducerTempCB);
    if (gDevice == nullptr) return;
    int old = 0;
    int partner = 0;
    {
        const cTreeLock lock(*gDevice);
        const cChangeOver& changeOver = gDevice->calib.changeOver;
        old = *(changeOver.*element).value();
        partner = *(changeOver.*(isOff ? on : off)).value();
    }
    const std::optional<std::int32_t> value = integerItem(box);
    if (!value) return;
    const QString refusal = temperatureRefusal(isOff, *value, partner);
    if (refusal.isEmpty()) {
        store(form, element, value);
        return;
    }
    box->setCurrentIndex(box->findText(QString::number(old)));
    showMessage(refusal);
}

void cCalibChangeOver::OffPressCBChange()
{
    store(form, &cChangeOver::pressOff, scaledChoice(form.OffPressCB, 100));
}

void cCalibChangeOver::OnPressCBChange()
{
    store(form, &cChangeOver::pressOn, scaledChoice(form.OnPressCB, 100));
}

void cCalibChangeOver::OnDelayCBChange()
{
    store(form, &cChangeOver::petToGasDelay, scaledChoice(form.OnDelayCB, 1000));
}

void cCalibChangeOver::MaxGasInjTimeCBChange()
{
    const std::optional<std::int32_t> milliseconds = integerItem(form.MaxGasInjTimeCB);
    store(form, &cChangeOver::maxGasInjTime, milliseconds ? std::optional<std::int32_t>(*milliseconds * 1000) : milliseconds);
}

// A petrol-to-gas overlap rules out the smooth change-over's phase period. Below the separate
// elements both overlaps share one byte; from them on each is stored under its own hold of the
// lock, so the daemon may send the first before the second is stored.
void cCalibChangeOver::OffOverlappingTimeCBChange()
{
    if (form.OnOverlappingTimeCB->currentText() != kNoOverlap) {
        form.PhasePeriodCB->setCurrentIndex(0);
        PhasePeriodCBChange();
    }
    if (gDevice == nullptr) return;
    std::uint32_t version = 0;
    {
        const cTreeLock lock(*gDevice);
        version = *gDevice->controller.softwareVer.value();
    }
    const std::optional<std::int32_t> on = integerItem(form.OnOverlappingTimeCB);
    const std::optional<std::int32_t> off = integerItem(form.OffOverlappingTimeCB);
    if (!on || !off) return;
    if (version < kSeparateOverlaps) {
        store(form, &cChangeOver::overlappingTime, std::optional<std::int32_t>(packOverlap(*on, *off)));
        return;
    }
    store(form, &cChangeOver::petToGasOverlapTime, on);
    store(form, &cChangeOver::gasToPetOverlapTime, off);
}

// A phase period other than the first item clears the petrol-to-gas overlap; the overlap handler
// then finds "0" and leaves the period alone, so the two end after one pass each.
void cCalibChangeOver::PhasePeriodCBChange()
{
    const std::optional<std::int32_t> milliseconds = scaledChoice(form.PhasePeriodCB, 1000);
    if (!milliseconds) return;
    store(form, &cChangeOver::overlappingPhaseTime, milliseconds);
    if (form.PhasePeriodCB->currentIndex() <= 0) return;
    form.OnOverlappingTimeCB->setCurrentIndex(form.OnOverlappingTimeCB->findText(kNoOverlap));
    QCoreApplication::processEvents();
    OffOverlappingTimeCBChange();
}

}  // namespace fulmora
