// The configuration window's live preview and gas-level console on a shown window: the rpm mean,
// the gas time factor, pressures, LEDs and lamps, the petrol ECU's values, the filter caption, what
// the clear leaves alone, and the console button. The gate that runs the preview on a live-data
// tick, and the F12 keys, are pinned in Gui_config_test.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "app/App_globals.h"
#include "app/App_vis_daemon.h"
#include "device/Dev_fulmora.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/config/Gui_config.h"
#include "gui/kit/Gui_form.h"
#include "gui/kit/Gui_meters.h"
#include "obd/Obd_petrol_ecu.h"
#include "support/Scoped_global.h"

namespace fulmora {
namespace {

using testing::cScopedGlobal;

constexpr std::uint32_t kDarkRed = 64;
constexpr std::uint32_t kDarkGreen = 16384;
constexpr std::uint32_t kRed = 255;
constexpr std::uint32_t kBrightGreen = 65280;
constexpr std::uint32_t kBlack = 0;

class ConfigPreviewTest : public ::testing::Test {
protected:
    ConfigPreviewTest()
    {
        setVersion(1220300);
        form = new TConfigForm;
        form->setCalibFactorQuery({[this] { return std::optional<double>(factor); }, {}});
        form->show();
        EXPECT_TRUE(form->isShown());
    }

    ~ConfigPreviewTest() override
    {
        delete form;
        QLocale::setDefault(QLocale::c());
    }

    void setVersion(std::uint32_t version) { *device.controller.softwareVer.value() = version; }
    void setRpm(unsigned short rpm) { *device.display.rpm.value() = rpm; }

    // Lets the petrol ECU's values onto the screen (the capability comes with the OBD type).
    void allowPetrolValues()
    {
        for (unsigned char type : {0, 3, 4, 7, 8}) {
            capabilities.update(1220000, static_cast<unsigned char>(type << 4 | 4), 0, 0);
            if (capabilities.hasObdFeature(2)) return;
        }
        FAIL() << "no OBD type gives the petrol-ECU feature";
    }

    static std::uint32_t brush(const cShapeWidget* shape) { return designFromColor(shape->brushColor()); }
    static std::uint32_t pen(const cShapeWidget* shape) { return designFromColor(shape->penColor()); }

    std::vector<std::uint32_t> leds() const
    {
        std::vector<std::uint32_t> colours;
        for (const cShapeWidget* led : form->ConsGasLevSH) colours.push_back(brush(led));
        return colours;
    }

    cDevKL790s device;
    cFulmora capabilities;
    cPetEcu ecu;
    cScopedGlobal<cDevKL790s*> deviceGlobal{gDevice, &device};
    cScopedGlobal<cFulmora*> capabilitiesGlobal{gCapabilities, &capabilities};
    cScopedGlobal<cPetEcu*> petEcuGlobal{gPetEcu, &ecu};
    double factor = 1.0;
    TConfigForm* form = nullptr;
};

TEST_F(ConfigPreviewTest, RpmIsTheTruncatedMeanOfTheLastThreeTicks)
{
    std::vector<QString> shown;
    setRpm(900);
    for (int tick = 0; tick < 3; ++tick) {
        form->refreshPreview();
        shown.push_back(form->PreviewRpmLL->text());
    }
    EXPECT_EQ(shown, (std::vector<QString>{"300", "600", "900"}));
    for (unsigned short rpm : {850, 851, 851}) {
        setRpm(rpm);
        form->refreshPreview();
    }
    EXPECT_EQ(form->PreviewRpmLL->text(), QStringLiteral("850")) << "2552 / 3";
    EXPECT_DOUBLE_EQ(form->RpmAM->position(), 0.85);
    setRpm(0);
    for (int tick = 0; tick < 3; ++tick) form->refreshPreview();
    EXPECT_EQ(form->PreviewRpmLL->text(), QStringLiteral("000"));
}

TEST_F(ConfigPreviewTest, AHiddenWindowChangesNothingNotEvenTheSlots)
{
    setRpm(900);
    form->refreshPreview();
    form->close();
    ASSERT_FALSE(form->isShown());
    const sPreviewState before = form->previewState();
    setRpm(3000);
    *device.display.currFuel.value() = 2;
    form->PreviewRpmLL->setText(QStringLiteral("x"));
    form->refreshPreview();
    form->onVisMessage(vdTick);
    EXPECT_EQ(form->PreviewRpmLL->text(), QStringLiteral("x"));
    EXPECT_EQ(form->previewState().rpm, before.rpm);
    EXPECT_EQ(form->previewState().rpmIndex, before.rpmIndex);
    EXPECT_EQ(brush(form->ConsGasLedSH), kDarkGreen) << "as the window is built";
}

TEST_F(ConfigPreviewTest, TheGasTimeAloneGetsTheCalibrationFactor)
{
    *device.display.gasInjTime.value() = 3500;
    *device.display.petInjTime.value() = 3500;
    factor = 2.0;
    form->refreshPreview();
    EXPECT_EQ(form->PreviewGasInjLL->text(), QStringLiteral("7.00"));
    EXPECT_EQ(form->PreviewPetInjLL->text(), QStringLiteral("3.50"));
    factor = 1.0;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    form->refreshPreview();
    EXPECT_EQ(form->PreviewGasInjLL->text(), QStringLiteral("3,50"));
}

TEST_F(ConfigPreviewTest, PressureFollowsTheSensorTypeAndTheFirmware)
{
    struct sCase {
        std::uint32_t version;
        unsigned char type;
        const char* shown;
    } cases[] = {
        {1100000, 1, "1.55"}, {1100000, 2, "2.20"}, {1100000, 3, "2.40"}, {1100000, 0, "0.00"},
        {1100000, 4, "0.00"}, {1099999, 3, "2.40"}, {1099999, 1, "1.20"}, {1099999, 255, "1.20"},
    };
    *device.display.gasPress.value() = 120;
    *device.display.map.value() = 35;
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " type " << int(c.type));
        setVersion(c.version);
        *device.config.pressSensor.sensorType.value() = c.type;
        form->refreshPreview();
        EXPECT_EQ(form->PreviewPressLL->text(), QString::fromLatin1(c.shown));
    }
}

