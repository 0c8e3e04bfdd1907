// The settings file: private-profile reads and writes, what a rewrite keeps, and that failed writes
// lose nothing. The keys the program stores and their defaults are pinned with the application.
#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "platform/Pf_ini_file.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using fulmora::testing::cTempFolder;

namespace {

class IniFile : public ::testing::Test {
protected:
    std::filesystem::path iniPath() const { return folder / "Fulmora.ini"; }
    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    cTempFolder folder;
};

const char* const kUserFile =
    "; written by hand\n"
    "[Other]\n"
    "Key=other value\n"
    "\n"
    "[config]\n"
    "  language =  pl  \n"
    "BaudRate=19200\n"
    "EcuInterface=/dev/ttyUSB0\n";

// The file's lines that hold something; how many empty lines part sections is the library's choice.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

TEST_F(IniFile, MissingFileReadsDefaultsAndReadsCreateNothing)
{
    const cIniFile ini(iniPath());
    EXPECT_EQ(ini.readString("Config", "EcuInterface", ""), "");
    EXPECT_EQ(ini.readString("Config", "Language", "en"), "en");
    EXPECT_EQ(ini.readInteger("Config", "Baudrate", 9600), 9600);
    EXPECT_FALSE(std::filesystem::exists(iniPath()));
}

TEST_F(IniFile, NamesIgnoreCaseAndValuesAreTrimmed)
{
    folder.write("Fulmora.ini", kUserFile);
    const cIniFile ini(iniPath());
    EXPECT_EQ(ini.readString("Config", "Language", ""), "pl");
    EXPECT_EQ(ini.readString("CONFIG", "baudrate", ""), "19200");
    EXPECT_EQ(ini.readInteger("config", "BAUDRATE", 9600), 19200);
    EXPECT_EQ(ini.readString("Config", "Key", "none"), "none");  // another section's key
    EXPECT_TRUE(ini.hasKey("CONFIG", "ecuinterface"));
    EXPECT_FALSE(ini.hasKey("Config", "Key"));
}

TEST_F(IniFile, WriteUpdatesInPlaceAppendsAndKeepsTheRest)
{
    folder.write("Fulmora.ini", kUserFile);
    cIniFile ini(iniPath());
    ASSERT_TRUE(ini.writeString("Config", "LANGUAGE", "en"));
    ASSERT_TRUE(ini.writeString("Config", "DataDir", " /home/fitter/data/ "));
    ASSERT_TRUE(ini.writeInteger("Dialogs", "ObdType", -3));
    EXPECT_TRUE(ini.updateFile());

    const std::vector<std::string> expected = {
        "; written by hand", "[Other]", "Key=other value", "[config]", "language=en", "BaudRate=19200",
        "EcuInterface=/dev/ttyUSB0", "DataDir=/home/fitter/data/", "[Dialogs]", "ObdType=-3"};
    const std::string text = folder.read("Fulmora.ini");
    EXPECT_EQ(linesOf(text), expected);

    cIniFile(iniPath()).writeString("config", "baudrate", "19200");
    EXPECT_EQ(folder.read("Fulmora.ini"), text);  // a rewrite changes nothing else, not even spacing
    const cIniFile reread(iniPath());
    EXPECT_EQ(reread.readString("Config", "Language", ""), "en");
    EXPECT_EQ(reread.readInteger("dialogs", "obdtype", 0), -3);
}

TEST_F(IniFile, ReadIntegerTakesTheDefaultForAnythingButAnInteger)
{
    struct sCase {
        const char* text;
        int expected;
    } const cases[] = {
        {"12", 12},  {"+7", 7}, {"-3", -3},   {"2147483647", 2147483647}, {"2147483648", 55},
        {"1.5", 55}, {"", 55},  {"0x10", 55}, {"12 baud", 55},           {"+-1", 55},
    };
    cIniFile ini(iniPath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(ini.writeString("Config", "Baudrate", c.text));
        EXPECT_EQ(ini.readInteger("Config", "Baudrate", 55), c.expected);
        EXPECT_EQ(cIniFile(iniPath()).readInteger("Config", "Baudrate", 55), c.expected);
    }
}

TEST_F(IniFile, FailedWriteKeepsTheValueForThisRunAndUpdateFileRetries)
{
    const auto missingFolder = folder / "not-yet";
    cIniFile ini(missingFolder / "Fulmora.ini");
    EXPECT_FALSE(ini.writeString("Config", "EcuInterface", "/dev/ttyS0"));
    EXPECT_EQ(ini.readString("Config", "EcuInterface", ""), "/dev/ttyS0");
    EXPECT_FALSE(ini.updateFile());

    std::filesystem::create_directory(missingFolder);
    EXPECT_TRUE(ini.updateFile());
    EXPECT_EQ(cIniFile(missingFolder / "Fulmora.ini").readString("Config", "EcuInterface", ""), "/dev/ttyS0");
    EXPECT_EQ(std::filesystem::directory_iterator(missingFolder)->path().filename(), "Fulmora.ini");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(missingFolder), {}), 1);
}

