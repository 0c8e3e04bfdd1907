// Trouble-code text table: the line format with its quirks, rejected files, the search rules, and
// loading from "obd/obd-<lang>.txt" under the working folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

#include "obd/Obd_elm_dtcdb.h"

using namespace fulmora;
namespace fs = std::filesystem;

namespace {

struct sEntry {
    char letter;
    std::uint32_t first;
    std::uint32_t last;
    std::string text;
};

void expectEntries(const std::vector<DtcDatabase::Dtc>& got, const std::vector<sEntry>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].letter, want[i].letter);
        EXPECT_EQ(got[i].first, want[i].first);
        EXPECT_EQ(got[i].last, want[i].last);
        EXPECT_EQ(got[i].text, want[i].text);
    }
}

// Runs each test in a fresh temporary working folder, as the program reads "obd/" from there.
struct DtcFileFixture : ::testing::Test {
    fs::path previous;
    fs::path folder;

    void SetUp() override
    {
        previous = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "obd-dtcdb-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        fs::create_directory(folder / "obd");
        fs::current_path(folder);
    }
    void TearDown() override
    {
        fs::current_path(previous);
        fs::remove_all(folder);
    }
    void write(const std::string& language, const std::string& text)
    {
        std::ofstream(folder / "obd" / ("obd-" + language + ".txt"), std::ios::binary) << text;
    }
};

}  // namespace

TEST(DtcDatabaseParse, ReadsEntriesWithTheFormatsQuirks)
{
    const struct {
        const char* name;
        std::string text;
        std::vector<sEntry> want;
    } cases[] = {
        {"one code and a range", "P0301 Cylinder 1 misfire detected\nP0300-P0312 Misfire\n",
         {{'P', 0x0301, 0x0301, "Cylinder 1 misfire detected"}, {'P', 0x0300, 0x0312, " Misfire"}}},
        {"blank lines, indents, CR LF and no final line end", "\r\n  \tC0300 Sensor\r\n\r\nU0123 Lost",
         {{'C', 0x0300, 0x0300, "Sensor"}, {'U', 0x0123, 0x0123, "Lost"}}},
        {"a comment is an entry", "# Comment\n", {{'#', 0xC, 0xC, "mment"}}},
        {"second letter of a range is not checked", "P0100-X0104 Text\n", {{'P', 0x0100, 0x0104, " Text"}}},
        {"line end as separator takes the next line", "P0101\nwhole next line\nB0001 x\n",
         {{'P', 0x0101, 0x0101, "whole next line"}, {'B', 0x0001, 0x0001, "x"}}},
        {"blanks between letter and code", "P  0102 Air\n", {{'P', 0x0102, 0x0102, "Air"}}},
        {"empty text", "P0103 \nP0104-P0105\n", {{'P', 0x0103, 0x0103, ""}, {'P', 0x0104, 0x0105, ""}}},
        {"empty file", "", {}},
        {"only blanks", " \n\t\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto got = DtcDatabase::parse(c.text, &why);
        ASSERT_TRUE(got.has_value()) << why;
        expectEntries(*got, c.want);
    }
}

TEST(DtcDatabaseParse, RejectsMalformedLinesAndSaysWhere)
{
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"P0301 a\nP0302 b\nP text\n", "line 3: no hexadecimal code after the letter"},
        {"P", "line 1: no hexadecimal code after the letter"},
        {"P0301", "line 1: the file ends right after the code"},
        {"P0300-", "line 1: the range has no second letter"},
        {"P0300-P Misfire\n", "line 1: the range has no hexadecimal last code"},
        {"P0300-P", "line 1: the range has no hexadecimal last code"},
        {"P123456789 too big\n", "line 1: no hexadecimal code after the letter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_FALSE(DtcDatabase::parse(c.text, &why).has_value());
        EXPECT_EQ(why, c.why);
    }
}

TEST(DtcDatabaseParse, OverlongTextIsCutAndEndsTheFile)
{
    const std::string longText(DtcDatabase::kMaxTextLength + 5, 'x');
    const auto got = DtcDatabase::parse("P0001 a\nP0002 " + longText + "\nP0003 never read\n");
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->size(), 2u);
    EXPECT_EQ((*got)[1].text.size(), DtcDatabase::kMaxTextLength);
}

