// The write side of the configuration window: every setting handler turns its control's new state
// into values of the shared tree. The refresh (Gui_config.cpp) shows the same settings back.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "app/App_globals.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/config/Gui_config.h"
#include "gui/config/Gui_config_rails.h"
#include "gui/config/Gui_injector.h"
#include "gui/kit/Gui_design_colours.h"
#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_str_to_int.h"
#include "gui/kit/Gui_tree_entry.h"
#include "runtime/Mt_clock.h"
#include "tree/Ds_tree_lock.h"

namespace fulmora {

namespace {

// Above this firmware a CNG installation needs no emulation bit after the rail.
constexpr std::uint32_t kCngRailGate = 1500600;
// From this firmware CNG takes the 2K2 thermistor as its gas temperature sensor.
constexpr std::uint32_t kCngThermistorFirst = 1500800;
// Below this firmware the capability object ignores the emulation byte.
constexpr std::uint32_t kEmulationInputsFirst = 1200000;

constexpr std::uint8_t kTurboBit = 0x01;
constexpr std::uint8_t kPlusPolarityBit = 0x02;
constexpr std::uint16_t kTurboPdMax = 1500;
constexpr std::uint16_t kPlainPdMax = 1000;
constexpr std::uint8_t kGasEmulationBit = 0x04;        // set for LPG and after rails 0, 1, 10
constexpr std::uint8_t kPressSensorOffBit = 0x08;      // the gas-pressure sensor is disconnected
constexpr std::uint8_t kPressOffManifold = 30;         // hundredths of a bar
constexpr std::uint8_t kPressOffAtmosphere = 5;
constexpr int kGroupedInjection = 1;
constexpr int kCngFuel = 1;
constexpr int kThermistor2K2 = 2;
constexpr std::uint8_t kFilterOff = 3;
constexpr std::uint8_t kSmallTankReserve = 4;          // litres
constexpr std::uint8_t kLargeTankReserve = 6;
constexpr std::int64_t kRailPauseMs = 1000;
constexpr int kBuzzerMasterBit = 7;
constexpr int kRequestPriority = 1;

// The five LED thresholds of the gas level display that each sensor type starts from, by type code.
constexpr std::uint8_t gasLevelLedDefaults[13][5] = {
    {0, 0, 0, 0, 0},           {117, 88, 61, 38, 20},    {172, 147, 123, 98, 73},  {195, 185, 175, 165, 155},
    {190, 170, 150, 130, 110}, {171, 118, 93, 67, 10},   {223, 174, 142, 115, 115}, {249, 231, 215, 203, 190},
    {60, 48, 37, 25, 10},      {80, 60, 45, 25, 10},     {240, 220, 190, 150, 130}, {140, 135, 125, 115, 105},
    {235, 195, 152, 132, 108},
};

struct sBuzzerRow {
    int bit;
    const char* label;
};

constexpr sBuzzerRow kBuzzerLabels[] = {
    {7, "BuzzerEnabledLL"}, {0, "BuzzerOnGasLevelLowLL"}, {1, "BuzzerToPetrolLL"}, {2, "BuzzerToWaitLL"},
    {3, "BuzzerToGasLL"},   {4, "BuzzerOnEventLL"},       {5, "BuzzerOnKeyPressLL"},
};

// An event filter that hands every event of the controls it watches to one function; true
// swallows the event.
class cEventHook : public QObject {
public:
    using tHook = std::function<bool(QObject*, QEvent*)>;
    cEventHook(QObject* parent, tHook hook) : QObject(parent), hook(std::move(hook)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return hook(watched, event); }

private:
    tHook hook;
};

// One locked section that changes the tree and wakes the device daemon when it ends. False when
// it is refused while the controller's configuration is read: the window then shows the tree
// again, and a handler with more edits to make stops. The refresh of a window not shown yet
// stores back what it shows; that is no fitter's edit, and its refusal is not told.
template <typename tChange>
bool editTree(TConfigForm& form, tChange&& change)
{
    if (!gDevice) return true;
    return editTreeUnlessReading(*gDevice, [&] { change(*gDevice); }, [&form] { form.updateForm(); }, form.isShown());
}

template <typename tElement, typename tValue>
void storeRequested(tElement& element, tValue value)
{
    *element.value() = value;
    element.setWriteRequest(kRequestPriority);
}

std::uint8_t withBit(std::uint8_t byte, std::uint8_t bit, bool isSet)
{
    return isSet ? std::uint8_t(byte | bit) : std::uint8_t(byte & ~bit);
}

std::uint8_t indexOf(const QComboBox* box) { return std::uint8_t(box->currentIndex()); }

// A typed text converted before anything is locked. A refusal answers nothing and is shown in the
// error box once the handler, and the focus change that may have run it, are over: a modal box
// opened inside a focus-out would fight the focus change.
template <typename tConvert>
auto convertedText(QObject* window, const QString& text, tConvert&& convert) -> std::optional<decltype(convert(text))>
{
    try {
        return convert(text);
    } catch (const std::exception& refusal) {
        QMetaObject::invokeMethod(window, [message = exceptionMessage(refusal)] { showErrorBox(message); },
                                  Qt::QueuedConnection);
        return std::nullopt;
    }
}

std::int32_t integerOf(const QString& text) { return strToInt(text); }
double numberOf(const QString& text) { return strToFloat(text); }

}  // namespace

void TConfigForm::connectSettingHandlers()
{
    const auto onPick = [this](QComboBox* box, void (TConfigForm::*handler)()) {
        connect(box, &QComboBox::activated, this, [this, handler] { (this->*handler)(); });
    };
    onPick(LambdaTypeCB, &TConfigForm::LambdaTypeCBChange);
    onPick(RpmSignalTypeCB, &TConfigForm::RpmSignalTypeCBChange);
    onPick(CylCountCB, &TConfigForm::CylCountCBChange);
    onPick(CoilCountCB, &TConfigForm::CoilCountCBChange);
    onPick(InjTypeCB, &TConfigForm::InjTypeCBChange);
    onPick(TpsTypeCB, &TConfigForm::TpsTypeCBChange);
    onPick(RailTempSensorTypeCB, &TConfigForm::RailTempSensorTypeCBChange);
    onPick(ReducerTempSensorTypeCB, &TConfigForm::ReducerTempSensorTypeCBChange);
    onPick(ReducerPressCB, &TConfigForm::ReducerPressCBChange);
    onPick(PressSensorTypeCB, &TConfigForm::PressSensorTypeCBChange);
    onPick(PressSensorConnCB, &TConfigForm::PressSensorConnCBChange);
    onPick(InjRevCB, &TConfigForm::InjRevCBChange);
    onPick(GasLevelSensorTypeCB, &TConfigForm::GasLevelSensorTypeCBChange);
    onPick(FuelTypeCB, &TConfigForm::FuelTypeCBChange);
    onPick(FuelTankCB, &TConfigForm::FuelTankCBChange);
    onPick(LitersCB, &TConfigForm::LitersCBChange);
    onPick(cbLeadInjectionPhase, &TConfigForm::cbLeadInjectionPhaseChange);
    connect(DisableFilterBtn, &QPushButton::clicked, this, [this] { DisableFilterBtnClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // The three numeric fields take main-row digits only; the displacement also commits on
    // leaving it (editingFinished would skip an unchanged field).
    auto* fieldKeys = new cEventHook(this, [this](QObject* watched, QEvent* event) {
        auto* field = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::KeyPress) return DisplacementEDKeyDown(field, static_cast<QKeyEvent*>(event));
        // Leaving the field, not a menu opening over it or another program taking the screen.
        if (event->type() == QEvent::FocusOut && field == DisplacementED) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) DisplacementEDExit();
        }
        return false;
    });
    for (const char* name : {"DisplacementED", "PwmED", "MaxCurrentTimeED"}) {
        if (auto* field = findChild<QLineEdit*>(QString::fromLatin1(name))) field->installEventFilter(fieldKeys);
    }

