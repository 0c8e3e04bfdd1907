// The controller's error texts without widgets: the error-text file's reading, the code-to-text
// rule, the list the tree holds for each firmware and the report's bytes. The window's use of them
// is pinned in Gui_error_page_test.
#include <gtest/gtest.h>

#include <string>

#include "device/Dev_kl790s_ds.h"
#include "gui/diagnostics/Gui_ecu_errors.h"

using namespace fulmora;

namespace {

// Shows what went through translation.
const tTranslate kMark = [](const QString& text) { return QStringLiteral("<") + text + QStringLiteral(">"); };

cEcuErrorTexts::tTable readOver(std::string_view file)
{
    cEcuErrorTexts texts;
    texts.read(file);
    return texts.table();
}

TEST(EcuErrorTexts, BuiltInTexts)
{
    const cEcuErrorTexts texts;
    ASSERT_EQ(texts.table().size(), 34u);
    std::vector<int> keys;
    for (const auto& [key, text] : texts.table()) keys.push_back(key);
    std::vector<int> expected{1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17};
    for (int key = 21; key <= 28; ++key) expected.push_back(key);
    expected.push_back(30);
    for (int key = 41; key <= 52; ++key) expected.push_back(key);
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(texts.table().at(1), "RPM sensor signal level");
    EXPECT_EQ(texts.table().at(5), "Gas rail temperature too high");
    EXPECT_EQ(texts.table().at(12), "TPS sensor signal level too low");
    EXPECT_EQ(texts.table().at(21), "No signal from petrol injector 1");
    EXPECT_EQ(texts.table().at(30), "Gas pressure too low");
    EXPECT_EQ(texts.table().at(52), "Gas injector 12 malfunction");
}

TEST(EcuErrorTexts, FileLines)
{
    const std::string longest(cEcuErrorTexts::kMaxTextBytes, 'x');
    struct {
        const char* name;
        std::string file;
        std::map<int, std::string> changed;  // keys whose text differs from the built-ins
        std::vector<int> kept;               // built-in keys that must keep their text
    } cases[] = {
        {"replace and add", "5 rail hot\n60 new text\n", {{5, "rail hot"}, {60, "new text"}}, {1}},
        {"later line wins", "60 first\n60 second\n", {{60, "second"}}, {}},
        {"bare number hides the built-in", "7\n13  \t\n", {{7, ""}, {13, ""}}, {}},
        {"no separator needed", "12abc\n", {{12, "abc"}}, {}},
        {"low byte is the key", "300 a\n-1 b\n256 c\n", {{44, "a"}, {255, "b"}, {0, "c"}}, {}},
        {"blank lines and leading space", "\n\n   \t 60 x\n\n 61\ty\n", {{60, "x"}, {61, "y"}}, {}},
        {"blanks inside and trailing kept", "12\tTPS  low  \n", {{12, "TPS  low  "}}, {}},
        {"comment ends the reading", "60 a\n# note\n61 b\n", {{60, "a"}}, {}},
        {"last line without LF", "60 a\n61 b", {{60, "a"}, {61, "b"}}, {}},
        {"bare number at the end stores nothing", "60 a\n61", {{60, "a"}}, {}},
        {"CR LF like LF", "60 a\r\n61 b\r\n", {{60, "a"}, {61, "b"}}, {}},
        {"NUL ends the text", std::string("60 ab\0cd\n61 e\n", 14), {{60, "ab"}, {61, "e"}}, {}},
        {"0x1A ends the file", "60 a\n\x1a" "61 b\n", {{60, "a"}}, {}},
        {"longest text", "60 " + longest + "\n61 b\n", {{60, longest}, {61, "b"}}, {}},
        {"longer text ends the reading", "60 a\n61 " + longest + "y\n62 c\n", {{60, "a"}}, {}},
        {"beyond 32 bits ends the reading", "60 a\n4294967356 b\n61 c\n", {{60, "a"}}, {}},
        {"bare sign ends the reading", "60 a\n- b\n61 c\n", {{60, "a"}}, {}},
        {"UTF-8 kept as bytes", "60 Ciśnienie\n", {{60, "Ciśnienie"}}, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        cEcuErrorTexts::tTable expected = cEcuErrorTexts().table();
        for (const auto& [key, text] : test.changed) expected[static_cast<std::uint8_t>(key)] = text;
        EXPECT_EQ(readOver(test.file), expected);
    }
}

TEST(EcuErrorTexts, MissingFileKeepsTheBuiltIns)
{
    cEcuErrorTexts texts;
    texts.readFile("/nonexistent/obd/fulmora.obd");
    EXPECT_EQ(texts.table(), cEcuErrorTexts().table());
}

TEST(EcuErrorText, CodeToText)
{
    cEcuErrorTexts::tTable texts = cEcuErrorTexts().table();
    texts[7] = "";
    struct {
        int code;
        QString text;
    } cases[] = {
        {0, "<No errors>"},
        {1, "<RPM sensor signal level>"},
        {7, "<Unknown error>"},
        {100, "<Unknown error>"},
        {105, "<Gas rail temperature too high> -> <Return to OK>"},
        {112, "<TPS sensor signal level too low> -> <Return to OK>"},
        {155, "<Unknown error> -> <Return to OK>"},
        {200, "<Unauthorized access>"},
        {255, "<Unknown error> -> <Return to OK>"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.code);
        EXPECT_EQ(ecuErrorText(test.code, texts, kMark), test.text);
    }
    texts[100] = "hundred";
    texts[155] = "high";
    EXPECT_EQ(ecuErrorText(100, texts, kMark), "<hundred>");
    EXPECT_EQ(ecuErrorText(255, texts, kMark), "<high> -> <Return to OK>");
}

TEST(EcuErrorList, ListByFirmware)
{
    struct {
        std::uint32_t firmware;
        std::size_t longest;
        bool isObsolete;
    } cases[] = {{11000, 200, true}, {1100000, 50, false}, {1100001, 50, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.firmware);
        cDevKL790s tree;
        tree.setVersion(test.firmware);
        cElement* list = ecuErrorListElement(tree.diagn);
        ASSERT_EQ(list, test.isObsolete ? static_cast<cElement*>(&tree.diagn.obsEvents) : &tree.diagn.events);
        std::uint8_t* codes = test.isObsolete ? *tree.diagn.obsEvents.value() : *tree.diagn.events.value();
        std::fill_n(codes, test.longest, 9);
        EXPECT_EQ(ecuErrorCodes(tree.diagn).size(), test.longest);
        codes[0] = 12;
        codes[1] = 105;
        codes[2] = 200;
        codes[3] = 0;
        EXPECT_EQ(ecuErrorCodes(tree.diagn), (std::vector<std::uint8_t>{12, 105, 200}));
    }
}

TEST(EcuErrorReport, Bytes)
{
    cEcuErrorTexts::tTable texts = cEcuErrorTexts().table();
    const tTranslate asIs = [](const QString& text) { return text; };
    const std::uint8_t codes[] = {12, 105, 200};
    EXPECT_EQ(ecuErrorReport(codes, texts, asIs),
              "CODE:\tDESCRIPTION:\r\n"
              "12\tTPS sensor signal level too low\r\n"
              "105\tGas rail temperature too high -> Return to OK\r\n"
              "200\tUnauthorized access\r\n");
    texts[60] = "two\nlines";
    const std::uint8_t more[] = {60, 60};
    EXPECT_EQ(ecuErrorReport(more, texts, kMark),
              "CODE:\tDESCRIPTION:\r\n60\t<two\r\nlines>\r\n60\t<two\r\nlines>\r\n");
    EXPECT_EQ(ecuErrorReport({}, texts, kMark), "CODE:\tDESCRIPTION:\r\n");
}

}  // namespace
