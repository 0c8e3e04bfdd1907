// Sensor table files: the format rules, the 26 loads and their order, the built-in curves and the
// choice of curve for the controller's injector. What the main window does with an error is pinned
// with the window.
#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

#include "calib/Calib_sensor_tables.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using fulmora::testing::cTempFolder;

namespace {

struct sLayout {
    std::string eol = "\n";
    std::string line42 = {};  // the separator line's text
    int values201 = 201;
    bool finalNewline = true;
};

// A table whose 41 values are base + i / 10 and whose 201 values are base + 100 + i / 10.
std::string tableText(float base, const sLayout& layout = {})
{
    std::ostringstream out;
    for (int i = 0; i < 41; ++i) out << base + i / 10.0f << layout.eol;
    out << layout.line42 << layout.eol;
    for (int i = 0; i < layout.values201; ++i) {
        out << base + 100 + i / 10.0f;
        if (layout.finalNewline || i + 1 < layout.values201) out << layout.eol;
    }
    return out.str();
}

bool holds(const sSensorTable& table, float base)
{
    for (int i = 0; i < 41; ++i)
        if (table.values41[i] != base + i / 10.0f) return false;
    for (int i = 0; i < 201; ++i)
        if (table.values201[i] != base + 100 + i / 10.0f) return false;
    return true;
}

bool operator==(const sSensorTable& a, const sSensorTable& b)
{
    return a.values41 == b.values41 && a.values201 == b.values201;
}

bool parse(const std::string& text, sSensorTable& table)
{
    std::istringstream in(text);
    return parseSensorTable(in, table);
}

// Replaces the `line`th line (0-based) of `text` with `replacement`.
std::string withLine(const std::string& text, int line, const std::string& replacement)
{
    std::size_t begin = 0;
    for (int i = 0; i < line; ++i) begin = text.find('\n', begin) + 1;
    return text.substr(0, begin) + replacement + text.substr(text.find('\n', begin));
}

}  // namespace