    // A spin edit emits no text change for a text it cannot take as a value (an empty field, a
    // lone sign); its edit does, and the handler must see those too to report them.
    for (QSpinBox* led : seLed) {
        if (auto* text = led->findChild<QLineEdit*>()) {
            connect(text, &QLineEdit::textChanged, this, [this, led] {
                if (!led->hasAcceptableInput()) seLed0Change(led);
            });
        }
    }

    // The buzzer: a mouse release on a box, a left click on its label, and Space on a box all
    // write the bit; a change from code writes nothing. A box's click signal serves the Space key
    // only, since its mouse release already ran the handler.
    auto keyToggled = std::make_shared<QObject*>(nullptr);
    auto* boxKeys = new cEventHook(this, [keyToggled](QObject* watched, QEvent* event) {
        if (event->type() == QEvent::MouseButtonRelease) *keyToggled = nullptr;
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) *keyToggled = watched;
        }
        return false;
    });
    for (const sBuzzerRow& row : kBuzzerLabels) {
        auto* box = static_cast<cMouseUpCheckBox*>(buzzerBox(row.bit));
        const int bit = row.bit;
        box->setOnMouseUp([this, bit] { BuzzerCKMouseUp(bit); });
        box->installEventFilter(boxKeys);
        connect(box, &QCheckBox::clicked, this, [this, box, bit, keyToggled] {
            if (*keyToggled != box) return;
            *keyToggled = nullptr;
            BuzzerCKMouseUp(bit);
        });
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(row.label))) {
            label->installEventFilter(new cEventHook(label, [this, bit](QObject* watched, QEvent* event) {
                if (event->type() != QEvent::MouseButtonRelease || !static_cast<QWidget*>(watched)->isEnabled()) {
                    return false;
                }
                BuzzerLLMouseUp(bit, static_cast<QMouseEvent*>(event)->button());
                return true;
            }));
        }
    }
}