TEST_F(ConfigPreviewTest, GasLevelLedsCountFromZeroOnOlderFirmware)
{
    const std::vector<std::uint32_t> none{kDarkGreen, kDarkRed, kDarkRed, kDarkRed, kDarkRed, kDarkRed};
    const std::vector<std::uint32_t> reserve{kRed, kDarkRed, kDarkRed, kDarkRed, kDarkRed, kDarkRed};
    const std::vector<std::uint32_t> three{kDarkGreen, kBrightGreen, kBrightGreen, kDarkRed, kDarkRed, kDarkRed};
    const std::vector<std::uint32_t> full{kDarkGreen, kBrightGreen, kBrightGreen, kBrightGreen, kBrightGreen,
                                          kBrightGreen};
    struct sCase {
        std::uint32_t version;
        unsigned char level;
        const std::vector<std::uint32_t>& colours;
    } cases[] = {
        {1100000, 0, none},  {1100000, 1, reserve}, {1100000, 3, three}, {1100000, 6, full},
        {1100000, 255, full}, {1099999, 0, reserve}, {1099999, 2, three}, {1099999, 5, full},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " level " << int(c.level));
        setVersion(c.version);
        *device.display.gasLevel.value() = c.level;
        form->refreshPreview();
        EXPECT_EQ(leds(), c.colours);
    }
}

TEST_F(ConfigPreviewTest, WaitingBlinksTheGasLampEveryFifthTick)
{
    *device.display.currFuel.value() = 1;
    std::vector<std::uint32_t> lamp;
    for (int tick = 1; tick <= 15; ++tick) {
        form->refreshPreview();
        if (tick % 5 == 4 || tick % 5 == 0) lamp.push_back(brush(form->ConsGasLedSH));
    }
    EXPECT_EQ(lamp, (std::vector<std::uint32_t>{kDarkGreen, kDarkRed, kDarkRed, kBrightGreen, kBrightGreen, kDarkRed}));
    EXPECT_EQ(brush(form->ConsPetLedSH), kDarkGreen);
    EXPECT_EQ(pen(form->PreviewPetInjSH), kRed);
    EXPECT_EQ(form->PreviewPetInjSH->penWidth(), 8);
    EXPECT_EQ(pen(form->PreviewGasInjSH), kBlack);
    EXPECT_EQ(form->PreviewGasInjSH->penWidth(), 2);

    // Three waiting ticks, then gas and states outside the table, then waiting again: only the
    // waiting ticks count, and a bright green lamp turns dark red at the next toggle.
    for (int tick = 0; tick < 3; ++tick) form->refreshPreview();
    for (unsigned char fuel : {2, 0, 4, 0, 4}) {
        *device.display.currFuel.value() = fuel;
        form->refreshPreview();
    }
    EXPECT_EQ(brush(form->ConsGasLedSH), kBrightGreen);
    *device.display.currFuel.value() = 1;
    form->refreshPreview();
    EXPECT_EQ(brush(form->ConsGasLedSH), kBrightGreen);
    form->refreshPreview();
    EXPECT_EQ(brush(form->ConsGasLedSH), kDarkRed);
}