TEST(SensorTableFormat, AcceptsWhatTheFormatAllows)
{
    const std::string plain = tableText(1);
    struct sCase {
        const char* name;
        std::string text;
    } const cases[] = {
        {"plain", plain},
        {"CRLF line ends", tableText(1, {.eol = "\r\n"})},
        {"no final newline", tableText(1, {.finalNewline = false})},
        {"text after numbers", withLine(withLine(plain, 0, "1 volt"), 42, "101\tx y")},
        {"leading blank and empty lines", "\n \n\t" + withLine(plain, 42, "\n\n\n  101")},
        {"a line of any length", withLine(plain, 3, "1.3 " + std::string(100000, 'x'))},
        {"whatever follows the last value", plain + "garbage\n1,5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sSensorTable table;
        ASSERT_TRUE(parse(c.text, table));
        EXPECT_TRUE(holds(table, 1));
    }
}

TEST(SensorTableFormat, NumberForms)
{
    struct sCase {
        const char* token;
        bool isNumber;
        float value;
    } const cases[] = {
        {"1.519", true, 1.519f}, {"-2.7", true, -2.7f}, {"+1", true, 1.0f},     {".5", true, 0.5f},
        {"5.", true, 5.0f},      {"-1.5e-2", true, -0.015f}, {"1E2", true, 100.0f},
        {"1,519", false, 0},     {"1.5abc", false, 0},  {"inf", false, 0},      {"-inf", false, 0},
        {"nan", false, 0},       {"1e50", false, 0},    {"0x10", false, 0},     {"+-1", false, 0},
        {"abc", false, 0},       {"-", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        sSensorTable table;
        ASSERT_EQ(parse(withLine(tableText(1), 0, c.token), table), c.isNumber);
        if (c.isNumber) {
            EXPECT_EQ(table.values41[0], c.value);
        }
    }
}

TEST(SensorTableFormat, RejectsAndLeavesTheTableUntouched)
{
    const std::string plain = tableText(1);
    struct sCase {
        const char* name;
        std::string text;
    } const cases[] = {
        {"blank on line 42", tableText(1, {.line42 = " "})},
        {"text on line 42", tableText(1, {.line42 = "x"})},
        {"ends after the 41st value", plain.substr(0, plain.find("101") - 1)},
        {"ends after line 42", plain.substr(0, plain.find("101"))},
        {"only 200 values", tableText(1, {.values201 = 200})},
        {"number missing in the first block", withLine(plain, 40, "")},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sSensorTable table = builtInSensorTables().group7[0];
        EXPECT_FALSE(parse(c.text, table));
        EXPECT_TRUE(table == builtInSensorTables().group7[0]);
    }
}

TEST(SensorTables, BuiltInCurves)
{
    const sSensorTableSet tables = builtInSensorTables();
    struct sCase {
        int group, variant, revision, index;
        bool is201;
        float value;
    } const cases[] = {
        {1, 0, 0, 0, true, 0.0f},       {2, 1, 0, 200, true, 0.0f},     {3, 0, 0, 200, true, -1.2f},
        {3, 0, 3, 196, true, -1.2f},    {3, 0, 3, 197, true, 0.0f},     {3, 0, 3, 40, false, -1.2f},
        {3, 1, 2, 0, true, 0.0f},       {4, 1, 3, 200, true, -2.7f},    {5, 1, 0, 40, false, -0.5f},
        {6, 0, 0, 100, true, -2.2f},    {7, 1, 0, 2, false, 1.01f},     {7, 0, 0, 3, false, 0.875f},
        {7, 0, 0, 15, true, 1.5f},      {7, 0, 0, 16, true, 1.519f},    {7, 0, 0, 21, true, 0.935f},
        {7, 0, 0, 22, true, 0.875f},    {7, 0, 0, 200, true, 0.875f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.group << "/" << c.variant << "/" << c.revision << " [" << c.index << "]");
        const sSensorTable& table = tables.slot(c.group, c.variant, c.revision);
        EXPECT_EQ(c.is201 ? table.values201[c.index] : table.values41[c.index], c.value);
    }
}

class SensorTableLoads : public ::testing::Test {
protected:
    sSensorTableSet tables = builtInSensorTables();
    const sSensorTableSet builtIn = builtInSensorTables();
    cTempFolder folder;
};

TEST_F(SensorTableLoads, NoFilesKeepTheBuiltInCurves)
{
    // Not files: skipped as missing, none read, and the FIFO without a writer does not block.
    std::filesystem::create_directory(folder / "sensor11.dll");
    std::filesystem::create_symlink("/dev/zero", folder / "sensor12.dll");
    ::mkfifo((folder / "sensor13.dll").c_str(), 0600);
    loadSensorTables(tables, folder.path());
    for (int group = 1; group <= 7; ++group)
        for (int variant = 0; variant < 2; ++variant)
            for (int revision = 0; revision < 4; ++revision)
                EXPECT_TRUE(tables.slot(group, variant, revision) == builtIn.slot(group, variant, revision));
}

TEST_F(SensorTableLoads, OneFileFillsEveryRevisionOfFuelVariantZero)
{
    folder.write("sensor23.dll", tableText(5));
    loadSensorTables(tables, folder.path());
    for (int revision = 0; revision < 4; ++revision) {
        EXPECT_TRUE(holds(tables.group3[0][revision], 5));
        EXPECT_TRUE(tables.group3[1][revision] == builtIn.group3[1][revision]);
    }
    EXPECT_TRUE(tables.group4[0][0] == builtIn.group4[0][0]);
}

TEST_F(SensorTableLoads, SecondSeriesOverridesTheFirst)
{
    folder.write("sensor12.dll", tableText(2));
    folder.write("sensor22.dll", tableText(7));
    folder.write("sensor17.dll", tableText(3));
    loadSensorTables(tables, folder.path());
    EXPECT_TRUE(holds(tables.group2[0], 7));
    EXPECT_TRUE(holds(tables.group7[0], 3));
    EXPECT_TRUE(tables.group7[1] == builtIn.group7[1]);
}

TEST_F(SensorTableLoads, MalformedFileEndsTheSeriesWithItsName)
{
    folder.write("sensor11.dll", tableText(1));
    folder.write("sensor15.dll", tableText(9, {.values201 = 200}));
    folder.write("sensor16.dll", tableText(6));
    folder.write("sensor21.dll", tableText(4));
    try {
        loadSensorTables(tables, folder.path());
        FAIL() << "malformed sensor15.dll was accepted";
    } catch (const cSensorTableError& error) {
        EXPECT_STREQ(error.what(), "sensor15.dll: ");
        EXPECT_FALSE(error.isTooLarge());
    }
    EXPECT_TRUE(holds(tables.group1[0], 1));  // before it: taken; the second series: never read
    for (int group = 5; group <= 7; ++group) EXPECT_TRUE(tables.slot(group, 0) == builtIn.slot(group, 0));
}

TEST_F(SensorTableLoads, AFileTooLargeForATableEndsTheSeriesWithItsName)
{
    folder.write("sensor11.dll", tableText(1));
    folder.write("sensor12.dll", tableText(2) + std::string(kMaxSensorTableBytes, '\n'));
    try {
        loadSensorTables(tables, folder.path());
        FAIL() << "an oversized sensor12.dll was read";
    } catch (const cSensorTableError& error) {
        EXPECT_EQ(error.fileName(), "sensor12.dll");
        EXPECT_TRUE(error.isTooLarge());
    }
    EXPECT_TRUE(holds(tables.group1[0], 1));
    EXPECT_TRUE(tables.group2[0] == builtIn.group2[0]);
}

TEST(SensorTables, CurveForTheControllersInjector)
{
    const std::pair<int, int> groups[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7},
                                          {7, 2}, {8, 5}, {9, 6}, {10, 2}, {255, 2}};
    for (const auto& [type, group] : groups) EXPECT_EQ(sensorGroupForInjector(type), group) << type;

    EXPECT_EQ(sensorRevisionForInjector(1101336, 3), 3);
    EXPECT_EQ(sensorRevisionForInjector(1101335, 3), 0);
    EXPECT_EQ(sensorRevisionForInjector(1220000, 4), 0);
    EXPECT_EQ(sensorFuelVariant(0), 0);
    EXPECT_EQ(sensorFuelVariant(1), 1);
    EXPECT_EQ(sensorFuelVariant(2), 1);

    sSensorTableSet tables = builtInSensorTables();
    EXPECT_EQ(&sensorTableForInjector(tables, 2, 3, 1220000, 0), &tables.group3[0][3]);
    EXPECT_EQ(&sensorTableForInjector(tables, 9, 1, 1220000, 7), &tables.group6[1]);
}