// ---- engine and sensors ----

void TConfigForm::LambdaTypeCBChange()
{
    editTree(*this, [this](cDevKL790s& tree) { *tree.config.lambdaSensor.type.value() = indexOf(LambdaTypeCB); });
}

void TConfigForm::RpmSignalTypeCBChange()
{
    editTree(*this, [this](cDevKL790s& tree) { *tree.config.rpmSensor.type.value() = indexOf(RpmSignalTypeCB); });
}

void TConfigForm::CylCountCBChange()
{
    editTree(*this, [this](cDevKL790s& tree) { *tree.config.engine.cylCount.value() = std::uint8_t(CylCountCB->currentIndex() + 1); });
}

// Grouped injection takes the signal of at most one coil.
void TConfigForm::CoilCountCBChange()
{
    editTree(*this, [this](cDevKL790s& tree) {
        if (*tree.config.engine.injType.value() == kGroupedInjection && CoilCountCB->currentIndex() >= 2) {
            CoilCountCB->setCurrentIndex(0);
        }
        *tree.config.rpmSensor.coilCount.value() = indexOf(CoilCountCB);
    });
}

void TConfigForm::InjTypeCBChange()
{
    editTree(*this, [this](cDevKL790s& tree) { *tree.config.engine.injType.value() = indexOf(InjTypeCB); });
    if (InjTypeCB->currentIndex() == kGroupedInjection && CoilCountCB->currentIndex() > 0) {
        CoilCountCB->setCurrentIndex(0);
        CoilCountCBChange();
    }
}

void TConfigForm::DisplacementEDExit()
{
    const auto displacement = convertedText(this, DisplacementED->text(), integerOf);
    if (!displacement) return;
    editTree(*this, [value = *displacement](cDevKL790s& tree) { *tree.config.engine.displacement.value() = std::uint16_t(value); });
}

bool TConfigForm::DisplacementEDKeyDown(QLineEdit* edit, QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (edit == DisplacementED) DisplacementEDExit();
        return true;
    }
    // Moving the focus on is the window's business, not the field's.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return false;
    return !isDigitOrCaretKey(key, event->modifiers());
}

// Also run when the refresh flips the box: the flag keeps its stored value, but pdMax follows it.
void TConfigForm::TurbochargedCKClick()
{
    const bool isTurbo = TurbochargedCK->isChecked();
    editTree(*this, [isTurbo](cDevKL790s& tree) {
        auto& engine = tree.config.engine;
        *engine.engineType.value() = withBit(*engine.engineType.value(), kTurboBit, isTurbo);
        *engine.pdMax.value() = isTurbo ? kTurboPdMax : kPlainPdMax;
    });
}

void TConfigForm::InvertedPolarityCKClick()
{
    const bool isPlus = InvertedPolarityCK->isChecked();
    editTree(*this, [isPlus](cDevKL790s& tree) {
        auto& type = *tree.config.engine.engineType.value();
        type = withBit(type, kPlusPolarityBit, isPlus);
    });
}

void TConfigForm::TpsTypeCBChange()
{
    const bool isConnected = TpsTypeCB->currentIndex() > 0;
    for (QWidget* control : std::initializer_list<QWidget*>{TpsClosedBtn, TpsOpenBtn, TpsMinLL, TpsMaxLL}) {
        control->setVisible(isConnected);
    }
    editTree(*this, [this](cDevKL790s& tree) { *tree.config.tpsSensor.connected.value() = indexOf(TpsTypeCB); });
}