TEST_F(ConfigPreviewTest, GasAndPetrolSetTheLampsAndFramesAndOtherStatesLeaveThem)
{
    struct sCase {
        unsigned char fuel;
        std::uint32_t gasLamp, petLamp, petPen;
        int petWidth;
        std::uint32_t gasPen;
        int gasWidth;
    } cases[] = {
        {2, kBrightGreen, kDarkGreen, kBlack, 2, kRed, 8},
        {3, kDarkRed, kRed, kRed, 8, kBlack, 2},
        {0, kDarkRed, kRed, kRed, 8, kBlack, 2},
        {4, kDarkRed, kRed, kRed, 8, kBlack, 2},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(int(c.fuel));
        *device.display.currFuel.value() = c.fuel;
        form->refreshPreview();
        EXPECT_EQ(brush(form->ConsGasLedSH), c.gasLamp);
        EXPECT_EQ(brush(form->ConsPetLedSH), c.petLamp);
        EXPECT_EQ(pen(form->PreviewPetInjSH), c.petPen);
        EXPECT_EQ(form->PreviewPetInjSH->penWidth(), c.petWidth);
        EXPECT_EQ(pen(form->PreviewGasInjSH), c.gasPen);
        EXPECT_EQ(form->PreviewGasInjSH->penWidth(), c.gasWidth);
    }
}

TEST_F(ConfigPreviewTest, ReducerTemperatureNeedsItsStatusBit)
{
    struct sCase {
        std::uint32_t version;
        unsigned char status1;
        unsigned short statusOld;
        const char* shown;
    } cases[] = {
        {1101336, 1, 0, "-5°C"}, {1101336, 0, 1, "--- °C"}, {1101335, 0, 1, "-5°C"}, {1101335, 1, 0, "--- °C"},
    };
    *device.display.reducerTemp.value() = -5;
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.version);
        setVersion(c.version);
        *device.display.status1.value() = c.status1;
        *device.display.statusOld.value() = c.statusOld;
        form->refreshPreview();
        EXPECT_EQ(form->ReducerTempED->text(), QString::fromUtf8(c.shown));
    }
}

TEST_F(ConfigPreviewTest, PetrolEcuValuesShowOnlyWhenValidAndTrimsOnlyWithTheFeature)
{
    ecu.setShortTermTrim(-3.25f);
    ecu.setLongTermTrim(-0.04f);
    ecu.setO2Voltage1(0.45f);
    ecu.setO2Voltage2(0.8f);
    *device.display.lambda.value() = 51;
    *device.config.lambdaSensor.type.value() = 6;
    form->refreshPreview();
    for (QLabel* label : {form->ShTermTrimLL, form->LnTermTrimLL, form->PreviewLambdaLL, form->PreviewLambda2LL}) {
        EXPECT_EQ(label->text(), QStringLiteral("?")) << label->objectName().toStdString();
    }

    for (auto valid : {&cPetEcu::setShortTermTrimValid, &cPetEcu::setLongTermTrimValid, &cPetEcu::setO2Voltage1Valid,
                       &cPetEcu::setO2Voltage2Valid}) {
        (ecu.*valid)(true);
    }
    form->refreshPreview();
    EXPECT_EQ(form->ShTermTrimLL->text(), QStringLiteral("?")) << "no petrol-ECU feature";
    EXPECT_EQ(form->PreviewLambdaLL->text(), QStringLiteral("0.45"));
    EXPECT_EQ(form->PreviewLambda2LL->text(), QStringLiteral("0.80"));

    allowPetrolValues();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    *device.config.lambdaSensor.type.value() = 5;
    ecu.setO2Voltage2Valid(false);
    form->refreshPreview();
    EXPECT_EQ(form->ShTermTrimLL->text(), QStringLiteral("-3,3%"));
    EXPECT_EQ(form->LnTermTrimLL->text(), QStringLiteral("0,0%")) << "no sign on a value shown as zero";
    EXPECT_EQ(form->PreviewLambdaLL->text(), QStringLiteral("1,00")) << "the controller's own probe: 51 of 255 of 5 V";
    EXPECT_EQ(form->PreviewLambda2LL->text(), QStringLiteral("?"));
}

