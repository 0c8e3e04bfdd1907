// The configuration window's setting handlers against the real tree: what each control stores,
// the rail and nozzle with their characteristic and pause, the gas level thresholds, fuel and
// tank, the buzzer bits, the lead phase, the refused texts, and the injector picture dialog. The
// refresh's own rules are in Gui_config_refresh_test; the window's creation in Gui_config_test.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "app/App_globals.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/config/Gui_config.h"
#include "gui/config/Gui_config_rails.h"
#include "gui/config/Gui_config_refresh.h"
#include "gui/config/Gui_injector.h"
#include "gui/devpanels/Devpanel_test_support.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_i18n.h"
#include "gui/kit/Gui_meters.h"
#include "gui/kit/Gui_panel_controls.h"
#include "gui/kit/Gui_str_to_int.h"
#include "gui/kit/Gui_reading_stage.h"
#include "gui/kit/Gui_test_support.h"
#include "runtime/Mt_clock.h"
#include "support/Scoped_global.h"

namespace fulmora {
namespace {

using testing::cErrorBoxRecorder;
using testing::cScopedClock;
using testing::cScopedGlobal;
using testing::isTreeFree;
using testing::onModal;

// The 41 stored points written as "value@first-last" runs and single values, in point order.
std::array<std::int16_t, 41> points(const std::string& runs)
{
    std::array<std::int16_t, 41> out{};
    std::size_t next = 0;
    std::size_t at = 0;
    while (at < runs.size()) {
        std::size_t end = runs.find(',', at);
        if (end == std::string::npos) end = runs.size();
        const std::string token = runs.substr(at, end - at);
        at = end + 1;
        const std::size_t sign = token.find('@');
        const int value = std::stoi(token.substr(0, sign));
        std::size_t first = next;
        std::size_t last = next;
        if (sign != std::string::npos) {
            const std::string range = token.substr(sign + 1);
            const std::size_t dash = range.find('-');
            first = std::stoul(range.substr(0, dash));
            last = dash == std::string::npos ? first : std::stoul(range.substr(dash + 1));
        }
        for (std::size_t i = first; i <= last && i < out.size(); ++i) out[i] = std::int16_t(value);
        next = last + 1;
    }
    return out;
}

TEST(StoredCharacteristic, MatchesTheKnownVectorsToTheLastUnit)
{
    struct sCase {
        int rail;
        int nozzle;
        const char* runs;
    } cases[] = {
        {0, 0, "0@0-2,-115,-230,-299@5-8,-300@9-32,-299@33-40"},
        {10, 0, "0@0-2,-115,-230,-299@5-8,-300@9-32,-299@33-40"},
        {0, 21, "0@0-2,-333,-666,-1000,-1333,-1666,-2000@8-40"},
        {1, 21, "0@0-2,-333,-666,-1000,-1333,-1666,-2000@8-40"},
        {2, 0, "0@0-2,-111,-222,-333,-444,-555,-666,-777,-888,-1000@11-40"},
        {2, 16, "0@0-2,-156,-313,-470,-627,-784,-941,-1098,-1254,-1411,-1568,-1599@13-19,-1600@20-40"},
        {2, 18, "0@0-2,-142,-285,-428,-571,-714,-857,-1000,-1142,-1285,-1400@12-18,-1399@19-40"},
        {2, 20, "0@0-2,-127,-255,-382,-510,-638,-765,-893,-1021,-1148,-1199@12-34,-1200@35-40"},
        {3, 0, "0@0-2,-259,-519,-778,-1038,-1298,-1557,-1817,-2076,-2336,-2596,-2700,-2699@14-37,-2700@38-40"},
        {3, 16, "0@0-2,-284,-568,-853,-1137,-1422,-1706,-1991,-2275,-2560,-2844,-3129,-3299,-3300@15-38,-3299@39-40"},
        {3, 18, "0@0-2,-276,-553,-830,-1107,-1383,-1660,-1937,-2214,-2491,-2767,-3044,-3099@14-22,-3100@23-40"},
        {3, 20, "0@0-2,-272,-545,-818,-1090,-1363,-1636,-1909,-2181,-2454,-2727,-3000@13-40"},
        {4, 18, "0@0-2,-125,-250,-375,-500,-625,-750,-875,-1000@10-40"},
        {8, 0, "0@0-2,-125,-250,-375,-500,-625,-750,-875,-1000@10-40"},
        {5, 16, "0@0-2,-250,-500,-750,-1000,-1250,-1500,-1750,-2000@10-40"},
        {9, 20, "0@0-2,-250,-500,-750,-1000,-1250,-1500,-1750,-2000@10-40"},
        {6, 0, "0@0-2,-285,-571,-857,-1142,-1428,-1714,-2000@9-40"},
        {7, 0, "0@0-2,-100,-200,-299,-400,-500@7-40"},
        {7, 16, "0@0-2,-196,-393,-590,-787,-984,-1181,-1299@9-10,-1300@11-34,-1299@35-40"},
        {7, 18, "0@0-2,-177,-354,-532,-709,-887,-1064,-1099@9-18,-1100@19-40"},
        {7, 20, "0@0-2,-155,-310,-465,-620,-775,-900@8-17,-899@18-40"},
        {11, 18, "0@0-40"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rail " << c.rail << " nozzle " << c.nozzle);
        EXPECT_EQ(storedCharacteristic(c.rail, c.nozzle), points(c.runs));
    }
}

TEST(StrToFloat, ReadsTheProgramsSeparatorOnlyAndRefusesTheRest)
{
    struct sCase {
        QLocale locale;
        const char* text;
        bool isNumber;
        double value;
    } cases[] = {
        {QLocale::c(), "2.1", true, 2.1},       {QLocale::c(), " -0.75 ", true, -0.75},
        {QLocale::c(), "1e2", true, 100},       {QLocale::c(), "2,1", false, 0},
        {QLocale::c(), "", false, 0},           {QLocale::c(), "-", false, 0},
        {QLocale::c(), "inf", false, 0},        {QLocale::c(), "1.2.3", false, 0},
        {QLocale(QLocale::Polish, QLocale::Poland), "1,15", true, 1.15},
        {QLocale(QLocale::Polish, QLocale::Poland), "1.15", false, 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        QLocale::setDefault(c.locale);
        if (c.isNumber) {
            EXPECT_EQ(strToFloat(QString::fromLatin1(c.text)), c.value);
        } else {
            try {
                strToFloat(QString::fromLatin1(c.text));
                ADD_FAILURE() << "converted";
            } catch (const std::exception& refusal) {
                EXPECT_EQ(exceptionMessage(refusal),
                          QStringLiteral("'%1' is not a valid floating point value").arg(QString::fromLatin1(c.text)));
            }
        }
    }
    QLocale::setDefault(QLocale::c());
}

// Counts the refreshes, so a test sees which handlers refresh the window and how often.
class cCountingConfigForm : public TConfigForm {
public:
    void updateForm() override
    {
        ++refreshes;
        TConfigForm::updateForm();
    }
    int refreshes = 0;
};

// The firmware the window is filled for: Matrix, Pegas, Intech/GreenTech, BlueTech and Keihin
// are offered.
constexpr std::uint32_t kFirmware = 1220300;
constexpr unsigned char kControllerId = 0x04;

class ConfigSettingsTest : public ::testing::Test {
protected:
    ConfigSettingsTest()
    {
        QLocale::setDefault(QLocale::c());
        *device.controller.softwareVer.value() = kFirmware;
        *device.controller.id.value() = kControllerId;
        capabilities.update(kFirmware, kControllerId, 0, 0);
        injector = std::make_unique<TFormInjector>();
        injector->FormCreate();
        FormInjector = injector.get();
        form = std::make_unique<cCountingConfigForm>();
        // What creation fills, without its connection start.
        form->LitersCB->addItems(literItems());
        form->updateForm();
    }

    ~ConfigSettingsTest() override
    {
        form.reset();
        FormInjector = nullptr;
        QLocale::setDefault(QLocale::c());
    }

    // Shows the window offscreen: the refresh runs and the handlers see the window shown.
    void show()
    {
        form->show();
        ASSERT_TRUE(form->isShown());
    }

    void setVersion(std::uint32_t version) { *device.controller.softwareVer.value() = version; }

    // A user's choice of an item: the selection, then the list's activation.
    static void pick(QComboBox* box, const QString& item)
    {
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

    // Selects a rail in the list; one the type 0 controller lacks comes from the list of a type 1
    // controller, which offers every rail but 0 and 7.
    void pickRail(int code)
    {
        const auto find = [this, code] {
            const std::vector<int>& codes = form->railCodeList();
            return int(std::find(codes.begin(), codes.end(), code) - codes.begin());
        };
        if (find() == int(form->railCodeList().size())) {
            capabilities.update(kFirmware, 0x14, 0, 0);
            form->updateForm();
        }
        ASSERT_LT(find(), int(form->railCodeList().size())) << "rail " << code << " not offered";
        form->RailTypeCB->setCurrentIndex(find());
    }

    // Clears the write requests, so a test sees which elements a handler marks.
    void clearRequests()
    {
        for (cElement* element : {static_cast<cElement*>(&device.config.injector.type),
                                  static_cast<cElement*>(&device.config.engine.nozzleDiameter),
                                  static_cast<cElement*>(&device.calib.autoCalib.tau),
                                  static_cast<cElement*>(&device.config.injector.injCharacteristic),
                                  static_cast<cElement*>(&device.config.engine.sensorEmulation)}) {
            element->setWriteRequest(0);
        }
    }

    std::array<std::int16_t, 41> storedCurve() const
    {
        std::array<std::int16_t, 41> out{};
        std::copy_n(device.config.injector.injCharacteristic.items(), out.size(), out.begin());
        return out;
    }

    QStringList messages()
    {
        QCoreApplication::processEvents();
        return errors.texts;
    }

    cDevKL790s device;
    cFulmora capabilities;
    cScopedGlobal<cDevKL790s*> deviceGlobal{gDevice, &device};
    cScopedGlobal<cFulmora*> capabilitiesGlobal{gCapabilities, &capabilities};
    cFakeClock clock;
    cScopedClock clockInstalled{clock};
    cErrorBoxRecorder errors;
    std::unique_ptr<TFormInjector> injector;
    std::unique_ptr<cCountingConfigForm> form;
};

// ---- engine and sensors ----

TEST_F(ConfigSettingsTest, ListsStoreTheirEncodings)
{
    struct sCase {
        QComboBox* TConfigForm::*list;
        int index;
        const cVariable<unsigned char>* element;
        int stored;
    } cases[] = {
        {&TConfigForm::LambdaTypeCB, 5, &device.config.lambdaSensor.type, 5},
        {&TConfigForm::RpmSignalTypeCB, 1, &device.config.rpmSensor.type, 1},
        {&TConfigForm::CylCountCB, 3, &device.config.engine.cylCount, 4},
        {&TConfigForm::CylCountCB, 0, &device.config.engine.cylCount, 1},
        {&TConfigForm::RailTempSensorTypeCB, 2, &device.config.tempSensor.railSensorType, 2},
        {&TConfigForm::ReducerTempSensorTypeCB, 1, &device.config.tempSensor.reducerSensorType, 1},
        {&TConfigForm::PressSensorTypeCB, 1, &device.config.pressSensor.sensorType, 2},
        {&TConfigForm::PressSensorTypeCB, 0, &device.config.pressSensor.sensorType, 1},
    };
    for (const sCase& c : cases) {
        QComboBox* box = (*form).*c.list;
        SCOPED_TRACE(box->objectName().toStdString());
        pick(box, box->itemText(c.index));
        EXPECT_EQ(*c.element->value(), c.stored);
        if (box == form->PressSensorTypeCB) {
            EXPECT_EQ(*device.calib.changeOver.pressOff.value(), c.stored == 2 ? 5 : 30) << "the switch-off pressure";
        }
    }
}

TEST_F(ConfigSettingsTest, GroupedInjectionTakesAtMostOneCoil)
{
    ASSERT_GE(form->CoilCountCB->count(), 3);
    *device.config.engine.injType.value() = 1;
    pick(form->CoilCountCB, QStringLiteral("1"));
    EXPECT_EQ(*device.config.rpmSensor.coilCount.value(), 1);
    pick(form->CoilCountCB, QStringLiteral("2"));
    EXPECT_EQ(form->CoilCountCB->currentText(), QStringLiteral("0"));
    EXPECT_EQ(*device.config.rpmSensor.coilCount.value(), 0);

    // Choosing Grouped resets one coil too, also when Grouped was stored already.
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        *device.config.engine.injType.value() = std::uint8_t(stored);
        pick(form->CoilCountCB, QStringLiteral("1"));
        ASSERT_EQ(*device.config.rpmSensor.coilCount.value(), 1);
        pick(form->InjTypeCB, form->InjTypeCB->itemText(1));
        EXPECT_EQ(*device.config.engine.injType.value(), 1);
        EXPECT_EQ(form->CoilCountCB->currentText(), QStringLiteral("0"));
        EXPECT_EQ(*device.config.rpmSensor.coilCount.value(), 0);
    }
}

TEST_F(ConfigSettingsTest, TurboAndPolarityChangeTheirBitsOnlyAndTheTurboSetsPdMax)
{
    *device.config.engine.engineType.value() = 0xF0;
    form->TurbochargedCK->setChecked(true);
    EXPECT_EQ(*device.config.engine.engineType.value(), 0xF1);
    EXPECT_EQ(*device.config.engine.pdMax.value(), 1500);
    form->InvertedPolarityCK->setChecked(true);
    EXPECT_EQ(*device.config.engine.engineType.value(), 0xF3);
    form->TurbochargedCK->setChecked(false);
    EXPECT_EQ(*device.config.engine.engineType.value(), 0xF2);
    EXPECT_EQ(*device.config.engine.pdMax.value(), 1000);

    // A refresh that flips the box stores pdMax by the stored flag; one that does not, nothing.
    *device.config.engine.engineType.value() = 0x01;
    *device.config.engine.pdMax.value() = 1234;
    form->updateForm();
    EXPECT_EQ(*device.config.engine.pdMax.value(), 1500);
    EXPECT_EQ(*device.config.engine.engineType.value(), 0x01) << "the polarity bit it already held";
    *device.config.engine.pdMax.value() = 1234;
    form->updateForm();
    EXPECT_EQ(*device.config.engine.pdMax.value(), 1234);
}

// The engine boxes are laid out far wider than their captions; a click anywhere on one counts.
TEST_F(ConfigSettingsTest, AClickAtTheFarRightOfAnEngineBoxTogglesIt)
{
    *device.config.engine.engineType.value() = 0;
    struct sCase {
        QCheckBox* box;
        unsigned char bit;
    } cases[] = {{form->TurbochargedCK, 0x01}, {form->InvertedPolarityCK, 0x02}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        const QPoint farRight(c.box->width() - 2, c.box->height() / 2);
        ASSERT_GT(farRight.x(), c.box->sizeHint().width()) << "beyond the box and its caption";
        QTest::mouseClick(c.box, Qt::LeftButton, {}, farRight);
        EXPECT_TRUE(c.box->isChecked());
        EXPECT_EQ(*device.config.engine.engineType.value() & c.bit, c.bit);
        QTest::mouseClick(c.box, Qt::LeftButton, {}, farRight);
        EXPECT_FALSE(c.box->isChecked());
        EXPECT_EQ(*device.config.engine.engineType.value() & c.bit, 0);
    }
}

TEST_F(ConfigSettingsTest, ReducerPressureIsRoundedToHundredths)
{
    ASSERT_EQ(form->ReducerPressCB->count(), 26);
    for (QLocale locale : {QLocale::c(), QLocale(QLocale::Polish, QLocale::Poland)}) {
        QLocale::setDefault(locale);
        cCountingConfigForm local;
        for (int i = 0; i < local.ReducerPressCB->count(); ++i) {
            SCOPED_TRACE(local.ReducerPressCB->itemText(i).toStdString());
            pick(local.ReducerPressCB, local.ReducerPressCB->itemText(i));
            EXPECT_EQ(*device.config.engine.pgNom.value(), 75 + 5 * i);
        }
        EXPECT_EQ(local.ReducerPressCB->itemText(8), QStringLiteral("1") + decimalSeparator() + QStringLiteral("15"));
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ConfigSettingsTest, PressureSensorConnectionFeedsTheCapabilitiesFrom1200000)
{
    *device.config.engine.sensorEmulation.value() = 0x04;
    for (std::uint32_t version : {1199999u, 1220300u}) {
        SCOPED_TRACE(version);
        setVersion(version);
        device.config.engine.sensorEmulation.setWriteRequest(0);
        pick(form->PressSensorConnCB, form->PressSensorConnCB->itemText(1));
        EXPECT_EQ(*device.config.engine.sensorEmulation.value(), 0x0C);
        EXPECT_EQ(device.config.engine.sensorEmulation.writeRequest(), 1);
        cFulmora expected;
        expected.update(version, kControllerId, version < 1200000 ? 0 : 0x0C, 0);
        EXPECT_EQ(capabilities.softwareVersion(), version);
        EXPECT_EQ(capabilities.hasInput(2), expected.hasInput(2));
    }
    // The type 0 controller loses its gas-pressure input while bit 3 is set.
    EXPECT_FALSE(capabilities.hasInput(2));
    pick(form->PressSensorConnCB, form->PressSensorConnCB->itemText(0));
    EXPECT_EQ(*device.config.engine.sensorEmulation.value(), 0x04);
}

TEST_F(ConfigSettingsTest, DisplacementCommitsOnEnterAndOnLeavingTheField)
{
    show();
    form->activateWindow();
    form->DisplacementED->setFocus();
    form->DisplacementED->setText(QStringLiteral("0080"));
    QTest::keyClick(form->DisplacementED, Qt::Key_Return);
    EXPECT_EQ(*device.config.engine.displacement.value(), 80);
    EXPECT_EQ(form->focusWidget(), form->DisplacementED) << "Enter keeps the focus";

    *device.config.engine.displacement.value() = 0;
    QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(form->DisplacementED, &leaving);
    EXPECT_EQ(*device.config.engine.displacement.value(), 80);

    // A menu opening over the field, or another program taking the screen, is no leaving.
    form->DisplacementED->clear();
    for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent covered(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(form->DisplacementED, &covered);
    }
    EXPECT_EQ(*device.config.engine.displacement.value(), 80);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ConfigSettingsTest, RefusedTextsStoreNothingAndLeaveTheTreeFree)
{
    show();
    *device.config.engine.displacement.value() = 1998;
    form->DisplacementED->setText(QString());
    form->DisplacementEDExit();
    form->DisplacementED->setText(QStringLiteral("12a"));
    form->DisplacementEDExit();
    EXPECT_EQ(*device.config.engine.displacement.value(), 1998);
    EXPECT_TRUE(isTreeFree(device));

    // A threshold emptied, or a lone sign, the same way.
    device.config.gasLevelSensor.customMap.items()[2] = 77;
    auto* text = form->seLed[2]->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    text->setText(QString());
    text->setText(QStringLiteral("-"));
    EXPECT_EQ(device.config.gasLevelSensor.customMap.items()[2], 77);
    EXPECT_TRUE(isTreeFree(device));
    EXPECT_EQ(messages(), (QStringList{"'' is not a valid integer value.", "'12a' is not a valid integer value.",
                                       "'' is not a valid integer value.", "'-' is not a valid integer value."}));
}

TEST_F(ConfigSettingsTest, TheNumericFieldsTakeMainRowDigitsOnly)
{
    struct sCase {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool passes;
    } cases[] = {
        {Qt::Key_5, Qt::NoModifier, true},         {Qt::Key_5, Qt::KeypadModifier, false},
        {Qt::Key_Backspace, Qt::NoModifier, true}, {Qt::Key_Delete, Qt::NoModifier, true},
        {Qt::Key_Left, Qt::NoModifier, true},      {Qt::Key_Right, Qt::NoModifier, true},
        {Qt::Key_Home, Qt::NoModifier, true},      {Qt::Key_End, Qt::NoModifier, true},
        {Qt::Key_Up, Qt::NoModifier, false},       {Qt::Key_Down, Qt::NoModifier, false},
        {Qt::Key_Insert, Qt::NoModifier, false},   {Qt::Key_A, Qt::NoModifier, false},
        {Qt::Key_Minus, Qt::NoModifier, false},    {Qt::Key_Plus, Qt::NoModifier, false},
    };
    for (const char* name : {"DisplacementED", "PwmED", "MaxCurrentTimeED"}) {
        auto* field = form->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr);
        for (const sCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << name << " key " << c.key << " modifiers " << c.modifiers);
            QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
            EXPECT_EQ(form->DisplacementEDKeyDown(field, &press), !c.passes);
        }
    }
    form->DisplacementED->clear();
    QTest::keyClicks(form->DisplacementED, QStringLiteral("1a-9"));
    QTest::keyClick(form->DisplacementED, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(form->DisplacementED->text(), QStringLiteral("19"));
}

TEST_F(ConfigSettingsTest, ThrottleCapturesCopyTheLiveByteAndRefreshWhenTheirButtonsAreOn)
{
    *device.display.tps.value() = 42;
    *device.config.tpsSensor.connected.value() = 0;
    show();
    const auto press = [this](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        form->FormKeyDown(&event);
    };
    press(Qt::Key_F10);
    EXPECT_EQ(*device.config.tpsSensor.min.value(), 0) << "not connected at the last refresh";

    *device.config.tpsSensor.connected.value() = 1;
    form->updateForm();
    const int refreshes = form->refreshes;
    press(Qt::Key_F10);
    EXPECT_EQ(*device.config.tpsSensor.min.value(), 42);
    *device.display.tps.value() = 200;
    press(Qt::Key_F11);
    EXPECT_EQ(*device.config.tpsSensor.max.value(), 200);
    EXPECT_EQ(form->refreshes, refreshes + 2);
    EXPECT_TRUE(form->isShown());
    EXPECT_EQ(form->TpsMaxLL->text(), QStringLiteral("3.92 V"));

    pick(form->TpsTypeCB, form->TpsTypeCB->itemText(0));
    EXPECT_EQ(*device.config.tpsSensor.connected.value(), 0);
    EXPECT_TRUE(form->TpsClosedBtn->isHidden());
    EXPECT_TRUE(form->TpsMinLL->isHidden());
    pick(form->TpsTypeCB, form->TpsTypeCB->itemText(1));
    EXPECT_EQ(*device.config.tpsSensor.connected.value(), 1);
    EXPECT_FALSE(form->TpsOpenBtn->isHidden());
}

// ---- injector rail and nozzle ----

TEST_F(ConfigSettingsTest, APickedNozzleIsReadAsADoubleWithEitherSeparator)
{
    for (QLocale locale : {QLocale::c(), QLocale(QLocale::Polish, QLocale::Poland)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        struct sCase {
            int rail;
            const char* nozzle;
            int stored;
            const char* runs;
        } cases[] = {
            {2, "1.8", 118, "0@0-2,-142,-285,-428,-571,-714,-857,-1000,-1142,-1285,-1400@12-18,-1399@19-40"},
            {0, "2.1", 121, "0@0-2,-333,-666,-1000,-1333,-1666,-2000@8-40"},
        };
        for (const sCase& c : cases) {
            SCOPED_TRACE(c.nozzle);
            *device.config.injector.type.value() = std::uint8_t(c.rail);
            pickRail(c.rail);
            form->RailTypeCBChange(form->RailTypeCB);
            QString nozzle = QString::fromLatin1(c.nozzle);
            nozzle.replace(QLatin1Char('.'), decimalSeparator());
            pick(form->InjRevCB, nozzle);
            EXPECT_EQ(*device.config.engine.nozzleDiameter.value(), c.stored);
            EXPECT_EQ(storedCurve(), points(c.runs));
            EXPECT_EQ(form->InjRevCB->currentText(), nozzle);
        }
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ConfigSettingsTest, ARailChangeResetsTheNozzleAndTheSameRailKeepsIt)
{
    *device.config.injector.type.value() = 2;
    *device.config.engine.nozzleDiameter.value() = 118;
    *device.calib.autoCalib.tau.value() = 55;
    pickRail(2);
    clearRequests();
    form->RailTypeCBChange(form->RailTypeCB);
    EXPECT_EQ(*device.config.engine.nozzleDiameter.value(), 118);
    EXPECT_EQ(form->InjRevCB->currentText(), QStringLiteral("1.8"));
    EXPECT_EQ(*device.calib.autoCalib.tau.value(), 0);
    for (const cElement* element :
         {static_cast<const cElement*>(&device.config.injector.type), static_cast<const cElement*>(&device.config.engine.nozzleDiameter),
          static_cast<const cElement*>(&device.calib.autoCalib.tau), static_cast<const cElement*>(&device.config.injector.injCharacteristic)}) {
        EXPECT_EQ(element->writeRequest(), 1) << element->name();
    }

    pickRail(3);
    form->RailTypeCBChange(form->RailTypeCB);
    EXPECT_EQ(*device.config.injector.type.value(), 3);
    EXPECT_EQ(*device.config.engine.nozzleDiameter.value(), 100);
    EXPECT_EQ(form->InjRevCB->currentText(), QStringLiteral("No nozzle"));
    EXPECT_EQ(form->InjRevCB->count(), 4);
}

TEST_F(ConfigSettingsTest, BelowTheNozzleListTheStoredNozzleIsWrittenBack)
{
    struct sCase {
        int rail;
        std::uint32_t version;
        int stored;
        int written;
        bool listShown;
    } cases[] = {
        {3, 1101331, 120, 120, false}, {3, 1101331, 95, 100, false},
        // Keihin offers no nozzle: the stored one stays, with nothing selected.
        {6, 1300000, 120, 120, true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rail " << c.rail << " version " << c.version << " stored " << c.stored);
        setVersion(c.version);
        *device.config.injector.type.value() = std::uint8_t(c.rail);
        *device.config.engine.nozzleDiameter.value() = std::uint8_t(c.stored);
        pickRail(c.rail);
        form->RailTypeCBChange(form->RailTypeCB);
        EXPECT_EQ(*device.config.engine.nozzleDiameter.value(), c.written);
        EXPECT_EQ(form->InjRevCB->isHidden(), !c.listShown);
        EXPECT_EQ(form->InjRevCB->currentIndex(), -1);
        EXPECT_EQ(storedCurve(), storedCharacteristic(c.rail, c.written - 100 > 0 ? c.written - 100 : 0));
    }
}

TEST_F(ConfigSettingsTest, RailsWantingTheEmulationBitPauseASecondFirst)
{
    struct sCase {
        int rail;
        int fuel;
        std::uint32_t version;
        bool pauses;
    } cases[] = {
        {0, 0, kFirmware, true},  {1, 0, kFirmware, true},   {0, 1, 1500600, true},
        {0, 1, 1500601, false},   {1, 1, 1500700, false},    {0, 0, 1500700, true},
        {2, 0, kFirmware, false}, {3, 0, kFirmware, false},  {10, 0, kFirmware, true},
        {6, 0, 1300000, false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rail " << c.rail << " fuel " << c.fuel << " version " << c.version);
        setVersion(c.version);
        *device.config.injector.fuelType.value() = std::uint8_t(c.fuel);
        *device.config.engine.sensorEmulation.value() = 0x10;
        clearRequests();
        pickRail(c.rail);
        const std::int64_t before = clock.tickMs();
        form->RailTypeCBChange(form->RailTypeCB);
        EXPECT_EQ(clock.tickMs() - before, c.pauses ? 1000 : 0);
        EXPECT_EQ(*device.config.engine.sensorEmulation.value(), c.pauses ? 0x14 : 0x10);
        EXPECT_EQ(device.config.engine.sensorEmulation.writeRequest(), c.pauses ? 1 : 0);
    }
}

TEST_F(ConfigSettingsTest, ARailWithAPictureShowsTheDialogOnlyFromItsListWhileShown)
{
    *device.config.injector.type.value() = 2;
    form->updateForm();
    pickRail(1);
    form->RailTypeCBChange(form->RailTypeCB);
    EXPECT_FALSE(FormInjector->isVisible()) << "the window is not shown";

    show();
    int dialogs = 0;
    QString title;
    bool pegasShown = false;
    onModal([&](QWidget* modal) {
        ++dialogs;
        title = FormInjector->lbInjector->text();
        pegasShown = !FormInjector->imgPegas->isHidden() && FormInjector->imgBluetech->isHidden();
        // A refresh during the modal run may reach the handler again: no second modal loop.
        form->RailTypeCBChange(form->RailTypeCB);
        QTest::mouseClick(static_cast<TFormInjector*>(modal)->OkBtn, Qt::LeftButton);
    });
    pickRail(1);
    form->RailTypeCBChange(form->RailTypeCB);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(title, QStringLiteral("Pegas"));
    EXPECT_TRUE(pegasShown);
    EXPECT_FALSE(FormInjector->isVisible());
    EXPECT_TRUE(FormInjector->imgPegas->isHidden()) << "every picture hidden as the dialog ends";
    EXPECT_EQ(FormInjector->x(), form->mapToGlobal(QPoint(form->GroupBox8->x() + form->GroupBox8->width(), 0)).x());

    // A nozzle pick (no sender) and a rail without a picture show nothing.
    pick(form->InjRevCB, form->InjRevCB->itemText(1));
    pickRail(2);
    form->RailTypeCBChange(form->RailTypeCB);
    QCoreApplication::processEvents();
    EXPECT_FALSE(FormInjector->isVisible());
    EXPECT_EQ(dialogs, 1);
    for (const char* name : {"imgPegas", "imgBluetech", "imgValtec3", "imgValtec2", "imgTarno3", "imgTarno2"}) {
        EXPECT_TRUE(FormInjector->picture(name)->isHidden()) << name;
    }
}

TEST_F(ConfigSettingsTest, AFuelChangeWithoutANozzleChoiceReappliesTheStoredNozzle)
{
    setVersion(1100000);
    *device.config.injector.type.value() = 2;
    *device.config.engine.nozzleDiameter.value() = 118;
    form->updateForm();
    ASSERT_EQ(form->InjRevCB->currentIndex(), -1);
    std::fill_n(device.config.injector.injCharacteristic.items(), 41, std::int16_t(0));
    pick(form->FuelTypeCB, QStringLiteral("CNG"));
    EXPECT_EQ(*device.config.engine.nozzleDiameter.value(), 118);
    EXPECT_EQ(storedCurve(), storedCharacteristic(2, 18));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ConfigSettingsTest, TheRefreshAppliesTheFirstRailWhenTheStoredOneIsNotOffered)
{
    setVersion(1500600);
    *device.controller.id.value() = 0x74;
    *device.controller.hardwareVer.value() = 6;
    capabilities.update(1500600, 0x74, 0, 6);
    *device.config.injector.type.value() = 3;
    *device.config.engine.nozzleDiameter.value() = 120;
    form->updateForm();
    EXPECT_EQ(form->RailTypeCB->currentText(), QStringLiteral("Tarno 3 / Rail IG5 3"));
    EXPECT_EQ(*device.config.injector.type.value(), 8);
    EXPECT_EQ(*device.config.engine.nozzleDiameter.value(), 100);
    EXPECT_EQ(form->InjRevCB->currentText(), QStringLiteral("No nozzle"));
}

// ---- gas level sensor, fuel and tank ----

TEST_F(ConfigSettingsTest, ASensorTypeBringsItsThresholdsOnlyWhileShown)
{
    setVersion(1100000);
    form->updateForm();
    pick(form->GasLevelSensorTypeCB, form->GasLevelSensorTypeCB->itemText(2));
    EXPECT_EQ(*device.config.gasLevelSensor.type.value(), 2);
    EXPECT_FALSE(form->seLed[0]->isHidden());
    EXPECT_EQ(device.config.gasLevelSensor.customMap.items()[0], 0) << "not shown: type and visibility only";

    show();
    const int refreshes = form->refreshes;
    pick(form->GasLevelSensorTypeCB, form->GasLevelSensorTypeCB->itemText(6));
    const std::uint8_t lovato[] = {223, 174, 142, 115, 115};
    EXPECT_TRUE(std::equal(lovato, lovato + 5, device.config.gasLevelSensor.customMap.items()));
    EXPECT_EQ(form->refreshes, refreshes + 1);

    // "No sensor" hides the spin edits and stores 0 only where they did not show 0.
    form->seLed[4]->setValue(0);
    device.config.gasLevelSensor.customMap.items()[4] = 9;
    pick(form->GasLevelSensorTypeCB, form->GasLevelSensorTypeCB->itemText(0));
    EXPECT_TRUE(form->seLed[0]->isHidden());
    EXPECT_TRUE(form->labRawGasLevel->isHidden());
    for (int k = 0; k < 4; ++k) EXPECT_EQ(device.config.gasLevelSensor.customMap.items()[k], 0) << k;
    EXPECT_EQ(device.config.gasLevelSensor.customMap.items()[4], 9);
}

TEST_F(ConfigSettingsTest, AThresholdIsStoredAsItIsTypedAndOnlyWithinAByte)
{
    form->seLed[1]->setValue(50);
    EXPECT_EQ(device.config.gasLevelSensor.customMap.items()[1], 0) << "not shown";
    device.config.gasLevelSensor.customMap.items()[1] = 0;
    show();
    auto* text = form->seLed[1]->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    text->selectAll();
    std::vector<int> stored;
    for (QChar digit : QStringLiteral("120")) {
        QTest::keyClick(text, digit.toLatin1());
        stored.push_back(device.config.gasLevelSensor.customMap.items()[1]);
    }
    EXPECT_EQ(stored, (std::vector<int>{1, 12, 120}));

    text->setText(QStringLiteral("300"));
    form->seLed0Change(form->seLed[1]);
    EXPECT_EQ(device.config.gasLevelSensor.customMap.items()[1], 120);
    EXPECT_TRUE(messages().isEmpty());
}

// While the configuration is read a fitter's setting is refused with one message, also where a
// handler makes several edits, and the window shows the tree again.
TEST_F(ConfigSettingsTest, SettingsAreRefusedWhileTheConfigurationIsReadAndTakenAfter)
{
    testing::cStageDevDaemon daemon;
    fulmora::testing::cToldMessages messageBox;
    std::vector<QString>& told = messageBox.told;
    show();
    auto* threshold = form->seLed[1]->findChild<QLineEdit*>();
    ASSERT_NE(threshold, nullptr);
    struct sCase {
        const char* name;
        std::function<void()> act;
    };
    const sCase cases[] = {
        {"a list", [&] { pick(form->LambdaTypeCB, form->LambdaTypeCB->itemText(1)); }},
        {"the turbo box", [&] { form->TurbochargedCK->setChecked(!form->TurbochargedCK->isChecked()); }},
        {"the displacement", [&] {
             form->DisplacementED->setText(QStringLiteral("0080"));
             QTest::keyClick(form->DisplacementED, Qt::Key_Return);
         }},
        {"a threshold digit", [&] {
             threshold->selectAll();
             QTest::keyClick(threshold, '7');
         }},
        {"the fuel, with its emulation bit and rail", [&] { pick(form->FuelTypeCB, form->FuelTypeCB->itemText(1)); }},
        {"a buzzer box", [&] { QTest::mouseClick(form->BuzzerEnabledCK, Qt::LeftButton); }},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        const testing::sTreeState before = testing::treeState(device);
        const bool turbo = form->TurbochargedCK->isChecked();
        const bool buzzer = form->BuzzerEnabledCK->isChecked();
        c.act();
        EXPECT_TRUE(before == testing::treeState(device));
        EXPECT_EQ(told, std::vector<QString>{readingText()});
        EXPECT_EQ(form->LambdaTypeCB->currentIndex(), 0);
        EXPECT_EQ(form->FuelTypeCB->currentIndex(), 0);
        EXPECT_EQ(form->TurbochargedCK->isChecked(), turbo);
        EXPECT_EQ(form->BuzzerEnabledCK->isChecked(), buzzer);
        EXPECT_EQ(form->DisplacementED->text().toInt(), *device.config.engine.displacement.value());
        EXPECT_EQ(threshold->text().toInt(), device.config.gasLevelSensor.customMap.items()[1]);
        EXPECT_TRUE(isTreeFree(device));
    }

    told.clear();
    daemon.stage = eControllerStage::kRead;
    pick(form->LambdaTypeCB, form->LambdaTypeCB->itemText(1));
    EXPECT_EQ(*device.config.lambdaSensor.type.value(), 1);
    EXPECT_TRUE(told.empty());
}

TEST_F(ConfigSettingsTest, TheFilterButtonTurnsZeroIntoThreeAndAnythingElseIntoZero)
{
    for (auto [before, after] : {std::pair{0, 3}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}) {
        *device.config.gasLevelSensor.calibStep.value() = std::uint8_t(before);
        form->DisableFilterBtn->click();
        EXPECT_EQ(*device.config.gasLevelSensor.calibStep.value(), after) << before;
    }
}

TEST_F(ConfigSettingsTest, TheFuelSetsTheEmulationBitAndForCngTheThermistorFrom1500800)
{
    struct sCase {
        const char* fuel;
        std::uint32_t version;
        std::uint8_t emulation;
        bool sensorListShown;
        int railSensor;
    } cases[] = {
        {"LPG", 1500800, 0x14, false, 0}, {"CNG", 1500700, 0x10, true, 0}, {"CNG", 1500800, 0x10, true, 2},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fuel << " " << c.version);
        setVersion(c.version);
        *device.config.injector.type.value() = 2;
        *device.config.engine.sensorEmulation.value() = 0x14;
        *device.config.tempSensor.railSensorType.value() = 0;
        device.config.tempSensor.railSensorType.setWriteRequest(0);
        form->updateForm();
        *device.config.engine.sensorEmulation.value() = c.fuel[0] == 'L' ? 0x10 : 0x14;
        const std::int64_t before = clock.tickMs();
        pick(form->FuelTypeCB, QString::fromLatin1(c.fuel));
        EXPECT_EQ(*device.config.injector.fuelType.value(), c.fuel[0] == 'L' ? 0 : 1);
        EXPECT_EQ(*device.config.engine.sensorEmulation.value(), c.emulation);
        EXPECT_EQ(device.config.engine.sensorEmulation.writeRequest(), 1);
        EXPECT_EQ(form->RailTempSensorTypeCB->isHidden(), !c.sensorListShown);
        EXPECT_EQ(form->Label13->isHidden(), !c.sensorListShown);
        EXPECT_EQ(*device.config.tempSensor.railSensorType.value(), c.railSensor);
        EXPECT_EQ(device.config.tempSensor.railSensorType.writeRequest(), c.railSensor == 2 ? 1 : 0);
        if (c.railSensor == 2) {
            EXPECT_EQ(form->RailTempSensorTypeCB->currentIndex(), 2);
        }
        EXPECT_EQ(clock.tickMs(), before) << "Intech/GreenTech never pauses";
    }
}

TEST_F(ConfigSettingsTest, TheTankTypeSetsTheReserve)
{
    struct sCase {
        int tank;
        int liters;
        bool litersEnabled;
        std::uint32_t marker;
    } cases[] = {{1, 4, true, 0x800000}, {2, 6, true, 0x800000}, {0, 0, false, 0x0000FF}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.tank);
        device.config.gasLevelSensor.liters.setWriteRequest(0);
        pick(form->FuelTankCB, form->FuelTankCB->itemText(c.tank));
        EXPECT_EQ(*device.config.gasLevelSensor.fuelTank.value(), c.tank);
        EXPECT_EQ(device.config.gasLevelSensor.fuelTank.writeRequest(), 1);
        EXPECT_EQ(*device.config.gasLevelSensor.liters.value(), c.liters);
        EXPECT_EQ(device.config.gasLevelSensor.liters.writeRequest(), 1);
        EXPECT_EQ(form->LitersCB->currentText(), QString::number(c.liters));
        EXPECT_EQ(form->LitersCB->isEnabled(), c.litersEnabled);
        EXPECT_EQ(designFromColor(form->FuelTankNotSetSH->brushColor()), c.marker);
    }
    // A reserve chosen while the tank is undefined goes back to 0.
    pick(form->LitersCB, QStringLiteral("15"));
    EXPECT_EQ(*device.config.gasLevelSensor.liters.value(), 0);
    EXPECT_EQ(form->LitersCB->currentText(), QStringLiteral("0"));
    pick(form->FuelTankCB, form->FuelTankCB->itemText(1));
    pick(form->LitersCB, QStringLiteral("15"));
    EXPECT_EQ(*device.config.gasLevelSensor.liters.value(), 15);
}

// ---- buzzer ----

TEST_F(ConfigSettingsTest, BuzzerBoxesAndLabelsWriteTheirBitsAndKeepBitSix)
{
    *device.controller.buzzer.value() = 0xC0;
    show();
    const int refreshes = form->refreshes;
    QTest::mouseClick(form->BuzzerEnabledCK, Qt::LeftButton);
    EXPECT_EQ(*device.controller.buzzer.value(), 0x40);
    EXPECT_EQ(form->refreshes, refreshes + 1) << "one write and one refresh for one click";
    EXPECT_FALSE(form->BuzzerEventCK[0]->isEnabled());
    QTest::mouseClick(form->findChild<QLabel*>(QStringLiteral("BuzzerToGasLL")), Qt::LeftButton);
    EXPECT_EQ(*device.controller.buzzer.value(), 0x40) << "an event's label is off with the master switch";

    auto* master = form->findChild<QLabel*>(QStringLiteral("BuzzerEnabledLL"));
    QTest::mouseClick(master, Qt::RightButton);
    EXPECT_EQ(*device.controller.buzzer.value(), 0x40) << "only the left button works on a label";
    QTest::mouseClick(master, Qt::LeftButton);
    EXPECT_EQ(*device.controller.buzzer.value(), 0xC0);
    EXPECT_TRUE(form->BuzzerEventCK[0]->isEnabled());

    struct sCase {
        const char* label;
        int bit;
    } cases[] = {{"BuzzerOnGasLevelLowLL", 0}, {"BuzzerToPetrolLL", 1}, {"BuzzerToWaitLL", 2},
                 {"BuzzerToGasLL", 3},         {"BuzzerOnEventLL", 4},  {"BuzzerOnKeyPressLL", 5}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.label);
        QTest::mouseClick(form->findChild<QLabel*>(QString::fromLatin1(c.label)), Qt::LeftButton);
        EXPECT_EQ(*device.controller.buzzer.value(), 0xC0 | 1 << c.bit);
        QTest::mouseClick(form->BuzzerEventCK[std::size_t(c.bit)], Qt::LeftButton);
        EXPECT_EQ(*device.controller.buzzer.value(), 0xC0);
    }
}

TEST_F(ConfigSettingsTest, SpaceOnABuzzerBoxWritesItsBitAndCodeWritesNothing)
{
    *device.controller.buzzer.value() = 0x80;
    show();
    QCheckBox* box = form->BuzzerEventCK[3];
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(*device.controller.buzzer.value(), 0x88);

    const int refreshes = form->refreshes;
    QTest::keyClick(form->BuzzerEnabledCK, Qt::Key_Space);
    EXPECT_EQ(*device.controller.buzzer.value(), 0x08);
    EXPECT_EQ(form->refreshes, refreshes + 1);

    form->BuzzerEventCK[0]->setChecked(true);
    EXPECT_EQ(*device.controller.buzzer.value(), 0x08);
}

// ---- lead injection phase and read test ----

TEST_F(ConfigSettingsTest, TheLeadPhaseIsWrittenAndReadBack)
{
    *device.simul.dummy.value() = 3;
    pick(form->cbLeadInjectionPhase, QStringLiteral("0"));
    EXPECT_EQ(*device.simul.dummy.value(), 0);
    EXPECT_EQ(device.simul.dummy.writeRequest(), 1);
    pick(form->cbLeadInjectionPhase, QStringLiteral("2"));
    EXPECT_EQ(*device.simul.dummy.value(), 2);

    *device.simul.dummy.value() = 7;
    device.simul.dummy.setWriteRequest(0);
    form->Button2->click();
    *device.simul.dummy.value() = 1;
    form->Button2->click();
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("Memo1\n7\n1"));
    EXPECT_EQ(form->cbLeadInjectionPhase->currentText(), QStringLiteral("1"));
    EXPECT_EQ(device.simul.dummy.writeRequest(), 0);

    for (auto [version, caption] : {std::pair{1099999u, "5"}, {1100000u, "6"}, {1220300u, "6"}}) {
        capabilities.update(version, kControllerId, 0, 0);
        form->Button1->click();
        EXPECT_EQ(form->Button1->text(), QString::fromLatin1(caption)) << version;
    }
}

// ---- the injector picture dialog ----

TEST_F(ConfigSettingsTest, TheInjectorDialogEndsOnOkOnlyAndHidesItsPictures)
{
    for (const char* name : {"imgPegas", "imgValtec3", "imgValtec2", "imgTarno3", "imgTarno2"}) {
        SCOPED_TRACE(name);
        QLabel* image = injector->picture(name);
        EXPECT_TRUE(image->isHidden());
        EXPECT_EQ(image->pos(), injector->imgBluetech->pos());
    }
    injector->imgTarno2->show();
    int result = -1;
    onModal([&](QWidget* modal) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) QTest::keyClick(modal, key);
        QCoreApplication::processEvents();
        EXPECT_TRUE(modal->isVisible()) << "Enter and Esc leave it open";
        EXPECT_EQ(injector->imgTarno2->pixmap().size(), QSize(379, 283)) << "decoded at the first showing";
        QTest::mouseClick(injector->OkBtn, Qt::LeftButton);
    });
    result = injector->showModal();
    EXPECT_EQ(result, kMrOk);
    EXPECT_TRUE(injector->imgTarno2->isHidden());
}

}  // namespace
}  // namespace fulmora
