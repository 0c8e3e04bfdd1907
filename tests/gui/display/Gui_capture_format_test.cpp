// The capture log's and the grapher feed's bytes from a tree snapshot, the log file's replace and
// append, and the vehicle-data check. Start and stop from the windows live with the window's tests.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/App_settings_file.h"
#include "device/Dev_kl790s_ds.h"
#include "gui/display/Gui_capture_format.h"
#include "gui/display/Gui_display_capture.h"
#include "support/Temp_folder.h"

namespace fulmora {
namespace {

constexpr std::uint32_t kFirmware = 1220300;

class CaptureFormatTest : public ::testing::Test {
protected:
    void SetUp() override { setFirmware(kFirmware); }

    void setFirmware(std::uint32_t version)
    {
        device.setVersion(version);
        *device.controller.softwareVer.value() = version;
    }

    // The snapshot of the worked example; each test changes what it pins.
    void fillExample()
    {
        cDisplay& live = device.display;
        *live.currFuel.value() = 2;
        *live.status1.value() = 5;
        *live.status2.value() = 4;
        *live.rpm.value() = 850;
        *live.tps.value() = 128;
        *live.petInjTime.value() = 3456;
        *live.gasInjTime.value() = 4000;
        *device.config.pressSensor.sensorType.value() = 1;
        *live.gasPress.value() = 50;
        *live.map.value() = 95;
        *live.lambda.value() = 51;
        *live.railTemp.value() = 35;
        *live.reducerTemp.value() = 60;
        *live.accuVoltage.value() = 138;
        *live.ecuTemp.value() = -5;
        *device.calib.autoCalib.k.value() = 1000;
        *device.raw.gasPress.value() = 50;
        *device.config.gasLevelSensor.rawGasLevel.value() = 117;
        *device.config.gasLevelSensor.litersCntr.value() = 0;
        *device.calib.advanced.counter1.value() = 123456;
        *device.calib.advanced.counter2.value() = 0x80000000u;
        inputs.elapsed = "00:00:01";
        inputs.time = 1003;
        inputs.phase = 0;
        inputs.lambda1 = 51 * 5.0f / 255;
        inputs.petrolEcu = {true, 2.34375f, -1.5625f, 35, 3.21f};
    }

    std::string captureLine() { return formatCaptureLine(buildCaptureRecord(device, inputs)); }
    // The value under a column name (1-based column number of the capture line).
    std::string column(int number)
    {
        const std::string line = captureLine();
        std::size_t start = 0;
        for (int i = 1; i < number; ++i) start = line.find('\t', start) + 1;
        return line.substr(start, line.find('\t', start) - start);
    }