TEST_F(ConfigPreviewTest, RawGasLevelThrottleAndFilterCaption)
{
    *device.config.gasLevelSensor.rawGasLevel.value() = 77;
    *device.display.tps.value() = 102;
    struct sCase {
        unsigned char calibStep;
        const char* caption;
    } cases[] = {{0, "Disable"}, {4, "Disable"}, {1, "Enable"}, {2, "Enable"}, {3, "Enable"}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(int(c.calibStep));
        *device.config.gasLevelSensor.calibStep.value() = c.calibStep;
        form->refreshPreview();
        EXPECT_EQ(form->DisableFilterBtn->text(), QString::fromLatin1(c.caption));
    }
    EXPECT_EQ(form->labRawGasLevel->text(), QStringLiteral("77"));
    EXPECT_DOUBLE_EQ(form->TpsLM->value(), 2.0);
}

TEST_F(ConfigPreviewTest, ClearingLeavesTheConsoleTheRawLevelAndTheMemoryAlone)
{
    allowPetrolValues();
    *device.display.gasLevel.value() = 6;
    *device.display.currFuel.value() = 3;
    *device.display.rpm.value() = 2400;
    *device.config.gasLevelSensor.rawGasLevel.value() = 77;
    *device.config.gasLevelSensor.calibStep.value() = 3;
    form->refreshPreview();
    form->ObdSH->setBrushColor(colorFromDesign(13562354));
    const std::vector<std::uint32_t> ledsBefore = leds();
    const sPreviewState memory = form->previewState();

    form->clearPreview();
    EXPECT_EQ(form->PreviewRpmLL->text(), QStringLiteral("000"));
    EXPECT_EQ(form->RpmAM->position(), 0);
    EXPECT_EQ(leds(), ledsBefore);
    EXPECT_EQ(brush(form->ConsGasLedSH), kDarkRed);
    EXPECT_EQ(brush(form->ConsPetLedSH), kRed);
    EXPECT_EQ(form->labRawGasLevel->text(), QStringLiteral("77"));
    EXPECT_EQ(form->DisableFilterBtn->text(), QStringLiteral("Enable"));
    EXPECT_EQ(brush(form->ObdSH), 13562354u);
    EXPECT_EQ(form->previewState().rpm, memory.rpm);
    EXPECT_EQ(form->previewState().rpmIndex, memory.rpmIndex);
    form->refreshPreview();
    EXPECT_EQ(form->PreviewRpmLL->text(), QStringLiteral("1600")) << "the slots kept their speeds";
}

TEST_F(ConfigPreviewTest, ConsoleButtonRequestsTheSwitchOrStepsTheFuelOnOlderFirmware)
{
    struct sCase {
        std::uint32_t version;
        unsigned char control, fuel;
        unsigned char controlAfter, fuelAfter;
        int request;
    } cases[] = {
        {10600, 0x82, 2, 0x81, 2, 1}, {10600, 0x7E, 2, 0x01, 2, 1}, {1220300, 0x00, 3, 0x01, 3, 1},
        {10599, 0x82, 1, 0x82, 2, 0},  {10599, 0x82, 2, 0x82, 3, 0}, {10599, 0x82, 3, 0x82, 1, 0},
        {10599, 0x82, 0, 0x82, 0, 0},  {10599, 0x82, 4, 0x82, 4, 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " fuel " << int(c.fuel));
        setVersion(c.version);
        *device.controller.control.value() = c.control;
        device.controller.control.setWriteRequest(0);
        device.display.currFuel.setWriteRequest(0);
        *device.display.currFuel.value() = c.fuel;
        device.changedEvent()->reset();
        form->ConsoleBtn->click();
        EXPECT_EQ(*device.controller.control.value(), c.controlAfter);
        EXPECT_EQ(device.controller.control.writeRequest(), c.request);
        EXPECT_EQ(*device.display.currFuel.value(), c.fuelAfter);
        EXPECT_EQ(device.display.currFuel.writeRequest(), 0) << "the daemon's write pass finds the change";
        EXPECT_TRUE(device.changedEvent()->isSignalled()) << "released with the signal in every case";
    }
}

}  // namespace
}  // namespace fulmora
