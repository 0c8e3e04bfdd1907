// The shared conversion of typed integers: what it accepts, where its range ends and the message
// of a refusal. The fields that use it are pinned with their windows.
#include <gtest/gtest.h>

#include <optional>

#include "platform/Pf_str_to_int.h"

using namespace fulmora;

TEST(StrToIntTest, AcceptsDecimalAndHexadecimalFormsAndNothingElse)
{
    struct sCase {
        const char* text;
        std::optional<std::int32_t> expected;
    };
    const sCase cases[] = {
        {"0", 0},
        {"255", 255},
        {"-1", -1},
        {"+7", 7},
        {" 5", 5},
        {"   -12", -12},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$FF", 255},
        {"$ff", 255},
        {"0xFF", 255},
        {"0XfF", 255},
        {"xFF", 255},
        {"XFF", 255},
        {" $10", 16},
        {"$7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$000000001", 1},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"5 ", std::nullopt},
        {"5x", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"- 5", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$G", std::nullopt},
        {"-$FF", std::nullopt},
        {"\t5", std::nullopt},
        {"1.5", std::nullopt},
        {"12 3", std::nullopt},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tryStrToInt(c.text), c.expected);
    }
}

TEST(StrToIntTest, RefusalNamesTheText)
{
    EXPECT_EQ(strToInt("-300"), -300);
    try {
        strToInt("12a");
        FAIL() << "no error";
    } catch (const cConvertError& e) {
        EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
        EXPECT_EQ(e.text(), "12a");
    }
    EXPECT_THROW(strToInt(""), cConvertError);
}