    cDevKL790s device;
    sCaptureInputs inputs;
};

TEST_F(CaptureFormatTest, WorkedExampleIsByteExact)
{
    fillExample();
    const std::vector<std::uint8_t> image{0xA5, 0x00, 0xFF};
    const std::string file = encodeSettingsLine(image) + "\r\n" + noteLines("; Company: ", "ACME Gas") +
                             noteLines("; Mechanic: ", "Jan") + noteLines("; Contact: ", "") +
                             noteLines("; Comment: ", "idle test\nsecond line") + ";\r\n;\r\n;\r\n" +
                             captureColumnLine() + captureLine();
    EXPECT_EQ(file,
              "; %*  //\r\n"
              "; Company: ACME Gas\r\n"
              "; Mechanic: Jan\r\n"
              "; Contact: \r\n"
              "; Comment: idle test\r\n"
              "; second line\r\n"
              ";\r\n;\r\n;\r\n"
              "TimeStr\tTime\tPhase\tSter\tStatus1\tStatus2\tRPM\tTPS\tPetrol_inj\tGas_inj\tPress\tLambda1\tT_gas\t"
              "T_redukt\tBattery_Voltage\tECU_Temp\tShTrim\tLnTrim\tK\tmap\tobdMap\traw_gas_press\tratio\tmpow\t"
              "rawGas\tlitCntr\tcntr1\tcntr2\r\n"
              "\"00:00:01\"\t1003\t0\t2\t5\t4\t850\t2.5098\t3.456\t4\t1.45\t1\t35\t60\t138\t-5\t2.34375\t-1.5625\t"
              "1000\t0.95\t35\t1.5\t1\t3.21\t117\t0\t123456\t-2147483648\t\r\n");
}

TEST_F(CaptureFormatTest, FeedLineSwapsEcuTemperatureAndBattery)
{
    fillExample();
    EXPECT_EQ(formatFeedLine(buildCaptureRecord(device, inputs)),
              "\"00:00:01\"\t1003\t0\t2\t5\t4\t2.5098\t1.45\t35\t60\t-5\t138\t1\t850\t3.456\t4\t2.34375\t-1.5625\t"
              "1000\t0.95\t35\t1.5\t1\t3.21\t117\t0\t123456\t-2147483648\t\r\n");
}

TEST(CaptureFeedHeader, NamesTheFixedFieldsThenTheCaptionsAsShown)
{
    const std::string status1 = "    tp       Tg      Tred     Tecu    time    RPM     EZ    Starter";
    const std::string status2 = "GasLev   Perr    Agent   tpFul    tgLg    KEY RPMmn RPMmx";
    ASSERT_EQ(status1.size(), 67u);
    ASSERT_EQ(status2.size(), 57u);
    std::array<std::string, kFeedCaptionCount> captions{
        status1, status2, "TPS [V]", "Pressure [bar]", "T.gas [\u00B0C]", "T.reducer [\u00B0C]",
        "ECU temperature [?C]", "Battery voltage [V]", "Lambda", "RPM", "Petrol", "Gas", "ShTrim", "LnTrim"};
    EXPECT_EQ(feedHeaderLine(captions),
              "TimeStr\tTime\tPhase\t1-Auto/2-Gas/3-Petrol\t" + status1 + "\t" + status2 +
                  "\tTPS [V]\tPressure [bar]\tT.gas [\xC2\xB0" "C]\tT.reducer [\xC2\xB0" "C]\tECU temperature [?C]\t"
                  "Battery voltage [V]\tLambda\tRPM\tPetrol\tGas\tShTrim\tLnTrim\r\n");

    // Every empty caption still opens its field.
    captions.fill("");
    EXPECT_EQ(feedHeaderLine(captions), "TimeStr\tTime\tPhase\t1-Auto/2-Gas/3-Petrol" + std::string(14, '\t') + "\r\n");
}

TEST(CaptureSettingsLine, EncodesLowNibbleFirst)
{
    const struct {
        std::vector<std::uint8_t> image;
        std::string line;
    } cases[] = {
        {{0x00}, ";   "}, {{0xA5}, "; %*"}, {{0xFF}, "; //"}, {{0x0F}, "; / "},
        {{0xF0}, ";  /"},  {{0x12, 0x34}, "; \"!$#"}, {{}, "; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(encodeSettingsLine(c.image), c.line);
    }
}

// The settings import reads back what the capture wrote, trailing blanks of a last 0x00 included.
TEST(CaptureSettingsLine, ReadsBackThroughTheImport)
{
    std::vector<std::uint8_t> everyByte(256);
    for (int i = 0; i < 256; ++i) everyByte[std::size_t(i)] = std::uint8_t(255 - i);
    for (const auto& image : {std::vector<std::uint8_t>{0xA5, 0x00}, everyByte}) {
        const std::string file = encodeSettingsLine(image) + "\r\n" + noteLines("; Company: ", "x");
        EXPECT_EQ(decodeCaptureHeader(file), image);
    }
}

TEST(CaptureNumbers, FormatAsGeneralSixDigits)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {128 * 5.0 / 255, "2.5098"}, {5.0 / 255, "0.0196078"}, {850, "850"}, {3456 * 0.001, "3.456"},
        {1.5e-5, "1.5e-05"}, {1234567, "1.23457e+06"}, {-1.5625, "-1.5625"}, {0, "0"}, {100000, "100000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatGeneral6(c.value), c.text);
    }
}

TEST(CaptureElapsed, WrapsAtADayAndUsesTheSeparator)
{
    EXPECT_EQ(formatElapsed(0, ":"), "00:00:00");
    EXPECT_EQ(formatElapsed(1999, "."), "00.00.01");
    EXPECT_EQ(formatElapsed(3'723'000, ":"), "01:02:03");
    EXPECT_EQ(formatElapsed(86'400'000 + 61'000, ":"), "00:01:01");
    EXPECT_EQ(formatElapsed(-61'500, ":"), "00:01:01");
}

TEST(CaptureNotes, LineBreaksContinueAsNoteLines)
{
    EXPECT_EQ(noteLines("; Comment: ", "a\r\nb"), "; Comment: a\r\n; b\r\n");
    EXPECT_EQ(noteLines("; Comment: ", "a\n"), "; Comment: a\r\n; \r\n");
    EXPECT_EQ(noteLines("; Comment: ", ""), "; Comment: \r\n");
    EXPECT_EQ(noteLines("; Company: ", "x\ty"), "; Company: x\ty\r\n");
}

TEST(CaptureInterval, TruncatesTheFloatAndRefusesWhatDoesNotFit)
{
    const struct {
        float seconds;
        std::optional<std::uint32_t> ms;
    } cases[] = {
        {0.7f, 699},  {0.26f, 259}, {0.1f, 100}, {0.5f, 500}, {0.9f, 899}, {1.3f, 1299}, {0, 0},
        {-0.1f, std::nullopt}, {5e6f, std::nullopt}, {INFINITY, std::nullopt}, {NAN, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(intervalMilliseconds(c.seconds), c.ms);
    }
    EXPECT_FALSE(isLineDue(0x50, 0xFFFFFFF0, 100));
    EXPECT_TRUE(isLineDue(0x5A, 0xFFFFFFF0, 100));
    EXPECT_TRUE(isLineDue(7, 7, 0));
}

TEST(CaptureFileName, ReplacesSeparatorsAndControls)
{
    EXPECT_EQ(safeFileNamePart("Fiat"), "Fiat");
    EXPECT_EQ(safeFileNamePart("a/b\tc\x7f" "d"), "a_b_c_d");
    EXPECT_EQ(safeFileNamePart("\xc2\x85x\xc3\xa9"), "_x\xc3\xa9");
    // Letters whose second byte lies between 0x80 and 0x9F stay whole: "ł", "Ś", "ő".
    EXPECT_EQ(safeFileNamePart("\xc5\x82\xc5\x9a\xc5\x91"), "\xc5\x82\xc5\x9a\xc5\x91");
}

TEST_F(CaptureFormatTest, PressureFollowsTheSensorTypeFromManifoldFirmware)
{
    fillExample();
    const struct {
        std::uint32_t firmware;
        std::uint8_t type;
        const char* press;
    } cases[] = {
        {kFirmware, 1, "1.45"}, {kFirmware, 2, "1.5"}, {kFirmware, 3, "1"}, {kFirmware, 0, "0"},
        {1000000, 1, "0.5"},    {1000000, 0, "0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.firmware << " type " << int(c.type));
        setFirmware(c.firmware);
        *device.config.pressSensor.sensorType.value() = c.type;
        EXPECT_EQ(column(11), c.press);
    }
}

TEST_F(CaptureFormatTest, OldFirmwareWritesStatusOldUnderStatus1)
{
    fillExample();
    setFirmware(1101335);
    *device.display.statusOld.value() = 0xBEEF;
    EXPECT_EQ(column(5), "48879");
    EXPECT_EQ(column(6), "0");
    std::size_t tabs = 0;
    for (const char c : captureLine()) tabs += c == '\t';
    EXPECT_EQ(tabs, 28u);
}

TEST_F(CaptureFormatTest, CalibrationFactorsPickGasTimeKAndRatio)
{
    fillExample();
    const struct {
        std::optional<double> idle, drive;
        const char* gasInj;
        const char* k;
        const char* ratio;
    } cases[] = {
        {std::nullopt, std::nullopt, "4", "1000", "1"},
        {1.25, std::nullopt, "5", "1000", "1.25"},
        {std::nullopt, 0.8, "4", "0", "0.8"},
        {1.25, 0.8, "5", "0", "0.8"},
    };
    for (const auto& c : cases) {
        inputs.idleFactor = c.idle;
        inputs.driveFactor = c.drive;
        EXPECT_EQ(column(10), c.gasInj);
        EXPECT_EQ(column(19), c.k);
        EXPECT_EQ(column(23), c.ratio);
    }
}

TEST_F(CaptureFormatTest, TrimsNeedAWorkerWhileStoredEcuValuesStay)
{
    fillExample();
    inputs.petrolEcu.hasTrims = false;
    EXPECT_EQ(column(17), "0");
    EXPECT_EQ(column(18), "0");
    EXPECT_EQ(column(21), "35");
    EXPECT_EQ(column(24), "3.21");
}

// A passport that satisfies the check; each case spoils one field.
class VehicleDataTest : public CaptureFormatTest {
protected:
    void SetUp() override
    {
        CaptureFormatTest::SetUp();
        setText(device.passport.make, "Fiat");
        setText(device.passport.model, "Punto");
        setText(device.passport.vin, "ZFA17600000000001");
        setBytes(device.passport.initDate, {0, 0, 0, 1});
        setBytes(device.passport.initGasDate, {1, 2, 3, 4});
        *device.passport.mileage.value() = 1;
        setBytes(device.passport.others, std::vector<std::uint8_t>(20, 0xFF));
    }
    template <typename Field>
    static void setBytes(Field& field, std::vector<std::uint8_t> bytes)
    {
        bytes.resize(field.kItemCount, 0xFF);
        std::copy(bytes.begin(), bytes.end(), field.items());
    }
    template <typename Field>
    static void setText(Field& field, std::string text)
    {
        setBytes(field, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
};

TEST_F(VehicleDataTest, NeedsEveryPassportField)
{
    EXPECT_TRUE(isVehicleDataComplete(device));
    const struct {
        const char* what;
        std::function<void(cPassport&)> spoil;
        bool isComplete;
    } cases[] = {
        {"blank make", [](cPassport& p) { setText(p.make, "          "); }, true},
        {"make starts with 0", [](cPassport& p) { setBytes(p.make, {0, 'F'}); }, false},
        {"two letters then FF", [](cPassport& p) { setText(p.make, "Fi"); }, true},
        {"no model", [](cPassport& p) { setBytes(p.model, {}); }, false},
        {"short VIN", [](cPassport& p) { setText(p.vin, "ZFA1760000000000"); }, false},
        {"VIN with 0", [](cPassport& p) { setBytes(p.vin, {'Z', 0, 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A',
                                                          'A', 'A', 'A', 'A', 'A', 'A'}); }, false},
        {"VIN with blanks", [](cPassport& p) { setText(p.vin, "ZFA 7600000 00001"); }, true},
        {"zero init date", [](cPassport& p) { setBytes(p.initDate, {0, 0, 0, 0}); }, false},
        {"FF init date", [](cPassport& p) { setBytes(p.initDate, {}); }, false},
        {"mixed gas date", [](cPassport& p) { setBytes(p.initGasDate, {0, 0xFF, 0xFF, 0}); }, false},
        {"no mileage", [](cPassport& p) { *p.mileage.value() = 0; }, false},
        {"FFFF mileage", [](cPassport& p) { *p.mileage.value() = 0xFFFF; }, false},
        {"FFFE mileage", [](cPassport& p) { *p.mileage.value() = 0xFFFE; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cDevKL790s spoilt;
        spoilt.setVersion(kFirmware);
        spoilt.copyFrom(device);
        c.spoil(spoilt.passport);
        EXPECT_EQ(isVehicleDataComplete(spoilt), c.isComplete);
    }
}

TEST_F(VehicleDataTest, FirmwareWithoutPassportCountsAsComplete)
{
    setBytes(device.passport.make, {});
    setFirmware(1100000);
    EXPECT_FALSE(isVehicleDataComplete(device));
    for (const std::uint32_t firmware : {1099999u, 0u}) {
        setFirmware(firmware);
        EXPECT_TRUE(isVehicleDataComplete(device));
    }
}

std::size_t entryCount(const std::filesystem::path& folder)
{
    return std::size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(CaptureLogFile, ReplacesTheChosenFileOnlyWithACompleteHeader)
{
    const testing::cTempFolder folder;
    folder.write("run.dat", "old");
    const QString path = QString::fromStdString((folder / "run.dat").string());
    cCaptureLog log;
    ASSERT_FALSE(log.open(path, "header\r\n").has_value());
    EXPECT_EQ(folder.read("run.dat"), "header\r\n");
    EXPECT_TRUE(log.append("line 1\r\n"));
    // Each line is on disk before the next tick, for a reader running alongside.
    EXPECT_EQ(folder.read("run.dat"), "header\r\nline 1\r\n");
    log.close();
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(entryCount(folder.path()), 1u);
    EXPECT_EQ(std::filesystem::status(folder / "run.dat").permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::others_read);
}

TEST(CaptureLogFile, AFolderThatCannotBeWrittenLeavesNothing)
{
    const testing::cTempFolder folder;
    const QString path = QString::fromStdString((folder / "missing" / "run.dat").string());
    cCaptureLog log;
    const auto error = log.open(path, "header\r\n");
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(log.append("line\r\n"));
    EXPECT_EQ(entryCount(folder.path()), 0u);
}

}  // namespace
}  // namespace fulmora