// The captures take the last throttle byte the live reads left in the tree.
void TConfigForm::TpsClosedBtnClick()
{
    editTree(*this, [](cDevKL790s& tree) { *tree.config.tpsSensor.min.value() = *tree.display.tps.value(); });
    FormShow();
}

void TConfigForm::TpsOpenBtnClick()
{
    editTree(*this, [](cDevKL790s& tree) { *tree.config.tpsSensor.max.value() = *tree.display.tps.value(); });
    FormShow();
}

void TConfigForm::RailTempSensorTypeCBChange()
{
    editTree(*this, [this](cDevKL790s& tree) { *tree.config.tempSensor.railSensorType.value() = indexOf(RailTempSensorTypeCB); });
}

void TConfigForm::ReducerTempSensorTypeCBChange()
{
    editTree(*this, [this](cDevKL790s& tree) {
        *tree.config.tempSensor.reducerSensorType.value() = indexOf(ReducerTempSensorTypeCB);
    });
}

// Rounded, not truncated: 1.15 is a little less than 1.15 as a double.
void TConfigForm::ReducerPressCBChange()
{
    const auto bar = convertedText(this, ReducerPressCB->currentText(), numberOf);
    if (!bar) return;
    const auto hundredths = static_cast<std::uint16_t>(std::lround(*bar * 100));
    editTree(*this, [hundredths](cDevKL790s& tree) { *tree.config.engine.pgNom.value() = hundredths; });
}

// The type reaches the daemon before the switch-off pressure that goes with it.
void TConfigForm::PressSensorTypeCBChange()
{
    const int type = PressSensorTypeCB->currentIndex() + 1;
    if (!editTree(*this, [type](cDevKL790s& tree) { *tree.config.pressSensor.sensorType.value() = std::uint8_t(type); })) return;
    if (type != 1 && type != 2) return;
    editTree(*this, [type](cDevKL790s& tree) {
        *tree.calib.changeOver.pressOff.value() = type == 2 ? kPressOffAtmosphere : kPressOffManifold;
    });
}

void TConfigForm::PressSensorConnCBChange()
{
    const bool isDisconnected = PressSensorConnCB->currentIndex() != 0;
    unsigned version = 0;
    std::uint8_t id = 0;
    std::uint8_t emulation = 0;
    unsigned hardware = 0;
    const bool isTaken = editTree(*this, [&](cDevKL790s& tree) {
        auto& flags = tree.config.engine.sensorEmulation;
        storeRequested(flags, withBit(*flags.value(), kPressSensorOffBit, isDisconnected));
        version = *tree.controller.softwareVer.value();
        id = *tree.controller.id.value();
        emulation = *flags.value();
        hardware = *tree.controller.hardwareVer.value();
    });
    if (!isTaken) return;
    if (gCapabilities) gCapabilities->update(version, id, version < kEmulationInputsFirst ? 0 : emulation, hardware);
    updateForm();
}

// ---- injector rail and nozzle ----

void TConfigForm::InjRevCBChange()
{
    RailTypeCBChange(nullptr);
}