TEST_F(IniFile, RefusedWritesLeaveTheFileAsItWas)
{
    folder.write("Fulmora.ini", kUserFile);
    cIniFile ini(iniPath());
    EXPECT_FALSE(ini.writeString("Config", "Language", "en\n[Other]\nKey=x"));
    EXPECT_FALSE(ini.writeString("Config", "Obd=Type", "1"));
    EXPECT_FALSE(ini.writeString("Config", "", "1"));
    EXPECT_FALSE(ini.writeString("Con]fig", "Language", "en"));
    EXPECT_EQ(folder.read("Fulmora.ini"), kUserFile);
    EXPECT_EQ(ini.readString("Config", "Language", ""), "pl");
}

// None is read, and a FIFO without a writer does not hold the start-up up.
TEST_F(IniFile, AFileThatCannotBeReadIsNeverReplaced)
{
    const struct {
        const char* what;
        std::filesystem::file_type type;
    } cases[] = {
        {"a folder", std::filesystem::file_type::directory},
        {"a FIFO", std::filesystem::file_type::fifo},
        {"a link to /dev/zero", std::filesystem::file_type::symlink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(iniPath());
        if (c.type == std::filesystem::file_type::directory) std::filesystem::create_directory(iniPath());
        if (c.type == std::filesystem::file_type::fifo) ::mkfifo(iniPath().c_str(), 0600);
        if (c.type == std::filesystem::file_type::symlink) std::filesystem::create_symlink("/dev/zero", iniPath());
        cIniFile ini(iniPath());
        EXPECT_EQ(ini.readInteger("Config", "Baudrate", 9600), 9600);
        EXPECT_FALSE(ini.writeString("Config", "Language", "en"));
        EXPECT_EQ(std::filesystem::symlink_status(iniPath()).type(), c.type);
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"Fulmora.ini"});
    }
}

// A section header without its "]" gives no section to file the keys under it: they are left out
// with it, the keys before it stay, and no write brings the broken line back in any form, run after
// run.
TEST_F(IniFile, AnUnclosedSectionHeaderIsLeftOutWithItsKeys)
{
    struct sCase {
        const char* file;
        std::vector<std::string> afterWrite;
    } const cases[] = {
        {"[config]\nBaudRate=19200\n[broken\nLanguage=pl\n", {"[config]", "BaudRate=19200", "Language=en"}},
        {"[=\nk=", {"[Config]", "Language=en"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        folder.write("Fulmora.ini", c.file);
        for (int run = 0; run < 3; ++run) {
            cIniFile ini(iniPath());
            if (run == 0) {
                EXPECT_EQ(ini.readString("Config", "Language", "none"), "none");
            }
            EXPECT_EQ(ini.readString("Config", "BaudRate", "none"), c.afterWrite.size() == 3 ? "19200" : "none");
            EXPECT_EQ(ini.readString("broken", "Language", "none"), "none");
            EXPECT_EQ(ini.readString("", "k", "none"), "none");
            ASSERT_TRUE(ini.writeString("Config", "Language", "en"));
            EXPECT_EQ(linesOf(folder.read("Fulmora.ini")), c.afterWrite);
        }
        EXPECT_EQ(cIniFile(iniPath()).readString("Config", "Language", ""), "en");
    }
}
