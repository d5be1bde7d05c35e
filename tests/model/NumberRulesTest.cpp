// The one integer reader and the one object-number rule that every layer shares.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/EditValue.h"
#include "model/IntegerText.h"
#include "model/ObjectNumber.h"

TEST(IntegerText, ReadsEachSyntaxItIsAskedFor) {
    struct TCase {
        const char* Text;
        std::optional<std::int32_t> Integer;  // ParseInteger
        std::optional<std::int32_t> Plain;    // ParsePlainNumber, up to 3 digits
        std::optional<std::int32_t> Hex;      // ParseHexDigits, up to 8 digits
        std::optional<int> Edit;              // ParseEditInteger
    };
    const std::optional<std::int32_t> none;
    const TCase cases[] = {
        {"42", 42, 42, 0x42, 42},
        {"007", 7, 7, 7, 7},
        {"0042", 42, none, 0x42, 42},
        {"-12", -12, none, none, -12},
        {"+5", 5, none, none, 5},
        {"$1F", 31, none, none, 31},
        {"-$10", -16, none, none, -16},
        {"1F", none, none, 31, none},
        {"$FFFFFFFF", -1, none, none, -1},
        {"FFFFFFFF", none, none, -1, none},
        {"2147483647", 2147483647, none, none, 2147483647},
        {"2147483648", none, none, none, none},
        {"-2147483648", -2147483647 - 1, none, none, -2147483647 - 1},
        {" 5 ", none, none, none, 5},
        {"", none, none, none, none},
        {"-", none, none, none, none},
        {"$", none, none, none, none},
        {"5x", none, none, none, none},
        {"--5", none, none, none, none},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseInteger(c.Text), c.Integer);
        EXPECT_EQ(ParsePlainNumber(c.Text, 3), c.Plain);
        EXPECT_EQ(ParseHexDigits(c.Text, 8), c.Hex);
        EXPECT_EQ(ParseEditInteger(c.Text), c.Edit);
    }
}

TEST(ObjectNumber, OneRuleForEveryCopy) {
    struct TCase {
        const char* Text;
        std::optional<int> Number;
        const char* Fault;
    };
    const TCase cases[] = {
        {"0", 0, ""},
        {"7", 7, ""},
        {"07", 7, ""},
        {"99", 99, ""},
        {"100", std::nullopt, "100 вне диапазона 0..99"},
        {"007", std::nullopt, "«007» длиннее 2 цифр"},
        {"099", std::nullopt, "«099» длиннее 2 цифр"},
        {"-5", std::nullopt, "-5 вне диапазона 0..99"},
        {"", std::nullopt, "не задан"},
        {"7a", std::nullopt, "«7a» не число"},
        {" 7", std::nullopt, "« 7» не число"},
        {"$A", std::nullopt, "«$A» не число"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseObjectNumber(c.Text), c.Number);
        EXPECT_EQ(IsShownObjectNumber(c.Text), c.Number.has_value());
        EXPECT_EQ(ObjectNumberFault(c.Text), c.Fault);
    }
}

TEST(ObjectNumber, SameWhenOneValueOrOneText) {
    EXPECT_TRUE(SameObjectNumber("01", "1"));
    EXPECT_TRUE(SameObjectNumber("0", "00"));
    EXPECT_FALSE(SameObjectNumber("01", "10"));
    // Outside the rule only the same text is the same number.
    EXPECT_FALSE(SameObjectNumber("001", "1"));
    EXPECT_TRUE(SameObjectNumber("abc", "abc"));
    EXPECT_FALSE(SameObjectNumber("", "0"));
}

TEST(ObjectNumberList, TakesWhatAPersonTypes) {
    struct TCase {
        const char* text;
        std::vector<int> numbers;
        const char* shortest;
    };
    const TCase cases[] = {
        {"11-14, 20", {11, 12, 13, 14, 20}, "11-14, 20"},
        {"11,12,13-15", {11, 12, 13, 14, 15}, "11-15"},
        {" 7 ", {7}, "7"},
        {"0-2,99", {0, 1, 2, 99}, "0-2, 99"},
        {"05 - 06", {5, 6}, "5, 6"},
        {"20,11", {20, 11}, "20, 11"},
        {"3-3", {3}, "3"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseObjectNumberList(c.text), c.numbers);
        EXPECT_EQ(ObjectNumberListText(c.numbers), c.shortest);
    }
}

TEST(ObjectNumberList, RefusesWhatNoModuleCouldHave) {
    struct TCase {
        const char* text;
        const char* says;
    };
    const TCase cases[] = {
        {"", "пустой элемент"},
        {"11,,12", "пустой элемент"},
        {"11,", "пустой элемент"},
        {"100", "100 вне диапазона 0..99"},
        {"007", "длиннее 2 цифр"},
        {"1a", "не число"},
        {"14-11", "от большего номера к меньшему"},
        {"11-13,12", "номер 12 в списке дважды"},
        {"-5", "-5 вне диапазона 0..99"},
        {"5-", "не задан"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseObjectNumberList(c.text);
            ADD_FAILURE() << "taken";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}