void TConfigForm::RailTypeCBChange(QObject* sender)
{
    const int railIndex = RailTypeCB->currentIndex();
    if (!gDevice || railIndex < 0 || railIndex >= int(railCodes.size())) return;

    int storedRail = 0;
    int storedNozzle = 0;
    std::uint32_t version = 0;
    bool isCng = false;
    {
        const cTreeLock lock(*gDevice);
        storedRail = *gDevice->config.injector.type.value();
        storedNozzle = *gDevice->config.engine.nozzleDiameter.value();
        version = *gDevice->controller.softwareVer.value();
        isCng = version > kCngRailGate && *gDevice->config.injector.fuelType.value() == kCngFuel;
    }
    const int rail = railCodes[std::size_t(railIndex)];

    // A picked nozzle comes from the list; every other caller, and a list without a choice, keeps
    // the stored one, so a fuel change re-applies the characteristic on any firmware.
    int nozzle = nozzleFromStored(storedNozzle);
    if (sender == nullptr && !InjRevCB->isHidden() && InjRevCB->currentIndex() >= 0) {
        nozzle = 0;
        if (InjRevCB->currentIndex() > 0) {
            const auto millimetres = convertedText(this, InjRevCB->currentText(), numberOf);
            if (!millimetres) return;
            nozzle = int(std::trunc(*millimetres * 10));
        }
    }
    if (version >= kNozzleListFirst && rail != storedRail) nozzle = 0;

    const std::array<std::int16_t, 41> curve = storedCharacteristic(rail, nozzle);

    setTranslatedItems(InjRevCB, nozzleItems(rail));
    InjRevCB->setVisible(version >= kNozzleListFirst);
    InjRevCB->setCurrentIndex(InjRevCB->isHidden() ? -1 : nozzle == 0 ? 0 : InjRevCB->findText(nozzleText(nozzle)));

    const bool isTaken = editTree(*this, [&](cDevKL790s& tree) {
        storeRequested(tree.config.injector.type, std::uint8_t(rail));
        storeRequested(tree.config.engine.nozzleDiameter, std::uint8_t(kNoNozzleValue + nozzle));
        storeRequested(tree.calib.autoCalib.tau, std::int16_t(0));
        auto& points = tree.config.injector.injCharacteristic;
        std::copy(curve.begin(), curve.end(), points.items());
        points.setWriteRequest(kRequestPriority);
    });
    if (!isTaken) return;

    const sRailType* type = railTypeOf(rail);
    if (type && type->needsEmulationBit && !isCng) {
        // The controller wants the rail settled before the bit; the pause blocks, as a nested
        // event loop would let a refresh run this handler again.
        sleepMs(kRailPauseMs);
        editTree(*this, [](cDevKL790s& tree) {
            auto& flags = tree.config.engine.sensorEmulation;
            storeRequested(flags, std::uint8_t(*flags.value() | kGasEmulationBit));
        });
    }
    if (shown) showRailPicture(sender != nullptr && type ? type->picture : nullptr);
}

// Beside the injector group, its bottom on the window's bottom. A dialog already open (a refresh
// during its modal run) is not shown again.
void TConfigForm::showRailPicture(const char* pictureName)
{
    if (!FormInjector) return;
    const QPoint corner = mapToGlobal(QPoint(GroupBox8->x() + GroupBox8->width(), height() - FormInjector->height()));
    FormInjector->move(corner);
    FormInjector->lbInjector->setText(RailTypeCB->currentText());
    QLabel* picture = pictureName ? FormInjector->picture(pictureName) : nullptr;
    if (!picture || FormInjector->isVisible()) return;
    picture->show();
    FormInjector->showModal();
}

// ---- gas level sensor, fuel and tank ----

void TConfigForm::GasLevelSensorTypeCBChange()
{
    const int type = GasLevelSensorTypeCB->currentIndex();
    if (type < 0) return;
    editTree(*this, [type](cDevKL790s& tree) { *tree.config.gasLevelSensor.type.value() = std::uint8_t(type); });
    labRawGasLevel->setVisible(type > 0);
    for (QSpinBox* led : seLed) led->setVisible(type > 0);
    if (!shown || type >= int(std::size(gasLevelLedDefaults))) return;
    // Each text that changes stores its threshold through seLed0Change.
    for (std::size_t k = 0; k < seLed.size(); ++k) seLed[k]->setValue(gasLevelLedDefaults[type][k]);
    updateForm();
}

void TConfigForm::seLed0Change(QObject* sender)
{
    const auto* led = qobject_cast<const QSpinBox*>(sender);
    const int entry = tagOf(sender);
    if (!shown || !led || entry < 0 || entry >= int(seLed.size())) return;
    const auto threshold = convertedText(this, led->text(), integerOf);
    // Only a byte is stored; anything else keeps the stored threshold.
    if (!threshold || *threshold < 0 || *threshold > 255) return;
    editTree(*this, [entry, value = *threshold](cDevKL790s& tree) {
        tree.config.gasLevelSensor.customMap.items()[entry] = std::uint8_t(value);
    });
}

void TConfigForm::DisableFilterBtnClick()
{
    editTree(*this, [](cDevKL790s& tree) {
        auto& step = *tree.config.gasLevelSensor.calibStep.value();
        step = step == 0 ? kFilterOff : 0;
    });
}

