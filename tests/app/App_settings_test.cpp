// The keys of the settings file: their defaults, how stored values come back and reach the file, and
// that a settings file that cannot be written never stops the caller. The file format itself is
// pinned with the ini class.
#include <gtest/gtest.h>

#include "app/App_settings.h"
#include "platform/Pf_ini_file.h"
#include "platform/Pf_program_folder.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using fulmora::testing::cTempFolder;

namespace {

class AppSettings : public ::testing::Test {
protected:
    void SetUp() override { setProgramFolder(folder.path()); }
    void TearDown() override { setProgramFolder({}); }

    cTempFolder folder;
};

TEST(AppSettingsLanguage, DefaultIsTheTranslationLayersCodeCutToTheLanguage)
{
    const struct {
        const char* current;
        const char* expected;
    } cases[] = {{"pl_PL", "pl"}, {"pt_BR", "pt"}, {"en", "en"}, {"C", "C"}, {"", ""}, {"de_DE@euro", "de_DE@euro"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(defaultLanguageCode(c.current), c.expected);
    }
}

TEST_F(AppSettings, FileInTheProgramFolder) { EXPECT_EQ(iniFilePath(), folder.path() / "Fulmora.ini"); }

TEST_F(AppSettings, MissingKeysGiveTheirDefaults)
{
    const struct {
        const char* name;
        const char* text;  // nullptr: no file at all
    } files[] = {{"no file", nullptr}, {"another section only", "[Other]\nBaudrate=19200\nObdType=3\n"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        std::filesystem::remove(iniFilePath());
        if (f.text) folder.write("Fulmora.ini", f.text);
        const cIniFile ini(iniFilePath());
        EXPECT_EQ(readLanguage(ini, "pl_PL"), "pl");
        EXPECT_EQ(readDataDir(ini, std::nullopt), folder.path().string() + "/");
        EXPECT_EQ(readDataDir(ini, std::string()), "");
        EXPECT_EQ(readDataDir(ini, std::string("/srv/kx9")), "/srv/kx9");
        EXPECT_EQ(readEcuInterface(ini), "");
        EXPECT_EQ(readObdInterface(ini), "");
        EXPECT_EQ(readObdType(ini), 0);
        EXPECT_EQ(readBaudrate(ini), 9600);
        EXPECT_EQ(readDefaultDataDir(ini), std::nullopt);
        EXPECT_EQ(readFlasherCommand(ini), kDefaultFlasherCommand);
        EXPECT_EQ(readConverterPath(ini), kDefaultConverterPath);
        EXPECT_EQ(readGrapherPath(ini), kDefaultGrapherPath);
        EXPECT_EQ(readSettingsKey(ini).size(), 32u);
    }
}

TEST_F(AppSettings, StoredValuesAreReadWhateverTheirCase)
{
    folder.write("Fulmora.ini", "[config]\nlanguage = de\nECUINTERFACE=/dev/ttyUSB1\nObdType=3\nBaudrate=19200\n"
                                "obdinterface=/dev/rfcomm0\nDataDir=/home/fitter/kx9/\n");
    const cIniFile ini(iniFilePath());
    EXPECT_EQ(readLanguage(ini, "pl_PL"), "de");
    EXPECT_EQ(readEcuInterface(ini), "/dev/ttyUSB1");
    EXPECT_EQ(readObdInterface(ini), "/dev/rfcomm0");
    EXPECT_EQ(readObdType(ini), 3);
    EXPECT_EQ(readDataDir(ini, std::nullopt), "/home/fitter/kx9/");
    EXPECT_EQ(readDefaultDataDir(ini), std::nullopt);
    // The configuration window reads it and then talks at 9600 anyway.
    EXPECT_EQ(readBaudrate(ini), 19200);
}

TEST_F(AppSettings, DataTransferKeysAsStored)
{
    const struct {
        const char* text;
        std::optional<std::string> defaultDataDir;
    } cases[] = {{"[Config]\nDefaultDataDir=/srv/kx9/\n", "/srv/kx9/"}, {"[Config]\nDefaultDataDir=\n", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        folder.write("Fulmora.ini", c.text);
        const cIniFile ini(iniFilePath());
        EXPECT_EQ(readDefaultDataDir(ini), c.defaultDataDir);
    }
    folder.write("Fulmora.ini",
                 "[Config]\nFlasherCommand=flash --fast\nSettingsKey=00112233\nConverterPath=/opt/conv dat\n"
                 "GrapherPath=/opt/my grapher/run\n");
    const cIniFile ini(iniFilePath());
    EXPECT_EQ(readFlasherCommand(ini), "flash --fast");
    EXPECT_EQ(readConverterPath(ini), "/opt/conv dat");
    EXPECT_EQ(readGrapherPath(ini), "/opt/my grapher/run");
    EXPECT_EQ(readSettingsKey(ini), "00112233");
}

TEST_F(AppSettings, EveryWriterReachesTheFileAtOnce)
{
    folder.write("Fulmora.ini", "; fitter's note\n[Config]\nBaudrate=9600\n");
    cIniFile ini(iniFilePath());
    storeLanguage(ini, "pl");
    storeDataDir(ini, "/home/fitter/kx9/");
    storeEcuInterface(ini, "/dev/ttyUSB0");
    storeObdChoice(ini, "/dev/ttyUSB1", 2);

    const cIniFile fromDisk(iniFilePath());
    EXPECT_EQ(readLanguage(fromDisk, "en"), "pl");
    EXPECT_EQ(readDataDir(fromDisk, std::nullopt), "/home/fitter/kx9/");
    EXPECT_EQ(readEcuInterface(fromDisk), "/dev/ttyUSB0");
    EXPECT_EQ(readObdInterface(fromDisk), "/dev/ttyUSB1");
    EXPECT_EQ(readObdType(fromDisk), 2);
    EXPECT_NE(folder.read("Fulmora.ini").find("; fitter's note"), std::string::npos);
}

TEST_F(AppSettings, AFileThatCannotBeWrittenIsIgnored)
{
    // No such folder: every write and flush fails; the values still hold for this run.
    setProgramFolder(folder.path() / "gone");
    cIniFile ini(iniFilePath());
    EXPECT_NO_THROW(storeLanguage(ini, "pl"));
    EXPECT_NO_THROW(storeDataDir(ini, "/tmp/"));
    EXPECT_NO_THROW(storeEcuInterface(ini, "/dev/ttyS0"));
    EXPECT_NO_THROW(storeObdChoice(ini, "/dev/ttyS1", 1));
    EXPECT_EQ(readLanguage(ini, "en"), "pl");
    EXPECT_EQ(readObdType(ini), 1);
    EXPECT_FALSE(std::filesystem::exists(iniFilePath()));
}

}  // namespace