TEST(DtcDatabaseLanguage, OnlyShortLetterCodesBecomePaths)
{
    for (const char* good : {"en", "pl", "pt_BR", "abcdefghij"}) EXPECT_TRUE(DtcDatabase::isValidLanguage(good)) << good;
    for (const char* bad : {"", "abcdefghijk", "../en", "en/x", "e n", "de-DE", "en\n"})
        EXPECT_FALSE(DtcDatabase::isValidLanguage(bad)) << bad;
}

TEST_F(DtcFileFixture, FindPrefersAnExactCodeAndOtherwiseTheLastRange)
{
    write("en", "P0300-P0312 Misfire\nP0301 Cylinder 1\nP0305-P0306 Pair\nP0300-P0399 Wide\n"
                "C0300 Chassis\n");
    DtcDatabase table;
    ASSERT_TRUE(table.load("en"));
    const struct {
        char letter;
        std::uint32_t code;
        bool found;
        const char* text;
    } cases[] = {
        {'P', 0x0301, true, "Cylinder 1"},  {'P', 0x0305, true, " Wide"},  {'P', 0x0310, true, " Wide"},
        {'P', 0x0300, true, " Wide"},       {'P', 0x0399, true, " Wide"},  {'P', 0x0400, false, "old"},
        {'p', 0x0301, false, "old"},        {'C', 0x0300, true, "Chassis"}, {'B', 0x0300, false, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letter << std::hex << c.code);
        std::string out = "old";
        EXPECT_EQ(table.find(c.letter, c.code, out), c.found);
        EXPECT_EQ(out, c.text);
    }

    write("xx", "P0301 Cylinder 1\nP0300-P0312 Misfire\n");
    ASSERT_TRUE(table.load("xx"));
    std::string out;
    EXPECT_TRUE(table.find('P', 0x0301, out));
    EXPECT_EQ(out, "Cylinder 1") << "an exact code met first wins at once";
}

TEST_F(DtcFileFixture, FailedLoadKeepsThePreviousTable)
{
    DtcDatabase table;
    std::string out;
    EXPECT_FALSE(table.find('P', 0x0133, out)) << "empty before the first load";

    write("en", "P0133 O2 sensor slow response\n");
    ASSERT_TRUE(table.load("en"));
    write("de", "P0133 Sonde\nP0134 Sonde\nP text\n");
    std::string why;
    EXPECT_FALSE(table.load("de", &why));
    EXPECT_EQ(why, "obd/obd-de.txt line 3: no hexadecimal code after the letter");
    EXPECT_FALSE(table.load("fr", &why));
    EXPECT_EQ(why, "obd/obd-fr.txt: cannot be opened");
    fs::create_symlink("/dev/zero", folder / "obd" / "obd-it.txt");
    EXPECT_FALSE(table.load("it", &why));
    EXPECT_EQ(why, "obd/obd-it.txt: is not a regular file");
    EXPECT_FALSE(table.load("../obd/obd-en", &why));

    ASSERT_TRUE(table.find('P', 0x0133, out));
    EXPECT_EQ(out, "O2 sensor slow response");
}

TEST_F(DtcFileFixture, SearchesSeeTheOldOrTheNewTableWhileItIsReplaced)
{
    write("a", "P0001-P0FFF A\n");
    write("b", "P0001-P0FFF B\n");
    DtcDatabase table;
    ASSERT_TRUE(table.load("a"));
    std::atomic<bool> done{false};
    std::thread searcher([&] {
        while (!done) {
            std::string out;
            ASSERT_TRUE(table.find('P', 0x0123, out));
            ASSERT_TRUE(out == " A" || out == " B") << out;
        }
    });
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(table.load(i % 2 ? "a" : "b"));
    done = true;
    searcher.join();
}

TEST(DtcDatabaseInstance, IsOneTable)
{
    EXPECT_EQ(DtcDatabase::instance(), DtcDatabase::instance());
}