void TConfigForm::FuelTypeCBChange()
{
    const int fuel = FuelTypeCB->currentIndex();
    if (fuel < 0) return;
    if (!editTree(*this, [fuel](cDevKL790s& tree) { *tree.config.injector.fuelType.value() = std::uint8_t(fuel); })) return;
    bool takesThermistor = false;
    const bool isTaken = editTree(*this, [&](cDevKL790s& tree) {
        const bool isCng = *tree.config.injector.fuelType.value() == kCngFuel;
        auto& flags = tree.config.engine.sensorEmulation;
        storeRequested(flags, withBit(*flags.value(), kGasEmulationBit, !isCng));
        Label13->setVisible(isCng);
        RailTempSensorTypeCB->setVisible(isCng);
        takesThermistor = isCng && *tree.controller.softwareVer.value() >= kCngThermistorFirst;
    });
    if (!isTaken) return;
    if (takesThermistor) {
        const bool isThermistorTaken = editTree(*this, [this](cDevKL790s& tree) {
            RailTempSensorTypeCB->setCurrentIndex(kThermistor2K2);
            storeRequested(tree.config.tempSensor.railSensorType, std::uint8_t(kThermistor2K2));
        });
        if (!isThermistorTaken) return;
    }
    RailTypeCBChange(nullptr);
}

void TConfigForm::FuelTankCBChange()
{
    const int tank = FuelTankCB->currentIndex();
    if (tank < 0) return;
    if (!editTree(*this, [tank](cDevKL790s& tree) { storeRequested(tree.config.gasLevelSensor.fuelTank, std::uint8_t(tank)); }))
        return;
    FuelTankNotSetSH->setBrushColor(colorFromDesign(tank == 0 ? kRed : kNavy));
    const std::uint8_t reserve = tank == 0 ? 0 : tank == 1 ? kSmallTankReserve : kLargeTankReserve;
    if (!editTree(*this, [reserve](cDevKL790s& tree) { storeRequested(tree.config.gasLevelSensor.liters, reserve); })) return;
    LitersCB->setEnabled(tank != 0);
    LitersCB->setCurrentIndex(LitersCB->findText(QString::number(reserve)));
}

void TConfigForm::LitersCBChange()
{
    if (FuelTankCB->currentIndex() == 0) {
        if (!editTree(*this, [](cDevKL790s& tree) { storeRequested(tree.config.gasLevelSensor.liters, std::uint8_t(0)); })) return;
        LitersCB->setCurrentIndex(LitersCB->findText(QStringLiteral("0")));
        LitersCB->setEnabled(false);
        return;
    }
    const auto reserve = convertedText(this, LitersCB->currentText(), integerOf);
    if (!reserve) return;
    editTree(*this, [value = *reserve](cDevKL790s& tree) { storeRequested(tree.config.gasLevelSensor.liters, std::uint8_t(value)); });
    LitersCB->setEnabled(true);
}

// ---- buzzer ----

QCheckBox* TConfigForm::buzzerBox(int bit) const
{
    return bit == kBuzzerMasterBit ? BuzzerEnabledCK : BuzzerEventCK[std::size_t(bit)];
}

// No write request: the daemon's write pass finds the changed byte. The master switch refreshes
// the window, which enables the event boxes by it.
void TConfigForm::BuzzerCKMouseUp(int bit)
{
    const bool isSet = buzzerBox(bit)->isChecked();
    editTree(*this, [bit, isSet](cDevKL790s& tree) {
        auto& buzzer = *tree.controller.buzzer.value();
        buzzer = withBit(buzzer, std::uint8_t(1u << bit), isSet);
    });
    if (bit == kBuzzerMasterBit) FormShow();
}

void TConfigForm::BuzzerLLMouseUp(int bit, Qt::MouseButton button)
{
    if (button != Qt::LeftButton) return;
    QCheckBox* box = buzzerBox(bit);
    box->setChecked(!box->isChecked());
    BuzzerCKMouseUp(bit);
}

// ---- lead injection phase and the read test ----

void TConfigForm::cbLeadInjectionPhaseChange()
{
    editTree(*this, [this](cDevKL790s& tree) {
        storeRequested(tree.simul.dummy, std::uint8_t(cbLeadInjectionPhase->currentText().toInt()));
    });
}

void TConfigForm::Button1Click()
{
    if (!gDevice || !gCapabilities) return;
    const cTreeLock lock(*gDevice);
    Button1->setText(QString::number(gCapabilities->typeCode()));
}

void TConfigForm::Button2Click()
{
    if (!gDevice) return;
    auto copy = std::make_unique<cDevKL790s>();
    {
        const cTreeLock lock(*gDevice);
        copy->copyFrom(*gDevice);
    }
    const unsigned phase = *copy->simul.dummy.value();
    cbLeadInjectionPhase->setCurrentIndex(phase == 1 || phase == 2 ? int(phase) : 0);
    Memo1->appendPlainText(QString::number(phase));
}

}  // namespace fulmora
